// Reminders on a message, shared by the one-to-one and group chat views: the chooser's window,
// the custom time's picker, and the request that creates the reminder on the service. The views
// give the topic (createReminder); everything else is here.
#include <QDateTime>
#include <QPointer>
#include <mutex>

#include "core/api/AccountSysAPI.h"
#include "core/chatlist/ChatRoomActions.h"
#include "core/database/records/MessageProtocol.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/schedule/ScheduleTexts.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "ui/chat/BaseMessageReminders.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatMessageSubject.h"
#include "ui/dialogs/DNMRDatePickViewController.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/reminders/ReminderSelectionViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace chatreminders {

namespace {

// Opens a chooser window for one message, turns the chosen values into a request and shows the
// result as an alert. The chooser either leads straight to createReminder or opens the custom
// picker, whose date is turned into a duration from now before it takes the same path. The message
// is not passed along: createReminderWithTopic reads it back from reminderSelectionVC, so that
// object has to outlive the hiding of its window. The request leaves the GUI thread, and its
// answer touches the view only after returning to the main queue.
std::mutex clockMutex;
// Touched only with clockMutex held, as now() and setClockForTesting() do.
std::function<double()>& clockOverride() {
  static std::function<double()> clock;
  return clock;
}

// The reminder picker's purpose.
constexpr qint64 kReminderPurpose = 1;

QString localizedKey(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

}  // namespace

// Gives seconds, with a fraction. The override is copied under the lock and called after its
// release, so a clock that itself calls into these functions cannot deadlock on the mutex.
double now() {
  std::function<double()> clock;
  {
    std::lock_guard<std::mutex> lock(clockMutex);
    clock = clockOverride();
  }
  return clock ? clock() : platform::NetworkClock::sharedNetworkClock().now();
}

// An empty function brings the network clock back, since now() tests its copy before calling it.
void setClockForTesting(std::function<double()> clock) {
  std::lock_guard<std::mutex> lock(clockMutex);
  clockOverride() = std::move(clock);
}

QString acceptedText(qint64 type, qint64 durationMs, double nowSeconds) {
  if (type == kRemindMe) {
    // Both terms are cut to whole seconds: a clock of 1000.9 and a duration of 90500 ms give 1000
    // + 90 = 1090. The present below is cut the same way, so the two moments differ by exactly the
    // 90 seconds.
    const qint64 at = static_cast<qint64>(nowSeconds) + durationMs / 1000;
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(at);
    const QDateTime present = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(nowSeconds));
    return foundation::shownFormat(localizedKey(kNoteKey), scheduletexts::relativeDateTime(moment, present));
  }
  if (type == kRemindOthers) {
    // Whole minutes, rounded down: 3600000 ms gives 60 and 90000 ms gives 1. The same number picks
    // the plural form and fills the text.
    const qint64 minutes = durationMs / 60000;
    return foundation::shownFormat(foundation::localizedPlural(QString::fromUtf8(kEveryMinutesKey), minutes),
                                   QString::number(minutes));
  }
  // An unknown type gives an empty text, which the caller takes as no alert to show.
  return {};
}

}  // namespace chatreminders

using namespace chatreminders;

void BaseMessageViewController::remindMe(const ChatMessageSubject& subject) {
  showReminderWC(kRemindMe, subject.record());
}

void BaseMessageViewController::remindOthers(const ChatMessageSubject& subject) {
  showReminderWC(kRemindOthers, subject.record());
}

