#pragma once
// The group-wide settings chosen in the secret-chat wizard that the create request cannot carry
// (it always sends the permission bits 16 and has no speaking frequency or ban on all members):
// sent for the new group once it exists, each as its own request. A setting counts only when the
// service answers status 1; it is then set on the record and written to its row. GUI thread in,
// GUI thread out.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class GroupInfo;

namespace anongroupcreate {

// The permission bits every new secret chat starts with.
constexpr qint64 kCreatedAdminLevel = 16;

// The last values the settings pane reported; none for a setting never touched.
struct Choices {
  std::optional<qint64> adminLevel;
  std::optional<qint64> speakFrequency;  // seconds, 0 unlimited
  std::optional<bool> banAll;

  // Only what differs from a new group's state is sent.
  bool sendsAdminLevel() const { return adminLevel && *adminLevel != kCreatedAdminLevel; }
  bool sendsSpeakFrequency() const { return speakFrequency && *speakFrequency > 0; }
  bool sendsBanAll() const { return banAll.value_or(false); }
  bool sendsAnything() const { return sendsAdminLevel() || sendsSpeakFrequency() || sendsBanAll(); }
};

// `done` runs on the GUI thread after every request answered (at once when nothing is sent),
// with the texts of the failed ones, one a line, or a null text when none failed.
using Done = std::function<void(const QString& errors)>;
void applyAfterCreation(const std::shared_ptr<GroupInfo>& group, const Choices& choices, Done done);

// The same for the group the service has just created: called from the creation's success, it
// takes the group id of the "localNotificationProcess" {"group"} that follows it, reads the stored
// record off the GUI thread and applies. With nothing to send it does nothing and `done` is not
// called.
void applyToCreatedGroup(const Choices& choices, Done done);

}  // namespace anongroupcreate
