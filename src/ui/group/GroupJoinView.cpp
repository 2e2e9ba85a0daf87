/*
 * Shows a group invitation as a panel at the bottom of its area, with member photos, the
 * invitation line and three buttons, and reports clicks to a delegate as event codes. The
 * constructor builds the child widgets once; setupUI then styles them and fills the photos from a
 * JSON member list, some at once and some when the loader answers. filled_ carries the number of
 * photos in use from setupUI to layoutContent, which places everything and runs after
 * construction, after setupUI and on each resize. The invitation text is measured there, so a
 * changed text needs another layout to get its proper size.
 */
#include "ui/group/GroupJoinView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "ui/foundation/CircleImage.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kButtonWidth = 104;
constexpr int kButtonHeight = 34;
constexpr int kButtonSpacing = 16;
constexpr int kPhotoSpacing = 8;
constexpr int kTextMargin = 24;

// The photo as a disc of the view's size.
QPixmap discOf(const QImage& image, int side, qreal ratio) {
  // The image is drawn to fill the whole square, whatever its own proportions. The screen's pixel
  // ratio is passed on so that the disc is painted for that screen.
  return QPixmap::fromImage(
      circleimage::paint(side, ratio, [&](QPainter& painter) { painter.drawImage(QRectF(0, 0, side, side), image); }));
}

CursorButton* titledButton(const QString& key, QWidget* parent) {
  auto* button = new CursorButton(parent);
  button->setFlat(true);
  QFont font = button->font();
  font.setPixelSize(14);
  button->setAttributedTitle({foundation::localized(key), palette::mainText(), font, Qt::AlignHCenter});
  button->setLayerBackgroundColor(Qt::transparent);
  // A hairline so the clear button still reads as one on the light panel.
  button->setLayerBorderColor(palette::separator());
  button->setLayerBorderWidth(1);
  // Half of the height of 34, so a radius of 17 makes the short ends full half circles.
  button->setLayerCornerRadius(kButtonHeight / 2.0);
  button->resize(kButtonWidth, kButtonHeight);
  return button;
}

}  // namespace