void BaseMessageViewController::showReminderWC(qint64 type, const std::shared_ptr<MessageProtocol>& message) {
  closeReminderVC();
  // Each opening replaces the chooser kept from the last one, with its closed window. The window
  // stays (hidden) until then, so that the custom time, chosen after it closed, still knows the
  // message.
  if (reminderSelectionVC) {
    // If the old chooser sits in the chat's own window, only the chooser is deleted; deleting that
    // window would take this view with it.
    QWidget* old = reminderSelectionVC->window();
    (old && old != this->window() ? old : reminderSelectionVC.data())->deleteLater();
  }
  auto* window = new CustomTittleWindowController(localizedKey(kRemindMeTitleKey), this);
  if (type == kRemindMe)
    window->setTitleStr(localizedKey(kRemindMeTitleKey));
  else if (type == kRemindOthers)
    window->setTitleStr(localizedKey(kRemindOthersTitleKey));
  auto* chooser = new ReminderSelectionViewController;
  connect(chooser, &ReminderSelectionViewController::selectionViewDoneClicked, this,
          [this](qint64 duration, qint64 frequency) { createReminder(duration, frequency); });
  connect(chooser, &ReminderSelectionViewController::selectionViewCancelClicked, this, [this] { closeReminderVC(); });
  // Closing the chooser first clears only reminderSelectionWC. The chooser stays in
  // reminderSelectionVC and still holds the message when the picker is confirmed.
  connect(chooser, &ReminderSelectionViewController::selectionViewCustomClicked, this, [this] {
    closeReminderVC();
    showReminderMeCustomVC();
  });
  // Type and message are set before showReminderVC() loads the chooser's view.
  chooser->setType(type);
  chooser->setSelectChat(message);
  reminderSelectionWC = window;
  reminderSelectionVC = chooser;
  showReminderVC();
}

void BaseMessageViewController::showReminderVC() {
  if (!reminderSelectionWC || !reminderSelectionVC) return;
  reminderSelectionVC->loadView();
  reminderSelectionWC->setContentViewController(reminderSelectionVC);
  const QWidget* host = window();
  // Centred only when about to appear, so a window that is already open is not moved. With the
  // host's centre at (500, 400) and a 300 by 200 window, whose rect centre is (149, 99), it goes
  // to (351, 301).
  if (host && host != reminderSelectionWC && host->isVisible() && !reminderSelectionWC->isVisible())
    reminderSelectionWC->move(host->geometry().center() - reminderSelectionWC->rect().center());
  reminderSelectionWC->show();
  reminderSelectionWC->raise();
  reminderSelectionWC->activateWindow();
}

void BaseMessageViewController::closeReminderVC() {
  // Hidden, with the chooser kept.
  if (reminderSelectionWC) reminderSelectionWC->closeWindow();
  // With the pointer null, a second close does nothing. The hidden window is found again through
  // the chooser's window() at the next opening.
  reminderSelectionWC = nullptr;
}

void BaseMessageViewController::showReminderMeCustomVC() {
  closeReminderMeCustomVC();
  auto* window = new CustomTittleWindowController(localizedKey(kRemindMeTitleKey), this);
  connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
  auto* picker = new DNMRDatePickViewController;
  // Multiplied before the cast, so the fraction survives: 1000.5 seconds becomes 1000500 ms.
  const QDateTime present = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(chatreminders::now() * 1000.0));
  const QDateTime earliest = present.addSecs(kEarliestLeadSeconds);
  picker->setSelectedDate(earliest);
  picker->setMinDate(earliest);
  picker->setMaxDate(present.addSecs(kLatestLeadSeconds));
  picker->setShowRepeatOption(false);
  picker->setDatePickFor(kReminderPurpose);
  // Lets the handlers tell their own picker from a later one. Once the picker is closed or
  // replaced, reminderMeCustomVC no longer matches and its late signals are ignored.
  QPointer<DNMRDatePickViewController> weakPicker(picker);
  connect(picker, &DNMRDatePickViewController::datePickViewControllerOnCancelButton, this,
          [this, weakPicker](DNMRDatePickViewController* from, QWidget*) {
            if (from == weakPicker && from == reminderMeCustomVC) closeReminderMeCustomVC();
          });
  connect(picker, &DNMRDatePickViewController::datePickViewControllerOnConfirmButton, this,
          [this, weakPicker](DNMRDatePickViewController* from, QWidget*, const BVScheduleSetting::Ptr& setting, bool) {
            if (from != weakPicker || from != reminderMeCustomVC || !setting) return;
            // Both "now"s are the network clock's: the picker's bounds were set by it, and a
            // local clock that runs ahead or behind would refuse or shorten the reminder.
            const double seconds = setting->selectedStartDate - chatreminders::now();
            // The picker's minimum was fixed when it opened, so a date allowed then may be too
            // near by now. The lead is measured again here, and the picker stays open after the
            // alert so another date can be chosen.
            if (seconds < static_cast<double>(kEarliestLeadSeconds)) {
              showAlert(localizedKey(kTooSoonKey));
              return;
            }
            // createReminder takes milliseconds: 600.25 seconds becomes 600250.
            createReminder(static_cast<qint64>(seconds * 1000.0), 1);
          });
  picker->loadView();
  // Stored before the modal run starts, because the button handlers compare against
  // reminderMeCustomVC and closing needs reminderMeCustomWC.
  reminderMeCustomWC = window;
  reminderMeCustomVC = picker;
  runModalForWindow(window, picker, false);
}

