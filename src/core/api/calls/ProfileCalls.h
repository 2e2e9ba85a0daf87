#pragma once
// QR-code, share-link, profile, recommendation and captcha calls. Operations of AccountSysAPI
// (which inherits this class).
//
// None checks its arguments or looks at the reply: the completion receives (data, response, error)
// unchanged, once, on a background queue, and may be empty. Unless a declaration says otherwise
// "Authorization" is Bearer Base64(login token), left out for an empty token. User ids are texts
// (as the account keeps them), room ids numbers; an optional text is a null QString when absent and
// is then left out of the body. Every outside value placed in a path or query (QR-code tokens,
// short-link keys, names, ids) is percent-encoded.
#include <QString>
#include <QStringList>
#include <memory>

#include "core/api/ApiTypes.h"

namespace api {

class DataTask;

class ProfileCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static ProfileCalls& instance();

  // --- QR codes ---
  // GET "/brisvane/qrcode/info?user=<user id>&token=<QR-code token>": what a scanned code stands for.
  void getQRCodeInfo(const QString& userID, const QString& token, const QString& qrCodeToken,
                     DataCompletion completion);
  // POST "/brisvane/qrcode/action" {"userId", "token" (the scanned QR-code token), "photo"?,
  // "displayName"?}: joins the group or adds the contact the code stands for. The login token
  // travels only in "Authorization".
  void actionQRCode(const QString& userID, const QString& token, const QString& qrCodeToken, const QString& photoKey,
                    const QString& displayName, DataCompletion completion);
  // POST "/brisvane/qrcode/chatroom" (or ".../anonymous-chatroom" with the header
  // "anonymous-chatroom" = the room id) {"userId", "room" (number)}: a new join-group token.
  void updateJoinGroupQRCodeToken(const QString& userID, const QString& token, qint64 chatroomID, bool isAnonymous,
                                  DataCompletion completion);
  // GET "/brisvane/qrcode/chatroom?user=&room=" (or the anonymous form). No feature of the client uses it.
  void getJoinGroupQRCodeToken(const QString& userID, const QString& token, qint64 chatroomID, bool isAnonymous,
                               DataCompletion completion);
  // DELETE, paths and headers as above. No feature of the client uses it.
  void deleteJoinGroupQRCodeToken(const QString& userID, const QString& token, qint64 chatroomID, bool isAnonymous,
                                  DataCompletion completion);
  // GET "/brisvane/qrcode/friend?user=<user id>". No feature of the client uses it.
  void getAddUserQRCodeToken(const QString& userID, const QString& token, DataCompletion completion);
  // POST "/brisvane/qrcode/friend" {"userId"}. No feature of the client uses it.
  void updateAddUserQRCodeToken(const QString& userID, const QString& token, DataCompletion completion);

  // --- Short links (the user id is not sent) ---
  // POST "/web/detect/info" {"value"}: the short-link key of a share value.
  void getShortShareLink(const QString& userID, const QString& token, const QString& value, DataCompletion completion);
  // GET "/portal/detect/info?key=<detect key>": the value behind a short link; the reply is logged
  // only when it is not a success (a success carries a QR-code payload).
  void getDetectInfoValue(const QString& userID, const QString& token, const QString& key, DataCompletion completion);

  // --- Profiles ---
  // POST "/brisvane/profile/name/batch/get" {"userNames", "userId"}; may travel through the web
  // socket of `userName`; the reply is logged only when it is not a success.
  void batchGetProfileByName(const QString& userID, const QString& userName, const QString& token,
                             const QStringList& names, DataCompletion completion);
  // GET "/brisvane/profile/name/get?user=<account name>"; never logged.
  void getProfileByName(const QString& accountName, const QString& token, DataCompletion completion);
  // GET "/api/v5/profile/state", signed for the account, "Authorization" even for an empty token;
  // never logged. The account's own profile state.
  void getProfileV5ByName(const QString& accountName, const QString& token, DataCompletion completion);

  // --- Recommendations (replies logged only when not a success) ---
  // GET "/brisvane/recommend/friend/<user id>": suggested friends.
  void getRecommendFriend(const QString& userID, const QString& token, DataCompletion completion);
  // GET "/brisvane/recommend/business" with "user_name": recommended business accounts.
  void getRecommendAccount(const QString& accountName, const QString& token, DataCompletion completion);
  // GET "/brisvane/recommend/chatroom" with "user_name": recommended groups.
  void getRecommendGroup(const QString& accountName, const QString& token, DataCompletion completion);
  // GET "/api/v4/contact/common/chatroom" ?targetName, signed for the account, "Authorization"
  // even for an empty token: the groups the account shares with the contact.
  void chatroom_getCommonGroupInfoWithUserName(const QString& userName, const QString& token, const QString& targetName,
                                               DataCompletion completion);

  // --- Captcha ---
  // GET "/api/v4/captcha", signed over time stamp and nonce only, no "Authorization": the captcha
  // image and id. Returns the started task.
  std::shared_ptr<DataTask> getCaptchaInfoCompletion(DataCompletion completion);
};

}  // namespace api
