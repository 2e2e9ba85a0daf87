/*
 * Builds and paints the card of a post message. The first mediaView() call that has both post and
 * contact runs buildCard(), which works out every frame, fills in the texts and the avatar,
 * creates the view and then starts the picture load. The view keeps no copy of the parts: it reads
 * them from the item at each paint, so applyAvatar(), showPicture() and the colour setters only
 * change a part and emit needsDisplay(). Sizes come from the same measuring functions that place
 * the labels, so mediaViewDisplaySize() and the frames in buildCard() must be changed together.
 */
#include "ui/cells/IMMessagePostShareItem.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/cells/IMMessageContactItemParts.h"
#include "ui/cells/IMTableCellViewParts.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// Both texts are lookup keys for the localized sentence; topText() and topTextDirection() must use
// the same ones, or the direction would belong to another sentence.
constexpr char kAddedPostKey[] = "Added a new post";
constexpr char kSomeonesPostKey[] = "%@'s post";
const QString kForwardImage = QStringLiteral("icon_sign_forward");

// One set of services shared by all post items, created empty on first use.
PostShareItemServices& services() {
  static PostShareItemServices s;
  return s;
}

QFont bodyFont() {
  return DefaultStyle::bodyFont14(QFont::Normal, false);
}

// Used for measuring in getPostMsgRect() and for painting alike, so the text breaks the same way
// in both. The limits of 54 and 18 allow three lines.
cardparts::WrapOptions postTextOptions() {
  cardparts::WrapOptions options;
  options.maxLineHeight = IMMessagePostShareItem::kTextLineHeight;
  options.maxHeight = IMMessagePostShareItem::kTextMaxHeight;
  return options;
}

RichText oneRun(const QString& text, const QFont& font, const QColor& color) {
  RichText rich;
  rich.font = font;
  rich.color = color;
  RichTextRun run;
  run.text = text;
  run.font = font;
  run.color = color;
  rich.runs.append(run);
  return rich;
}

// Draws the card straight from the item's parts. The item owns this view, and the guarded pointer
// makes a paint after the item is gone draw nothing.
class PostCardView : public MessageItemView {
 public:
  explicit PostCardView(IMMessagePostShareItem* item) : item_(item) {}

  void paint(QPainter& painter, const QRectF& rect) const override {
    IMMessagePostShareItem* item = item_;
    if (!item) return;
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card(QPointF(0, 0), item->cardSize);
    cells::clipRounded(painter, card, 16);
    BubbleBackground& bubble = item->bubbleGradientView();
    bubble.frame = card;
    bubble.paint(painter, QPointF(0, 0));
    paintPicture(painter, item->imageView);
    // The order matters: the veil darkens the picture but not the icon, avatar and texts drawn
    // after it.
    cells::paintImage(painter, item->blackMaskView);
    cells::paintImage(painter, item->arrowImageView);
    cardparts::paintRoundAvatar(painter, item->avatarImageView, item->nameAvatarContentView, 2, palette::white());
    const cells::CellLabel& top = item->forwardFromLabel;
    // The line reads in the direction of its sentence, whatever script the name is in.
    if (!top.hidden)
      cardparts::paintLine(painter, top.text, top.font, top.textColor, top.frame, Qt::AlignLeft,
                           item->topTextDirection());
    const cells::CellLabel& text = item->bottomLabel;
    cardparts::paintWrapped(painter, text.text, text.font, text.textColor, text.frame, postTextOptions());
    cells::paintImage(painter, item->fileBGView);
    cells::paintImage(painter, item->fileImgView);
    for (const cells::CellLabel* label : {&item->fileNameLabel, &item->fileSizeLabel})
      if (!label->hidden) cardparts::paintLine(painter, label->text, label->font, label->textColor, label->frame);
    painter.restore();
  }

 private:
  // The picture keeps its own size, centred in the view and cut by its rounded corners.
  static void paintPicture(QPainter& painter, const cells::CellImage& view) {
    if (view.hidden || view.image.isNull()) return;
    painter.save();
    cells::clipRounded(painter, view.frame, view.cornerRadius);
    const QSizeF size = view.image.deviceIndependentSize();
    // No scaling here, as showPicture() has already sized the picture to cover the card. A 240 x
    // 160 picture in a 240 x 108 frame starts at y = 54 - 80 = -26, so 26 are cut at the top and
    // at the bottom.
    const QPointF origin(view.frame.center().x() - size.width() / 2, view.frame.center().y() - size.height() / 2);
    painter.drawImage(QRectF(origin, size), view.image);
    painter.restore();
  }

  QPointer<IMMessagePostShareItem> item_;
};

}  // namespace

// Has to run before cards with pictures are built: an item that finds no service gives up on its
// picture for good.
void IMMessagePostShareItem::setServices(PostShareItemServices s) {
  services() = std::move(s);
}

