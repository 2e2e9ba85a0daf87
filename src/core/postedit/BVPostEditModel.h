#pragma once
// The view model behind the post editor: creates and edits posts, renames albums and removes
// their items, keeps one draft per room, and queues albums (and files added to them) as pending
// notes that the transfer hub uploads in the background.
//
// Files of this class:
//   BVPostEditModel.cpp          fields, room id, payload, post notice
//   BVPostEditModelPost.cpp      creating and editing posts, the two album edits
//   BVPostEditStaging.cpp        staging picked files in the temporary folder for a direct upload
//   BVPostEditModelDraft.cpp     drafts (table Draft)
//   BVPostEditExport.cpp         exports into the media folder, file sizes
//   BVPostEditModelNotes.cpp     pending notes (tables Note and NoteFile)
//
// Threads: operations are called on the GUI thread and every result block runs there. Reading,
// compressing, zipping and copying files, and the database steps, run on the model's work queue;
// server replies come back to the GUI thread holding the model weakly, and a reply whose model
// is gone is dropped (its result block is not called).
//
// Result blocks are told the truth: false whenever the operation did not do what it was asked
// (a file that could not be read or copied, a failed database write, a server refusal). Errors
// the user should see also reach the error alert of DNMRBaseModel.
#include <QImage>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "core/foundation/DNMRBaseModel.h"
#include "core/posts/Post.h"
#include "core/posts/PostFile.h"
#include "core/rooms/Contact.h"

class GroupInfo;
class PostMessageInfo;

namespace platform {
class DispatchQueue;
}
namespace filetransfer {
struct CreatingNote;
}

namespace posts {

// What the editor works on.
enum PostUsageType : qint32 {
  PostUsageTypeFeed = 0,         // a post to friends, or a single post opened from anywhere
  PostUsageTypeSingleRoom = 1,   // a post in a one-to-one room
  PostUsageTypeGroupRoom = 2,    // a post in a group room
  PostUsageTypeSingleAlbum = 3,  // an album in a one-to-one room
  PostUsageTypeGroupAlbum = 4,   // an album in a group room
};

// The data of one attachment tile of the editor.
class PostCreateAttachItem {
 public:
  // Stores the URL, takes its last path component as the name and, when the file's size can be
  // read, its size (otherwise the size stays).
  void setUrl(const QUrl& url);
  const QUrl& url() const { return url_; }
  QImage image;
  std::optional<qint64> size;
  QString fileName;
  // A kanban card's attachment record, opaque to the editor.
  std::shared_ptr<void> cardFileData;

 private:
  QUrl url_;
};

class BVPostEditModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  using ResultBlock = std::function<void(bool ok)>;
  // A restored draft: the text (null when none), its photos and its files.
  using DraftBlock =
      std::function<void(const QString& text, const QList<PostFilePtr>& photos, const QList<PostFilePtr>& files)>;

  // A keep period of this many seconds (or none) means forever.
  static constexpr qint64 kKeepForever = 1261440000;
  // Server statuses: refused for lack of rights, and the post being edited is gone.
  static constexpr qint64 kStatusNoPermission = 31;
  static constexpr qint64 kStatusPostNotFound = 800;

  explicit BVPostEditModel(QObject* parent = nullptr);
  ~BVPostEditModel() override;

  // Set once by the editor after creation.
  qint32 usageType = PostUsageTypeFeed;
  ContactPtr contact;                      // the peer of a one-to-one room (usage types 1 and 3)
  std::shared_ptr<GroupInfo> roomInfo;     // the group of a group room (usage types 2 and 4)
  std::function<void()> editPostNotFound;  // the post being edited no longer exists

  // --- Room, payload, notice (BVPostEditModel.cpp) ---
  // The room every post, album and draft of the editor is filed under; null when none.
  QString createRoomIDString() const;
  // 40 lower-case hex digits of "post+<account>+<now>+<room>".
  static QString createHashContentKey(const QString& accountName, const QString& roomID);
  // {"msg", "parse_mode": "", "zip_password" (only when given)} as compact JSON; null on failure.
  static QString createMediaInfoString(const QString& text, const QString& zipPassword);
  // The room's post key; null for an absent room and for "0", "1", "2".
  static QString getPostKeyWithRoomID(const QString& roomID);
  // The payload {"hash_content", "hash_content_key"} of a text under a room; null on failure.
  static QString createPayload(const QString& text, const QString& zipPassword, const QString& roomID);
  // Hands the notice of a new post to the sending manager of the room (usage types 1 and 2).
  void sendPostAddMessage(const std::shared_ptr<PostMessageInfo>& info);
  // The notice of a new post from the service's answer (its "noteId" and "files").
  static std::shared_ptr<PostMessageInfo> postAddMessageInfo(const QJsonObject& answer, const QString& text,
                                                             const QString& zipPassword);