GroupJoinView::GroupJoinView(const QRect& frame, QWidget* parent) : QWidget(parent) {
  setGeometry(frame);
  view = new QWidget(this);
  view->setGeometry(rect());
  auto* panel = new foundation::LayerView(view);
  headView = panel;
  auto* topLine = new foundation::LayerView(panel);
  // layoutContent finds the line again by this name, so the two strings have to match.
  topLine->setObjectName(QStringLiteral("topLine"));
  topLine->setLayerBackgroundColor(palette::separator());

  memberBannerView = new CursorButton(panel);
  memberBannerView->setFlat(true);
  memberBannerView->setLayerBackgroundColor(Qt::transparent);
  for (int i = 0; i < kMemberPhotoCount; ++i) {
    memberImage[i] = new QLabel(memberBannerView);
    memberImage[i]->resize(kMemberPhotoSize, kMemberPhotoSize);
    // Clicks on a photo are clicks on the member area.
    memberImage[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  inviteJoinGroupMessage = new QLabel(panel);
  // It names the inviter: never read as markup.
  inviteJoinGroupMessage->setTextFormat(Qt::PlainText);
  inviteJoinGroupMessage->setAlignment(Qt::AlignCenter);
  inviteJoinGroupMessage->setWordWrap(true);
  acceptBtn = titledButton(QStringLiteral("Join"), panel);
  refuseBtn = titledButton(QStringLiteral("Declined"), panel);
  blockBtn = titledButton(QStringLiteral("block"), panel);

  connect(acceptBtn, &QPushButton::clicked, this, &GroupJoinView::onAcceptBtn);
  connect(refuseBtn, &QPushButton::clicked, this, &GroupJoinView::onRefuseBtn);
  connect(blockBtn, &QPushButton::clicked, this, &GroupJoinView::onBlockBtn);
  connect(memberBannerView, &QPushButton::clicked, this, &GroupJoinView::onMemberDetailBtn);
  // Comes last because layoutContent uses the banner, the photos, the text and the buttons without
  // null checks.
  layoutContent();
}

GroupJoinView::~GroupJoinView() = default;

void GroupJoinView::setupUI(const QString& memberList) {
  // Text that is not a JSON array gives an empty array: no photo is filled and the rest of the
  // panel is still set up.
  const QJsonArray members = QJsonDocument::fromJson(memberList.toUtf8()).array();
  // The cast is unchecked and relies on the constructor having put a LayerView into headView.
  static_cast<foundation::LayerView*>(headView)->setLayerBackgroundColor(palette::windowBackground());
  memberBannerView->setLayerBackgroundColor(palette::windowBackground());

  QPalette palette = inviteJoinGroupMessage->palette();
  // The local variable palette hides the namespace for plain use only. In front of :: the compiler
  // ignores variables, so palette::secondaryText() still means the function.
  palette.setColor(QPalette::WindowText, palette::secondaryText());
  inviteJoinGroupMessage->setPalette(palette);
  QFont font = inviteJoinGroupMessage->font();
  font.setPixelSize(12);
  inviteJoinGroupMessage->setFont(font);
  inviteJoinGroupMessage->setTextInteractionFlags(Qt::NoTextInteraction);
  // The side padding of 12 and the border are part of the label's width; layoutContent allows for
  // them with 2 * 12 + 4, so change both together.
  inviteJoinGroupMessage->setStyleSheet(
      QStringLiteral("QLabel { border: 1px solid rgba(141, 146, 166, 64); border-radius: 8px; padding: 4px 12px; }"));

  const QString login = LoginManager::instance().loginAccountName();
  // Starts the count anew, so a second call fills the views from the first place again instead of
  // adding to the earlier members.
  filled_ = 0;
  for (const QJsonValue& entry : members) {
    if (filled_ == kMemberPhotoCount) break;
    const QJsonObject member = entry.toObject();
    // The user is left out before a view is taken, so the own entry leaves no gap in the row.
    if (member.value(QStringLiteral("userName")).toString() == login) continue;
    Contact contact;
    contact.setDataWithJSON(member);
    // Photos are used from the fourth view down.
    QLabel* imageView = memberImage[kMemberPhotoCount - 1 - filled_];
    ++filled_;
    // Asked larger than shown: sharper, and initials in the proportion of the rows'.
    QPointer<QLabel> weakView(imageView);
    // The loader may answer after the panel is closed. The callback therefore holds weak pointers
    // to the panel and the label and does nothing when either is gone or the photo is null.
    QPointer<GroupJoinView> weakSelf(this);
    const QImage now = filetransfer::AvatarLoader::instance().getUserAvatarImage(
        contact.accountName, contact.photoKey, QSize(kMemberPhotoSize, kMemberPhotoSize) * 3 / 2, contact.searchKey(),
        [weakSelf, weakView](const QImage& photo) {
          if (weakSelf && weakView && !photo.isNull()) weakSelf->setMemberImage(weakView, photo);
        });
    // A picture available at once is shown directly; a null one leaves the label to the callback.
    if (!now.isNull()) setMemberImage(imageView, now);
  }
  layoutContent();
}

void GroupJoinView::setMemberImage(QLabel* imageView, const QImage& image) {
  imageView->setPixmap(discOf(image, kMemberPhotoSize, devicePixelRatioF()));
}

void GroupJoinView::send(int event) {
  // Without a delegate the click is dropped. The four button handlers differ only in the event
  // code they pass.
  if (delegate) delegate->groupJoinViewEvent(event, nullptr, nullptr);
}

void GroupJoinView::onAcceptBtn() {
  send(GroupJoinViewDelegate::kAccept);
}

void GroupJoinView::onRefuseBtn() {
  send(GroupJoinViewDelegate::kRefuse);
}

void GroupJoinView::onBlockBtn() {
  send(GroupJoinViewDelegate::kBlock);
}

void GroupJoinView::onMemberDetailBtn() {
  send(GroupJoinViewDelegate::kMemberDetail);
}

void GroupJoinView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutContent();
}

void GroupJoinView::layoutContent() {
  // The banner and its content follow the host in width and height; the panel keeps to the
  // bottom, where the input would be, and grows with a wrapped invitation line.
  view->setGeometry(rect());
  const int w = width();
  const int maxText = std::max(0, w - 2 * kTextMargin);
  const QFontMetrics metrics(inviteJoinGroupMessage->font());
  // The label is as wide as its text plus 28 for padding and border, up to the host's width less
  // both margins. At a width of 400 the limit is 352: a text of 200 gives 228, while one of 500
  // gives 352 and wraps.
  const int textWidth = std::min(maxText, metrics.horizontalAdvance(inviteJoinGroupMessage->text()) + 2 * 12 + 4);
  const int textHeight = std::max(28, inviteJoinGroupMessage->heightForWidth(textWidth));
  constexpr int kBannerTop = 18;
  constexpr int kGap = 12;
  constexpr int kBottom = 20;
  const int textTop = kBannerTop + kMemberPhotoSize + 4 + kGap;
  const int buttonsTop = textTop + textHeight + kGap + 4;
  // The panel is at least kPanelHeight, grows when the content needs more and is never taller than
  // the host. With a text height of 28 the content needs the photo size plus 132: 34 above the
  // text, 28 for it, 16 to the buttons, 34 for them and 20 below.
  const int panelHeight = std::min(std::max(kPanelHeight, buttonsTop + kButtonHeight + kBottom), height());
  headView->setGeometry(0, height() - panelHeight, w, panelHeight);
  if (auto* line = headView->findChild<QWidget*>(QStringLiteral("topLine"))) line->setGeometry(0, 0, w, 1);
  // Extra height of the panel is shared above and below the content.
  const int slack = std::max(0, (panelHeight - (buttonsTop + kButtonHeight + kBottom)) / 2);

  // The filled photos, from the fourth view down, side by side and centred.
  const int photos = std::max(filled_, 1);
  const int bannerWidth = photos * kMemberPhotoSize + (photos - 1) * kPhotoSpacing + 8;
  memberBannerView->setGeometry((w - bannerWidth) / 2, slack + kBannerTop, bannerWidth, kMemberPhotoSize + 4);
  for (int i = 0; i < kMemberPhotoCount; ++i) {
    // Undoes the reversed filling in setupUI. With four views and two filled, view 3 has place 0
    // and view 2 has place 1, and both are shown; views 1 and 0 have places 2 and 3 and are
    // hidden. The offset of 4 is half of the 8 added to the banner's width.
    const int place = kMemberPhotoCount - 1 - i;
    memberImage[i]->setVisible(place < filled_);
    memberImage[i]->move(4 + place * (kMemberPhotoSize + kPhotoSpacing), 2);
  }
  inviteJoinGroupMessage->setGeometry((w - textWidth) / 2, slack + textTop, textWidth, textHeight);

  // Three buttons and two gaps make 3 * 104 + 2 * 16 = 344. In a host 400 wide they start at 28,
  // 148 and 268.
  const int rowWidth = 3 * kButtonWidth + 2 * kButtonSpacing;
  int x = (w - rowWidth) / 2;
  for (CursorButton* button : {acceptBtn, refuseBtn, blockBtn}) {
    button->move(x, slack + buttonsTop);
    x += kButtonWidth + kButtonSpacing;
  }
}
