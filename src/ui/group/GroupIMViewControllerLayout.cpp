// What the group chat view looks like: the header, the message table, the typing labels and the
// input bar, where each sits, which controls the group's kind and membership leave, and the
// header's texts.
#include <QDateTime>
#include <QLabel>
#include <QScrollBar>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/settings/InAppSettingManager.h"
#include "core/shell/FeatureControl.h"
#include "ui/chat/ChatPostList.h"
#include "ui/chat/ChatViewFrame.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/ClickableTextField.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupFeatureSwitches.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupPins.h"
#include "ui/group/GroupSuspendTipView.h"

namespace {

// The table gives up this height above the input bar, so the typing labels never cover a message.
constexpr int kTypingHeight = 18;
// Names longer than this wrap in a narrow header instead of pushing its buttons away.
constexpr int kLongNameLength = 16;
constexpr int kNarrowHeaderWidth = 800;
constexpr int kWrappedNameWidth = 400;

}  // namespace

// Takes the pointer by reference so that the view's own field becomes null; later code tests the
// field before using a button. Calling it again for a removed button does nothing.
void GroupIMViewController::removeToolbarButton(BoardCursorButton*& button) {
  if (!button) return;
  button->hide();
  button->deleteLater();
  button = nullptr;
}

void GroupIMViewController::buildLayoutViews() {
  chatframe::setFrame(*this, chatframe::buildFrameViews(this));
  isTypingLabel = new QLabel(this);
  // It names the members typing: never read as markup.
  isTypingLabel->setTextFormat(Qt::PlainText);
  isTypingDotLabel = new QLabel(this);
  setupInputViews();
}

// Without a group every feature is withheld.
bool GroupIMViewController::disableBoard() {
  // The switches are worked out from the group on each call, but customUI removes the withheld
  // controls just once, while building the toolbar.
  return !roomInfo_ || groupfeatures::switchesFor(*roomInfo_).disableBoard;
}

bool GroupIMViewController::disablePost() {
  return !roomInfo_ || groupfeatures::switchesFor(*roomInfo_).disablePost;
}

bool GroupIMViewController::disableContactShare() {
  return !roomInfo_ || groupfeatures::switchesFor(*roomInfo_).disableContactShare;
}

bool GroupIMViewController::disableSchedule() {
  return !roomInfo_ || groupfeatures::switchesFor(*roomInfo_).disableSchedule;
}

// Can run more than once: on loading, and again with false when an invitation is accepted.
// Painting, enabling and layout repeat, while the controls are built and removed on the first run
// alone.
void GroupIMViewController::customUI(bool invited) {
  invited_ = invited;
  chatframe::paintFrame(this, toolbarContentView, textContentView);
  topLineView->setLayerBackgroundColor(palette::separator());
  toolbarTopLineView->setLayerBackgroundColor(palette::separator());
  chatframe::styleInputText(textView, 14);
  // The input's scroller is an invisible overlay: the text scrolls by wheel and keys only.
  textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  // The file button doubles as the mark that the toolbar exists. It is not among the buttons
  // removed below, so the block is not entered again.
  if (!fileButton) {
    chatframe::setToolbar(*this,
                          chatframe::makeToolbarButtons(toolbarContentView, captureContentView, source()->framePlan()));
    // Connected while the button surely exists; the last step of this block may remove it.
    connect(burnUnreadButton, &QPushButton::clicked, this, [this] { onBurnTimeSetButton(); });
    connectInputBarButtons();
    selectedBurnTime = roomInfo_ ? roomInfo_->readToDeleteTime : std::nullopt;
    updateBurnTimeButton();

    headView->setDelegate(this);
    headView->removeElement(headView->callButton());
    if (disableBoard()) headView->removeElement(headView->kanbanContentView());
    chatframe::styleTypingLabels(isTypingLabel, isTypingDotLabel);
    // The saved preference opens the posts list just where the group allows posts.
    if (InAppSettingManager::showPostList() && !disablePost())
      postList().showPostListView(false);
    else
      postList().hidePostListView(false);
    if (disablePost()) headView->removeElement(headView->postContentView());
    if (disableContactShare()) removeToolbarButton(contactInfoButton);
    if (disableSchedule()) removeToolbarButton(scheduleButton);
    if (FeatureControl::instance().disableReadToDelete()) removeToolbarButton(burnUnreadButton);
  }

  // The tool buttons act only for a member; their handlers are later work.
  for (BoardCursorButton* button : {stickerButton, burnUnreadButton, scheduleButton, contactInfoButton, fileButton,
                                    captureButton, captureMoreButton})
    if (button) button->setEnabled(!invited);
  if (invited) {
    headView->postButton()->hide();
    // Hidden for this view only: the application's preference stays as the user set it.
    postList().hidePostListView(false);
    headView->kanbanContentView()->hide();
    headView->showKanbanRedDot(false);
  } else {
    if (!disablePost()) headView->postButton()->show();
  }
  updateInputPlaceHolder();
  layoutViews();
}