  // --- Posts and album edits (BVPostEditModelPost.cpp) ---
  // keepTime: seconds, none or kKeepForever for forever. receiverIds: specific friends (feed only).
  void createPost(const QString& text, const QList<PostFilePtr>& postFiles, const QList<qint64>& receiverIds,
                  std::optional<qint64> keepTime, bool isPrivate, ResultBlock resultCompletion);
  // roomId and receiverIds are accepted and not used: the audience of a post is fixed.
  void editPost(const QString& text, const QList<PostFilePtr>& newPostFiles, const QList<PostFilePtr>& deletePostFiles,
                const PostPtr& editPost, const QString& roomId, const QList<qint64>& receiverIds,
                ResultBlock resultCompletion);
  // Renames an album; true only when the service accepted it.
  void editNotePayload(const QString& type, const PostPtr& post, const QString& payload, ResultBlock resultCompletion);
  // Removes items of an album; true only when the service accepted it.
  void deleteNoteFiles(const QString& type, const PostPtr& post, const QList<PostFilePtr>& deletePostFiles,
                       ResultBlock resultCompletion);

  // --- Drafts (BVPostEditModelDraft.cpp) ---
  // True once the draft row is written; false (and logged) when it is not.
  void createPostDraft(const QString& text, const QList<PostFilePtr>& postFiles, ResultBlock resultCompletion);
  // Not called when the draft cannot be read.
  void getPostDraftResult(DraftBlock result);
  // Removes the draft and its photos; false when the row could not be deleted.
  void clearPostDraftCompletion(ResultBlock completion);
  // Deletes the exported photos of the room's draft (the row stays), on the work queue.
  void clearPostDraftFile();

  // --- Exports (BVPostEditExport.cpp); they run on the calling thread, never the GUI thread ---
  // The exported photo's name in the media folder, or its full path in the temporary folder;
  // null when it could not be written. Names are unique: an existing file is never replaced.
  static QString exportImageToFilePath(const QImage& image, qint32 count, const QString& zipPassword, bool byTempPath);
  // The exported copy's name in the media folder; null when the file cannot be read, is empty,
  // or the copy cannot be written.
  static QString exportFileToFilePath(const QUrl& fileURL, const QString& zipPassword);
  // Size in bytes of a media-folder file; none for an absent name or an unreadable file.
  static std::optional<qint64> getFileSizeWithPath(const QString& fileName);

  // --- Pending notes (BVPostEditModelNotes.cpp) ---
  // Queues a new album in the model's room. True once every row is stored; false when a file
  // could not be exported or a row not written (nothing is kept then).
  void createNoteBackground(const QString& type, const QString& payload, const QList<PostFilePtr>& postFiles,
                            std::optional<qint64> keepTime, bool isPrivate, const QJsonObject& linkInfoDict,
                            ResultBlock resultCompletion);
  // Queues files to add to an album; false for an album whose room id fails the check.
  void addNoteFileBackground(const QString& type, const PostPtr& toPost, const QList<PostFilePtr>& addPostFiles,
                             ResultBlock resultCompletion);
  // Queues an edit note with a new payload and files.
  void editNoteBackground(const QString& type, const PostPtr& toPost, const QString& payload,
                          const QList<PostFilePtr>& postFiles, const QList<qint64>& receiverIds,
                          std::optional<qint64> keepTime, bool isPrivate, const QJsonObject& linkInfoDict,
                          ResultBlock resultCompletion);
  // Not empty and digits in groups joined by single dashes.
  static bool isValidNumberDashString(const QString& text);
  // The title or text of a pending note (its payload's "msg", decrypted under the room's post
  // key, the feed rooms included); null when the payload is absent, not JSON or unreadable.
  static QString getPayloadContent(const filetransfer::CreatingNote& note);

  // The queue the model's file and database work runs on (tests wait on it).
  std::shared_ptr<platform::DispatchQueue> workQueue() const { return workQueue_; }

 private:
  // The steps of one post edit (BVPostEditModelPost.cpp).
  struct EditChain;
  void editAddStep(const std::shared_ptr<EditChain>& chain);
  void editRemoveStep(const std::shared_ptr<EditChain>& chain);
  void editUpdateStep(const std::shared_ptr<EditChain>& chain);
  // Stores a pending note off the GUI thread (BVPostEditModelNotes.cpp).
  void queueNote(const std::shared_ptr<void>& note, bool notify, ResultBlock resultCompletion);
  // The draft key: the room id, "0" for the feed whatever the audience.
  QString draftKey() const { return createRoomIDString(); }

  std::shared_ptr<platform::DispatchQueue> workQueue_;
};

}  // namespace posts
