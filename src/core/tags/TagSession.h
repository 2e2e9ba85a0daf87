#pragma once
// The signed-in account a tag request goes out for, and the text of a failed tag reply.
#include <QString>
#include <optional>

#include "core/api/ApiTypes.h"

namespace tags {

// Read from the keychain and preferences: off the GUI thread.
struct TagSession {
  QString account;
  qint64 userId = -1;
  QString token;
  quint64 additions = 0;

  static TagSession current();
  bool signedIn() const { return !account.isEmpty() && !token.isEmpty() && userId >= 0; }
  QString userIdText() const { return QString::number(userId); }
  // The same account is still signed in, without a logout since: only then may a reply reach
  // its database.
  bool stillCurrent() const;
};

// The reply's "status"; 0 when there is none.
qint64 replyStatusOf(const api::ReplyData& data);
// The text shown for a failed reply: a transport error by its code (no network, time-out, ...),
// never as a status 0; otherwise the sign-in manager's text of the status.
QString failureText(const api::ReplyData& data, const std::optional<platform::Error>& error);

}  // namespace tags
