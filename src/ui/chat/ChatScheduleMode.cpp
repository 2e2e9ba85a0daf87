/*
 * Runs a chat's schedule mode, from choosing a time to the header's count of pending messages. The
 * button opens a date picker; a confirmed setting is stored on the view and turns the mode on, and
 * each send passes that setting to a registered model call. Answers are queued to the
 * application's thread, where success leaves the mode and reloads the count while a failure only
 * shows an alert. A loaded count updates the header and arms a timer that loads it again. The
 * view's parts are optional functions, tested before use.
 */
#include "ui/chat/ChatScheduleMode.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/TextKeys.h"
#include "core/schedule/BVScheduleModel.h"
#include "core/schedule/ScheduleTexts.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatComposeBar.h"
#include "ui/chat/IMHeadView.h"
#include "ui/dialogs/DNMRDatePickViewController.h"
#include "ui/dialogs/DatePickWindow.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace chatschedule {

namespace {

// The one registry behind setModelCalls and modelCalls, built on first use so that it does not
// depend on the order of static initialisation.
ModelCalls& calls() {
  static ModelCalls registered;
  return registered;
}

const QString kPickerTitleKey = QStringLiteral("set_schedule_message");
const QString kErrorTimeKey = QStringLiteral("schedule_message_error_time");
const QString& kTimeoutKey = foundation::textkey::kTimeout;
const QString& kNoNetworkKey = foundation::textkey::kNoNetwork;
const QString& kUnknownErrorKey = foundation::textkey::kUnknownError;

constexpr int kAccepted = 1;
// Used in place of a model's answer when no call is registered for that kind of send.
constexpr int kMissing = 30;

QDateTime fromSeconds(double seconds) {
  // Whole milliseconds are kept and the rest is cut off: 1.5 seconds become 1500.
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000.0));
}

}  // namespace

void setModelCalls(ModelCalls registered) {
  // The whole set is replaced, so a function left empty in the new set is no longer available.
  calls() = std::move(registered);
}

const ModelCalls& modelCalls() {
  return calls();
}

// The view is the QObject parent and so deletes the mode at the latest with itself, which the
// reference `view_` relies on.
ChatScheduleMode::ChatScheduleMode(BaseMessageViewController& view, Parts parts)
    : QObject(&view), view_(view), parts_(std::move(parts)) {
  setObjectName(QStringLiteral("chatScheduleMode"));
}

ChatScheduleMode::~ChatScheduleMode() {
  // The mode's connections end with it, so a picker left open would have no one to take its
  // answer.
  if (pickerWindow_) pickerWindow_->closeWindow();
}

ChatScheduleMode& ChatScheduleMode::of(BaseMessageViewController& view, const std::function<Parts()>& parts) {
  // The compose bar is where a mode is found again. `parts` runs only when a mode is made; with
  // one already kept, the argument is ignored.
  if (ChatScheduleMode* mode = existing(view)) return *mode;
  ChatComposeBar* bar = view.composeBar();
  auto* mode = new ChatScheduleMode(view, parts ? parts() : Parts{});
  if (bar) bar->keepScheduleMode(mode);
  if (BoardCursorButton* button = mode->parts_.scheduleButton ? mode->parts_.scheduleButton() : nullptr)
    connect(button, &QAbstractButton::clicked, mode, &ChatScheduleMode::onScheduleButton);
  return *mode;
}

ChatScheduleMode* ChatScheduleMode::existing(BaseMessageViewController& view) {
  const ChatComposeBar* bar = view.composeBar();
  return bar ? bar->scheduleMode() : nullptr;
}

bool isOn(BaseMessageViewController& view) {
  const ChatScheduleMode* mode = ChatScheduleMode::existing(view);
  return mode && mode->isOn();
}

void leave(BaseMessageViewController& view) {
  // Only an existing mode is switched off; none is created for it.
  if (ChatScheduleMode* mode = ChatScheduleMode::existing(view)) mode->setScheduleMode(false);
}

