/*
 * Sends a speaking ban or its release for one member and, once the service confirms it, rewrites
 * that member's entry in the group's list. The reply is handled on the main queue, so the record
 * changes there before the caller's callback runs. Failed requests are turned into display text by
 * their code.
 */
#include "core/groupmanage/GroupMemberBan.h"

#include "core/api/ApiTypes.h"
#include "core/api/calls/GroupCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/groups/GroupInfo.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"

namespace groupmembers {

QString requestErrorText(qint64 code, const char* unknownFormat) {
  if (code == -1009) return foundation::localized(foundation::textkey::kNoNetwork);
  if (code == -599 || code == -1001 || code == -1005) return foundation::localized(foundation::textkey::kTimeout);
  return platform::stringWithFormat(unknownFormat, foundation::localized(foundation::textkey::kUnknownError), code);
}

void setMemberSpeak(const std::shared_ptr<GroupInfo>& group, const QString& accountName, bool banned, BanDone done) {
  // Returning here sends nothing and does not run `done`, so a caller must not wait for it.
  if (!group || !group->groupId || accountName.isEmpty()) return;
  LoginManager& login = LoginManager::instance();
  const bool anonymous = group->type.value_or(0) == 1;
  api::GroupCalls::instance().setMemberSpeakWithUserName(
      login.loginAccountName(), login.token(), *group->groupId, {accountName}, banned, anonymous,
      [group, accountName, banned, done = std::move(done)](const api::ReplyData& data, const api::HttpResponse&,
                                                           const std::optional<platform::Error>& error) {
        const qint64 status = api::replyStatus(data.json);
        platform::DispatchQueue::main()->async([group, accountName, banned, error, status, done] {
          // The list is read at reply time, so changes stored while the request ran are kept.
          if (!error && status == kStatusOK)
            storeMemberList(group, withBanExpiredTime(group->memberList, accountName, banned ? kBannedTime : 0));
          // A refusal also comes with a null text, so the caller has to check the status.
          if (done) done(error ? requestErrorText(error->code) : QString(), status);
        });
      });
}

}  // namespace groupmembers
