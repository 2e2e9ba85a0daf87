// What the chat view looks like before its first row: the header, the toolbar, the input area and
// the add-contact bar, where each sits, and which of them the peer gets.
#include <QLabel>

#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "core/settings/InAppSettingManager.h"
#include "core/shell/FeatureControl.h"
#include "ui/chat/ChatBarParts.h"
#include "ui/chat/ChatPostList.h"
#include "ui/chat/ChatScreenCapture.h"
#include "ui/chat/ChatViewFrame.h"
#include "ui/chat/IMAddContactView.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/chat/IMHeadView.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/ClickableTextField.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewAddContact.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewFiles.h"
#include "ui/im/IMViewPins.h"

namespace {

// Kept forever: 40 years of 365 days.
constexpr qint64 kKeptForever = 1'261'440'000;
constexpr int kToolbarButtonSize = chatbar::kToolbarButtonSize;
// The input ends at chatWidth - 36 - 16 and the send button starts at chatWidth - 36 - 12, which
// leaves 4 pixels between them and 12 to the right edge. Layout uses this width for both, so the
// two move together.
constexpr int kSendButtonWidth = 36;

// Null is accepted because updateHeadView passes pointers it has not tested.
void setShown(QWidget* widget, bool shown) {
  if (widget) widget->setVisible(shown);
}

}  // namespace

// Has to run before customUI, which uses these views without testing them. Each view is parented
// on creation, so Qt deletes it with its parent.
void IMViewController::buildLayoutViews() {
  headView = new IMHeadView(this);
  topLineView = chatbar::makeLine(this);
  addContactView = new IMAddContactView(this);
  // Hidden at first, so layoutChatViews reserves no height for the bar until updateAddContactView
  // has looked at the peer.
  addContactView->hide();
  toolbarTopLineView = chatbar::makeLine(this);
  toolbarContentView = new foundation::LayerView(this);
  // A child of the toolbar: its geometry is in toolbar coordinates, and it disappears with the
  // toolbar when the peer is blocked.
  captureContentView = new foundation::LayerView(toolbarContentView);
  isTypingLabel = new QLabel(this);
  // It names the peer: never read as markup.
  isTypingLabel->setTextFormat(Qt::PlainText);
  isTypingDotLabel = new QLabel(this);
  dragSendMsgButton = new SendMsgButton(this);
  disableBoard = FeatureControl::instance().disableBoard();
}

void IMViewController::customUI() {
  chatframe::paintFrame(this, toolbarContentView, textContentView);
  topLineView->setLayerBackgroundColor(palette::separator());
  toolbarTopLineView->setLayerBackgroundColor(palette::separator());

  // The button must exist before updateHeadView, which shows or hides it by the peer's blocked
  // state. That call also runs a first layout, so layoutChatViews has to cope with toolbar buttons
  // that are not set yet.
  configUnBlockButton();
  updateHeadView();

  // The connects below use the button members without a null test, so they have to come after this
  // call.
  chatframe::setToolbar(*this,
                        chatframe::makeToolbarButtons(toolbarContentView, captureContentView, source_.framePlan()));
  connect(fileButton, &CursorButton::clicked, this, [this] { fileBtnAction(); });
  connect(burnUnreadButton, &CursorButton::clicked, this, [this] { onBurnTimeSetButton(burnUnreadButton); });
  connect(stickerButton, &CursorButton::clicked, this, [this] { composeBar_.onStickerButton(); });
  connect(captureButton, &CursorButton::clicked, this, [this] { screenCapture().onCaptureButton(); });
  connect(captureMoreButton, &CursorButton::clicked, this, [this] { screenCapture().onCaptureMoreButton(); });
  connect(contactInfoButton, &CursorButton::clicked, this, [this] { onContactInfoButton(contactInfoButton); });

  updateInputPlaceHolder();
  setupBurnTime();

  composeBar_.install();
  // The header reports its clicks to the view.
  headView->setDelegate(this);
  if (disableBoard) headView->removeElement(headView->kanbanContentView());
  const std::shared_ptr<Contact> peer = peerContact();
  const bool bot = peer && peer->isBotAccount();
  // Bots and SB accounts get neither scheduling nor the burn timer. The buttons are hidden at once
  // because deleteLater only acts when control returns to the event loop.
  if (peer && (bot || peer->isSBAccount())) {
    scheduleButton->hide();
    burnUnreadButton->hide();
    scheduleButton->deleteLater();
    burnUnreadButton->deleteLater();
    // Cleared now, while the objects still await deletion: layoutChatViews skips null buttons, and
    // the read-to-delete test further down must not handle the burn button a second time.
    scheduleButton = nullptr;
    burnUnreadButton = nullptr;
  }
  chatframe::styleTypingLabels(isTypingLabel, isTypingDotLabel);
  // Built, the view is not yet in a window of its own to widen.
  if (InAppSettingManager::showPostList() && !bot)
    postList().showPostListView(false);
  else
    postList().hidePostListView(false);
  connect(addContactView->blockButton(), &CursorButton::clicked, this,
          [this] { imaddcontact::onAddContactBlockButton(*this); });
  // Both add buttons do the same thing; updateAddContactView shows one or the other, depending on
  // whether the peer is blocked.
  for (CursorButton* add : {addContactView->addButton(), addContactView->centerAddButton()})
    connect(add, &CursorButton::clicked, this, [this] { imaddcontact::onAddContactAddButton(*this); });
  // The pointer is tested because the branch for bots and SB accounts may already have dropped the
  // button.
  if (FeatureControl::instance().disableReadToDelete() && burnUnreadButton) {
    burnUnreadButton->hide();
    burnUnreadButton->deleteLater();
    burnUnreadButton = nullptr;
  }
  configTableView();
  composeBar_.prepareStickerSuggestions();
  // Buttons may have been dropped since the layout in updateHeadView, so the toolbar is placed
  // again to close the gaps.
  layoutChatViews();
}

