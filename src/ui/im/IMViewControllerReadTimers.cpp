// The chat view's clocks and burn times: the 0.5 s tick, burnt rows leaving the list, the
// burn-time menu of the input, the notice row of a changed burn time and the input's placeholder.
#include <QAction>
#include <QJsonObject>

#include "core/database/MessageHooks.h"
#include "core/engine/IMManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/BurnTimeMenu.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewPins.h"
#include "ui/im/IMViewReactions.h"

namespace {

// The notice row's send status and life.
constexpr int kNoticeSendStatus = 500;
constexpr double kNoticeLifeSeconds = 10;

void runLater(const IMViewController::Step& step, IMViewController& vc) {
  if (step) step(vc);
}

double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().now();
}

// The moment a started read-to-delete row goes: its due date, or its burn time when earlier.
std::optional<double> burntAt(const MessageProtocol& record) {
  const auto* chat = dynamic_cast<const Chat*>(&record);
  if (!chat || !chat->isReadToDeleteMsg() || !chat->burnTime) return std::nullopt;
  return chat->dueDate ? std::min(*chat->dueDate, *chat->burnTime) : *chat->burnTime;
}

}  // namespace

void IMViewController::refreshTimerFired() {
  platform::NotificationCenter::defaultCenter().post(foundation::kRefreshTimerNotification);
  runLater(later().refreshTypingIndicator, *this);
  runLater(later().refreshStickerRedDot, *this);
  checkIdleDraftSave();
  hideBurntRows();
  pins_->checkFailedPins();
  reactions().checkFailedReactions(networkNow());
}

void IMViewController::hideBurntRows() {
  const double now = networkNow();
  const bool tableInStep = tableView_ && tableView_->numberOfRows() == messages.size();
  std::vector<int> removed;
  for (int i = 0; i < messages.size(); ++i) {
    const std::shared_ptr<MessageProtocol>& record = messages.at(i)->tag;
    const std::optional<double> at = record ? burntAt(*record) : std::nullopt;
    if (at && *at <= now) removed.push_back(i);
  }
  if (removed.empty()) return;
  for (auto it = removed.rbegin(); it != removed.rend(); ++it) messages.removeAt(*it);
  if (!tableView_) return;
  if (tableInStep)
    tableView_->removeRowsAtIndexes(removed);
  else
    tableView_->reloadData();
}

// ---- burn times ----

const QList<qint64>& IMViewController::burnTimeChoices() {
  return chatburn::burnTimeChoices();
}

void IMViewController::setupBurnTime() {
  const std::shared_ptr<Contact> peer = peerContact();
  selectedBurnTime = peer ? peer->readToDeleteTime : std::nullopt;
  updateBurnTimeButton();
}

void IMViewController::onBurnTimeSetButton(QWidget* /*button*/) {
  createBurnTimeSetMenu();
}

void IMViewController::createBurnTimeSetMenu() {
  chatburn::popUpBurnTimeMenu(this, [this](QAction* item) { menuBurnTimeSet(item); });
}

void IMViewController::menuBurnTimeSet(QAction* item) {
  if (!item) return;
  selectedBurnTime = item->data().toLongLong();
  updateBurnTimeButton();
}

void IMViewController::updateBurnTimeButton() {
  const bool on = selectedBurnTime.value_or(0) != 0;
  if (later().setBurnMode) later().setBurnMode(*this, on);
}

void IMViewController::createAnnounceChat(std::optional<qint64> seconds) {
  if (!seconds || !roomInfo) return;
  const double now = networkNow();
  auto chat = std::make_shared<Chat>();
  chat->messageType = foundation::kTypeAnnouncement;
  chat->chatroomId = static_cast<int>(roomInfo->chatRoomId().value_or(0));
  chat->sender = LoginManager::instance().loginAccountName();
  chat->show = 1;
  chat->time = now;
  chat->tr_id = 1;
  chat->tr_time = now;
  chat->sendStatus = kNoticeSendStatus;
  chat->readCount = 1;
  chat->setText(MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("value"), *seconds}}));
  chat->dueDate = now + kNoticeLifeSeconds;
  // Written off the GUI thread; shown by the next flush of the message hub.
  platform::DispatchQueue::global()->async([chat] {
    if (!chat->create()) return;
    MessageHooks::autoDelete_AddDuedateMessage(chat);
    IMManager::instance().pushMessageIncommingInQueue(chat);
  });
}

void IMViewController::updateInputPlaceHolder() {
  const std::shared_ptr<Contact> peer = peerContact();
  const bool burning = peer && peer->burnMsgSwitch && peer->readToDeleteTime.value_or(0) != 0;
  const QString key =
      !burning && scheduleMode ? QStringLiteral("set_schedule_message") : QStringLiteral("msg_type_message");
  if (textView) textView->updatePlaceHolderString(foundation::localized(key));
}
