// Posts of BVPostEditModel: creating a post, editing one (add files, remove files, new text, as
// a chain), renaming an album and removing album items.
#include <QJsonArray>
#include <QPointer>

#include "core/api/calls/PostCalls.h"
#include "core/crypto/HashKey.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/postedit/BVPostEditModel.h"
#include "core/postedit/BVPostEditSupport.h"
#include "core/posts/PostMessageInfo.h"
#include "core/posts/PostPayload.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

namespace posts {

namespace {

// The sentence is itself the key given to localized(), so rewording it looks up a different
// string.
const QString kNoPermissionKey = QStringLiteral("Only group admin and creator have permissions");

// Depends on the order of the enum: any value placed between these two counts as a room. It
// decides which notification follows a successful post or edit.
bool isRoomUsage(qint32 usageType) {
  return usageType >= PostUsageTypeSingleRoom && usageType <= PostUsageTypeGroupAlbum;
}

}  // namespace

// What the steps of one post edit share.
struct BVPostEditModel::EditChain {
  // Filled on the work queue before the first step, then used unchanged by all three, so one edit
  // runs under one account.
  postedit::Account account;
  QString noteID;
  // Encoded before anything is sent, so text that cannot be encoded stops the edit while the post
  // is still untouched.
  QString payload;
  // Files to remove from the post; when empty, the remove step is skipped.
  QStringList objectIds;
  // Staged files to upload; when empty, the add step is skipped.
  QVariantList fileDicts;
  // Temporary folders the upload reads from. They must last until the add request has been
  // answered.
  QStringList folders;
  // Told true only by the update step; a step that fails tells false and ends the chain.
  BVPostEditModel::ResultBlock result;
};

namespace {

// Lets callers pass no block.
void tell(const BVPostEditModel::ResultBlock& block, bool ok) {
  if (block) block(ok);
}

}  // namespace

// Room, password and payload are settled on the calling thread, account and files on the work
// queue, and the answer is handled on the main queue. From the moment loading is switched on, each
// way back to a living model switches it off before telling the block.
void BVPostEditModel::createPost(const QString& text, const QList<PostFilePtr>& postFiles,
                                 const QList<qint64>& receiverIds, std::optional<qint64> keepTime, bool isPrivate,
                                 ResultBlock resultCompletion) {
  QString roomID = createRoomIDString();
  // Receivers take precedence over isPrivate: a feed post with receiver 5 and isPrivate set goes
  // to the friends room. A null room id is left null, so the check below still refuses it.
  if (usageType == PostUsageTypeFeed && !roomID.isNull()) {
    if (!receiverIds.isEmpty()) {
      roomID = QString::fromLatin1(PostPayload::kFriendsRoomID);
    } else if (isPrivate) {
      roomID = QString::fromLatin1(PostPayload::kPrivateRoomID);
    }
  }
  if (roomID.isNull()) {
    DLogWarn("TRACE_POST create post fail, userID, roomID, token is nil");
    tell(resultCompletion, false);
    return;
  }
  // One key for both payload and files. Feed posts have none, so writeStaged leaves their files
  // unzipped.
  const QString zipPassword = usageType == PostUsageTypeFeed ? QString() : HashKey::createRandomAESKeyString();
  const QString payload = createPayload(text, zipPassword, roomID);
  if (payload.isNull()) {
    DLogWarn("TRACE_POST create post fil mediaInfoString nil");
    tell(resultCompletion, false);
    return;
  }
  // No keepTime and kKeepForever both become 0, while a keepTime of 60 becomes 60000.
  const std::optional<qint64> expireTime = (!keepTime || *keepTime == kKeepForever) ? qint64(0) : *keepTime * 1000;
  QJsonArray receivers;
  if (usageType == PostUsageTypeFeed) {
    for (qint64 id : receiverIds) receivers.append(id);
  }
  notifyDataLoading(true);
  QPointer<BVPostEditModel> weak(this);
  // Copied now, since usageType belongs to the model and is not to be read from another thread.
  const qint32 usage = usageType;
  workQueue_->async([weak, roomID, zipPassword, payload, expireTime, receivers, postFiles, text, usage,
                     resultCompletion] {
    // The token comes from the keychain: read here, never on the GUI thread.
    const postedit::Account me = postedit::account();
    if (!me.complete) {
      DLogWarn("TRACE_POST create post fail, userID, roomID, token is nil");
      platform::DispatchQueue::main()->async([weak, resultCompletion] {
        if (!weak) return;
        weak->notifyDataLoading(false);
        tell(resultCompletion, false);
      });
      return;
    }
    const postedit::Staged staged = postedit::stageFiles(postFiles, zipPassword, true);
    if (!staged.ok) {
      // Staging stops at the first bad file, so the folders of the files before it have to go as
      // well.
      postedit::removeStaged(staged.folders);
      platform::DispatchQueue::main()->async([weak, resultCompletion] {
        if (!weak) return;
        weak->notifyDataLoading(false);
        weak->showError(foundation::localized(postedit::kFileUnreadableKey));
        tell(resultCompletion, false);
      });
      return;
    }
    const QStringList folders = staged.folders;
    api::PostCalls::instance().createPostWithUserID(
        me.userID, me.token, roomID, qint64(0), payload, staged.fileDicts, expireTime, receivers,
        [weak, folders, text, zipPassword, usage, resultCompletion](
            const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
          // Done before the model is looked at, so the staged copies disappear on success, on
          // failure and when the editor has closed. Doing it before the reply would take the files
          // away from the upload.
          postedit::removeStaged(folders);
          const qint64 status = postedit::statusOf(data, error);
          const QJsonObject answer = data.object();
          platform::DispatchQueue::main()->async([weak, error, status, answer, text, zipPassword, usage,
                                                  resultCompletion] {
            if (!weak) return;
            BVPostEditModel& model = *weak;
            model.notifyDataLoading(false);
            // Tested before the status: with a transport error there is no answer to judge.
            if (error) {
              model.showErrorWithErrorObject(*error);
            } else if (status == 1) {
              // Uses the text and password kept from the call, together with the service's answer,
              // to build the message about the new post.
              model.sendPostAddMessage(postAddMessageInfo(answer, text, zipPassword));
              tell(resultCompletion, true);
              platform::NotificationCenter::defaultCenter().post(isRoomUsage(usage)
                                                                     ? foundation::kPostCreateOrUpdateNotification
                                                                     : foundation::kPostViewReloadTableNotification);
              // Leaves before the tell(false) at the end, which all the other branches share.
              return;
            } else if (status == kStatusNoPermission) {
              model.showError(foundation::localized(kNoPermissionKey));
            } else {
              model.showErrorWithErrorObject(QVariant(status));
            }
            tell(resultCompletion, false);
          });
        });
  });
}

// Prepares a chain that runs as add files, remove files, update text, each step starting the next
// from its successful answer. With two new files and one to delete all three run; with only new
// text the update runs alone. The steps share one EditChain, kept alive by the lambdas that hold
// it.
void BVPostEditModel::editPost(const QString& text, const QList<PostFilePtr>& newPostFiles,
                               const QList<PostFilePtr>& deletePostFiles, const PostPtr& editPost, const QString&,
                               const QList<qint64>&, ResultBlock resultCompletion) {
  if (!editPost) {
    tell(resultCompletion, false);
    return;
  }
  auto chain = std::make_shared<EditChain>();
  chain->result = std::move(resultCompletion);
  const QString roomID = editPost->roomID;
  if (roomID.isEmpty() || !editPost->noteID) {
    DLogWarn("TRACE_POST edit post fail, userID, roomID, token is nil");
    tell(chain->result, false);
    return;
  }
  chain->noteID = QString::number(*editPost->noteID);
  const QString zipPassword = editPost->getZipPassword();
  chain->payload = createPayload(text, zipPassword, roomID);
  if (chain->payload.isNull()) {
    DLogWarn("TRACE_POST edit post fil mediaInfoString nil");
    tell(chain->result, false);
    return;
  }
  for (const PostFilePtr& file : deletePostFiles) {
    // A file without an objectID gives the remove call nothing to name.
    if (file && !file->objectID.isEmpty()) chain->objectIds << file->objectID;
  }
  notifyDataLoading(true);
  QPointer<BVPostEditModel> weak(this);
  workQueue_->async([weak, chain, newPostFiles, zipPassword] {
    chain->account = postedit::account();
    const bool signedIn = chain->account.complete;
    if (!signedIn) DLogWarn("TRACE_POST edit post fail, userID, roomID, token is nil");
    // Without an account nothing is staged, and the empty result leaves no folders to clean up.
    const postedit::Staged staged =
        signedIn ? postedit::stageFiles(newPostFiles, zipPassword, false) : postedit::Staged{};
    chain->fileDicts = staged.fileDicts;
    chain->folders = staged.folders;
    const bool ok = staged.ok;
    if (!ok) postedit::removeStaged(staged.folders);
    platform::DispatchQueue::main()->async([weak, chain, ok, signedIn] {
      if (!weak) return;
      // Switched off here because each step switches loading on and off for itself.
      weak->notifyDataLoading(false);
      // Asked before ok: a missing account must not be reported as an unreadable file.
      if (!signedIn) {
        tell(chain->result, false);
      } else if (!ok) {
        weak->showError(foundation::localized(postedit::kFileUnreadableKey));
        tell(chain->result, false);
      } else if (!chain->fileDicts.isEmpty()) {
        weak->editAddStep(chain);
      } else if (!chain->objectIds.isEmpty()) {
        weak->editRemoveStep(chain);
      } else {
        weak->editUpdateStep(chain);
      }
    });
  });
}

// Uploads the staged files; success hands the chain on, and the result block stays untold until a
// later step ends it.
void BVPostEditModel::editAddStep(const std::shared_ptr<EditChain>& chain) {
  notifyDataLoading(true);
  QPointer<BVPostEditModel> weak(this);
  api::PostCalls::instance().addPostFileWithUserID(
      chain->account.userID, chain->account.token, chain->noteID, chain->fileDicts,
      [weak, chain](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        // This is the last use of the folders, and it comes ahead of the model check so that a
        // closed editor leaves no copies behind.
        postedit::removeStaged(chain->folders);
        const qint64 status = postedit::statusOf(data, error);
        platform::DispatchQueue::main()->async([weak, chain, error, status] {
          if (!weak) return;
          weak->notifyDataLoading(false);
          if (error) {
            weak->showErrorWithErrorObject(*error);
          } else if (status == 1) {
            if (!chain->objectIds.isEmpty()) {
              weak->editRemoveStep(chain);
            } else {
              weak->editUpdateStep(chain);
            }
            // The chain now belongs to the next step; falling through would tell false for an edit
            // still running.
            return;
          } else if (status == kStatusPostNotFound) {
            // The handler takes the place of an error message, and the block is still told false
            // below.
            if (weak->editPostNotFound) weak->editPostNotFound();
          } else {
            weak->showErrorWithErrorObject(QVariant(status));
          }
          tell(chain->result, false);
        });
      });
}

// Takes the listed files off the post, then always goes on to the text. When it fails, files
// uploaded by the add step stay on the post, so a false result does not mean that nothing changed.
void BVPostEditModel::editRemoveStep(const std::shared_ptr<EditChain>& chain) {
  notifyDataLoading(true);
  QPointer<BVPostEditModel> weak(this);
  api::PostCalls::instance().deletePostFileWithUserID(
      chain->account.userID, chain->account.token, chain->noteID, chain->objectIds,
      [weak, chain](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const qint64 status = postedit::statusOf(data, error);
        platform::DispatchQueue::main()->async([weak, chain, error, status] {
          if (!weak) return;
          weak->notifyDataLoading(false);
          if (!error && status == 1) {
            weak->editUpdateStep(chain);
            return;
          }
          if (error) {
            weak->showErrorWithErrorObject(*error);
          } else {
            weak->showErrorWithErrorObject(QVariant(status));
          }
          tell(chain->result, false);
        });
      });
}

// The end of every chain, reached even when only files changed. It sends the payload encoded at
// the start and is the one step that reports success.
void BVPostEditModel::editUpdateStep(const std::shared_ptr<EditChain>& chain) {
  notifyDataLoading(true);
  QPointer<BVPostEditModel> weak(this);
  const qint32 usage = usageType;
  api::PostCalls::instance().updateNoteWithUserID(
      chain->account.userID, chain->account.token, chain->noteID, chain->payload, QString(),
      [weak, chain, usage](const api::ReplyData& data, const api::HttpResponse&,
                           const std::optional<platform::Error>& error) {
        const qint64 status = postedit::statusOf(data, error);
        platform::DispatchQueue::main()->async([weak, chain, error, status, usage] {
          if (!weak) return;
          weak->notifyDataLoading(false);
          if (error) {
            weak->showErrorWithErrorObject(*error);
          } else if (status == 1) {
            // The block runs before the notification is posted, so the caller has its result by
            // the time observers react.
            tell(chain->result, true);
            auto& center = platform::NotificationCenter::defaultCenter();
            if (isRoomUsage(usage)) {
              center.post(foundation::kPostCreateOrUpdateNotification);
            } else {
              // Outside rooms the notification names the post, and delete false marks it as
              // changed, not removed. The id goes back from text to the number it was made from.
              center.post(foundation::kPostViewReloadTableNotification, QVariant(),
                          QVariantMap{{QStringLiteral("noteId"), chain->noteID.toLongLong()},
                                      {QStringLiteral("delete"), false}});
            }
            return;
          } else if (status == kStatusPostNotFound) {
            if (weak->editPostNotFound) weak->editPostNotFound();
          } else if (status == kStatusNoPermission) {
            weak->showError(foundation::localized(kNoPermissionKey));
          } else {
            weak->showErrorWithErrorObject(QVariant(status));
          }
          tell(chain->result, false);
        });
      });
}

// Sends new text for an existing post in a single request. It shows neither loading nor errors;
// the caller learns everything from the block.
void BVPostEditModel::editNotePayload(const QString&, const PostPtr& post, const QString& payload,
                                      ResultBlock resultCompletion) {
  if (!post || !post->noteID) {
    tell(resultCompletion, false);
    return;
  }
  // The post's own password and room are used, so the new payload matches the files already on the
  // post.
  const QString encoded = createPayload(payload, post->getZipPassword(), post->roomID);
  if (encoded.isNull()) {
    DLogWarn("TRACE_POST edit post fil mediaInfoString nil");
    tell(resultCompletion, false);
    return;
  }
  QPointer<BVPostEditModel> weak(this);
  const QString noteID = QString::number(*post->noteID);
  workQueue_->async([weak, noteID, encoded, resultCompletion] {
    const postedit::Account me = postedit::account();
    if (!me.complete) {
      platform::DispatchQueue::main()->async([weak, resultCompletion] {
        // Reported through the main queue like the service's answer, so once work is queued the
        // block always runs there.
        if (weak) tell(resultCompletion, false);
      });
      return;
    }
    api::PostCalls::instance().updateNoteWithUserID(
        me.userID, me.token, noteID, encoded, QString(),
        [weak, resultCompletion](const api::ReplyData& data, const api::HttpResponse&,
                                 const std::optional<platform::Error>& error) {
          // Renamed only when the service says so.
          const bool ok = postedit::statusOf(data, error) == 1;
          platform::DispatchQueue::main()->async([weak, ok, resultCompletion] {
            if (weak) tell(resultCompletion, ok);
          });
        });
  });
}

// Works like the remove step of an edit but stands alone: no text update follows, no error is
// shown, and the block alone carries the outcome.
void BVPostEditModel::deleteNoteFiles(const QString&, const PostPtr& post, const QList<PostFilePtr>& deletePostFiles,
                                      ResultBlock resultCompletion) {
  if (!post || !post->noteID) {
    tell(resultCompletion, false);
    return;
  }
  QStringList objectIds;
  for (const PostFilePtr& file : deletePostFiles) {
    if (file && !file->objectID.isEmpty()) objectIds << file->objectID;
  }
  QPointer<BVPostEditModel> weak(this);
  const QString noteID = QString::number(*post->noteID);
  workQueue_->async([weak, noteID, objectIds, resultCompletion] {
    // Fetched on the work queue, like the account in createPost, to keep the keychain off the GUI
    // thread.
    const postedit::Account me = postedit::account();
    if (!me.complete) {
      platform::DispatchQueue::main()->async([weak, resultCompletion] {
        if (weak) tell(resultCompletion, false);
      });
      return;
    }
    api::PostCalls::instance().deletePostFileWithUserID(
        me.userID, me.token, noteID, objectIds,
        [weak, resultCompletion](const api::ReplyData& data, const api::HttpResponse&,
                                 const std::optional<platform::Error>& error) {
          // Removed only when the service says so.
          const bool ok = postedit::statusOf(data, error) == 1;
          platform::DispatchQueue::main()->async([weak, ok, resultCompletion] {
            if (weak) tell(resultCompletion, ok);
          });
        });
  });
}

}  // namespace posts