// Safe to repeat: it derives texts, icons and visibility afresh from the current peer, and a
// missing peer gives an empty name and no icons. It ends with a layout because the blocked state
// changes which views take up space.
void IMViewController::updateHeadView() {
  const std::shared_ptr<Contact> peer = peerContact();
  if (!headView) return;
  QString name = peer ? peer->searchKey() : QString();
  // The two-argument arg() fills both places in one pass, so a name that itself contains "%2" is
  // left as it is.
  if (peer && peer->isDelete)
    name = QStringLiteral("%1 (%2)").arg(name, foundation::localized(QStringLiteral("Deleted Account")));
  headView->nameLabel()->setText(name);
  const bool blocked = peer && peer->isBlock;
  setShown(headView->blockImageview(), blocked);
  // Blocking outranks muting: a peer who is both shows the block icon alone.
  setShown(headView->muteImageView(), !blocked && peer && peer->mute);
  for (QWidget* element :
       {static_cast<QWidget*>(headView->settingButton()), static_cast<QWidget*>(headView->callButton()),
        static_cast<QWidget*>(headView->searchButton()), headView->kanbanContentView(), headView->postContentView()})
    setShown(element, !blocked);
  // The unblock button and the input area exclude each other. layoutChatViews reads the blocked
  // state from this button's visibility, so it must be set before the layout at the end.
  setShown(unBlockButton, blocked);
  setShown(textContentView, !blocked);
  setShown(toolbarContentView, !blocked);
  setShown(dragSendMsgButton, !blocked);
  // The loop above looks at blocking alone; the peer's kind is applied here, and the first match
  // wins. A bot loses calls, posts and the board, an SB account keeps posts, and an official
  // account loses just the call button.
  if (peer) {
    if (peer->isBotAccount()) {
      headView->removeElement(headView->callButton());
      headView->removeElement(headView->postContentView());
      headView->removeElement(headView->kanbanContentView());
      headView->showScheduleListGroupView(false);
    } else if (peer->isSBAccount()) {
      headView->removeElement(headView->callButton());
      headView->removeElement(headView->kanbanContentView());
      headView->showScheduleListGroupView(false);
    } else if (peer->official.value_or(0) == 1) {
      headView->removeElement(headView->callButton());
    }
    showLeadingIconIsOfficial(peer->shouldShowOfficialIcon(), peer->isBrisvaneOfficial(),
                              peer->illegalAlert.value_or(0) == 1);
  } else {
    showLeadingIconIsOfficial(false, false, false);
  }
  // An empty text means that messages are kept forever; the notice is then hidden and its tooltip
  // cleared.
  const QString history =
      historyNoticeText(peer ? peer->msgDeleteTime : std::nullopt, InAppSettingManager::getDefaultDeleteMsgCountTime());
  headView->setupHistoryString(history);
  headView->showHistoryView(!history.isEmpty());
  headView->setupHistoryViewToolTip(
      history.isEmpty()
          ? QString()
          : foundation::localized(QStringLiteral("chat_history_keep_for_you")).replace(QStringLiteral("%@"), history));
  layoutChatViews();
}

