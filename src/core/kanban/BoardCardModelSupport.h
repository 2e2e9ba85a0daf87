#pragma once
// What the card model's files share: the signed-in account as the calls need it, the reply
// checks and delivery to the GUI thread while the model lives.
#include <QPointer>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/api/ApiTypes.h"
#include "core/kanban/BoardCardModel.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"

namespace boardcard {

// The detail reply's "status" for a card that no longer exists.
constexpr qint64 kCardNotFoundStatus = 800;

struct Login {
  qint64 userId = -1;
  QString accountName;
  QString displayName;
  QString token;
  // The calls send nothing without a user id and a token.
  bool complete = false;
  QVariant userIdValue() const { return userId >= 0 ? QVariant(userId) : QVariant(); }
};

inline Login login() {
  LoginManager& manager = LoginManager::instance();
  Login login;
  login.userId = manager.user_id();
  login.accountName = manager.loginAccountName();
  login.displayName = manager.loginDisplayName();
  login.token = manager.token();
  login.complete = login.userId >= 0 && !login.token.isEmpty();
  return login;
}

// A reply without a transport error whose "status" is 1.
inline bool succeeded(const api::ReplyData& reply, const std::optional<platform::Error>& error) {
  return !error && api::replyStatus(reply.json) == 1;
}

// Runs the call on the GUI thread unless the model is gone by then.
template <typename Call>
void onMain(const QPointer<BoardCardModel>& model, Call call) {
  platform::DispatchQueue::main()->async([model, call = std::move(call)]() mutable {
    if (model) call(*model);
  });
}

}  // namespace boardcard
