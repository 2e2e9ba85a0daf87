/*
 * Reduces the bans and the sending frequency to one number of seconds, recomputed from the group
 * and the clock at each question instead of being counted down in a field. The toast, the
 * placeholder and the timer all start from that number, but they test the bans separately because
 * a ban is reported as a fixed value, not a real time. The timer only prompts the input to ask
 * again. Placeholder updates triggered here are posted to the main queue.
 */
#include "ui/group/GroupSpeakLimits.h"

#include <cmath>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "ui/foundation/ToastTipView.h"

namespace {

const QString kBannedKey = QStringLiteral("You are banned");
const QString kHoldOffKey = QStringLiteral("Please hold off on sending!");
const QString kMembersSilencedKey = QStringLiteral("The administrator has disabled members from chatting");
const QString kSecondUnitKey = QStringLiteral("msg_time_unit_sec");

// Returned by reference so the setter can replace it; the one clock is shared by every instance.
std::function<double()>& testClock() {
  static std::function<double()> clock;
  return clock;
}

// Message times come from the service, so the wait is measured on the same clock.
double now() {
  return testClock() ? testClock()() : platform::NetworkClock::sharedNetworkClock().networkDate();
}

}  // namespace

GroupSpeakLimits::GroupSpeakLimits(GroupSpeakContext& context, QObject* parent) : QObject(parent), context_(context) {}

GroupSpeakLimits::~GroupSpeakLimits() {
  removeLimitSpeakingTimer();
}

void GroupSpeakLimits::setClockForTesting(std::function<double()> clock) {
  testClock() = std::move(clock);
}

void GroupSpeakLimits::setIsBannedSpeaking(bool banned) {
  isBannedSpeaking_ = banned;
  // The flag changes at once but the input is told in a later turn of the main queue, by which
  // time this object may be gone; the QPointer then turns the call into nothing.
  QPointer<GroupSpeakLimits> self(this);
  platform::DispatchQueue::main()->async([self] {
    if (self) self->context_.updateInputPlaceHolder();
  });
}

bool GroupSpeakLimits::isAllMemberBannedSpeaking() const {
  const std::shared_ptr<GroupInfo> group = context_.roomInfo();
  return group && !group->switchChat && !context_.isAdmin();
}

int GroupSpeakLimits::limitSpeakingTimeLeft() const {
  // Tested before the administrator exemption, so a personal ban holds administrators too.
  if (isBannedSpeaking_ || isAllMemberBannedSpeaking()) return kFullStop;
  if (context_.isAdmin()) return 0;
  const std::shared_ptr<GroupInfo> group = context_.roomInfo();
  if (!group || !group->last_send_msg_time || !group->speaking_frequency || *group->last_send_msg_time == 0 ||
      *group->speaking_frequency == 0)
    return 0;
  // Rounding the clock down keeps the wait from ending early. With a last message at 1000 and a
  // frequency of 30, a clock of 1012.8 gives 12 elapsed and 18 left; 1029.9 still leaves 1, and
  // 1030 gives 0.
  const qint64 elapsed = static_cast<qint64>(std::floor(now())) - *group->last_send_msg_time;
  const qint64 frequency = *group->speaking_frequency;
  return frequency > elapsed ? static_cast<int>(frequency - elapsed) : 0;
}

void GroupSpeakLimits::showlimitSpeakingToast() {
  const int left = limitSpeakingTimeLeft();
  if (left == 0) return;
  // A ban must leave here, or kFullStop would be shown as a wait of 999 seconds.
  if (isBannedSpeaking_ || isAllMemberBannedSpeaking()) {
    context_.showToast(foundation::localized(kBannedKey), ToastTipView::iconTypeInfo());
    return;
  }
  // Both values go in through one arg() call, so a percent sign in the translated text is not
  // taken for a placeholder.
  context_.showToast(QStringLiteral("%1(%2s)").arg(foundation::localized(kHoldOffKey), QString::number(left)),
                     ToastTipView::iconTypeInfo());
}

void GroupSpeakLimits::checkAndSetupLimitSpeakingTimer() {
  // Removing the old timer first means repeated calls never leave two running.
  removeLimitSpeakingTimer();
  if (limitSpeakingTimeLeft() <= 0 || isBannedSpeaking_ || isAllMemberBannedSpeaking()) return;
  // A plain Qt timer keeps firing while menus are open or the window is resized.
  auto* timer = new QTimer(this);
  timer->setInterval(kTickMs);
  connect(timer, &QTimer::timeout, this, &GroupSpeakLimits::checkLimitSpeaking);
  timer->start();
  limitSpeakingTimer_ = timer;
}

void GroupSpeakLimits::checkLimitSpeaking() {
  QPointer<GroupSpeakLimits> self(this);
  platform::DispatchQueue::main()->async([self] {
    if (!self) return;
    if (self->limitSpeakingTimeLeft() <= 0) self->removeLimitSpeakingTimer();
    // Also done on the tick that ends the wait, since that update is what brings the ordinary
    // placeholder back.
    self->context_.updateInputPlaceHolder();
  });
}

void GroupSpeakLimits::removeLimitSpeakingTimer() {
  if (!limitSpeakingTimer_) return;
  limitSpeakingTimer_->stop();
  limitSpeakingTimer_->deleteLater();
  // Cleared right away, as deleteLater() only deletes once the event loop gets to it.
  limitSpeakingTimer_ = nullptr;
}

std::optional<QString> GroupSpeakLimits::placeholderText() const {
  if (isBannedSpeaking_) return foundation::localized(kBannedKey);
  if (isAllMemberBannedSpeaking()) return foundation::localized(kMembersSilencedKey);
  const int left = limitSpeakingTimeLeft();
  if (left <= 0) return std::nullopt;
  return MiscUtil::countWithUnit(left, kSecondUnitKey);
}
