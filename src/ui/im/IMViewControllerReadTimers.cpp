// The chat view's clocks and burn times: the 0.5 s tick, burnt rows leaving the list, the burn
// time shown when the input is built and the input's placeholder (the burn-time menu and its
// notice row are the chat base's).
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/foundation/LayerView.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewPins.h"
#include "ui/im/IMViewReactions.h"

namespace {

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
  refreshTypingIndicator();
  // The sticker button's dot goes once no sticker is new.
  if (stickerRedDotView) {
    const auto& haveNew = ChatStickerWindow::hooks().haveNewSticker;
    if (!(haveNew && haveNew())) stickerRedDotView->hide();
  }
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

void IMViewController::setupBurnTime() {
  const std::shared_ptr<Contact> peer = peerContact();
  selectedBurnTime = peer ? peer->readToDeleteTime : std::nullopt;
  updateBurnTimeButton();
}

void IMViewController::onBurnTimeSetButton(QWidget* /*button*/) {
  createBurnTimeSetMenu();
}

void IMViewController::updateInputPlaceHolder() {
  const std::shared_ptr<Contact> peer = peerContact();
  const bool burning = peer && peer->burnMsgSwitch && peer->readToDeleteTime.value_or(0) != 0;
  const QString key = !burning && chatschedule::isOn(*this) ? QStringLiteral("set_schedule_message")
                                                            : QStringLiteral("msg_type_message");
  if (textView) textView->updatePlaceHolderString(foundation::localized(key));
}