IMMessagePostShareItem::IMMessagePostShareItem(const QJsonObject& payload)
    : postMessageInfo(PostMessageInfoFields::fromJson(payload)) {}

IMMessagePostShareItem::~IMMessagePostShareItem() = default;

// Tells whether the payload names a picture, not whether one has loaded. The white text and the
// card's size therefore hold from the start and do not jump when the picture arrives.
bool IMMessagePostShareItem::hasImage() const {
  return postMessageInfo && postMessageInfo->img.has_value();
}

bool IMMessagePostShareItem::hasFile() const {
  return postMessageInfo && postMessageInfo->file.has_value();
}

QColor IMMessagePostShareItem::contentTextColor() const {
  if (hasImage()) return palette::white();
  return textColor().isValid() ? textColor() : palette::mainText();
}

// An added post needs no name; without a contact the name is left empty.
QString IMMessagePostShareItem::topText() const {
  if (isAddPost) return foundation::localized(QString::fromUtf8(kAddedPostKey));
  // An author whose name has not come yet is named by the account, as names are elsewhere.
  QString name = contact ? contact->searchKey() : QString();
  if (name.isEmpty() && contact) name = contact->accountName;
  return platform::stringWithFormat(foundation::localized(QString::fromUtf8(kSomeonesPostKey)), name);
}

