// What the broadcast chat view looks like: the header, the message table over the list's
// wallpaper, the suggestion strip and the input bar, and where each sits.
#include <QLabel>
#include <QScrollBar>

#include "core/foundation/BundleEx.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/chat/ChatBarParts.h"
#include "ui/chat/ChatWallpaper.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/chat/IMDragView.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/ClickableTextField.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kToolbarButtonSize = chatbar::kToolbarButtonSize;
constexpr int kSendButtonWidth = 36;
constexpr int kRedDotSize = 6;

QColor hex(const char* value) {
  return StyleUtil::colorWithHex(QString::fromLatin1(value));
}

}  // namespace

BoardCursorButton* BroadcastIMViewController::makeToolbarButton(const QString& image, const QString& hoverImage) {
  return chatbar::makeToolbarButton(toolbarContentView, image, hoverImage);
}

void BroadcastIMViewController::buildLayoutViews() {
  headView = new IMHeadView(this);
  topLineView = chatbar::makeLine(this);
  toolbarTopLineView = chatbar::makeLine(this);
  toolbarContentView = new foundation::LayerView(this);
  captureContentView = new foundation::LayerView(toolbarContentView);
  textContentView = new QWidget(this);
  textView = new IMTextView(textContentView);
  sendButton = new CursorButton(this);
  sendButton->setFlat(true);
  sendButton->setTitle(QString());
  sendButton->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("chatbar-send")))));
  sendButton->hide();
  dragSendMsgButton = new SendMsgButton(this);
  stickerRecommendCollectionView = new QWidget(this);
  stickerRecommendCollectionView->hide();
  stickerBackView = new QWidget(this);
  stickerBackView->hide();
}

void BroadcastIMViewController::customUI() {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, hex("fafafa"));
  setPalette(palette);
  toolbarContentView->setLayerBackgroundColor(hex("fafafa"));
  textContentView->setAutoFillBackground(true);
  textContentView->setPalette(palette);
  {
    QPalette text = textView->palette();
    text.setColor(QPalette::Base, hex("fafafa"));
    text.setColor(QPalette::Text, hex("03071A"));
    textView->setPalette(text);
    QFont font = textView->font();
    font.setPixelSize(14);
    textView->setFont(font);
    textView->setFrameShape(QFrame::NoFrame);
    textView->setPlaceholderText(foundation::localized(QStringLiteral("msg_type_message")));
    // The input's scroller is an invisible overlay: the text scrolls by wheel and keys only.
    textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  if (!fileButton) {
    fileButton = makeToolbarButton(QStringLiteral("icon_chat_file"), QStringLiteral("icon_chat_file_hover"));
    fileButton->setToolTip(foundation::localized(QStringLiteral("tooltip_file_btn")));
    stickerButton = makeToolbarButton(QStringLiteral("chatbar-sticker"), QStringLiteral("icon_chat_sticker_hover"));
    contactInfoButton =
        makeToolbarButton(QStringLiteral("icon_chat_sharecontact"), QStringLiteral("icon_chat_sharecontact_hover"));
    captureButton = makeToolbarButton(QStringLiteral("icon_chatroom_screenshoot"),
                                      QStringLiteral("icon_chatroom_screenshoot_hover"));
    captureButton->setParent(captureContentView);
    captureMoreButton = makeToolbarButton(QStringLiteral("icon_chat_screenshoothidewindowsarrow"),
                                          QStringLiteral("icon_chat_screenshoothidewindowsarrow_on"));
    captureMoreButton->setParent(captureContentView);
    captureMoreButton->setUnHoverImage(captureMoreButton->unHoverImage().scaled(12, 12));
    captureMoreButton->setHoverImage(captureMoreButton->hoverImage().scaled(12, 12));
    captureMoreButton->resize(12, kToolbarButtonSize);
    captureButton->show();
    captureMoreButton->show();
    captureContentView->setLayerBackgroundColor(Qt::transparent);
    stickerRedDotView = new foundation::LayerView(stickerButton);
    stickerRedDotView->setGeometry(stickerButton->width() - kRedDotSize, 3, kRedDotSize, kRedDotSize);
    stickerRedDotView->setLayerBackgroundColor(hex("ff0000"));
    stickerRedDotView->setLayerCornerRadius(kRedDotSize / 2.0);
    stickerRedDotView->hide();
    headView->setDelegate(this);
  }
  updateHeadView();
  layoutViews();
}

