/*
 * Shows a group's message survival time on a button and lets the user replace it from a menu. A
 * preset passes through timeSelect and a confirmation, a custom time through
 * confirmedToUpdateDeleteTimer, and both end in doSetMessageDeleteTime, which hands the value to
 * the model. The button's text is not changed on sending: the model's success callback runs
 * updateHistoryLabel, which reads the group again. timers_ and timerStrings_ are parallel lists,
 * matched by index throughout.
 */
#include "ui/groupsettings/pages/AnonymousGroupDeleteTimeViewController.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/anongroup/AnonymousGroupAddModel.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/groupsettings/GroupSettingsNames.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace {

QLabel* textLabel(QWidget* parent, int size, bool bold) {
  auto* label = new QLabel(parent);
  QFont font = label->font();
  font.setPixelSize(size);
  font.setBold(bold);
  label->setFont(font);
  return label;
}

}  // namespace

AnonymousGroupDeleteTimeViewController::AnonymousGroupDeleteTimeViewController(QWidget* parent)
    : AnonymousGroupSettingPage(parent) {
  // The order matters beyond the menu: updateHistoryLabel takes the first label for values of 0 or
  // less and the last for custom times, so keep forever must stay first and -1 last.
  timers_ = {groupsettings::kKeepForeverSeconds, 43200, 86400, 604800, 1296000, 2592000, -1};
  for (qint64 seconds : timers_) timerStrings_.append(MiscUtil::convertTimerStringByTimeInterval(double(seconds)));

  widgetcolors::setBackground(this, palette::windowBackground());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 16);
  layout->setSpacing(6);
  historyTitleLabel = textLabel(this, 15, true);
  historyTitleLabel->setText(foundation::localized(QStringLiteral("title_auto_delete_timer")));
  widgetcolors::setTextColor(historyTitleLabel, palette::mainText());
  layout->addWidget(historyTitleLabel);
  historyDescLabel = textLabel(this, 12, false);
  historyDescLabel->setWordWrap(true);
  historyDescLabel->setText(foundation::localized(kAutoDeleteInfoTextKey));
  widgetcolors::setTextColor(historyDescLabel, palette::secondaryText());
  layout->addWidget(historyDescLabel);

  historyBtn = new CursorButton(this);
  historyBtn->setFixedHeight(32);
  historyBtn->setMinimumWidth(140);
  historyBtn->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #" DNMR_HEX_BUTTON_BORDER
                                           "; border-radius: 6px; background: transparent; text-align: left; }"));
  auto* inside = new QHBoxLayout(historyBtn);
  inside->setContentsMargins(10, 0, 10, 0);
  historyBtnLabel = textLabel(historyBtn, 10, false);
  widgetcolors::setTextColor(historyBtnLabel, palette::mainText());
  // The label lies on top of the button; without this a click on the text might not reach the
  // button.
  historyBtnLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  inside->addWidget(historyBtnLabel);
  auto* buttonRow = new QHBoxLayout();
  buttonRow->addWidget(historyBtn);
  buttonRow->addStretch(1);
  layout->addLayout(buttonRow);
  customTimerLabel = textLabel(this, 10, false);
  customTimerLabel->setAlignment(Qt::AlignCenter);
  layout->addWidget(customTimerLabel, 0, Qt::AlignLeft);
  layout->addStretch(1);
  connect(historyBtn, &QPushButton::clicked, this, &AnonymousGroupDeleteTimeViewController::onHistoryBtn);

  model_->setErrorAlert([this](const QString& text) { showAlert(text); });
  // The service's reply stored the new time in the group; the label reads it from there.
  model_->editMessageSurvivalTimeSuccess = [this] { updateHistoryLabel(); };
  // Needs the two timer lists and both labels made above. With no group set yet it shows the
  // initial value of currentTimer.
  updateHistoryLabel();
}