// The placeholder is taken out so that only the sentence's own letters decide: an untranslated
// "%@'s post" is judged as "'s post", left to right.
Qt::LayoutDirection IMMessagePostShareItem::topTextDirection() const {
  QString sentence = foundation::localized(QString::fromUtf8(isAddPost ? kAddedPostKey : kSomeonesPostKey));
  sentence.remove(QStringLiteral("%@"));
  return sentence.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

RichText IMMessagePostShareItem::forwardDisplayString() const {
  return oneRun(topText(), bodyFont(), contentTextColor());
}

double IMMessagePostShareItem::getForwardStringNeedWidth() const {
  const QString text = topText();
  if (text.isEmpty()) return 0;
  const QRectF used = cardparts::measureWrapped(text, bodyFont(), 1e6);
  return std::min(std::ceil(used.width()), kTopLineMaxWidth);
}

// An absent post or message becomes an empty string, which getPostMsgRect() turns into an empty
// rectangle.
RichText IMMessagePostShareItem::getBottomLabelAttrString() const {
  const QString msg = postMessageInfo && !postMessageInfo->msg.isNull() ? postMessageInfo->msg : QStringLiteral("");
  return oneRun(msg, bodyFont(), contentTextColor());
}

QRectF IMMessagePostShareItem::getPostMsgRect() const {
  const QString msg = getBottomLabelAttrString().plainText();
  if (msg.isEmpty()) return {};
  return cardparts::measureWrapped(msg, bodyFont(), kTextWidth, postTextOptions());
}

QSizeF IMMessagePostShareItem::mediaViewDisplaySize() {
  const QRectF text = getPostMsgRect();
  const double h = std::ceil(text.height());
  const bool file = hasFile();
  const bool image = hasImage();
  double width = kMaxWidth;
  // 72 = 4 + 4 + 16 + 16 + 32: the top line's margins, icon and avatar, whichever are shown.
  if (!file && !image) width = std::min(kMaxWidth, std::max(text.width() + 32, getForwardStringNeedWidth() + 72));
  double height = 78;
  // The text starts at 36, so 46 leaves 10 below it; with a file the box ends at h + 78, and 94
  // leaves 16. A text 36 high gives 82, or 130 with a file. Without text a picture makes the card
  // 108 high, even when there is a file too.
  if (h > 0)
    height = h + (file ? 94 : 46);
  else if (image)
    height = 108;
  else if (file)
    height = 94;
  return {width, height};
}

// Returns null until both post and contact are set, so the caller can ask again later. isAddPost
// must be set before the call that succeeds, because the layout and the top line are fixed then.
MessageItemView* IMMessagePostShareItem::mediaView() {
  if (!contact || !postMessageInfo) return nullptr;
  if (!cachedView_) buildCard();
  return cachedView_.get();
}

// Each frame is derived from the one before it, so the order of the blocks matters. The parts are
// reset first, then filled, coloured and handed to the view.
void IMMessagePostShareItem::buildCard() {
  cardSize = mediaViewDisplaySize();
  const double W = cardSize.width();
  const QRectF bounds(QPointF(0, 0), cardSize);
  BubbleBackground& bubble = bubbleGradientView();
  bubble.frame = bounds;
  bubble.colorArray = hightLight_ ? QList<QColor>{getHightLightBubbleColor()} : getBubbleColorArray();

  imageView = {};
  imageView.frame = bounds;
  imageView.cornerRadius = 16;
  blackMaskView = {};
  blackMaskView.frame = bounds;
  blackMaskView.background = palette::mainText(0.2);

  arrowImageView = {};
  arrowImageView.frame = QRectF(8, 8, 16, 16);
  arrowImageView.hidden = isAddPost;
  avatarImageView = {};
  // Centred on the icon's middle at y = 16: the avatar spans 28 to 52 across and 4 to 28 down.
  avatarImageView.frame = QRectF(arrowImageView.frame.right() + 4, arrowImageView.frame.center().y() - 12, 24, 24);
  avatarImageView.cornerRadius = 12;
  avatarImageView.hidden = isAddPost;
  nameAvatarContentView = {};

  forwardFromLabel = {};
  forwardFromLabel.font = bodyFont();
  forwardFromLabel.setText(topText());
  // With the avatar the line starts at 56; 16 more on the right make up the 72 that
  // mediaViewDisplaySize() adds.
  const double topLeft = isAddPost ? 16 : avatarImageView.frame.right() + 4;
  forwardFromLabel.frame = QRectF(topLeft, 8, getForwardStringNeedWidth(), kTopLineHeight);

  bottomLabel = {};
  bottomLabel.font = bodyFont();
  bottomLabel.wraps = true;
  bottomLabel.setText(getBottomLabelAttrString().plainText());
  const QRectF msgRect = getPostMsgRect();
  // Hangs below the avatar's frame even when the avatar is hidden, so the text starts at 28 + 8 =
  // 36 for both kinds of post.
  bottomLabel.frame =
      QRectF(16, avatarImageView.frame.bottom() + 8, std::ceil(msgRect.width()), std::ceil(msgRect.height()));

  fileImgView = {};
  fileImgView.frame = QRectF(16, bottomLabel.frame.bottom() + 8, 32, 32);
  const double iconMiddle = fileImgView.frame.center().y();
  const double textLeft = fileImgView.frame.right() + 4;
  fileNameLabel = {};
  fileNameLabel.font = DefaultStyle::subFont12(QFont::Normal, false);
  // Name and size sit 2 above and 2 below the icon's middle. On a card 240 wide they start at 52
  // and are 240 - 16 - 52 = 172 wide.
  fileNameLabel.frame = QRectF(textLeft, iconMiddle - 2 - 14, W - 16 - textLeft, 14);
  fileSizeLabel = {};
  fileSizeLabel.font = DefaultStyle::detailFont10(QFont::Normal, false);
  fileSizeLabel.frame = QRectF(textLeft, iconMiddle + 2, W - 16 - textLeft, 12);
  fileBGView = {};
  fileBGView.background = palette::white(0.2);
  fileBGView.cornerRadius = 8;
  // Encloses icon and texts with a margin of 4: from 12 to the card's width less 12, and 4 + 14 +
  // 4 + 12 + 4 = 38 high.
  fileBGView.frame = QRectF(QPointF(fileImgView.frame.left() - 4, fileNameLabel.frame.top() - 4),
                            QPointF(fileNameLabel.frame.right() + 4, fileSizeLabel.frame.bottom() + 4));
  // The file frames are computed for every card, but the parts stay hidden unless the post has a
  // file.
  fileBGView.hidden = true;
  fileImgView.hidden = fileNameLabel.hidden = fileSizeLabel.hidden = true;

  // The creator's avatar: a known picture, else the initials until one loads.
  if (!isAddPost) {
    // The avatar may arrive after the item is gone, so the callback holds only a weak pointer.
    QPointer<IMMessagePostShareItem> weak(this);
    const QImage known = cardparts::contactAvatarImage(*contact, [weak](const QImage& image) {
      if (weak) weak->applyAvatar(image);
    });
    if (!known.isNull()) {
      avatarImageView.setNamedImage(QString(), known);
      nameAvatarContentView.hidden = true;
    } else {
      nameAvatarContentView.color = StyleUtil::getAvatarBGColorByAccountName(contact->accountName);
      nameAvatarContentView.text = cardparts::initialsOf(contact->searchKey());
      nameAvatarContentView.hidden = false;
    }
  } else {
    nameAvatarContentView.hidden = true;
  }

  const bool image = hasImage();
  const bool file = hasFile();
  // A file alone also brings up the veil; the picture part then has no image and paints nothing.
  imageView.hidden = blackMaskView.hidden = !image && !file;
  if (file) {
    const PostFileFields& f = *postMessageInfo->file;
    const QString name = f.fileName.isNull() ? QStringLiteral("") : f.fileName;
    fileImgView.setNamedImage(QString(), StyleUtil::getFileIcon2FromFileName(name));
    fileNameLabel.setText(name);
    fileSizeLabel.setText(StyleUtil::getfileSizeString(f.size.value_or(0)));
    fileBGView.hidden = fileImgView.hidden = fileNameLabel.hidden = fileSizeLabel.hidden = false;
  }
  applyTextColors();
  // The view is stored before the load starts, because a cached picture emits needsDisplay() at
  // once; a listener that calls mediaView() then gets this view instead of starting a second
  // build.
  cachedView_ = std::make_unique<PostCardView>(this);
  if (image) loadPicture();
}

// Run at build time and again by setTextColor(). The icon's colour is part of its image, so a new
// colour needs a newly tinted icon.
void IMMessagePostShareItem::applyTextColors() {
  const QColor content = contentTextColor();
  forwardFromLabel.textColor = content;
  bottomLabel.textColor = content;
  arrowImageView.setNamedImage(kForwardImage, cells::cellImageNamed(kForwardImage, content));
  // The file's texts stay in the text colour on a picture too: they sit on the light file box.
  const QColor fileText = textColor().isValid() ? textColor() : palette::mainText();
  fileNameLabel.textColor = fileText;
  fileSizeLabel.textColor = fileText;
}

void IMMessagePostShareItem::loadPicture() {
  // One try per item: the flag is set before the early returns below, so a failed or impossible
  // load is not repeated.
  if (imageRequested_) return;
  imageRequested_ = true;
  const PostFileFields& img = *postMessageInfo->img;
  if (!img.fileName.isEmpty()) {
    // The file name is the cache key; a hit needs neither ids nor a service.
    const QImage cached = DNMRMediaFileManager::instance().imageFromCacheForKey(img.fileName);
    if (!cached.isNull()) {
      showPicture(cached);
      return;
    }
  }
  // The ids come raw from the payload, so they are checked before any request is made with them.
  if (!img.hasDownloadIds()) {
    DLogWarn("%s - post picture without usable ids, not fetched", __func__);
    return;
  }
  const auto& fetch = services().getPostFileImageData;
  if (!fetch) {
    DLogInfo("%s - no post picture service", __func__);
    return;
  }
  // Raised before the call because the completion may come at once and on any thread; it is
  // lowered on the GUI thread, whether the fetch worked or not.
  imageRequestInFlight_ = true;
  QPointer<IMMessagePostShareItem> weak(this);
  fetch(img.objectID, img.creatorID, img.zipPassword, [weak](const std::optional<QByteArray>& data) {
    // Decoded where the data arrives; only the finished picture goes to the GUI thread.
    const QImage image = data && !data->isEmpty() ? QImage::fromData(*data) : QImage();
    platform::DispatchQueue::main()->async([weak, image] {
      if (!weak) return;
      weak->imageRequestInFlight_ = false;
      if (image.isNull()) {
        DLogWarn("%s - post picture not fetched or not readable", "loadPicture");
        return;
      }
      weak->showPicture(image);
    });
  });
}

void IMMessagePostShareItem::showPicture(const QImage& image) {
  // Scaled to cover the whole card: a picture wider than the card's shape by its width, one
  // narrower by its height, so no strip of the bubble shows beside it.
  const QSizeF source = image.deviceIndependentSize();
  const QSizeF view = imageView.frame.size();
  // Also keeps the divisions below from dividing by zero.
  if (source.isEmpty() || view.isEmpty()) return;
  // The larger ratio wins: 400 x 200 on a 240 x 108 card gives max(0.6, 0.54) = 0.6, so 240 x 120
  // with 6 cut above and below.
  const double scale = std::max(view.width() / source.width(), view.height() / source.height());
  imageView.setNamedImage(QString(),
                          StyleUtil::imageResize(image, QSizeF(source.width() * scale, source.height() * scale)));
  Q_EMIT needsDisplay();
}

// Receives an avatar that was not known at build time. A null image changes nothing, so the
// initials stay.
void IMMessagePostShareItem::applyAvatar(const QImage& image) {
  if (image.isNull() || isAddPost) return;
  nameAvatarContentView.hidden = true;
  avatarImageView.setNamedImage(QString(), image);
  Q_EMIT needsDisplay();
}

// Also works before the card exists: buildCard() picks its bubble colours from the highlight
// again.
void IMMessagePostShareItem::setHightLight(bool value) {
  IMMessageItem::setHightLight(value);
  bubbleGradientView().colorArray = value ? QList<QColor>{getHightLightBubbleColor()} : getBubbleColorArray();
  Q_EMIT needsDisplay();
}

// Without a card there is nothing to recolour, as buildCard() applies the colours itself. On a
// card with a picture only the file's texts change; the others stay white.
void IMMessagePostShareItem::setTextColor(const QColor& color) {
  IMMessageItem::setTextColor(color);
  if (!cachedView_) return;
  applyTextColors();
  Q_EMIT needsDisplay();
}