// The shorter lifetime wins, and a peer value of null or 0 counts as unset; otherwise 0 would
// always be the minimum. With a default of 604800 seconds, a peer value of 86400 gives 86400,
// while 0 gives 604800. If the result is the kept-forever value, the text is empty.
QString IMViewController::historyNoticeText(std::optional<qint64> peerLifetime, qint64 defaultLifetime) {
  const qint64 peer = peerLifetime.value_or(0);
  const qint64 lifetime = peer != 0 ? std::min(peer, defaultLifetime) : defaultLifetime;
  if (lifetime == kKeptForever) return {};
  return convertTimerStringByTimeInterval(static_cast<double>(lifetime));
}

// The official icon outranks the alert icon, so at most one shows and the name moves right by 20
// once, even when both flags are set. The second flag merely picks the picture and does not make
// the icon visible.
void IMViewController::showLeadingIconIsOfficial(bool isOfficial, bool isBrisvaneOfficial, bool isAlert) {
  QLabel* official = headView->officialIconImageView();
  official->setPixmap(QPixmap::fromImage(
      StyleUtil::getImageByName(isBrisvaneOfficial ? QStringLiteral("icon_sign_official_brisvane")
                                                   : QStringLiteral("icon_addcontacts_official_active"))));
  official->setVisible(isOfficial);
  headView->alertIconImageView()->setVisible(isAlert && !isOfficial);
  headView->setNameLabeLeadingConstraints(isOfficial || isAlert ? 20 : 0);
}

void IMViewController::updateAddContactView() {
  const std::shared_ptr<Contact> peer = peerContact();
  // The bar is for strangers: without a peer, or with a friend, an SB account or an official one,
  // there is nothing to add.
  const bool hidden = !peer || peer->isFriend || peer->isSBAccount() || peer->isBrisvaneOfficial();
  addContactView->setHidden(hidden);
  const bool blocked = peer && peer->isBlock;
  // A blocked stranger gets the centred add button alone; any other gets add and block side by
  // side.
  addContactView->centerAddButton()->setVisible(blocked);
  addContactView->addButton()->setVisible(!blocked);
  addContactView->blockButton()->setVisible(!blocked);
  layoutChatViews();
}