// The four views must exist already. The layout has to follow, because it keeps room at the bottom
// for the input bar according to their visibility.
void GroupIMViewController::showInputToolbar(bool show) {
  for (QWidget* view :
       std::initializer_list<QWidget*>{toolbarTopLineView, toolbarContentView, textContentView, dragSendMsgButton})
    view->setVisible(show);
  layoutViews();
}

// Takes the shortest of the application's, the group's and the user's own time for this group.
// Zero or absent means no limit from that source, and a group set to keep forever does not take
// part. With 3600, 600 and 1800 the result is 600.
qint64 GroupIMViewController::autoDeleteSeconds() const {
  qint64 seconds = InAppSettingManager::getDefaultDeleteMsgCountTime();
  if (!roomInfo_) return seconds;
  const qint64 group = roomInfo_->sendToDeleteTime.value_or(0);
  if (group != 0 && group != kKeptForever) seconds = std::min(seconds, group);
  const qint64 own = roomInfo_->msgDeleteTime.value_or(0);
  if (own != 0) seconds = std::min(seconds, own);
  return seconds;
}

QString GroupIMViewController::disbandDateText(qint64 disbandTimestampMs) {
  // Milliseconds are cut to whole seconds, and the date is in the computer's local time zone, so
  // one timestamp can show as different days on two machines.
  return QDateTime::fromSecsSinceEpoch(disbandTimestampMs / 1000).toString(QStringLiteral("yyyy/MM/dd"));
}

void GroupIMViewController::updateHeadView() {
  if (!roomInfo_) return;
  ClickableTextField* name = headView->nameLabel();
  name->setText(QStringLiteral("%1 (%2)").arg(roomInfo_->groupName).arg(roomInfo_->getMemberCount()));
  // Both conditions must hold: 17 characters in a header 799 wide wrap within 400, while 16
  // characters, or a header of 800, do not.
  if (roomInfo_->groupName.size() > kLongNameLength && headView->width() < kNarrowHeaderWidth) {
    name->setWordWrap(true);
    name->setMaximumWidth(kWrappedNameWidth);
  }
  headView->muteImageView()->setVisible(roomInfo_->mute);
  const bool official = roomInfo_->official_group.value_or(0) == 1;
  headView->officialIconImageView()->setVisible(official);
  headView->setNameLabeLeadingConstraints(official ? 20 : 0);

  const qint64 seconds = autoDeleteSeconds();
  // Keeping forever becomes an empty text, which hides the history mark just as an empty
  // conversion result does.
  const QString duration = seconds == kKeptForever ? QString() : MiscUtil::convertTimerStringByTimeInterval(seconds);
  if (duration.isEmpty()) {
    headView->setupHistoryString(QString());
    headView->setupHistoryViewToolTip(QString());
    headView->showHistoryView(false);
  } else {
    // The wording follows the time in effect. With 600 for the group and 300 for the user it says
    // "for you"; if both are 600, the group's wording is used.
    const bool groupTime = seconds == roomInfo_->sendToDeleteTime.value_or(0);
    const QString key =
        groupTime ? QStringLiteral("chat_history_keep_for") : QStringLiteral("chat_history_keep_for_you");
    headView->setupHistoryString(duration);
    headView->showHistoryView(true);
    // The localized texts mark their gap with "%@", which QString::arg does not fill, so it is
    // replaced by hand.
    headView->setupHistoryViewToolTip(foundation::localized(key).replace(QStringLiteral("%@"), duration));
  }
  const qint64 disband = roomInfo_->disbandTimestamp.value_or(0);
  if (disband > 0) {
    const QString date = disbandDateText(disband);
    headView->showDisbandTimeView(true);
    headView->setupDisbandTimeViewString(
        foundation::localized(QStringLiteral("Disband at %@")).replace(QStringLiteral("%@"), date));
    headView->setupDisbandTimeViewToolTip(
        foundation::localized(QStringLiteral("The group will automatically disband at %@, including unread messages."))
            .replace(QStringLiteral("%@"), date));
  }
}

