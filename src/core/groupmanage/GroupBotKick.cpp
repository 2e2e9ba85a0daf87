#include "core/groupmanage/GroupBotKick.h"

#include "core/api/ApiTypes.h"
#include "core/api/calls/TagCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"
#include "core/groupmanage/GroupMemberBan.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/groups/GroupInfo.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"

namespace groupmembers {

void kickBot(const std::shared_ptr<GroupInfo>& group, const QString& botAccount,
             std::function<void(const QString& failure)> done) {
  LoginManager& login = LoginManager::instance();
  api::TagCalls::instance().kickBotToGroup(
      QString::number(login.user_id()), login.token(), login.loginAccountName(), botAccount, group->groupId.value_or(0),
      [group, done = std::move(done)](const api::ReplyData& data, const api::HttpResponse&,
                                      const std::optional<platform::Error>& error) {
        QString failure;
        if (error) {
          failure = requestErrorText(error->code, "%@ (%d)");
        } else if (const qint64 status = api::replyStatus(data.json); status == kStatusOK) {
          reloadMemberList(group);
          DataBaseManager::instance().setContactDataUpdate(true);
        } else {
          failure =
              platform::stringWithFormat("%@ (%d)", foundation::localized(foundation::textkey::kUnknownError), status);
        }
        platform::DispatchQueue::main()->async([done, failure] {
          if (done) done(failure);
        });
      });
}

}  // namespace groupmembers
