#pragma once
// Key calls of the older key scheme: default (public) keys, per-peer chat keys and the chat key
// of a business account. Operations of AccountSysAPI (which inherits this class).
//
// Completions receive (data, response, error) on a background queue. The waiting forms block the
// calling thread until their completion has returned (at the latest shortly after the request's
// time-out), so they must run on background queues only, never on the main queue.
#include <QString>

#include "core/api/ApiTypes.h"

namespace api {

class KeyCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static KeyCalls& instance();

  // Publishes the account's default public key; waits.
  void setDefaultKey(const QString& key, qint64 userID, const QString& token, DataCompletion completion);
  // The default key of `target` ("data": {"defaultKey", "createDate"}); waits.
  void getDefaultKey(const QString& target, qint64 userID, const QString& token, DataCompletion completion);
  // The same without waiting.
  void async_getDefaultKey(const QString& target, qint64 userID, const QString& token, DataCompletion completion);
  // Deposits a chat key wrapped for `targetUserName`; the key owner is not sent. Waits only with
  // `useLockThread`.
  void setChatKey(const QString& key, const QString& targetUserName, qint64 keyVer, qint64 hashID,
                  const QString& keyOwner, qint64 userID, const QString& token, bool useLockThread,
                  DataCompletion completion);
  void getChatKey(const QString& target, qint64 hashID, qint64 userID, const QString& token, DataCompletion completion);
  // Asks `targetName` to deposit the chat key again.
  void askChatKey(const QString& targetName, qint64 hashID, const QString& keyOwner, qint64 userID,
                  const QString& token, DataCompletion completion);
  // A business account's chat key wrapped for the account's RSA public key, which travels only
  // in the "public_key" header.
  void getBusinessAccountChatKeyWithAccountName(const QString& accountName, const QString& token,
                                                qint64 businessAccountId, qint64 businessAccountKeyVer,
                                                const QString& rsaPublicKey, DataCompletion completion);
};

}  // namespace api