// ---- the mode ----

void ChatScheduleMode::setScheduleMode(bool on) {
  // The flag changes first, so an enteringMode or placeholder callback that asks isOn sees the new
  // state.
  on_ = on;
  if (on && parts_.enteringMode) parts_.enteringMode();
  updateLook();
}

void ChatScheduleMode::updateLook() {
  if (BoardCursorButton* button = parts_.scheduleButton ? parts_.scheduleButton() : nullptr) button->setSelected(on_);
  if (parts_.updateInputPlaceHolder) parts_.updateInputPlaceHolder();
}

void ChatScheduleMode::onScheduleButton() {
  // Asked before the on/off test, so a refusal also blocks switching the mode off. Without the
  // function the click is allowed.
  if (parts_.mayOpenPicker && !parts_.mayOpenPicker()) return;
  if (on_) {
    setScheduleMode(false);
    return;
  }
  showDatePickVC();
}

void ChatScheduleMode::showDatePickVC() {
  // At most one picker is tracked: one still open is closed before its successor is built.
  closeDatePickVC();
  auto* panel = new DNMRDatePickViewController;
  if (clock_) panel->setClockForTesting(clock_);
  panel->setShowRepeatOption(true);
  panel->setDatePickFor(0);
  // Taken once, when the picker opens. It serves as both the preselected and the earliest time,
  // and the latest is counted from it rather than from the present moment.
  const QDateTime earliest = (clock_ ? clock_() : QDateTime::currentDateTime()).addSecs(kEarliestLeadSeconds);
  panel->setSelectedDate(earliest);
  panel->setMinDate(earliest);
  panel->setMaxDate(earliest.addSecs(kLatestAfterEarliestSeconds));
  // Ours before the window's own: the setting is taken before the window closes.
  connect(panel, &DNMRDatePickViewController::datePickViewControllerOnConfirmButton, this,
          [this](DNMRDatePickViewController* from, QWidget*, const BVScheduleSetting::Ptr& setting, bool) {
            // A panel that has since been replaced, or a confirmation without a setting, changes
            // nothing.
            if (from != picker_ || !setting) return;
            // Stored before the mode goes on, so that callbacks run by the switch already find the
            // new setting on the view.
            view_.scheduleSetting = setting;
            setScheduleMode(true);
            closeDatePickVC();
          });
  connect(panel, &DNMRDatePickViewController::datePickViewControllerOnCancelButton, this,
          [this](DNMRDatePickViewController* from, QWidget*) {
            // Cancelling leaves the mode and any earlier setting as they were.
            if (from == picker_) closeDatePickVC();
          });
  picker_ = panel;
  pickerWindow_ = datepickwindow::open(&view_, panel);
  pickerWindow_->setTitleStr(foundation::localized(kPickerTitleKey));
}

void ChatScheduleMode::closeDatePickVC() {
  // The window deletes itself and the panel once closed.
  if (pickerWindow_) pickerWindow_->closeWindow();
  // Both are cleared here without waiting for the deletion, so a late signal from the old panel
  // fails the comparison with `picker_`.
  pickerWindow_ = nullptr;
  picker_ = nullptr;
}

// ---- scheduled sends ----

bool ChatScheduleMode::ready(const char* operation) const {
  // The sends call parts_.room() without a test of their own and rely on this check having passed.
  if (parts_.room && !parts_.room().isEmpty()) return true;
  DLogWarn("%s no conversation to schedule for", operation);
  return false;
}

Done ChatScheduleMode::answer() {
  // The pointer is tested inside the queued call, on the application's thread, not where the model
  // happens to answer. Queueing also means that a model answering at once is handled only after
  // the send method has returned.
  QPointer<ChatScheduleMode> weak(this);
  return [weak](int code) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, code] {
          if (weak) weak->handleScheduleResponse(code);
        },
        Qt::QueuedConnection);
  };
}

