#pragma once
// What the create-group window has gathered for one creation, and the create step itself: the
// images are stored first, then the view model is asked for the kind's group.
#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

#include "core/groupmanage/CreateGroupRules.h"

class CreateGroupViewModel;

namespace creategroup {

struct CreateGroupRequest {
  int createGroupType = kTypeNormal;
  GroupInfoPtr mainGroupinfo;  // a sub-group's main group
  QList<ContactPtr> invitees;  // the chosen people
  QString typedName;           // the name field; empty: made from the members' names
  QByteArray avatarData;       // the cropped photo as JPEG; empty when none
  QImage backgroundImage;      // null when none
  qint64 adminLevel = 0;
  qint64 speakFrequency = 0;  // seconds
  bool switchChat = true;
  qint64 messageDeleteTime = 0;  // seconds
  QDateTime selectedDisbandDate;
  bool isPrivateSubGroup = false;
};

// The title the group gets (the typed name or the members' names).
QString titleOf(const CreateGroupRequest& request);

// Stores the images, then asks `model` (dropped when it is gone by then) for the group; the
// model reports the outcome. `uploading` is called with true before and false after images are
// stored (not at all when there are none). Does nothing for an unknown kind.
void createGroup(const CreateGroupRequest& request, QPointer<CreateGroupViewModel> model,
                 std::function<void(bool uploading)> uploading = {});

}  // namespace creategroup
