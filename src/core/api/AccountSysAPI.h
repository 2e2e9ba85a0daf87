#pragma once
// The one gateway to the service API. Every call is an operation of the shared AccountSysAPI;
// the calls of each service area live in their own class under calls/, which AccountSysAPI
// inherits, and all of them send through the request core below (URL on the current API host,
// default headers, authorization, request signature, tunnel choice). A caller of one area
// includes that area's header alone and reaches it as <Area>::instance(), the same gateway.
#include <QVariant>
#include <memory>

#include "core/api/ApiTypes.h"
#include "core/api/calls/AccountCalls.h"
#include "core/api/calls/BVCallSignalCalls.h"
#include "core/api/calls/BoardCalls.h"
#include "core/api/calls/CallSignalCalls.h"
#include "core/api/calls/ChatroomCalls.h"
#include "core/api/calls/ContactCalls.h"
#include "core/api/calls/DeveloperCalls.h"
#include "core/api/calls/FileServerCalls.h"
#include "core/api/calls/GroupCalls.h"
#include "core/api/calls/GroupCreationCalls.h"
#include "core/api/calls/KeyCalls.h"
#include "core/api/calls/MaintenanceCalls.h"
#include "core/api/calls/MessageCalls.h"
#include "core/api/calls/MessageStateCalls.h"
#include "core/api/calls/PQKeyCalls.h"
#include "core/api/calls/PostCalls.h"
#include "core/api/calls/ProbeCalls.h"
#include "core/api/calls/ProfileCalls.h"
#include "core/api/calls/SafeBoxCalls.h"
#include "core/api/calls/StickerCalls.h"
#include "core/api/calls/SyncCalls.h"
#include "core/api/calls/TagCalls.h"

namespace api {

class DataTask;

// The URL and header map of one call.
struct APIInfo {
  QString url;
  HeaderMap header;
};

// One call as the request core sends it.
struct CallRequest {
  int method = kHttpGet;
  // The path as formatted for the URL (outside values already percent-encoded); joined to the
  // account-system base unless `url` is set. It is also what the tunnel sends.
  QString path;
  // A full URL for calls on another base (the tunnel is then never used).
  QString url;
  // The parameter map (QVariantMap) or an invalid QVariant for none. Query string for GET and
  // DELETE, body for POST and PUT.
  QVariant params;
  HeaderMap headers;
  int contentType = kContentJson;
  int responseContentType = kReplyJson;
  int logCondition = kLogAlways;
  std::optional<double> timeout;
  // Set on calls that may travel through the account's web socket: the account whose socket.
  QString tunnelAccount;
};

class AccountSysAPI : public AccountCalls,
                      public BVCallSignalCalls,
                      public BoardCalls,
                      public CallSignalCalls,
                      public ChatroomCalls,
                      public ContactCalls,
                      public DeveloperCalls,
                      public FileServerCalls,
                      public GroupCalls,
                      public GroupCreationCalls,
                      public KeyCalls,
                      public MaintenanceCalls,
                      public MessageCalls,
                      public MessageStateCalls,
                      public PQKeyCalls,
                      public PostCalls,
                      public ProbeCalls,
                      public ProfileCalls,
                      public SafeBoxCalls,
                      public StickerCalls,
                      public SyncCalls,
                      public TagCalls {
 public:
  static AccountSysAPI& instance();

  // --- Headers and URLs ---
  // The "language" header value of the in-app language.
  static QString getCurrentLanguage();
  // A copy of the default headers plus "language".
  static HeaderMap getDefaultHeaders();
  // The bundle's "LANGUAGE_SET" (the edition name), or the empty text.
  static QString bv_languageSET();
  // "https://<api host>:<port><path>" on the current API host.
  static QString buildAccSysURLWithAPIName(const QString& path);
  static APIInfo createAPIInfo(const QString& userName, const QString& token, const QVariant& userId,
                               const QString& apiPath, bool disableAPIV2 = false, bool forceSubAccountApi = false);

  // --- Request signing ---
  // The request-signing key (a deployment setting).
  static QString getHMACKEY();
  static HeaderMap createHMACHeader(const QString& nonce, const QString& userName);
  static HeaderMap createHMACHeader(const QString& nonce);
  static QString createHMACSignature(const QString& text, const QString& key);
  static QString getHEX(const QByteArray& bytes);
  // A fresh process-unique nonce.
  static QString newNonce();

  static QString getInviteesString(const QList<Invitee>& members);

  // --- Authorization forms of the call tables ---
  // *token*: default headers + "Authorization" = Bearer Base64(token) (none for an empty token).
  static HeaderMap tokenHeaders(const QString& token);
  // *JWT*: default headers + "Authorization" = Bearer JWT.
  static HeaderMap jwtHeaders(const QString& jwt);
  // *signed+token* / *signed+JWT*: signed headers for the account + that "Authorization".
  static HeaderMap signedTokenHeaders(const QString& account, const QString& token);
  static HeaderMap signedJwtHeaders(const QString& account, const QString& jwt);

  // Sends one call: through the account's web socket when the call may tunnel and the socket is
  // usable, else as a started data task of the transport (returned; null when tunnelled).
  static std::shared_ptr<DataTask> send(const CallRequest& request, DataCompletion completion);

 private:
  AccountSysAPI();
  HeaderMap defaultHeaders_;
};

}  // namespace api