void ChatScheduleMode::sendScheduleTextMessage(const QString& text) {
  // Only an empty input is ignored: spaces alone are scheduled as typed.
  if (text.isEmpty() || !ready("sendScheduleTextMessage")) return;
  // Tested before the style is taken from the bar and before the font count is touched, so a
  // missing call leaves both alone.
  if (!calls().sendText) return handleScheduleResponse(kMissing);
  ChatComposeBar* bar = view_.composeBar();
  const std::optional<QJsonObject> style = bar ? bar->takeCustomStyle() : std::nullopt;
  if (style) {
    const QString account = LoginManager::instance().loginAccountName();
    AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
    const qint64 used = prefs.getCustomFontCountByAccountName(account);
    // The count goes from 0 to 1 with the first styled message and is not changed here after that.
    if (used < 1) prefs.setCustomFontCount(used + 1, account);
  }
  calls().sendText(view_, parts_.room(), text, style, view_.scheduleSetting, answer());
}

void ChatScheduleMode::sendSchedulePhotoMessage(const QImage& image, const QByteArray& gifData) {
  if (image.isNull() || !ready("sendSchedulePhotoMessage")) return;
  if (!calls().sendPhoto) return handleScheduleResponse(kMissing);
  calls().sendPhoto(view_, parts_.room(), image, gifData, view_.scheduleSetting, answer());
}

void ChatScheduleMode::sendScheduleVideoMessage(const QUrl& url) {
  if (url.isEmpty() || !ready("sendScheduleVideoMessage")) return;
  if (!calls().sendVideo) return handleScheduleResponse(kMissing);
  calls().sendVideo(view_, parts_.room(), url, view_.scheduleSetting, answer());
}

void ChatScheduleMode::sendScheduleFileMessage(const QUrl& url, const QString& oriFileName) {
  if (url.isEmpty() || !ready("sendScheduleFileMessage")) return;
  if (!calls().sendFile) return handleScheduleResponse(kMissing);
  calls().sendFile(view_, parts_.room(), url, oriFileName, view_.scheduleSetting, answer());
}

void ChatScheduleMode::sendScheduleSticker(const QJsonObject& sticker) {
  if (sticker.isEmpty() || !ready("sendScheduleSticker")) return;
  if (!calls().sendSticker) return handleScheduleResponse(kMissing);
  calls().sendSticker(view_, parts_.room(), sticker, view_.scheduleSetting, answer());
}

void ChatScheduleMode::sendScheduleGIF(const QString& gifKey) {
  if (gifKey.isEmpty() || !ready("sendScheduleGIF")) return;
  if (!calls().sendGIF) return handleScheduleResponse(kMissing);
  calls().sendGIF(view_, parts_.room(), gifKey, view_.scheduleSetting, answer());
}

void ChatScheduleMode::handleScheduleResponse(int code) {
  switch (code) {
    case kAccepted: {
      QString text;
      // Without a setting the text stays empty, but the alert is still shown, because the steps
      // that finish the send hang on its dismissal.
      if (view_.scheduleSetting) {
        const BVScheduleSetting& setting = *view_.scheduleSetting;
        const QString name = parts_.roomName ? parts_.roomName() : QString();
        // A registered text maker takes precedence; otherwise the text is built here from the
        // repeat type, the start and the end date if there is one.
        if (calls().resultText) {
          const bool isGroup = parts_.room && parts_.room().group != nullptr;
          text = calls().resultText(setting, isGroup, name);
        } else {
          const std::optional<QDateTime> end =
              setting.selectedEndDate ? std::optional(fromSeconds(*setting.selectedEndDate)) : std::nullopt;
          text = scheduletexts::sendTimeText(setting.repeatType, fromSeconds(setting.selectedStartDate), end,
                                             QDateTime::currentDateTime())
                     .value_or(QString());
        }
      }
      // The alert is modal; the chat moves on once it is dismissed.
      QPointer<ChatScheduleMode> weak(this);
      view_.showAlertThen(text, [weak] {
        // The chat can be closed while the alert is up, and the mode goes with it.
        if (!weak) return;
        weak->view_.finishSendMessage();
        // The model forgets its last load on a send; asked again so the count is never stale.
        if (calls().resetListTime) calls().resetListTime(weak->view_);
        weak->loadScheduleMessageSourceAndUpdateUI();
        weak->setScheduleMode(false);
      });
      return;
    }
    // A failure keeps the mode and the typed text, so the user can send again.
    case 22:
    case 23:
      return view_.showAlert(foundation::localized(kErrorTimeKey));
    case 500:
      return view_.showAlert(foundation::localized(kTimeoutKey));
    case 501:
      return view_.showAlert(foundation::localized(kNoNetworkKey));
    // The number is appended to the message, so a send without a registered call shows the
    // unknown-error text followed by 30.
    default:
      return view_.showAlert(foundation::localized(kUnknownErrorKey) + QLatin1Char(' ') + QString::number(code));
  }
}

