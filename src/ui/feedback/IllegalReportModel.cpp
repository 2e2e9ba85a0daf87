#include "ui/feedback/IllegalReportModel.h"

#include "core/api/ApiTypes.h"
#include "core/api/calls/TagCalls.h"
#include "core/chatlist/ChatRoomActions.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/TextKeys.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"

void IllegalReportModel::doReportWithSelectType(int selectType, Completion completion) {
  const bool group = isGroup;
  const qint64 target = targetID;
  auto reply = [completion](bool success, const QString& error) {
    platform::DispatchQueue::main()->async([completion, success, error] {
      if (completion) completion(success, error);
    });
  };
  // The session is read, and the request made, off the GUI thread.
  platform::DispatchQueue::global()->async([group, target, selectType, reply] {
    LoginManager& login = LoginManager::instance();
    const qint64 userId = login.user_id();
    const QString token = login.token();
    // Without these the call sends nothing and never answers.
    if (userId <= 0 || token.isEmpty()) {
      DLogWarn("report: no signed-in account");
      return reply(false, foundation::localized(foundation::textkey::kUnknownError));
    }
    api::TagCalls::instance().illeagalReport(
        QString::number(userId), QString::number(target), token, QStringLiteral(""), QStringLiteral(""), selectType,
        group,
        [reply](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
          const QString failure = chatlist::ChatRoomActions::requestFailureText(error, data.json);
          reply(failure.isNull(), failure.isNull() ? QString() : failure);
        });
  });
}
