#pragma once
// Post and album calls. Operations of AccountSysAPI (which inherits this class).
//
// The service calls posts "notes". Common arguments: the account's user id (text, one path
// segment), its login token and the completion, which receives (data, response, error) unchanged
// on a background queue and may be empty. Ids and cursors are texts placed as encoded path
// segments; a null or empty cursor is left out of the path. Texts and numbers marked "if given"
// are left out of the request when null (texts) or empty (optionals). None of these calls
// tunnels; each returns the started task.
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <optional>

#include "core/api/ApiTypes.h"

namespace api {

class DataTask;

// Keys of a file description (one entry of `fileDicts`, a QVariantMap).
namespace postfile {
// Local file URL (QUrl) of the zipped file; required for the file to be sent.
extern const QString kURL;
// Image width and height (numbers); both present name the part with the size.
extern const QString kSizeW;
extern const QString kSizeH;
// Local file URL (QUrl) of the zipped thumbnail.
extern const QString kThumbURL;
// The file's name as the user picked it; never sent.
extern const QString kFileName;
}  // namespace postfile

class PostCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static PostCalls& instance();

  // POST "/message/v2/note/<user id>/<room id>", multipart: "payload", "class", "expire_time" (if
  // given), the files as "note_file..." and "note_thumb_<i>" parts numbered from 0, "receivers" as
  // the JSON text of the list when it is not empty.
  std::shared_ptr<DataTask> createPostWithUserID(const QString& userID, const QString& token, const QString& roomID,
                                                 std::optional<qint64> classNumber, const QString& payload,
                                                 const QVariantList& fileDicts, std::optional<qint64> expireTime,
                                                 const QJsonArray& receiversIds, DataCompletion completion);
  // The signed-in account's. POST "/message/v2/note/<user id>/album/<room id>" {"payload",
  // "expire_time" (if given), "noteFiles" (the uploaded files' descriptions, when not empty),
  // "receivers" (JSON text, when not empty)}.
  std::shared_ptr<DataTask> createAlbumWithRoomID(const QString& roomID, const QString& payload,
                                                  const QJsonArray& fileInfo, std::optional<qint64> expireTime,
                                                  const QJsonArray& receiversIds, DataCompletion completion);
  // The signed-in account's. POST "/message/v2/note/<user id>/fileinfo/<note id>" {"noteFiles"
  // (when not empty)}.
  std::shared_ptr<DataTask> addFileInfoWithNoteID(const QString& noteID, const QJsonArray& fileInfo,
                                                  DataCompletion completion);
  // POST "/message/v2/note/<user id>/file/<note id>", multipart: the files numbered from 1.
  std::shared_ptr<DataTask> addPostFileWithUserID(const QString& userID, const QString& token, const QString& noteID,
                                                  const QVariantList& fileDicts, DataCompletion completion);
  // PUT "/message/v2/note/<user id>/<note id>", form: "payload", "coverObjectId" (if given).
  std::shared_ptr<DataTask> updateNoteWithUserID(const QString& userID, const QString& token, const QString& noteID,
                                                 const QString& payload, const QString& coverObject,
                                                 DataCompletion completion);
  // GET "/message/v2/note/<user id>/<note id>".
  std::shared_ptr<DataTask> getPostWithUserID(const QString& userID, const QString& token, const QString& noteID,
                                              DataCompletion completion);
  // A room's posts: GET "/message/v2/note/<user id>/<room id>/notelist/<search public>[/<cursor>]"
  // with the query "type"; logged unless the reply is ok.
  std::shared_ptr<DataTask> getPostListWithUserID(const QString& userID, const QString& token, const QVariant& type,
                                                  const QString& roomID, const QString& searchPublic,
                                                  const QString& queryNoteID, DataCompletion completion);
  // The feed of all contacts: GET "/message/v2/note/<user id>/all/contact[/<cursor>]"; logged
  // unless the reply is ok.
  std::shared_ptr<DataTask> getAllPostListWithUserID(const QString& userID, const QString& token,
                                                     const QString& queryNoteID, DataCompletion completion);
  // One person's posts: GET "/message/v2/note/<user id>/all/personal/<target>[/<cursor>]"; logged
  // unless the reply is ok.
  std::shared_ptr<DataTask> getPersonalPostListWithUserID(const QString& userID, const QString& targetID,
                                                          const QString& token, const QString& queryNoteID,
                                                          DataCompletion completion);
  // DELETE "/message/v2/note/<user id>/note/<note id>".
  std::shared_ptr<DataTask> deletePostWithUserID(const QString& userID, const QString& token, const QString& noteID,
                                                 DataCompletion completion);
  // A group admin removes a member's post: DELETE "/message/v2/note/<user id>/note/admin/<room>/<note>".
  std::shared_ptr<DataTask> deletePostByGroupAdminWithUserID(const QString& userID, const QString& token,
                                                             const QString& roomID, const QString& noteID,
                                                             DataCompletion completion);
  // PUT "/message/v2/note/<user id>/deletefiles" {"note_id", "object_id": [..]}. Without a list
  // (nullopt) nothing is sent, null is returned and the completion never runs.
  std::shared_ptr<DataTask> deletePostFileWithUserID(const QString& userID, const QString& token, const QString& noteID,
                                                     const std::optional<QStringList>& fileObjects,
                                                     DataCompletion completion);
  // POST "/message/v2/note/<user id>/reply/<note id>", multipart: "payload", "note_file" (a local
  // file URL), "referReplyId" (if given), "mentionUserIds" (JSON text, when not empty).
  std::shared_ptr<DataTask> createPostReplyWithUserID(const QString& userID, const QString& token,
                                                      const QString& noteID, const QString& payload,
                                                      const QUrl& fileUrl, const QString& referReplyId,
                                                      const QJsonArray& mentionUserIds, DataCompletion completion);
  // DELETE "/message/v2/note/<user id>/reply/<reply id>".
  std::shared_ptr<DataTask> deletePostReplyWithUserID(const QString& userID, const QString& token,
                                                      const QString& replyID, DataCompletion completion);
  // Replies of a post: GET "/message/v2/note/<user id>/reply/<note id>[/<cursor>]".
  std::shared_ptr<DataTask> getPostReplyListWithUserID(const QString& userID, const QString& token,
                                                       const QString& noteID, const QString& queryReplyId,
                                                       DataCompletion completion);
  // GET "/message/v2/note/<user id>/<note id>/reply". No feature of the client uses it.
  std::shared_ptr<DataTask> getPostReplyListWithUserID(const QString& userID, const QString& token,
                                                       const QString& noteID, DataCompletion completion);
  // Sub-replies of a reply: GET "/message/v2/note/<user id>/referReply/<refer reply>[/<cursor>]".
  std::shared_ptr<DataTask> getPostSubReplyListWithUserID(const QString& userID, const QString& token,
                                                          const QString& referReplyId, const QString& queryReplyId,
                                                          DataCompletion completion);
  // Replies around one: GET "/message/v2/note/<user id>/midReply/<note>/<direction>/<reply>".
  std::shared_ptr<DataTask> getMidPostReplyListWithUserID(const QString& userID, const QString& token,
                                                          const QString& noteID, const QString& queryReplyId,
                                                          const QString& direction, DataCompletion completion);
  // Sub-replies around one: GET
  // "/message/v2/note/<user id>/midReferReply/<note>/<reply>/<direction>/<refer reply>" (the
  // service's order differs from the reply version).
  std::shared_ptr<DataTask> getMidPostSubReplyListWithUserID(const QString& userID, const QString& token,
                                                             const QString& noteID, const QString& referReplyId,
                                                             const QString& queryReplyId, const QString& direction,
                                                             DataCompletion completion);
  // Likes after a server time: GET "/message/v2/note/<user id>/like/<note id>[/<server time>]".
  std::shared_ptr<DataTask> getPostLikeListWithUserID(const QString& userID, const QString& token,
                                                      const QString& noteID, const QString& serverTime,
                                                      DataCompletion completion);
  // POST "/message/v2/note/<user id>/like/<note id>/<like type>".
  std::shared_ptr<DataTask> addPostLikeWithUserID(const QString& userID, const QString& token, const QString& noteID,
                                                  const QString& type, DataCompletion completion);
  // Removes the account's like: DELETE "/message/v2/note/<user id>/like/<note id>".
  std::shared_ptr<DataTask> deletePostLikeWithUserID(const QString& userID, const QString& token, const QString& noteID,
                                                     DataCompletion completion);
  // Upload state of a post in a room: GET "/api/v4/note/room/state" ?roomId&noteId (if given),
  // header "x-username" = the account name.
  std::shared_ptr<DataTask> getNoteStateWithAccountName(const QString& accountName, const QString& token,
                                                        const QString& roomId, const QString& noteId,
                                                        DataCompletion completion);
  // PUT "/message/v2/note/<user id>/<note id>/<reply id>", multipart "note_file" (if given). No
  // feature of the client uses it.
  std::shared_ptr<DataTask> replacePostReplyFileWithUserID(const QString& userID, const QString& token,
                                                           const QString& noteID, const QString& replyID,
                                                           const QUrl& fileUrl, DataCompletion completion);
  // PUT "/message/v2/note/<user id>/<note id>/<reply id>", multipart "payload" (if given). No
  // feature of the client uses it.
  std::shared_ptr<DataTask> updatePostReplyPayloadWithUserID(const QString& userID, const QString& token,
                                                             const QString& noteID, const QString& replyID,
                                                             const QString& payload, DataCompletion completion);
  // getPostLikeListWithUserID without a server time. No feature of the client uses it.
  std::shared_ptr<DataTask> getPostLikeDetailWithUserID(const QString& userID, const QString& token,
                                                        const QString& noteID, DataCompletion completion);
};

}  // namespace api
