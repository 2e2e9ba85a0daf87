/*
 * Fills a row in two stages: setData shows the name and a letter avatar at once, then the avatar
 * picture and the reaction's GIF name come in through callbacks that hop to the main queue before
 * they touch a widget. Each late result has its own test for being out of date: the photo key for
 * the avatar, a running request number for the reaction. setData does not take down an earlier
 * reaction picture, so prepareForReuse has to run before a cell is filled for another row.
 */
#include "ui/readinfo/MessageInfoCellView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "core/emoji/EmojiJsonInfo.h"
#include "core/filetransfer/AvatarLoader.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/CircleImage.h"
#include "ui/foundation/DisableDropDragImageView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PlainToolTip.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kEmojiReactionType = 1;
constexpr int kSideMargin = 20;
constexpr int kNameGap = 12;

// Returned by reference so that setLookupsForTesting can assign to it. An empty function means the
// real source is used; the GIF name lookup below works the same way.
MessageInfoCellView::AvatarLookup& avatarLookup() {
  static MessageInfoCellView::AvatarLookup lookup;
  return lookup;
}
MessageInfoCellView::GifNameLookup& gifNameLookup() {
  static MessageInfoCellView::GifNameLookup lookup;
  return lookup;
}

void lookUpAvatar(const QString& photoKey, std::function<void(const QImage&)> done) {
  if (avatarLookup()) return avatarLookup()(photoKey, std::move(done));
  filetransfer::AvatarLoader::instance().getLocalAvatarImageByPhotoKey(photoKey, std::move(done));
}

// The catalogue is read off the GUI thread.
void lookUpGifName(const QString& value, std::function<void(const QString&)> done) {
  if (gifNameLookup()) return gifNameLookup()(value, std::move(done));
  // The block runs after this function has returned, so it holds its own copy of the value and
  // takes the callback over.
  platform::DispatchQueue::global()->async([value, done = std::move(done)] {
    QString name;
    EmojiJsonInfo().getEmojiJsonInfoWithCompletion([&](std::optional<EmojiResourceList> list) {
      if (list && !list->isEmpty()) name = EmojiJsonInfo::findGIFNameWithValue(value, *list);
    });
    // An absent or empty catalogue leaves the name empty, and the callback still runs; the cell
    // drops an empty name. The completion above fills the local variable by reference, so it has
    // to run before this line.
    done(name);
  });
}

QFont systemFont16() {
  QFont font;
  font.setPixelSize(16);
  return font;
}

// The picture cut to a circle of the avatar's size.
QImage circular(const QImage& image) {
  // A null picture passes through unchanged, which leaves the avatar view empty.
  if (image.isNull()) return image;
  const int side = MessageInfoCellView::kAvatarSize;
  return circleimage::paint(side, 2.0, [&](QPainter& painter) {
    const QSizeF size = image.deviceIndependentSize();
    // The larger of the two ratios fills the circle and lets the longer side overflow. An 80x60
    // picture has ratios 0.5 and 0.667, so it is drawn about 53.3x40. The lower bound of 1 keeps
    // an empty dimension from dividing by zero.
    const qreal scale = std::max(side / std::max<qreal>(size.width(), 1), side / std::max<qreal>(size.height(), 1));
    const QSizeF drawn = size * scale;
    // Centred, so the overflow is cut equally on both sides: a drawn width of 53.3 starts at about
    // -6.7.
    painter.drawImage(QRectF((side - drawn.width()) / 2, (side - drawn.height()) / 2, drawn.width(), drawn.height()),
                      image);
  });
}

QImage letterAvatar(const QString& accountName, const QString& name) {
  const QSizeF size(MessageInfoCellView::kAvatarSize, MessageInfoCellView::kAvatarSize);
  return StyleUtil::imageWithSize(size, accountName, name, systemFont16());
}

}  // namespace

QString MessageInfoCellView::nib() {
  return QStringLiteral("MessageInfoCellView");
}

QString MessageInfoCellView::cellReuseIdentifier() {
  return QStringLiteral("MessageInfoCellView");
}

// The lookups are shared by all cells. Passing empty functions brings the avatar loader and the
// catalogue back.
void MessageInfoCellView::setLookupsForTesting(AvatarLookup avatars, GifNameLookup gifNames) {
  avatarLookup() = std::move(avatars);
  gifNameLookup() = std::move(gifNames);
}

MessageInfoCellView::MessageInfoCellView(QWidget* parent)
    : QWidget(parent),
      avatarImageView_(new DisableDropDragImageView(this)),
      feedbackImageView_(new DisableDropDragImageView(this)),
      nameLabel_(new QLabel(this)) {
  setupUi();
}

MessageInfoCellView::~MessageInfoCellView() = default;

