#pragma once
// What the calls of every service area build their requests from: the header names they add,
// the request forms (plain, token, tunnelled), the authorization forms beyond the core's, path
// pieces, parameter maps filled by the "if given" rule, and the completions answered here or
// moved to the main queue. Included by the calls' sources only.
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "core/api/AccountSysAPI.h"

namespace api::calls {

// Header names the calls add to the core's forms.
extern const QString kAuthorizationHeader;
extern const QString kUserNameHeader;
extern const QString kXUserNameHeader;

// --- Requests ---
// A call with these headers and parameters (a QVariantMap, or an invalid QVariant for none),
// over HTTPS only.
CallRequest makeCall(int method, const QString& path, const HeaderMap& headers, const QVariant& params = QVariant(),
                     int contentType = kContentJson, int logCondition = kLogAlways);
// The same with the default headers only (no authorization).
CallRequest plainCall(int method, const QString& path, const QVariant& params = QVariant());
// The same with the token headers.
CallRequest tokenCall(int method, const QString& path, const QString& token, const QVariant& params = QVariant());
// A token call that may travel through the web socket of `accountName`.
CallRequest tunnelCall(int method, const QString& path, const QString& accountName, const QString& token,
                       const QVariant& params = QVariant());
// A form call of the account system: POST with the token headers, and the token and the account
// name ("token", "user_name") in the form body as well, next to `fields`.
CallRequest accountFormCall(const QString& path, const QString& accountName, const QString& token,
                            QVariantMap fields = {});
// makeCall, sent.
std::shared_ptr<DataTask> sendCall(int method, const QString& path, const HeaderMap& headers, const QVariant& params,
                                   DataCompletion completion);

// --- Headers ---
// The token headers plus "user_name" = the account name.
HeaderMap userNameHeaders(const QString& accountName, const QString& token);
// The token headers plus "x-username" = the account name.
HeaderMap xUserNameHeaders(const QString& accountName, const QString& token);
// The default headers with "Authorization" even for an empty token.
HeaderMap tokenAlwaysHeaders(const QString& token);
// Signed for the account (a fresh nonce), with "Authorization" even for an empty token.
HeaderMap signedTokenAlwaysHeaders(const QString& accountName, const QString& token);
// Signed for the account with its stored backend JWT ("Bearer " alone when none is stored).
HeaderMap storedJwtHeaders(const QString& accountName);
// The account's stored backend JWT (empty when none).
QString storedJwt(const QString& accountName);
// "device_uuid" = the account's login UUID.
void addDeviceUUID(HeaderMap& headers, const QString& accountName);
// "anonymous-chatroom" = the group id when the call is about an anonymous group.
void markAnonymous(HeaderMap& headers, bool isAnonymous, qint64 groupId);

// --- Paths and values ---
// "/" and the value as one encoded path segment.
QString segment(const QString& value);
// `format` with "%1" replaced by the user id as one encoded path segment.
QString userPath(const char* format, qint64 userID);
QVariantList idList(const QList<qint64>& ids);
// One leading "@" (the mark of bot accounts) goes; other characters stay.
QString withoutBotMark(const QString& name);
// Present: neither invalid nor null.
bool given(const QVariant& value);

// Filling parameter maps by the call tables' "if given" rule: an absent value (a null text, an
// empty optional) is left out; an empty text is sent.
inline void putIfGiven(QVariantMap& params, const QString& key, const QString& value) {
  if (!value.isNull()) params.insert(key, value);
}
template <typename T>
void putIfGiven(QVariantMap& params, const QString& key, const std::optional<T>& value) {
  if (value) params.insert(key, QVariant::fromValue(*value));
}

// --- Completions ---
// Arguments the service needs to act at all: when `missing`, the call is not sent, a warning
// names `call` and `what`, and the completion (taken) receives an error of the domain
// kApiArgumentErrorDomain on a background queue, like every reply. Answers `missing`.
bool refuseWithout(bool missing, const char* call, const char* what, DataCompletion& completion);
// The completion moved to the main queue (none stays none).
DataCompletion onMainQueue(DataCompletion completion);

}  // namespace api::calls
