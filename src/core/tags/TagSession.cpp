/*
 * Captures who is signed in when a request starts, so that its answer can later be checked against
 * the login of that moment.
 */
#include "core/tags/TagSession.h"

#include "core/foundation/DNMRBaseModel.h"
#include "core/session/LoginManager.h"

namespace tags {

TagSession TagSession::current() {
  LoginManager& login = LoginManager::instance();
  TagSession session;
  session.account = login.loginAccountName();
  // With nobody signed in, the other fields keep their defaults.
  if (session.account.isEmpty()) return session;
  session.userId = login.user_id();
  session.token = login.token();
  session.additions = login.inAppAccountAdditions(session.account);
  return session;
}

// The account name alone is not enough: the same account with different additions counts as
// another session.
bool TagSession::stillCurrent() const {
  LoginManager& login = LoginManager::instance();
  return !account.isEmpty() && !login.needLogout() && login.loginAccountName() == account &&
         login.inAppAccountAdditions(account) == additions;
}

qint64 replyStatusOf(const api::ReplyData& data) {
  return api::replyStatus(data.json);
}

QString failureText(const api::ReplyData& data, const std::optional<platform::Error>& error) {
  // A transport error comes first, as there is then no reply status to translate.
  if (error) return DNMRBaseModel::getErrorMsgWithObj(*error);
  return LoginManager::getErrorMsgFromState(replyStatusOf(data));
}

}  // namespace tags
