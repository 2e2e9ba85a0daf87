#include "core/groupmanage/CreateGroupViewModel.h"

#include <QPointer>

#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"

namespace {

GroupIMManager::CreateGroupOptions options(const QString& title,
                                           const QList<CreateGroupViewModel::ContactPtr>& invitees,
                                           qint64 sendDeleteSeconds, qint64 adminLevel, const QString& avatarObjId,
                                           const QString& backgroundObjId, qint64 speakingFrequency, bool switchChat) {
  GroupIMManager::CreateGroupOptions o;
  o.title = title;
  o.invitees = invitees;
  o.sendDeleteSeconds = sendDeleteSeconds;
  o.adminLevel = adminLevel;
  // The service takes an empty id as "no image".
  o.avatarObjId = avatarObjId.isNull() ? QStringLiteral("") : avatarObjId;
  o.backgroundObjId = backgroundObjId.isNull() ? QStringLiteral("") : backgroundObjId;
  o.speakingFrequency = static_cast<float>(speakingFrequency);
  o.switchChat = switchChat;
  return o;
}

}  // namespace

CreateGroupViewModel::CreateGroupViewModel(QObject* parent) : DNMRBaseModel(parent) {}

std::function<void(qint64, const CreateGroupViewModel::GroupInfoPtr&, const QString&, int)>
CreateGroupViewModel::completion() {
  return [model = QPointer<CreateGroupViewModel>(this)](qint64 result, const GroupInfoPtr& group, const QString&, int) {
    platform::DispatchQueue::main()->async([model, result, group] {
      if (!model) return;
      model->notifyDataLoading(false);
      if (result != GroupIMManager::kMembershipSuccess) {
        model->showErrorWithErrorObject(QVariant::fromValue(result));
        return;
      }
      if (group && model->onCreateGroupSucceed) model->onCreateGroupSucceed(group);
    });
  };
}

void CreateGroupViewModel::createGroupWithTitle(const QString& title, const QList<ContactPtr>& invitees,
                                                qint64 sendDeleteSeconds, qint64 adminLevel, const QString& avatarObjId,
                                                const QString& backgroundObjId, qint64 speakingFrequency,
                                                bool switchChat, std::optional<qint64> mainGroupId,
                                                bool isPrivateSubGroup) {
  notifyDataLoading(true);
  GroupIMManager::instance().createGroupWithTitle(options(title, invitees, sendDeleteSeconds, adminLevel, avatarObjId,
                                                          backgroundObjId, speakingFrequency, switchChat),
                                                  mainGroupId, isPrivateSubGroup, completion());
}

void CreateGroupViewModel::createTempGroupWithTitle(const QString& title, const QList<ContactPtr>& invitees,
                                                    qint64 sendDeleteSeconds, qint64 adminLevel,
                                                    const QString& avatarObjId, const QString& backgroundObjId,
                                                    qint64 speakingFrequency, bool switchChat,
                                                    qint64 disbandTimestamp) {
  notifyDataLoading(true);
  GroupIMManager::instance().createTempGroupWithTitle(
      options(title, invitees, sendDeleteSeconds, adminLevel, avatarObjId, backgroundObjId, speakingFrequency,
              switchChat),
      disbandTimestamp, completion());
}
