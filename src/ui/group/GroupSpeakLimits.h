#pragma once
// Who may speak in a group, and when: a ban on the user, the switch that lets only
// administrators chat, and the group's speaking frequency (a minimum number of seconds between
// messages) become one number, the seconds the user must still wait. A one-second timer keeps
// the input's placeholder counting down while a frequency wait runs. Administrators are never
// held by the frequency or by the switch; a personal ban holds everyone. GUI thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class GroupInfo;

// What the limits read of the group chat view and tell it.
class GroupSpeakContext {
 public:
  virtual ~GroupSpeakContext() = default;
  virtual std::shared_ptr<GroupInfo> roomInfo() const = 0;
  // Whether the user holds an administrator's position in the group.
  virtual bool isAdmin() const = 0;
  virtual void showToast(const QString& text, const QString& iconType) = 0;
  // The input shows placeholderText() (or its ordinary text when there is none).
  virtual void updateInputPlaceHolder() = 0;
};

class GroupSpeakLimits : public QObject {
  Q_OBJECT

 public:
  // A full stop on sending: never counted down.
  static constexpr int kFullStop = 999;
  static constexpr int kTickMs = 1000;

  explicit GroupSpeakLimits(GroupSpeakContext& context, QObject* parent = nullptr);
  ~GroupSpeakLimits() override;

  // Set at load and at every refresh of the group: its ban time is above 0.
  void setIsBannedSpeaking(bool banned);
  bool isBannedSpeaking() const { return isBannedSpeaking_; }
  // Members may not chat and the user is no administrator.
  bool isAllMemberBannedSpeaking() const;
  // A ban on the user or on every member: the input takes no typing until it is lifted (a
  // frequency wait still lets the user write the next message).
  bool holdsInput() const { return isBannedSpeaking_ || isAllMemberBannedSpeaking(); }
  // The seconds to wait, 0 when the user may send.
  int limitSpeakingTimeLeft() const;
  bool canSpeak() const { return limitSpeakingTimeLeft() == 0; }
  // Why sending is refused; nothing when the user may send.
  void showlimitSpeakingToast();
  // (Re)starts the timer when a frequency wait runs (not for a ban).
  void checkAndSetupLimitSpeakingTimer();
  // The timer's tick: the placeholder follows, and the timer stops once the wait is over.
  void checkLimitSpeaking();
  void removeLimitSpeakingTimer();
  // What the input shows instead of its ordinary placeholder: the ban, the silence of members, or
  // the seconds left of a wait; nullopt when the user may send.
  std::optional<QString> placeholderText() const;

  bool timerRunningForTesting() const { return limitSpeakingTimer_ != nullptr; }
  // The clock the wait is measured on (seconds since 1970); the network clock when unset.
  static void setClockForTesting(std::function<double()> clock);

 private:
  GroupSpeakContext& context_;
  bool isBannedSpeaking_ = false;
  QPointer<QTimer> limitSpeakingTimer_;
};