// Ends the modal run only if a picker window is open, so it can be called freely, for instance
// after a reminder made straight from the chooser.
void BaseMessageViewController::closeReminderMeCustomVC() {
  if (reminderMeCustomWC) runModalForWindow(reminderMeCustomWC, nullptr, true);
  reminderMeCustomWC = nullptr;
  reminderMeCustomVC = nullptr;
}

// Runs on the GUI thread: it reads the message, account and token here and hands only copies to
// the worker. The check below also guarantees that duration holds a value when the answer
// dereferences it.
void BaseMessageViewController::createReminderWithTopic(const QString& topic, qint64 type,
                                                        std::optional<qint64> duration,
                                                        std::optional<qint64> frequency) {
  const std::shared_ptr<MessageProtocol> message = reminderSelectionVC ? reminderSelectionVC->selectChat() : nullptr;
  // A message not accepted by the service yet has no id to remind of.
  if (topic.isEmpty() || !duration || !frequency || !message || !message->global_id) {
    DLogInfo("reminder not created: no topic, values or message id");
    return;
  }
  LoginManager& login = LoginManager::instance();
  const QString account = login.loginAccountName();
  const QString token = login.token();
  const QString messageId = QString::number(message->global_id.value_or(0));
  // Does not keep the view alive. It is tested on the main queue, so an answer that arrives after
  // the view is gone is dropped.
  QPointer<BaseMessageViewController> weakSelf(this);
  // Off the GUI thread: the call signs and posts; its answer comes back to the view.
  platform::DispatchQueue::global()->async([account, token, topic, messageId, duration, frequency, type, weakSelf] {
    api::AccountSysAPI::instance().createReminder(
        account, token, topic, messageId, duration, frequency, type == kRemindMe,
        [weakSelf, type, duration](const api::ReplyData& data, const api::HttpResponse&,
                                   const std::optional<platform::Error>& error) {
          // The reply is reduced to a status and a text before the hop to the main queue. A
          // transport error gives status 0, and hadError keeps it from being read as a service
          // status.
          const qint64 status = error ? 0 : api::replyStatus(data.json);
          const QString failure = chatlist::ChatRoomActions::requestFailureText(error, data.json);
          platform::DispatchQueue::main()->async([weakSelf, type, duration, status, failure, hadError = bool(error)] {
            if (!weakSelf) return;
            // Tested before the general failure, so that missing rights get their own text.
            if (!hadError && status == kNoRightStatus) {
              weakSelf->showAlert(localizedKey(kNoRightKey));
              return;
            }
            // Null, not empty, means success: a failure with an empty but non-null text still
            // stops here. The failure paths close neither window.
            if (!failure.isNull()) {
              DLogWarn("reminder request failed: %@", failure);
              weakSelf->showAlert(failure);
              return;
            }
            weakSelf->closeReminderVC();
            weakSelf->closeReminderMeCustomVC();
            const QString accepted = acceptedText(type, *duration, chatreminders::now());
            if (!accepted.isEmpty()) weakSelf->showAlert(accepted);
          });
        });
  });
}