void MessageInfoCellView::setupUi() {
  nameLabel_->setFont(systemFont16());
  QPalette palette = nameLabel_->palette();
  palette.setColor(QPalette::WindowText, palette::mainText());
  nameLabel_->setPalette(palette);
  // Names in right-to-left scripts still start beside the avatar.
  nameLabel_->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
  // A member's name is outside text; as plain text, characters that look like markup are shown as
  // they are.
  nameLabel_->setTextFormat(Qt::PlainText);
  avatarImageView_->setImageScaling(foundation::ImageView::Scaling::ProportionallyDown);
  feedbackImageView_->setImageScaling(foundation::ImageView::Scaling::ProportionallyDown);
  layoutParts();
}

void MessageInfoCellView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutParts();
}

// In a cell 400 wide and 60 high the avatar sits at (20, 10), the reaction at (352, 16), and the
// name runs from 72 to 340. The name's width stops at 0 in a cell too narrow for all three.
void MessageInfoCellView::layoutParts() {
  const int h = height();
  avatarImageView_->setGeometry(kSideMargin, (h - kAvatarSize) / 2, kAvatarSize, kAvatarSize);
  feedbackImageView_->setGeometry(width() - kSideMargin - kFeedbackSize, (h - kFeedbackSize) / 2, kFeedbackSize,
                                  kFeedbackSize);
  const int nameLeft = kSideMargin + kAvatarSize + kNameGap;
  const int nameRight = width() - kSideMargin - kFeedbackSize - kNameGap;
  nameLabel_->setGeometry(nameLeft, 0, std::max(0, nameRight - nameLeft), h);
  // The cut-off point depends on the label's width, so the name is shortened anew after each
  // layout.
  showName();
}

// Works from the full name kept in displayName_, not from the label's text, so a wider cell gets
// back the letters a narrow one lost. The tooltip carries the full name.
void MessageInfoCellView::showName() {
  nameLabel_->setText(nameLabel_->fontMetrics().elidedText(displayName_, Qt::ElideRight, nameLabel_->width()));
  nameLabel_->setToolTip(foundation::plainToolTip(displayName_));
}

void MessageInfoCellView::showAvatar(const QImage& image) {
  avatarImageView_->setImage(circular(image));
}

// A null row leaves the cell as it was. The letter avatar goes up before the lookup starts, so the
// previous row's picture is replaced even if no new one comes.
void MessageInfoCellView::setData(const MessageReadInfoDataModelPtr& row) {
  if (!row) return;
  displayName_ = row->displayName;
  showName();
  showAvatar(letterAvatar(row->accountName, row->displayName));
  // A late picture is checked against this key. Two rows with the same key accept each other's
  // result, which is the same avatar.
  reuseKey_ = row->photoKey;
  const QString photoKey = row->photoKey;
  QPointer<MessageInfoCellView> self(this);
  lookUpAvatar(photoKey, [self, photoKey](const QImage& image) {
    // No picture found: the letter avatar stays.
    if (image.isNull()) return;
    platform::DispatchQueue::main()->async([self, photoKey, image] {
      // The cell went on to another row meanwhile: the picture is that row's no longer.
      if (self && self->reuseKey_ == photoKey) self->showAvatar(image);
    });
  });
  // A row without a reaction makes the call too, because the call itself outdates a lookup still
  // running for an earlier row.
  if (row->feedbackMsg)
    setupIconImageViewWithType(row->feedbackMsg->feedback_type, row->feedbackMsg->feedback_value);
  else
    setupIconImageViewWithType(std::nullopt, std::nullopt);
}

void MessageInfoCellView::setupIconImageViewWithType(std::optional<int> type, std::optional<int> value) {
  // Counted up before the early return below, so that a row with no emoji reaction also
  // invalidates earlier requests. If request 4 is pending and this call makes it 5, the answer to
  // 4 is dropped.
  const quint64 request = ++feedbackRequest_;
  // An empty type compares unequal to the constant, so it leaves here as well.
  if (type != kEmojiReactionType || !value) return;
  QPointer<MessageInfoCellView> self(this);
  lookUpGifName(QString::number(*value), [self, request](const QString& name) {
    platform::DispatchQueue::main()->async([self, request, name] {
      // Only the cell's latest reaction: a reused cell does not show its earlier row's.
      if (!self || self->feedbackRequest_ != request || name.isEmpty()) return;
      self->feedbackGifName_ = name;
      self->feedbackImageView_->loadGifWithName(name);
    });
  });
}

// The new number discards a GIF name still on its way, which could otherwise appear on the emptied
// cell. The photo key stays, so a late avatar may still reach the unused cell; the next setData
// draws over it.
void MessageInfoCellView::prepareForReuse() {
  ++feedbackRequest_;
  feedbackGifName_.clear();
  feedbackImageView_->setImage(QImage());
}