// Works inward from both ends: the header and pins push top down, the input bar and the suspend
// tip pull bottom up, and the table takes what remains less the typing strip. Does nothing until
// the header exists.
void GroupIMViewController::layoutViews() {
  if (!headView) return;
  const int w = width();
  const int h = height();
  // The posts side list stands right of everything under the header.
  const int postWidth = postListWidth();
  const int chatWidth = std::max(0, w - postWidth);
  int top = chatframe::layoutHeader(chatframe::frameOf(*this), w);
  // Kept before the pins move top, because the posts panel starts right under the header and not
  // under the pin area.
  const int headBottom = top;
  if (pins_) top = pins_->layoutPinArea(top, chatWidth);
  int bottom = h;
  // isVisible is also false while the whole chat view is off screen; bottom then stays at the
  // view's full height.
  if (textContentView->isVisible() || toolbarContentView->isVisible())
    bottom = chatframe::layoutInputBar(chatframe::frameOf(*this), captureButton, captureMoreButton,
                                       {fileButton, burnUnreadButton, stickerButton, scheduleButton, contactInfoButton},
                                       {chatWidth, bottom, static_cast<int>(textContentViewHeightConstraint),
                                        static_cast<int>(dragSendMsgButtonHeightConstraint), kToolbarHeight});
  if (groupSuspendTipView_ && !groupSuspendTipView_->isHidden()) {
    // Across the bottom, up to the posts side list.
    groupSuspendTipView_->setGeometry(0, bottom - GroupSuspendTipView::kHeight, chatWidth,
                                      GroupSuspendTipView::kHeight);
    // Moved up after placing the tip, so that the typing labels and the table end above it.
    bottom -= GroupSuspendTipView::kHeight;
  }
  // With bottom at 600 and a chat width of 700 the label is at x 12, y 582 and 350 wide, the dots
  // start at x 362, and a table with top at 50 is 532 high, ending at 582.
  isTypingLabel->setGeometry(12, bottom - kTypingHeight, chatWidth / 2, kTypingHeight);
  isTypingDotLabel->setGeometry(12 + chatWidth / 2, bottom - kTypingHeight, 40, kTypingHeight);
  tableView_->setGeometry(0, top, chatWidth, std::max(0, bottom - top - kTypingHeight));
  if (QWidget* panel = postList_ ? postList_->panelWidget() : nullptr)
    panel->setGeometry(chatWidth, headBottom, postWidth, std::max(0, h - headBottom));
  // The join bar's widget covers the entire view, header and posts list included.
  if (groupjoinview_) groupjoinview_->setGeometry(rect());
  if (dateTipView_->isVisible()) layoutDateTipView();
  // Comes last because the overlays are anchored to the input bar's top line, which must have its
  // new position first.
  layoutInputOverlays();
}