void BroadcastIMViewController::updateHeadView() {
  if (!roomInfo_) return;
  headView->nameLabel()->setText(
      QStringLiteral("%1(%2)").arg(roomInfo_->tag_name).arg(roomInfo_->member_count.value_or(0)));
  for (QWidget* hidden :
       std::initializer_list<QWidget*>{headView->blockImageview(), headView->officialIconImageView(),
                                       headView->muteImageView(), headView->callButton(), headView->searchButton()})
    hidden->hide();
  headView->settingButton()->show();
  for (QWidget* removed : {headView->postContentView(), headView->kanbanContentView()}) {
    removed->hide();
    headView->removeElement(removed);
  }
  headView->showScheduleListGroupView(false);
  textView->show();
}

void BroadcastIMViewController::updateBGImageView() {
  chatwallpaper::applyWallpaper(tableView_, backgroundView,
                                StyleUtil::getImageByName(QStringLiteral("wallpaper_broadcast")));
}

void BroadcastIMViewController::configStickerRecommendCollectionView() {
  // The strip's items are the sticker work's; the view keeps its place and height.
  stickerRecommendCollectionView->setAttribute(Qt::WA_TranslucentBackground);
  stickerRecommendCollectionHeight = 0;
}

void BroadcastIMViewController::layoutViews() {
  if (!headView) return;
  const int w = width();
  const int h = height();
  int top = 0;
  headView->setGeometry(0, top, w, IMHeadView::kHeight + headView->bottomStackViewHeight());
  top += headView->height();
  topLineView->setGeometry(0, top, w, 1);
  top += 1;
  int bottom = h;
  const int inputHeight = static_cast<int>(textContentViewHeightConstraint);
  textContentView->setGeometry(0, bottom - inputHeight, w - kSendButtonWidth - 12, inputHeight);
  textView->setGeometry(10, 8, std::max(0, textContentView->width() - 20), std::max(0, inputHeight - 16));
  // The track grows upwards from its resting place while the pointer is over it.
  const int trackHeight = static_cast<int>(dragSendMsgButtonHeightConstraint);
  dragSendMsgButton->setGeometry(w - kSendButtonWidth - 8, bottom - inputHeight + (inputHeight + 36) / 2 - trackHeight,
                                 kSendButtonWidth, trackHeight);
  dragSendMsgButton->raise();
  bottom -= inputHeight;
  toolbarContentView->setGeometry(0, bottom - kToolbarHeight, w, kToolbarHeight);
  bottom -= kToolbarHeight;
  toolbarTopLineView->setGeometry(0, bottom - 1, w, 1);
  bottom -= 1;
  int x = 8;
  for (BoardCursorButton* button : {fileButton, stickerButton, contactInfoButton}) {
    if (!button) continue;
    button->move(x, (kToolbarHeight - kToolbarButtonSize) / 2);
    x += kToolbarButtonSize + 6;
  }
  if (captureButton) {
    captureContentView->setGeometry(x, (kToolbarHeight - kToolbarButtonSize) / 2, kToolbarButtonSize + 14,
                                    kToolbarButtonSize);
    captureButton->move(0, 0);
    captureMoreButton->move(kToolbarButtonSize + 2, 0);
  }
  const QRect table(0, top, w, std::max(0, bottom - top));
  tableView_->setGeometry(table);
  backgroundView->setGeometry(table);
  backgroundView->lower();
  const int strip = static_cast<int>(stickerRecommendCollectionHeight);
  stickerRecommendCollectionView->setGeometry(0, bottom - strip, w, strip);
  stickerRecommendCollectionView->setVisible(strip > 0);
  if (strip > 0) stickerRecommendCollectionView->raise();
  stickerBackView->setGeometry(rect());
  dragView->setGeometry(rect());
  if (dateTipView_->isVisible()) layoutDateTipView();
}
