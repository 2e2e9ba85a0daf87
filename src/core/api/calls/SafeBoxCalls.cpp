/*
 * Each safe-box operation becomes one HTTP request under the user's path: small helpers build the
 * path, drop absent fields and choose the body encoding, and AccountSysAPI::send starts the call.
 * The upload and file-to-keep operations each come in three overloads; the map form and the long
 * positional form both repack their arguments into a struct and end in the struct overload, the
 * one place where the request is built. Two operations leave this route: the batch delete signs
 * for an account name with stored credentials, and the copy back to a file uses an UploadTask when
 * it has image data. No state is kept between calls, and a reply reaches the caller only through
 * the completion.
 */
#include "core/api/calls/SafeBoxCalls.h"

#include "core/api/AccountSysAPI.h"
#include "core/api/UploadTask.h"
#include "core/api/calls/CallSupport.h"

namespace api {

namespace {

using calls::segment;
using calls::tokenCall;

// Name, file name and type of the single part that keepToFileWithUserID uploads. The file name is
// fixed, so it says nothing about the item being copied.
const QString kAttachFilePart = QStringLiteral("attach_file");
const QString kAttachFileName = QStringLiteral("attach_file.jpg");
const QString kJpegType = QStringLiteral("image/jpeg");

// "/user_service/v2/<user id>" followed by `rest` (already encoded).
QString userServicePath(const QString& userID, const QString& rest) {
  // No slash stands between "v2" and the user id because segment() brings its own, while `rest`
  // must start with one. User id "u1" with rest "/keep" gives "/user_service/v2/u1/keep". Keys
  // inside `rest` have to pass through segment() before they get here, since this function encodes
  // nothing but the user id.
  return QStringLiteral("/user_service/v2") + segment(userID) + rest;
}

// A safe-box call without parameters.
std::shared_ptr<DataTask> sendKeepCall(int method, const QString& userID, const QString& token, const QString& rest,
                                       DataCompletion completion) {
  // Leaves the content type and the reply handling as tokenCall set them. A call that needs
  // another body or reply form has to build its own CallRequest or go through sendForm.
  return AccountSysAPI::send(tokenCall(method, userServicePath(userID, rest), token), std::move(completion));
}

// The given values under their keys. Multipart and form bodies carry texts and numbers; a yes/no
// flag goes as 1 or 0.
QVariantMap givenFields(std::initializer_list<std::pair<QString, QVariant>> fields) {
  // The map is ordered by key, so the order in which callers list the pairs has no effect on the
  // result. If a key were listed twice, the later given value would replace the earlier one.
  QVariantMap params;
  for (const auto& [key, value] : fields) {
    // An absent value leaves no entry at all, instead of an empty one, so the service can tell
    // "not given" from "given but empty".
    if (!calls::given(value)) continue;
    // Only a QVariant that really holds a bool is converted: true becomes 1 and false becomes 0. A
    // number 1 or a text "true" passes through unchanged, so the caller's type decides what is
    // sent.
    params.insert(key, value.typeId() == QMetaType::Bool ? QVariant(value.toBool() ? 1 : 0) : value);
  }
  return params;
}

// The one table of sent field names, shared by the multipart upload and the file-to-keep form, so
// a field added here reaches both requests.
QVariantMap keepParams(const SafeBoxCalls::KeepFields& keep) {
  return givenFields({{QStringLiteral("global_id"), keep.globalID},
                      {QStringLiteral("chatroom_id"), keep.chatroomID},
                      {QStringLiteral("is_group"), keep.isGroup},
                      {QStringLiteral("sender"), keep.sender},
                      {QStringLiteral("type"), keep.type},
                      {QStringLiteral("msg"), keep.msg},
                      {QStringLiteral("server_time"), keep.serverTime},
                      {QStringLiteral("time_ms"), keep.time},
                      {QStringLiteral("hash_id"), keep.hashID},
                      {QStringLiteral("upload_key"), keep.uploadKey}});
}

// The fields of a keep description ("msg_type" is sent as "type").
SafeBoxCalls::KeepFields keepFieldsOf(const QVariantMap& keepInfo) {
  // A key missing from the map yields an invalid QVariant, which givenFields later drops, so an
  // incomplete description is accepted without complaint. Designated initializers must follow the
  // declaration order of KeepFields, so a field moved there has to move here too.
  return {.globalID = keepInfo.value(keepinfo::kGlobalId),
          .chatroomID = keepInfo.value(keepinfo::kChatroomId),
          .isGroup = keepInfo.value(keepinfo::kIsGroup),
          .sender = keepInfo.value(keepinfo::kSender),
          .type = keepInfo.value(keepinfo::kMsgType),
          .msg = keepInfo.value(keepinfo::kMsg),
          .serverTime = keepInfo.value(keepinfo::kServerTime),
          .time = keepInfo.value(keepinfo::kTimeMs),
          .hashID = keepInfo.value(keepinfo::kHashId),
          .uploadKey = keepInfo.value(keepinfo::kUploadKey)};
}

// A safe-box call with a form body.
std::shared_ptr<DataTask> sendForm(int method, const QString& userID, const QString& token, const QString& rest,
                                   const QVariant& params, DataCompletion completion) {
  // tokenCall builds the request first and the form type is then set over its default; this has to
  // happen before send(), which takes the finished request. An invalid `params` means no fields,
  // as getFileExpireWithUserID passes it.
  CallRequest request = tokenCall(method, userServicePath(userID, rest), token, params);
  request.contentType = kContentForm;
  return AccountSysAPI::send(request, std::move(completion));
}

}  // namespace

std::shared_ptr<DataTask> SafeBoxCalls::uploadKeepWithUserID(const QString& userID, const QString& token,
                                                             const QVariantMap& keepInfo, const QUrl& file,
                                                             DataCompletion completion) {
  // The two-argument call with a braced list selects the struct overload. This path also carries
  // "upload_key" when the map holds one.
  return uploadKeepWithUserID({userID, token, keepFieldsOf(keepInfo), file}, std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::uploadKeepWithUserID(const QString& userID, const QString& token,
                                                             const QVariant& globalID, const QVariant& chatroomID,
                                                             const QVariant& isGroup, const QVariant& sender,
                                                             const QVariant& type, const QVariant& msg,
                                                             const QVariant& serverTime, const QVariant& time,
                                                             const QUrl& fileURL, const QVariant& hashID,
                                                             DataCompletion completion) {
  // The inner braces fill KeepFields by position, so `hashID` moves ahead of `fileURL` although
  // the parameters come the other way round. All nine values are QVariants, so two swapped ones
  // would still compile and be sent under the wrong names. `uploadKey` keeps its invalid default
  // and is not sent; a caller that needs repeats to be recognised must use the map or struct
  // overload.
  return uploadKeepWithUserID(
      {userID, token, {globalID, chatroomID, isGroup, sender, type, msg, serverTime, time, hashID}, fileURL},
      std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::uploadKeepWithUserID(const KeepUploadFields& fields,
                                                             DataCompletion completion) {
  QVariantMap params = keepParams(fields.keep);
  // The file is added as a QUrl beside the text fields, not as its contents. It stays outside
  // keepParams because the file-to-keep call shares that table and names its file by key in the
  // path.
  if (!fields.fileURL.isEmpty()) params.insert(QStringLiteral("keep_file"), fields.fileURL);
  CallRequest request =
      tokenCall(kHttpPost, userServicePath(fields.userID, QStringLiteral("/keep")), fields.token, params);
  // Set even without a file, so the service gets the same kind of body whether or not "keep_file"
  // is present.
  request.contentType = kContentMultipart;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::fileToKeepWithUserID(const QString& userID, const QString& token,
                                                             const QVariantMap& keepInfo, const QString& fileKey,
                                                             DataCompletion completion) {
  return fileToKeepWithUserID({userID, token, keepFieldsOf(keepInfo), fileKey}, std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::fileToKeepWithUserID(const QString& userID, const QString& token,
                                                             const QVariant& globalID, const QVariant& chatroomID,
                                                             const QVariant& isGroup, const QVariant& sender,
                                                             const QVariant& type, const QVariant& msg,
                                                             const QVariant& serverTime, const QVariant& time,
                                                             const QString& fileKey, const QVariant& hashID,
                                                             DataCompletion completion) {
  // Same positional packing as the long upload form: the nine values must keep the order of
  // KeepFields, and no upload key is sent.
  return fileToKeepWithUserID(
      {userID, token, {globalID, chatroomID, isGroup, sender, type, msg, serverTime, time, hashID}, fileKey},
      std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::fileToKeepWithUserID(const FileToKeepFields& fields,
                                                             DataCompletion completion) {
  // The file key travels in the path only; the form holds just the keep fields. With file key "f7"
  // the request goes to ".../file2keep/f7".
  return sendForm(kHttpPut, fields.userID, fields.token, QStringLiteral("/file2keep") + segment(fields.fileKey),
                  keepParams(fields.keep), std::move(completion));
}

void SafeBoxCalls::keepToFileWithUserID(const QString& userID, const QString& token, const QString& keepKey,
                                        const QByteArray& attachFile, DataCompletion completion) {
  const QString path = userServicePath(userID, QStringLiteral("/keep2file") + segment(keepKey));
  // True for a null array as well as for one of zero length, so either means "copy without an
  // image". Both branches use the same path and the PUT method.
  if (attachFile.isEmpty()) {
    CallRequest request = tokenCall(kHttpPut, path, token, QVariantMap());
    request.contentType = kContentMultipart;
    AccountSysAPI::send(request, std::move(completion));
    // Needed because `completion` has already been moved away; running on would start a second
    // request with an emptied callback.
    return;
  }
  // This branch does not go through tokenCall, so URL and headers come from createAPIInfo, and the
  // plain token is added by hand under its own header name.
  APIInfo info = AccountSysAPI::createAPIInfo(QString(), token, QVariant(), path);
  info.header.insert(QStringLiteral("token"), token);
  // The image copy runs as an upload of its own: no request id, no fail-over, the upload time-out.
  auto upload = UploadTask::create(info.url, info.header, {{kAttachFilePart, kAttachFileName, kJpegType, attachFile}},
                                   {}, std::move(completion), "PUT");
  // The upload starts only here; create() just prepares it. The function returns nothing in either
  // branch, so a caller holds no task to cancel and learns the outcome from the completion alone.
  upload->resume();
}

std::shared_ptr<DataTask> SafeBoxCalls::getFileExpireWithUserID(const QString& userID, const QString& token,
                                                                const QString& fileKey, DataCompletion completion) {
  // The only GET here sent through sendForm: it carries the form content type but no fields.
  return sendForm(kHttpGet, userID, token, QStringLiteral("/fileExpire") + segment(fileKey), QVariant(),
                  std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::getKeepListWithUserID(const QString& userID, const QString& token,
                                                              const QVariant& afterKeepID, DataCompletion completion) {
  // toString() lets one argument serve numbers and texts: 42 and "42" both give ".../keeplist/42".
  // An invalid QVariant becomes an empty text and the request is still sent.
  return sendKeepCall(kHttpGet, userID, token, QStringLiteral("/keeplist") + segment(afterKeepID.toString()),
                      std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::getKeepWithUserID(const QString& userID, const QString& token,
                                                          const QString& keepKey, DataCompletion completion) {
  CallRequest request = tokenCall(kHttpGet, userServicePath(userID, QStringLiteral("/keep") + segment(keepKey)), token);
  // Must be set before send(), as it stops the reply from being decoded. sendKeepCall offers no
  // way to set it, which is why the request is built here.
  request.responseContentType = kReplyRaw;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::deleteKeepBatchWithUserName(const QString& userName, const QString& /*token*/,
                                                                    const std::optional<QStringList>& keepKeys,
                                                                    DataCompletion completion) {
  // The account is identified by the signed headers for `userName`, not by a user id in the path,
  // so this path does not come from userServicePath. Passing a newer token changes nothing; the
  // stored JWT has to be current before the call.
  QVariantMap params;
  calls::putIfGiven(params, QStringLiteral("keys"), keepKeys);
  return calls::sendCall(kHttpPost, QStringLiteral("/api/v5/keep/delete/batch"), calls::storedJwtHeaders(userName),
                         params, std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::getKeepBackupKeyWithUserID(const QString& userID, const QString& token,
                                                                   DataCompletion completion) {
  // The trailing slash belongs to the path for reading and for turning off the backup, while
  // turning it on posts to "/keepbackup" without one. Keep the three spellings as they are.
  return sendKeepCall(kHttpGet, userID, token, QStringLiteral("/keepbackup/"), std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::getKeepSizeWithUserID(const QString& userID, const QString& token,
                                                              DataCompletion completion) {
  return sendKeepCall(kHttpGet, userID, token, QStringLiteral("/keepsize"), std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::deleteKeepWithUserID(const QString& userID, const QString& token,
                                                             const QString& keepKey, DataCompletion completion) {
  // The same path as getKeepWithUserID; the HTTP method alone separates reading an item from
  // deleting it.
  return sendKeepCall(kHttpDelete, userID, token, QStringLiteral("/keep") + segment(keepKey), std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::deleteAllKeepWithUserID(const QString& userID, const QString& token,
                                                                DataCompletion completion) {
  // The request names no item, so the user id in the path is all that limits what it covers.
  return sendKeepCall(kHttpDelete, userID, token, QStringLiteral("/allkeep"), std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::turnOnKeepBackupWithUserID(const QString& userID, const QString& token,
                                                                   const QVariant& encryptedKey, const QVariant& hashID,
                                                                   const QVariant& passwordHash,
                                                                   const QVariant& lastCreateTime,
                                                                   DataCompletion completion) {
  // Each value is paired with its key by name, so the differing order of parameters and fields
  // does no harm here. Callers pass four QVariants by position, though, with the hash id before
  // the password hash, and the compiler will not notice a swap.
  return sendForm(kHttpPost, userID, token, QStringLiteral("/keepbackup"),
                  givenFields({{QStringLiteral("encrypted_key"), encryptedKey},
                               {QStringLiteral("password_hash"), passwordHash},
                               {QStringLiteral("hash_id"), hashID},
                               {QStringLiteral("last_create_time"), lastCreateTime}}),
                  std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::turnOffKeepBackupWithUserID(const QString& userID, const QString& token,
                                                                    DataCompletion completion) {
  return sendKeepCall(kHttpDelete, userID, token, QStringLiteral("/keepbackup/"), std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::setKeepBackupKeyWithUserID(const QString& userID, const QString& token,
                                                                   const QVariant& encryptedKey, const QVariant& hashID,
                                                                   const QVariant& oldPasswordHash,
                                                                   const QVariant& newPasswordHash,
                                                                   DataCompletion completion) {
  // An absent old or new password hash is simply left out and the request still goes out, so a
  // caller that needs both must check them beforehand.
  return sendForm(kHttpPut, userID, token, QStringLiteral("/keepbackup/0"),
                  givenFields({{QStringLiteral("encrypted_key"), encryptedKey},
                               {QStringLiteral("old_password_hash"), oldPasswordHash},
                               {QStringLiteral("new_password_hash"), newPasswordHash},
                               {QStringLiteral("hash_id"), hashID}}),
                  std::move(completion));
}

}  // namespace api

namespace api::keepinfo {

// A lower priority number is constructed earlier, and 101 is the first one open to programs. These
// keys therefore exist before ordinary globals of other source files, which may use them in their
// own initializers; without the attribute the order between files would be unspecified. The extern
// declarations in the header give these constants external linkage, which a const at namespace
// scope would otherwise lack.
[[gnu::init_priority(101)]] const QString kGlobalId = QStringLiteral("global_id");
[[gnu::init_priority(101)]] const QString kChatroomId = QStringLiteral("chatroom_id");
[[gnu::init_priority(101)]] const QString kIsGroup = QStringLiteral("is_group");
[[gnu::init_priority(101)]] const QString kSender = QStringLiteral("sender");
// The one key that differs from the sent field name: a map with "msg_type" = 3 goes out as "type"
// = 3. The other nine are spelled as in keepParams, so renaming one here changes what is read but
// not what is sent.
[[gnu::init_priority(101)]] const QString kMsgType = QStringLiteral("msg_type");
[[gnu::init_priority(101)]] const QString kMsg = QStringLiteral("msg");
[[gnu::init_priority(101)]] const QString kServerTime = QStringLiteral("server_time");
[[gnu::init_priority(101)]] const QString kTimeMs = QStringLiteral("time_ms");
[[gnu::init_priority(101)]] const QString kHashId = QStringLiteral("hash_id");
[[gnu::init_priority(101)]] const QString kUploadKey = QStringLiteral("upload_key");

}  // namespace api::keepinfo