// Places everything by hand: top moves down past the header, add-contact bar and pins, bottom
// moves up past the input area, and the table takes what is left between them. Visibility decides
// who gets space, so code that shows or hides one of these views must call this afterwards.
void IMViewController::layoutChatViews() {
  if (!headView) return;
  const int w = width();
  const int h = height();
  const int postWidth = postListWidth();
  const int chatWidth = std::max(0, w - postWidth);
  headView->setGeometry(0, 0, w, kHeadViewHeight);
  topLineView->setGeometry(0, kHeadViewHeight, w, 1);
  int top = kHeadViewHeight + 1;
  // isHidden() reports the bar's own state; isVisible() would also be false while the chat view
  // itself is not on screen.
  if (!addContactView->isHidden()) {
    addContactView->setGeometry(0, top, chatWidth, IMAddContactView::kBarHeight);
    top += IMAddContactView::kBarHeight;
  }
  if (pins_) top = pins_->layoutPinArea(top, chatWidth);
  const bool blocked = unBlockButton && !unBlockButton->isHidden();
  const int inputHeight = textContentView ? textContentViewHeightConstraint : 44;
  int bottom = h;
  // While the peer is blocked, the input and toolbar keep their old frames unseen; they are placed
  // again by the first layout after unblocking.
  if (blocked) {
    unBlockButton->setGeometry(0, h - kUnBlockButtonHeight, chatWidth, kUnBlockButtonHeight);
    bottom = h - kUnBlockButtonHeight;
  } else {
    const int inputTop = h - inputHeight;
    if (textContentView) textContentView->setGeometry(0, inputTop, chatWidth - kSendButtonWidth - 16, inputHeight);
    toolbarContentView->setGeometry(0, inputTop - kToolbarHeight, chatWidth, kToolbarHeight);
    bottom = inputTop - kToolbarHeight;
    int x = 12;
    // The list order is the order on screen. Null or hidden buttons take no space, so the rest
    // close up: with buttons 24 wide, x runs 12, 44, 76.
    for (BoardCursorButton* button : {fileButton, burnUnreadButton, stickerButton, scheduleButton, contactInfoButton}) {
      if (!button || button->isHidden()) continue;
      button->move(x, (kToolbarHeight - button->height()) / 2);
      x += button->width() + 8;
    }
    // The 14 extra pixels hold a gap of 2 and a strip of 12 for the second capture button, placed
    // just below in this view's own coordinates.
    captureContentView->setGeometry(x, (kToolbarHeight - kToolbarButtonSize) / 2, kToolbarButtonSize + 14,
                                    kToolbarButtonSize);
    if (captureButton) captureButton->move(0, 0);
    if (captureMoreButton) captureMoreButton->move(kToolbarButtonSize + 2, 0);
    // The track grows upwards from the input's bottom right corner, over the rows.
    const int trackHeight = static_cast<int>(dragSendMsgButtonHeightConstraint);
    // The bottom edge stays at h - 4, so a larger height moves only the top. The button is a child
    // of the chat view, not of the toolbar, which would clip it.
    dragSendMsgButton->setGeometry(chatWidth - kSendButtonWidth - 12, h - 4 - trackHeight, kSendButtonWidth,
                                   trackHeight);
    dragSendMsgButton->raise();
  }
  // The line takes the last pixel row above bottom and the table stops just before it: with top
  // 100 and bottom 300, the line is at 299 and the table is 199 high.
  toolbarTopLineView->setGeometry(0, bottom - 1, chatWidth, 1);
  toolbarTopLineView->setVisible(!blocked);
  isTypingLabel->setGeometry(16, bottom - 19, std::max(0, chatWidth / 2), 16);
  // The dots follow the measured width of the current typing text, so they move with a new text
  // only when layout runs again.
  isTypingDotLabel->setGeometry(16 + isTypingLabel->sizeHint().width(), bottom - 19, 24, 16);
  tableView_->setGeometry(0, top, chatWidth, std::max(0, bottom - 1 - top));
  // The post panel starts right under the header line, beside the add-contact bar and pins, which
  // span the chat column alone.
  if (QWidget* panel = postList_ ? postList_->panelWidget() : nullptr)
    panel->setGeometry(chatWidth, kHeadViewHeight + 1, postWidth, std::max(0, h - kHeadViewHeight - 1));
  if (files_) files_->layoutViews();
}

void IMViewController::configUnBlockButton() {
  // Created once; a further call would put a second button over the first.
  if (unBlockButton) return;
  unBlockButton = new CursorButton(this);
  unBlockButton->setLayerBackgroundColor(palette::accent());
  unBlockButton->setColorArray(StyleUtil::getGradientColorArray());
  QFont font = unBlockButton->font();
  font.setPixelSize(16);
  unBlockButton->setAttributedTitle(
      {foundation::localized(QStringLiteral("unblock")), QColor(Qt::white), font, Qt::AlignHCenter});
  unBlockButton->setCursor(Qt::PointingHandCursor);
  connect(unBlockButton, &CursorButton::clicked, this, [this] { onUnBlockButton(); });
  // Starts hidden, since a visible button would make layoutChatViews treat the peer as blocked.
  unBlockButton->hide();
}

// Gives the area below the rows in view coordinates, as the last layout left it. With a height of
// 600 and the toolbar at 520, the result is 80 high and covers toolbar and input together. If
// neither bar is shown, it is an empty strip on the bottom edge, so its top is still usable.
QRect IMViewController::inputBarFrame() const {
  if (unBlockButton && !unBlockButton->isHidden()) return unBlockButton->geometry();
  if (toolbarContentView && !toolbarContentView->isHidden()) {
    const QRect toolbar = toolbarContentView->geometry();
    return QRect(toolbar.left(), toolbar.top(), toolbar.width(), height() - toolbar.top());
  }
  return QRect(0, height(), width(), 0);
}