AnonymousGroupDeleteTimeViewController::~AnonymousGroupDeleteTimeViewController() = default;

void AnonymousGroupDeleteTimeViewController::groupInfoDidChange() {
  updateHistoryLabel();
}

// Takes the group's time into currentTimer and shows it. A stored 86400 is found at index 2 and
// gets the third label. A stored 7200 is not in the list, so indexOf gives -1 and the button shows
// the last label, the one for custom times.
void AnonymousGroupDeleteTimeViewController::updateHistoryLabel() {
  if (groupInfo_) {
    const qint64 stored = groupInfo_->sendToDeleteTime.value_or(0);
    // A group without a time, or with 0, shows the default from the app's settings. Without a
    // group currentTimer keeps its value.
    currentTimer = stored != 0 ? stored : InAppSettingManager::getDefaultDeleteMsgCountTime();
  }
  const int index = static_cast<int>(timers_.indexOf(currentTimer));
  QString label;
  if (index >= 0)
    label = timerStrings_[index];
  else
    label = currentTimer <= 0 ? timerStrings_.first() : timerStrings_.last();
  historyBtnLabel->setText(label);
  historyBtnLabel->adjustSize();
  // The button names only the kind of a custom time, so its actual length goes in this second
  // label, which is emptied for the other values.
  customTimerLabel->setText(MiscUtil::isTimerNotCustom(double(currentTimer))
                                ? QString()
                                : MiscUtil::convertTimerStringByTimeInterval(double(currentTimer)));
}

void AnonymousGroupDeleteTimeViewController::onHistoryBtn() {
  // The former menu goes first, so timerMenu_ refers to the only one. It is rebuilt at each click
  // because the check mark depends on currentTimer.
  delete timerMenu_;
  auto* menu = new QMenu(this);
  timerMenu_ = menu;
  for (int i = 0; i < timers_.size(); ++i) {
    const qint64 value = timers_[i];
    QAction* action = menu->addAction(timerStrings_[i]);
    action->setData(value);
    action->setCheckable(true);
    // With a custom time such as 7200 no entry is checked, since the custom entry carries -1 and
    // not the time itself.
    action->setChecked(value == currentTimer);
    connect(action, &QAction::triggered, this, [this, value] { timeSelect(value); });
  }
  menu->popup(QCursor::pos());
}

// The -1 of the custom entry, like any value not above 0, opens the picker and is not sent. A
// positive value is sent only if the confirmation is answered with button index 0.
void AnonymousGroupDeleteTimeViewController::timeSelect(qint64 value) {
  if (value <= 0) {
    showDeleteTimerOption();
    return;
  }
  // The value shown is asked and sent again as well.
  QPointer<AnonymousGroupDeleteTimeViewController> self(this);
  showConfirm(foundation::localized(kAutoDeleteInfoTextKey), false,
              [self, value](PopupAlertViewController*, qint32 index) {
                if (!self || index != 0) return;
                // Only the member changes here; the text on the button waits for the success
                // callback.
                self->currentTimer = value;
                self->doSetMessageDeleteTime(value);
              });
}

// Receives the custom time and sends it without a second question. Closing the option view is
// queued so that it happens after this call has returned, and is skipped if the page is gone by
// then.
void AnonymousGroupDeleteTimeViewController::confirmedToUpdateDeleteTimer(qint64 seconds) {
  currentTimer = seconds;
  doSetMessageDeleteTime(seconds);
  QPointer<AnonymousGroupDeleteTimeViewController> self(this);
  platform::DispatchQueue::main()->async([self] {
    if (self) self->closeSelectionOptionViewController();
  });
}

// Both the preset and the custom path end here. The outcome comes back through the callbacks set
// in the constructor: an alert with the error text, or a refresh of the label.
void AnonymousGroupDeleteTimeViewController::doSetMessageDeleteTime(qint64 seconds) {
  model_->writeMessageSurvivalTime(seconds);
}
