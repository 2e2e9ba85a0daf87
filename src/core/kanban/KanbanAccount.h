#pragma once
// The signed-in account as the kanban calls need it, read once per request.
#include <QString>
#include <QVariant>

#include "core/session/LoginManager.h"

namespace kanban {

struct SignedInAccount {
  QVariant userId;  // invalid when nobody is signed in (an id of 0 names nobody)
  QString userName;
  QString token;  // empty when there is none: the calls then send nothing
  bool complete() const { return userId.isValid() && !token.isEmpty(); }
};

inline SignedInAccount signedInAccount() {
  LoginManager& login = LoginManager::instance();
  SignedInAccount account;
  if (const qint64 id = login.user_id(); id > 0) account.userId = id;
  account.userName = login.loginAccountName();
  account.token = login.token();
  return account;
}

}  // namespace kanban
