#pragma once
// The view model of the create-group window: hands a finished creation to the group-sending
// manager and reports back. Loading is on while the request runs and off once it ended, whatever
// the outcome; a refusal or failure (the group key not fetched or not wrapped included) shows its
// text through the base model's error path. Results reach the window on the main queue and only
// while the model exists.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/foundation/DNMRBaseModel.h"

class Contact;
class GroupInfo;

class CreateGroupViewModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  using ContactPtr = std::shared_ptr<Contact>;
  using GroupInfoPtr = std::shared_ptr<GroupInfo>;

  explicit CreateGroupViewModel(QObject* parent = nullptr);

  // The new group, already stored; called on the main queue.
  std::function<void(const GroupInfoPtr& group)> onCreateGroupSucceed;

  // An ordinary group, or with a main group id a sub-group of it. Empty ids when nothing was
  // uploaded; the frequency in seconds.
  void createGroupWithTitle(const QString& title, const QList<ContactPtr>& invitees, qint64 sendDeleteSeconds,
                            qint64 adminLevel, const QString& avatarObjId, const QString& backgroundObjId,
                            qint64 speakingFrequency, bool switchChat, std::optional<qint64> mainGroupId,
                            bool isPrivateSubGroup);
  // A temporary group that the service disbands at `disbandTimestamp` (milliseconds since 1970).
  void createTempGroupWithTitle(const QString& title, const QList<ContactPtr>& invitees, qint64 sendDeleteSeconds,
                                qint64 adminLevel, const QString& avatarObjId, const QString& backgroundObjId,
                                qint64 speakingFrequency, bool switchChat, qint64 disbandTimestamp);

 private:
  // The manager's completion, holding this model weakly.
  std::function<void(qint64 result, const GroupInfoPtr& group, const QString&, int)> completion();
};
