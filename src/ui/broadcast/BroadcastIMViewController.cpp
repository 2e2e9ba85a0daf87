// Construction of the broadcast chat view, its parts and release.
#include "ui/broadcast/BroadcastIMViewController.h"

#include <mutex>

#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "ui/broadcast/BroadcastActions.h"
#include "ui/broadcast/BroadcastInputTools.h"
#include "ui/broadcast/BroadcastListMenu.h"
#include "ui/broadcast/BroadcastSend.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/chat/IMDragView.h"
#include "ui/foundation/IMTextView.h"

namespace {

// The account name is looked up inside the lambda, at each send, so a send goes through whichever
// account is logged in at that moment.
BroadcastIMViewController::SendCalls defaultSendCalls() {
  BroadcastIMViewController::SendCalls calls;
  calls.sendMessageWithChat = [](const BroadcastChatPtr& record, const TagPtr& tag) {
    const QString account = LoginManager::instance().loginAccountName();
    // Without a web servicer the record is not sent: the call only logs a warning and the caller
    // gets no result.
    if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account))
      web->sendMessageWithChat(record, tag, nullptr);
    else
      DLogWarn("broadcast view: no web servicer for the send");
  };
  return calls;
}

std::mutex& sendCallsMutex() {
  static std::mutex mutex;
  return mutex;
}

// Hands out a reference to the shared slot, so callers must hold sendCallsMutex() for as long as
// they use it.
BroadcastIMViewController::SendCalls& sendCallsSlot() {
  static BroadcastIMViewController::SendCalls calls = defaultSendCalls();
  return calls;
}

// Creates the part on the first call and returns the same one afterwards. There is no lock, so
// this relies on the GUI thread rule. The part is built with a reference to the view and must not
// be used after it.
template <typename Part>
Part& made(std::shared_ptr<Part>& part, BroadcastIMViewController& view) {
  if (!part) part = std::make_shared<Part>(view);
  return *part;
}

}  // namespace

void BroadcastIMViewController::setSendCallsForTesting(SendCalls calls) {
  // An empty function would throw std::bad_function_call when a send is made, so the default fills
  // it.
  if (!calls.sendMessageWithChat) calls.sendMessageWithChat = defaultSendCalls().sendMessageWithChat;
  std::lock_guard lock(sendCallsMutex());
  sendCallsSlot() = std::move(calls);
}

// Returns a copy taken under the lock. The send itself then runs unlocked, and a later
// setSendCallsForTesting does not change a copy already handed out.
BroadcastIMViewController::SendCalls BroadcastIMViewController::sendCalls() {
  std::lock_guard lock(sendCallsMutex());
  return sendCallsSlot();
}

BroadcastIMViewController::BroadcastIMViewController(QWidget* parent)
    : BaseMessageViewController(parent), rowBuilder_(*this) {
  buildViews();
}

// Uses the members directly, not the accessors, since sending() would create a part in the middle
// of the release. The tag is reset last because the log line above still reads its name.
BroadcastIMViewController::~BroadcastIMViewController() {
  DLogDebug("group name: %@ imviewcontroller dealloc", roomInfo_ ? roomInfo_->groupName() : QString());
  if (sending_) sending_->removeStickerObserver();
  // The exchange zeroes the stored id as it is passed on, so the same observer cannot be removed
  // twice through it.
  if (imMessageMutiUpdateNotificationObject)
    platform::NotificationCenter::defaultCenter().removeObserver(
        std::exchange(imMessageMutiUpdateNotificationObject, 0));
  // Detached before the rows are cleared, so the table no longer has a source to ask about a list
  // being emptied.
  if (tableView_) tableView_->setDataSource(nullptr);
  messages.clear();
  if (textView) textView->document()->clearUndoRedoStacks();
  composeBar_.closeStickerWindow();
  roomInfo_.reset();
}

std::shared_ptr<DNMRIMWebServicer> BroadcastIMViewController::IMWebServicer() {
  // A null answer is not remembered: the next call asks again. Once found, the servicer is kept,
  // even if the login account name changes later.
  if (!webServicer_)
    webServicer_ =
        DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(LoginManager::instance().loginAccountName());
  return webServicer_;
}

// ---- Parts ----

BroadcastSend& BroadcastIMViewController::sending() {
  return made(sending_, *this);
}
BroadcastInputTools& BroadcastIMViewController::inputTools() {
  return made(inputTools_, *this);
}
BroadcastActions& BroadcastIMViewController::actions() {
  return made(actions_, *this);
}
BroadcastListMenu& BroadcastIMViewController::listMenu() {
  return made(listMenu_, *this);
}

// ---- Reports handed to the parts ----

void BroadcastIMViewController::tableViewDidClickImageByCell(IMTableCellView* cell) {
  actions().tableViewDidClickImageByCell(cell);
}
void BroadcastIMViewController::onHeadViewSettingButton() {
  listMenu().onHeadViewSettingButton();
}
void BroadcastIMViewController::onHeadViewAvatarImgOrLabel() {
  listMenu().showEditTagWindow();
}
bool BroadcastIMViewController::checkShouldCloseChatRoomByESC() {
  return inputTools().checkShouldCloseChatRoomByESC();
}
void BroadcastIMViewController::closeAllSubWindow() {
  BaseMessageViewController::closeAllSubWindow();
  composeBar_.closeStickerWindow();
  // Tested directly because listMenu() would create the part only to close a window that was never
  // opened.
  if (listMenu_) listMenu_->closeEditTagWindow();
}
void BroadcastIMViewController::onGlobalDragStart() {
  sending().onGlobalDragStart();
}
void BroadcastIMViewController::onGlobalDragEnd() {
  sending().onGlobalDragEnd();
}