// ---- the header's count ----

void ChatScheduleMode::loadScheduleMessageSourceAndUpdateUI() {
  if (!calls().loadList || !parts_.room) return;
  const Room room = parts_.room();
  if (room.isEmpty()) return;
  QPointer<ChatScheduleMode> weak(this);
  calls().loadList(view_, room, [weak](std::optional<int> count) {
    // No count means no news: the last count, the header and a running timer all stay as they are.
    if (!count) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, count] {
          if (!weak) return;
          // Stored first, since both the header update and the timer below read it.
          weak->count_ = count;
          weak->checkScheduleMessageToShowHeadView();
          weak->armCountRefresh();
        },
        Qt::QueuedConnection);
  });
}

void ChatScheduleMode::checkScheduleMessageToShowHeadView() {
  IMHeadView* head = parts_.headView ? parts_.headView() : nullptr;
  if (!head) return;
  const bool hidden = parts_.hidesCount && parts_.hidesCount();
  // A count not yet loaded is treated like zero. Past this test `count_` holds a positive number,
  // which makes the dereference below valid.
  if (hidden || count_.value_or(0) <= 0) {
    head->showScheduleListGroupView(false);
    return;
  }
  head->setScheduleMessageCount(*count_);
  head->showScheduleListGroupView(true);
}

void ChatScheduleMode::armCountRefresh() {
  // Past the moment, the service may not have sent yet: asked again a minute later.
  constexpr qint64 kMarginMs = 2000;
  constexpr qint64 kOverdueMs = 60 * 1000;
  constexpr qint64 kLongestMs = 60 * 60 * 1000;
  // One timer is made on first need and reused. It fires once, and the reload it triggers arms it
  // again if something is still pending.
  if (!countRefresh_) {
    countRefresh_ = new QTimer(this);
    countRefresh_->setSingleShot(true);
    connect(countRefresh_, &QTimer::timeout, this, [this] {
      // The list changed at the service without a send or delete here: past the throttle.
      if (calls().resetListTime) calls().resetListTime(view_);
      loadScheduleMessageSourceAndUpdateUI();
    });
  }
  // Stopped before the early return, so that a timer set for an earlier list does not fire once
  // nothing is pending.
  countRefresh_->stop();
  const std::shared_ptr<BVScheduleModel> model = view_.scheduleModel();
  const std::optional<double> next = model ? model->nextPendingChange() : std::nullopt;
  if (!next || count_.value_or(0) <= 0) return;
  const qint64 untilMs = static_cast<qint64>(*next * 1000.0) - QDateTime::currentMSecsSinceEpoch();
  // A change 90 seconds ahead gives 92,000 ms, one five hours ahead is cut to 3,600,000, and one
  // already past gives 60,000. The cut costs only an extra reload, which works out the remaining
  // wait anew, and it keeps the value well within an int.
  const qint64 delay = untilMs > 0 ? std::min(untilMs + kMarginMs, kLongestMs) : kOverdueMs;
  countRefresh_->start(static_cast<int>(delay));
}

}  // namespace chatschedule
