/*
 * Carries out one group creation: settles the title, hands the images to uploadImages, and in its
 * callback moves to the main queue to ask the view model for the group. The request and title are
 * captured by value, so later changes in the caller's copy do not reach a creation under way.
 */
#include "core/groupmanage/CreateGroupRequest.h"

#include "core/groupmanage/CreateGroupUploads.h"
#include "core/groupmanage/CreateGroupViewModel.h"
#include "core/groups/GroupInfo.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"

namespace creategroup {

QString titleOf(const CreateGroupRequest& request) {
  return groupTitle(request.typedName, LoginManager::instance().loginDisplayName(), request.invitees);
}

void createGroup(const CreateGroupRequest& request, QPointer<CreateGroupViewModel> model,
                 std::function<void(bool uploading)> uploading) {
  const int type = request.createGroupType;
  // Checked before anything else, so an unknown kind stores no image and never calls uploading.
  if (type != kTypeNormal && type != kTypeTemp && type != kTypeSub) return;
  const QString title = titleOf(request);
  const bool withImages = hasImages(request.avatarData, request.backgroundImage);
  if (withImages && uploading) uploading(true);
  // Called without images too, since the group is only asked for from its callback.
  uploadImages(
      title, request.avatarData, request.backgroundImage,
      [request, title, model, uploading, withImages](const UploadedImages& ids) {
        // The model lives on the main queue; so do its calls.
        platform::DispatchQueue::main()->async([request, title, model, uploading, withImages, ids] {
          // Comes before the model check, so the true sent earlier is matched even when the model
          // has gone.
          if (withImages && uploading) uploading(false);
          if (!model) return;
          if (request.createGroupType == kTypeTemp) {
            model->createTempGroupWithTitle(title, request.invitees, request.messageDeleteTime, request.adminLevel,
                                            ids.avatarObjId, ids.backgroundObjId, request.speakFrequency,
                                            request.switchChat, disbandTimestamp(request.selectedDisbandDate));
            return;
          }
          // Stays empty for a normal group, and for a sub-group whose request has no main group.
          std::optional<qint64> mainGroupId;
          if (request.createGroupType == kTypeSub && request.mainGroupinfo)
            mainGroupId = request.mainGroupinfo->groupId;
          // The private flag counts only for a sub-group; one left set on a normal request is
          // passed as false.
          model->createGroupWithTitle(title, request.invitees, request.messageDeleteTime, request.adminLevel,
                                      ids.avatarObjId, ids.backgroundObjId, request.speakFrequency, request.switchChat,
                                      mainGroupId, request.createGroupType == kTypeSub && request.isPrivateSubGroup);
        });
      });
}

}  // namespace creategroup
