// The user's actions on a post: like paging and the people who liked, liking, new comments with
// their chat notice, and deleting comments and the post.
#include <QDateTime>
#include <QJsonArray>
#include <QStringList>
#include <QUrl>
#include <algorithm>

#include "core/api/calls/PostCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/postmodels/BVSinglePostModel.h"
#include "core/postmodels/BVSinglePostModelSupport.h"
#include "core/posts/PostMessageInfo.h"
#include "core/posts/PostPayload.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"

namespace posts {

using singlepost::onMain;

namespace {

constexpr char kSecretBaseFormat[] = "%@secretbase_%@";
const QString& kNoPermissionKey = foundation::textkey::kNoPermission;

qint64 nowMs() {
  return QDateTime::currentMSecsSinceEpoch();
}

// Looked up by account name, since the account snapshot carries no photo key.
QString ownPhotoKey(const QString& accountName) {
  return AccountPreferenceManager::instance().getPhotoKeyByAccountName(accountName);
}

// The queue the own secret base's contact is made on before its notice goes out.
platform::DispatchQueue::Ptr secretBaseQueue() {
  // One queue serves all models; the static is created at the first call and lives on after the
  // model that asked for it.
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.Post.SecretBaseNotice"));
  return queue;
}

// Equality is decided by PostLike::isEqual, not by pointer, so a freshly built like finds the one
// already held. The result is an index so that the caller can remove the entry; -1 means it is not
// held.
int indexOfLike(const QList<PostLikePtr>& likes, const PostLike& like) {
  for (int i = 0; i < likes.size(); ++i)
    if (likes.at(i) && likes.at(i)->isEqual(&like)) return i;
  return -1;
}

}  // namespace

void BVSinglePostModel::postReloadTable(const PostPtr& post, bool deleted) {
  // Posts in other rooms are ignored here, so callers may pass whatever post they hold.
  if (!post || !post->isPublicPost()) return;
  QVariantMap info{{QStringLiteral("noteId"), post->noteID ? QVariant(*post->noteID) : QVariant()},
                   {QStringLiteral("delete"), deleted}};
  platform::NotificationCenter::defaultCenter().post(foundation::kPostViewReloadTableNotification, {}, info);
}

// --- Likes ---

void BVSinglePostModel::loadMoreLike() {
  // The loading flag belongs to the post and not to the model: after a reload the new post can
  // load its likes while the old one still waits for an answer.
  if (!post || !post->haveMoreLike || post->loadingLikeData || !post->noteID) return;
  const singlepost::Account a = singlepost::account();
  if (!a.complete) return;
  QString query;
  // The server time of the last like held is the cursor of the next page. With likes at 900, 850
  // and 800 the request carries "800"; with none held it stays empty and asks for the first page.
  if (!post->postLikes.isEmpty() && post->postLikes.last()->serverTime)
    query = QString::number(*post->postLikes.last()->serverTime);
  const PostPtr asked = post;
  asked->loadingLikeData = true;
  QPointer<BVSinglePostModel> weak(this);
  api::PostCalls::instance().getPostLikeListWithUserID(
      a.userID, a.token, singlepost::idText(asked->noteID), query,
      [weak, asked](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const bool ok = singlepost::succeeded(data, error);
        const QJsonValue likes = data.object().value(QStringLiteral("likes"));
        onMain(weak, [asked, ok, likes](BVSinglePostModel& model) {
          // Cleared before the checks below, so a failed or outdated answer does not leave the
          // post marked as loading, which would block each later page.
          asked->loadingLikeData = false;
          // A reload has put another post object in place, and this page belongs to the old one.
          if (!ok || asked != model.post) return;
          if (likes.isArray()) {
            for (const QJsonValue entry : likes.toArray()) {
              if (!entry.isObject()) continue;
              const PostLikePtr like = PostLike::initWithJSONDic(entry.toObject());
              // A like may come again in a later page or may already have been added by the user's
              // own action, so held ones are skipped.
              if (indexOfLike(asked->postLikes, *like) < 0) asked->postLikes.append(like);
            }
            // The entries received are counted, not those added: a page of five with two
            // duplicates still means more may follow, while a page of four ends the paging.
            asked->haveMoreLike = likes.toArray().size() >= kFullPage;
          }
          model.handleLikeData();
        });
      });
}

// Turns the post's likes into contacts, one for each like and in the same order, and hands them to
// the window. It works on what is held, so it can be called after a page as well as after the
// user's own like.
void BVSinglePostModel::handleLikeData() {
  if (!post) return;
  QList<ContactPtr> people;
  const QList<ContactPtr>& friends = dbContacts();
  for (const PostLikePtr& like : post->postLikes) {
    ContactPtr match;
    for (const ContactPtr& contact : friends) {
      // Account names are compared without regard to case, and a match shows the friend's own
      // contact record in place of the data in the like.
      if (contact->accountName.compare(like->userName, Qt::CaseInsensitive) == 0) {
        match = contact;
        break;
      }
    }
    if (!match) {
      // Someone who is no friend gets a contact filled from the like; it exists only in memory for
      // this list and is not saved here.
      match = std::make_shared<Contact>();
      match->accountName = like->userName;
      match->userId = like->userID;
      match->displayName = like->displayName;
      match->setSearchKey(like->displayName);
      match->photoKey = like->photoKey;
    }
    people.append(match);
  }
  if (postLikeBeChange) postLikeBeChange(people, post->noteID);
}

// Nothing changes locally until the server answers with status 1, so a refused like needs no
// undoing. The like list is handed out and the completion runs after a failure too, which lets the
// window leave its waiting state.
void BVSinglePostModel::postModel_likeOrUnlikeByNoteID(std::optional<qint64> noteID, bool isLiked,
                                                       VoidBlock completeLikeAction) {
  const singlepost::Account a = singlepost::account();
  QPointer<BVSinglePostModel> weak(this);
  auto done = [weak, isLiked, completeLikeAction, a](const api::ReplyData& data, const api::HttpResponse&,
                                                     const std::optional<platform::Error>& error) {
    const qint64 status = api::replyStatus(data.json);
    onMain(weak, [error, status, isLiked, completeLikeAction, a](BVSinglePostModel& model) {
      if (error) {
        model.showErrorWithErrorObject(*error);
      } else if (status == 1 && model.post) {
        const PostPtr post = model.post;
        post->setIsLiked(isLiked);
        post->likeCount = post->likeCount.value_or(0) + (isLiked ? 1 : -1);
        model.changed();
        // Built for an unlike as well, because indexOfLike needs an equal object to find the entry
        // to remove.
        auto own = std::make_shared<PostLike>();
        own->noteID = post->noteID;
        own->displayName = a.displayName;
        own->userName = a.accountName;
        own->userID = a.userId;
        own->likeType = 0;
        // The local clock stands in for the server's time; if this like is the last one held, the
        // value becomes the cursor for the next page.
        own->serverTime = nowMs();
        own->photoKey = ownPhotoKey(a.accountName);
        const int held = indexOfLike(post->postLikes, *own);
        // The newest like goes to the front, which leaves the last entry of a filled list, and
        // with it the paging cursor, as it was. The held check keeps a repeated like from being
        // listed twice.
        if (isLiked && held < 0) post->postLikes.prepend(own);
        if (!isLiked && held >= 0) post->postLikes.removeAt(held);
      } else if (status != 1) {
        model.showErrorWithErrorObject(QVariant(status));
      }
      model.handleLikeData();
      if (completeLikeAction) completeLikeAction();
    });
  };
  if (isLiked)
    api::PostCalls::instance().addPostLikeWithUserID(a.userID, a.token, singlepost::idText(noteID), QStringLiteral("0"),
                                                     done);
  else
    api::PostCalls::instance().deletePostLikeWithUserID(a.userID, a.token, singlepost::idText(noteID), done);
}

// --- New comments ---

QString BVSinglePostModel::createHashContentKey(const QString& accountName, const QString& roomID) const {
  return PostPayload::createHashContentKey(accountName, roomID);
}

QString BVSinglePostModel::getPostKeyWithRoomID(const QString& roomID) const {
  return PostPayload::getPostKeyWithRoomID(roomID);
}

// Encodes and sends a comment, or a sub-reply when `referReplyId` is set. After status 1 it builds
// the record locally, places it in the loaded lists or pages again around it, and then announces
// it to the post tables or by chat notice. The completion runs only on success; the early returns
// and server failures skip it.
void BVSinglePostModel::doSendReply(const QString& text, std::optional<qint64> referReplyId,
                                    const QList<qint64>& mentionUserIds, VoidBlock completeReplyAction) {
  const singlepost::Account a = singlepost::account();
  if (!a.complete || !post || !post->noteID || post->roomID.isEmpty() || a.accountName.isEmpty() || text.isEmpty()) {
    DLogWarn("TRACE_POST onSendButton fail, userID, noteID, token is nil");
    return;
  }
  // Text made only of white space ends quietly, before the loading state is switched on.
  if (text.trimmed().isEmpty()) return;
  // The payload is encrypted like the post: Base64 only in the feed rooms.
  const QString payload = PostPayload::encodePayload(PostPayload::commentContent(text), post->roomID,
                                                     createHashContentKey(a.accountName, post->roomID));
  if (payload.isNull()) {
    DLogWarn("TRACE_POST create post fil mediaInfoString nil");
    return;
  }
  QJsonArray mentions;
  for (qint64 id : mentionUserIds) mentions.append(id);
  // Switched on only after the checks above, since their early returns would otherwise leave the
  // window loading; the answer switches it off before anything else.
  notifyDataLoading(true);
  const PostPtr asked = post;
  QPointer<BVSinglePostModel> weak(this);
  api::PostCalls::instance().createPostReplyWithUserID(
      a.userID, a.token, singlepost::idText(asked->noteID), payload, QUrl(), singlepost::idText(referReplyId), mentions,
      [weak, asked, a, text, payload, referReplyId, completeReplyAction](
          const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const qint64 status = api::replyStatus(data.json);
        const QJsonObject json = data.object();
        // Everything is captured by value, because this runs after doSendReply has returned and
        // its arguments are gone.
        onMain(weak, [=](BVSinglePostModel& model) {
          model.notifyDataLoading(false);
          if (error) {
            model.showErrorWithErrorObject(*error);
            return;
          }
          if (status != 1) {
            model.showErrorWithErrorObject(QVariant(status));
            return;
          }
          auto reply = std::make_shared<PostReply>();
          reply->replyID = singlepost::countOf(json, QStringLiteral("replyId"));
          // The record takes the encoded payload that was sent, not the plain text, and so needs
          // the room id and creator name set below that went into its key.
          reply->payload = payload;
          reply->creatorName = a.accountName;
          reply->creatorID = a.userId;
          reply->roomID = asked->roomID;
          reply->displayName = a.displayName;
          reply->photoKey = ownPhotoKey(a.accountName);
          reply->createTime = nowMs();
          reply->modifyTime = reply->createTime;
          // A reload meanwhile brought its own pages: the comment is then only announced.
          bool insert = asked == model.post;
          if (insert && model.loadFromMid()) {
            if (referReplyId) {
              // Mid mode now centres on the new sub-reply instead of the one the post was opened
              // at.
              model.midReplyId = reply->replyID;
              const PostReplyPtr parent = singlepost::replyWithID(asked->replies, referReplyId);
              // The parent is not among the loaded comments, so there is no list to put the
              // sub-reply in; the notice below still goes out.
              if (!parent) {
                insert = false;
              } else if (parent->newerCount.value_or(0) != 0) {
                // Newer sub-replies are left on the server: page around the new one instead.
                parent->referReplies.clear();
                // The old counts describe the list just cleared; the page requested next brings
                // its own.
                parent->olderCount.reset();
                parent->newerCount.reset();
                model.loadMidSubReplyByReplyId(reply->replyID, referReplyId, kDirectionBoth);
                insert = false;
              }
            } else if (asked->newerCount.value_or(0) != 0) {
              // Newer comments are left: start over from the newest.
              model.midReplyId.reset();
              model.midSubReplyId.reset();
              asked->replies.clear();
              asked->haveMoreReply = true;
              model.loadMoreReply();
              insert = false;
            }
          }
          if (insert) {
            // The copy shares its records with the post, so a change to `parent` below reaches the
            // post's own comment, while a new top-level comment arrives with the assignment back.
            QList<PostReplyPtr> replies = asked->replies;
            if (referReplyId) {
              if (const PostReplyPtr parent = singlepost::replyWithID(replies, referReplyId)) {
                reply->isSubReply = true;
                reply->referReplyId = referReplyId;
                parent->referReplies.prepend(reply);
                // A sub-reply raises both totals: with 2 under the parent and 7 on the post, they
                // become 3 and 8.
                parent->referCount = parent->referCount.value_or(0) + 1;
              }
            } else {
              replies.prepend(reply);
            }
            asked->replies = replies;
            // The service counts sub-replies in the post's count too.
            asked->replyCount = asked->replyCount.value_or(0) + 1;
            model.changed();
            if (model.scrollToNewReply) model.scrollToNewReply(reply);
          }
          // Reached whether or not the comment was inserted, because others have to learn of it
          // even when this window pages again.
          if (asked->isPublicPost()) {
            postReloadTable(asked, false);
          } else {
            auto notice = std::make_shared<PostMessageCommentInfo>();
            notice->noteID = asked->noteID;
            notice->commentMsg = text;
            notice->creatorName = asked->creatorName;
            if (asked->creatorName == a.accountName) {
              notice->creatorDisplayName = a.displayName;
            } else if (const ContactPtr creator = Contact::readByAccountName(asked->creatorName)) {
              notice->creatorDisplayName = creator->displayName;
            }
            model.sendPostCommentMessage(notice);
          }
          if (completeReplyAction) completeReplyAction();
        });
      });
}

// Picks the chat from the form of the room id: no dash means a group, the user's own id twice
// means the own secret base, and any other pair means the other person. Rooms that fit none of
// these send nothing.
void BVSinglePostModel::sendPostCommentMessage(const std::shared_ptr<PostMessageCommentInfo>& info) {
  if (!post) return;
  const QString roomID = post->roomID;
  const qint64 me = LoginManager::instance().user_id();
  if (!roomID.contains(QLatin1Char('-'))) {
    // Feed rooms name no group; only a group's room gets the notice.
    if (const GroupInfoPtr group = groupOfPost()) GroupIMManager::instance().sendPostCommentMessage(info, group);
    return;
  }
  // Both placeholders take the same id, so user 42 is compared with "42-42". This comes before the
  // general pair case, which would find no other person in such a room and send nothing.
  if (me >= 0 && roomID == QStringLiteral("%1-%1").arg(me)) {
    const QString name =
        platform::stringWithFormat(kSecretBaseFormat, "#", LoginManager::instance().loginAccountName());
    // The task holds the notice and the name but not the model, so it finishes even if the window
    // closes.
    secretBaseQueue()->async([info, name] {
      const auto queue = DataBaseManager::instance().getDBQueue();
      bool ready = false;
      if (queue) {
        queue->inDatabase([&](database::Connection& db) {
          // The contact is made only when missing, on the same connection as the room that needs
          // it. If creating it fails, the block returns early and `ready` stays false.
          if (!Contact::readByAccountName(name, db)) {
            Contact contact;
            contact.accountName = name;
            if (!contact.createWithDB(db)) return;
          }
          ready = ChatRoom::getOrCreateChatRoomByAccountName(name, 0, db) != nullptr;
        });
      }
      if (!ready) {
        DLogWarn("TRACE_POST secret base room could not be made");
        return;
      }
      // Sent outside the database block and only once the room is known to exist.
      PersistentIMManager::instance().sendPostCommentMessage(info, name);
    });
    return;
  }
  // For user 42 the room "42-77" sets `mine` from the first part and reads contact 77 from the
  // second.
  const QStringList parts = roomID.split(QLatin1Char('-'));
  bool mine = false;
  ContactPtr other;
  for (const QString& part : parts) {
    bool ok = false;
    const qint64 id = part.toLongLong(&ok);
    if (ok && id == me) {
      mine = true;
      continue;
    }
    if (ok) {
      if (const ContactPtr found = Contact::readByUserID(id)) other = found;
    }
  }
  // All three conditions are needed: the user belongs to the pair, the other person is a known
  // contact, and that contact has a name to send to.
  if (mine && other && !other->accountName.isEmpty())
    PersistentIMManager::instance().sendPostCommentMessage(info, other->accountName);
}

// --- Deletes ---

void BVSinglePostModel::lowerCountsForDeletedReply(const PostReplyPtr& removed, const PostReplyPtr& parent) {
  // The service counts comments and sub-replies alike, and a comment takes its sub-replies with
  // it; the more rows ask for the total less what is held, so the totals come down with it.
  if (parent) {
    // A total that was not delivered stays unset and is not turned into 0; a known one stops at 0.
    if (parent->referCount) parent->referCount = std::max<qint64>(0, *parent->referCount - 1);
    if (post->replyCount) post->replyCount = std::max<qint64>(0, *post->replyCount - 1);
    return;
  }
  // The larger of the reported and the held number is used, as not all sub-replies need be loaded.
  // With 3 reported and 2 held, 4 go, and a post total of 10 drops to 6.
  const qint64 gone = 1 + std::max<qint64>(removed->referCount.value_or(0), removed->referReplies.size());
  if (post->replyCount) post->replyCount = std::max<qint64>(0, *post->replyCount - gone);
}

// The comment leaves the lists only after the server confirms with status 1. It is then looked up
// by id in the post held at that moment, since a reload may have replaced the records while the
// request ran.
void BVSinglePostModel::doDeletePostReply(const PostReplyPtr& reply) {
  const singlepost::Account a = singlepost::account();
  if (!reply || !reply->replyID || !a.complete) {
    DLogWarn("TRACE_POST deleteReplyAction fail, userID, noteID, token is nil");
    return;
  }
  notifyDataLoading(true);
  QPointer<BVSinglePostModel> weak(this);
  api::PostCalls::instance().deletePostReplyWithUserID(
      a.userID, a.token, singlepost::idText(reply->replyID),
      [weak, reply](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const qint64 status = api::replyStatus(data.json);
        onMain(weak, [reply, error, status](BVSinglePostModel& model) {
          model.notifyDataLoading(false);
          if (error) {
            model.showErrorWithErrorObject(*error);
            return;
          }
          if (status != 1) {
            model.showErrorWithErrorObject(QVariant(status));
            return;
          }
          if (!model.post) return;
          const PostPtr post = model.post;
          if (reply->isSubReply) {
            const PostReplyPtr parent = singlepost::replyWithID(post->replies, reply->referReplyId);
            if (parent) {
              for (int i = 0; i < parent->referReplies.size(); ++i) {
                if (parent->referReplies.at(i)->replyID != reply->replyID) continue;
                parent->referReplies.removeAt(i);
                // Lowered only when the entry was found, so a sub-reply that a reload has already
                // left out is not subtracted a second time.
                model.lowerCountsForDeletedReply(reply, parent);
                break;
              }
            }
          } else {
            for (int i = 0; i < post->replies.size(); ++i) {
              if (post->replies.at(i)->replyID != reply->replyID) continue;
              // Counted before the removal: afterwards index i would name the next comment or lie
              // past the end.
              model.lowerCountsForDeletedReply(post->replies.at(i), nullptr);
              post->replies.removeAt(i);
              break;
            }
          }
          model.changed();
          postReloadTable(post, false);
        });
      });
}

// Deletes the post as its creator or, failing that, as an admin of its group; anyone else returns
// before a request is made. Both ways share one answer handler.
void BVSinglePostModel::doDeletePostCompleteDeleteAction(VoidBlock completeDeleteAction) {
  if (!post) return;
  const singlepost::Account a = singlepost::account();
  const bool creator = post->creatorName == a.accountName && !a.accountName.isEmpty();
  // The group is read only when the user is not the creator, so creators take the plain call even
  // in groups they administer.
  const bool admin = !creator && isAdmin();
  if (!creator && !admin) return;
  QPointer<BVSinglePostModel> weak(this);
  const PostPtr asked = post;
  auto done = [weak, asked, completeDeleteAction](const api::ReplyData& data, const api::HttpResponse&,
                                                  const std::optional<platform::Error>& error) {
    const qint64 status = api::replyStatus(data.json);
    onMain(weak, [asked, error, status, completeDeleteAction](BVSinglePostModel& model) {
      model.notifyDataLoading(false);
      if (error) {
        model.showErrorWithErrorObject(*error);
      } else if (status == 1 || status == kStatusDeletedAlready) {
        postReloadTable(asked, true);
        if (completeDeleteAction) completeDeleteAction();
        // Posted for posts in every kind of room, whereas the reload notice above is limited to
        // public ones.
        platform::NotificationCenter::defaultCenter().post(foundation::kPostCreateOrUpdateNotification);
      } else if (status == kStatusNoPermission) {
        model.showError(foundation::localized(kNoPermissionKey));
      } else {
        model.showErrorWithErrorObject(QVariant(status));
      }
    });
  };
  // Follows the rights check, so a refused user does not see a loading state that no answer would
  // end.
  notifyDataLoading(true);
  if (creator) {
    api::PostCalls::instance().deletePostWithUserID(a.userID, a.token, singlepost::idText(asked->noteID), done);
  } else {
    // The admin call takes the room as the group's number.
    const std::optional<qint64> groupId = PostPayload::groupIdOfRoomID(asked->roomID);
    api::PostCalls::instance().deletePostByGroupAdminWithUserID(a.userID, a.token, singlepost::idText(groupId),
                                                                singlepost::idText(asked->noteID), done);
  }
}

}  // namespace posts
