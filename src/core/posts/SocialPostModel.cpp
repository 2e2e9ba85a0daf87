// The feed model's service calls: pages, likes, delete and re-reading one post.
#include "core/posts/SocialPostModel.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>
#include <QThread>
#include <algorithm>

#include "core/api/calls/PostCalls.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/TextKeys.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"

namespace {

const QString& kUnknownErrorKey = foundation::textkey::kUnknownError;
const char kLikeTypeLike[] = "0";

// A body that is not a JSON object gives 0, which the callers here treat like any other refusal
// because they test for their success codes.
qint64 statusOf(const api::ReplyData& data) {
  return data.isObject() ? api::replyStatus(data.json) : 0;
}

void onMain(std::function<void()> task) {
  platform::DispatchQueue::main()->async(std::move(task));
}

// The record of one post of a reply, named and cached as every list shows it. Runs off the GUI
// thread: the contact-book name may need a database read.
posts::PostPtr postOf(const QJsonObject& json, const std::shared_ptr<DNMRIMRetainMessageServicer>& names,
                      const DNMRPostServicer::Ptr& cache) {
  // The record is completed before it goes to the cache or to another thread: the name is looked
  // up and set first, and the GUI thread sees the post only when the caller hands it over.
  posts::PostPtr post = posts::Post::initWithJSONDic(json);
  if (!post) return nullptr;
  // Without a servicer for the account, or without a creator name to look up, the post simply
  // keeps the name the server sent.
  if (names && !post->creatorName.isNull()) {
    const QString name = names->getDisplayNameFromAccountName(post->creatorName);
    // An empty name would blank the author's line; the server's name stays then.
    if (!name.isEmpty() && name != post->creatorName) post->setDisplayName(name);
  }
  if (cache) cache->setPostToCache(post);
  return post;
}

// Null for an empty account name, or when the registered servicer is missing or of another type;
// postOf accepts null and skips the name lookup.
std::shared_ptr<DNMRIMRetainMessageServicer> retainedServicerOf(const QString& account) {
  if (account.isEmpty()) return nullptr;
  return std::dynamic_pointer_cast<DNMRIMRetainMessageServicer>(
      DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(account));
}

}  // namespace

SocialPostModel& SocialPostModel::instance() {
  // A function-local static is initialised once even when several threads arrive together, so the
  // lambda cannot make two models. An object may be moved to another thread only from the thread
  // it belongs to, which holds here because the lambda has just created it. Without an application
  // object the model stays on the creating thread.
  static SocialPostModel* model = [] {
    auto* made = new SocialPostModel();
    // Made on any thread, it belongs to the GUI thread, where its answers arrive.
    if (QCoreApplication* app = QCoreApplication::instance(); app && made->thread() != app->thread())
      made->moveToThread(app->thread());
    return made;
  }();
  return *model;
}

SocialPostModel::SocialPostModel(QObject* parent) : DNMRBaseModel(parent) {}

void SocialPostModel::loadAllPostList(std::optional<qint64> cursor, ListCallback completionLoadList) {
  loadPage(QStringLiteral("contact"), cursor, std::nullopt, std::move(completionLoadList));
}

void SocialPostModel::loadPersonalPostList(std::optional<qint64> cursor, qint64 targetID,
                                           ListCallback completionLoadList) {
  loadPage(QStringLiteral("personal"), cursor, targetID, std::move(completionLoadList));
}

// Both feeds share this path: the request starts on the caller's thread, the reply is parsed,
// named, cached and sorted where it arrives, and just the finished list crosses to the main queue.
// Any `what` other than "personal" loads the contacts' feed.
void SocialPostModel::loadPage(const QString& what, std::optional<qint64> cursor, std::optional<qint64> targetID,
                               ListCallback completion) {
  LoginManager& login = LoginManager::instance();
  // The account is fixed when the call is made. If another one logs in while the request runs, the
  // posts are still named and cached under the account that asked for them.
  const QString account = login.loginAccountName();
  const QString userID = QString::number(login.user_id());
  // A cursor of 120 is sent as "120"; 0, a negative number or no cursor becomes a null string.
  const QString query = cursor && *cursor >= 1 ? QString::number(*cursor) : QString();
  // The pointer is tested inside the main-queue tasks, not in the reply itself: the model lives on
  // the GUI thread, so a test made elsewhere could be outdated before the callback runs.
  QPointer<SocialPostModel> weak(this);
  const api::DataCompletion reply = [weak, account, completion](const api::ReplyData& data, const api::HttpResponse&,
                                                                const std::optional<platform::Error>& error) {
    if (error) {
      const QString description = error->description();
      onMain([weak, completion, description] {
        DLogError("ERROR:%@", description);
        if (weak && completion) completion(std::nullopt);
      });
      return;
    }
    // A refusal is reported as no list, like a transport error. A successful reply without notes
    // gives an empty list instead, so a caller can tell the end of the feed from a failure.
    if (statusOf(data) != 1) {
      onMain([weak, completion] {
        if (weak && completion) completion(std::nullopt);
      });
      return;
    }
    const auto names = retainedServicerOf(account);
    const auto cache = DNMRPostServicer::forAccount(account);
    PostList list;
    for (const QJsonValue& value : data.object().value(QStringLiteral("notes")).toArray()) {
      // An entry that is not an object, or that yields no record, is dropped without failing the
      // page.
      if (!value.isObject()) continue;
      if (posts::PostPtr post = postOf(value.toObject(), names, cache)) list.append(post);
    }
    // Newest first. Equal times keep the server's order because the sort is stable, and a post
    // without a time counts as 0: times 50, none, 70 become 70, 50, none.
    std::stable_sort(list.begin(), list.end(), [](const posts::PostPtr& a, const posts::PostPtr& b) {
      return a->createTime.value_or(0) > b->createTime.value_or(0);
    });
    onMain([weak, completion, list] {
      if (weak && completion) completion(list);
    });
  };
  if (what == QLatin1String("personal")) {
    // A target below 1 falls back to the logged-in user's id, so 0 loads the account's own posts.
    const qint64 target = targetID && *targetID >= 1 ? *targetID : login.user_id();
    api::PostCalls::instance().getPersonalPostListWithUserID(userID, QString::number(target), login.token(), query,
                                                             reply);
  } else {
    api::PostCalls::instance().getAllPostListWithUserID(userID, login.token(), query, reply);
  }
}

std::optional<qint64> SocialPostModel::getLatestNoteID(const PostList& list) {
  // The whole list is scanned because it is ordered by creation time, not by id, so the last entry
  // need not hold the smallest one. Ids 41, 38, none, 40 give 38. A list in which no post has an
  // id gives nothing, like an empty one.
  std::optional<qint64> smallest;
  for (const posts::PostPtr& post : list) {
    if (!post || !post->noteID) continue;
    if (!smallest || *post->noteID < *smallest) smallest = post->noteID;
  }
  return smallest;
}

void SocialPostModel::postModel_likeOrUnlikeByNoteID(qint64 noteID, bool isLiked,
                                                     std::function<void(bool)> completeLikeAction) {
  LoginManager& login = LoginManager::instance();
  const QString userID = QString::number(login.user_id());
  QPointer<SocialPostModel> weak(this);
  const api::DataCompletion reply = [weak, noteID, isLiked, completeLikeAction](
                                        const api::ReplyData& data, const api::HttpResponse&,
                                        const std::optional<platform::Error>& error) {
    // The status is read before the hop to the main queue, so the task carries a plain number
    // instead of the whole reply. With a transport error it stays 0 and is not looked at.
    const qint64 status = error ? 0 : statusOf(data);
    onMain([weak, noteID, isLiked, completeLikeAction, error, status] {
      if (!weak) return;
      if (error) {
        const qint64 code = error->code;
        // Being offline has its own handler. A lost connection shares the time-out handler, and
        // the remaining codes go to the general one with the full error.
        if (code == platform::urlerror::kNotConnectedToInternet) {
          if (weak->apiNoNetwork) weak->apiNoNetwork();
        } else if (code == -599 || code == platform::urlerror::kTimedOut ||
                   code == platform::urlerror::kNetworkConnectionLost) {
          if (weak->apiTimeOut) weak->apiTimeOut();
        } else if (weak->apiUnKnownError) {
          weak->apiUnKnownError(*error);
        }
      } else if (status == 1) {
        // The list is searched when the answer arrives, not when the request is sent, because the
        // feed window may have replaced it in between. If the post is no longer listed, nothing
        // changes here.
        for (const posts::PostPtr& post : weak->allPostList) {
          // noteID is optional, and an empty optional differs from every number, so a post without
          // an id is passed over.
          if (!post || post->noteID != noteID) continue;
          post->setIsLiked(isLiked);
          // The count is adjusted locally, without re-reading the post: a like turns 4 into 5, an
          // unlike turns 4 into 3, and a first like on a post without a count gives 1.
          post->likeCount = post->likeCount.value_or(0) + (isLiked ? 1 : -1);
          break;
        }
      } else if (weak->userUnKnownError) {
        weak->userUnKnownError(platform::stringWithFormat("%@ (%d)", foundation::localized(kUnknownErrorKey), status));
      }
      // Runs after the list has been updated, so the callback can already read the new state. A
      // server refusal also arrives as true; its text goes to userUnKnownError.
      if (completeLikeAction) completeLikeAction(!error.has_value());
    });
  };
  const QString note = QString::number(noteID);
  if (isLiked)
    api::PostCalls::instance().addPostLikeWithUserID(userID, login.token(), note, QString::fromLatin1(kLikeTypeLike),
                                                     reply);
  else
    api::PostCalls::instance().deletePostLikeWithUserID(userID, login.token(), note, reply);
}

QVariantMap SocialPostModel::getPostDataByRow(int row) {
  QVariantMap dict;
  if (row < 0 || row >= allPostList.size() || !allPostList.at(row)) return dict;
  const posts::PostPtr& post = allPostList.at(row);
  // getMsg may have to decode the payload here. A null text is stored as an empty string, so the
  // message key is present for every valid row, while optional values such as the creation time
  // must be tested for before use.
  const QString msg = post->getMsg();
  dict.insert(QString::fromLatin1(kPostMessage), msg.isNull() ? QStringLiteral("") : msg);
  if (!post->creatorName.isNull()) dict.insert(QString::fromLatin1(kPostCreatorName), post->creatorName);
  if (post->createTime) dict.insert(QString::fromLatin1(kPostCreateTime), *post->createTime);
  dict.insert(QString::fromLatin1(kPostCreatorAvatarPhotoKey), post->photoKey());
  if (post->likeCount) dict.insert(QString::fromLatin1(kPostLikeCount), *post->likeCount);
  dict.insert(QString::fromLatin1(kPostIsLiked), post->isLiked());
  dict.insert(QString::fromLatin1(kPostFileCount), static_cast<qint64>(post->files.size()));
  dict.insert(QString::fromLatin1(kPostReplyCount), post->replyCount.value_or(0));
  if (post->noteID) dict.insert(QString::fromLatin1(kPostNoteID), *post->noteID);
  if (post->creatorID) dict.insert(QString::fromLatin1(kPostUserID), *post->creatorID);
  dict.insert(QString::fromLatin1(kPostFileData), QVariant::fromValue(post->files));
  const QString displayName = post->displayName();
  if (!displayName.isNull()) dict.insert(QString::fromLatin1(kPostCreatorDisplayName), displayName);
  if (!post->roomID.isNull()) dict.insert(QString::fromLatin1(kPostRoomID), post->roomID);
  return dict;
}

bool SocialPostModel::isVideoFile(const QString& fileName) {
  // Lower-casing first lets "Clip.MOV" match the lower-case endings.
  const QString name = fileName.toLower();
  for (const char* ending : {"mp4", "mov", "m4p", "m4v", "3gp"}) {
    if (name.endsWith(QLatin1String(ending))) return true;
  }
  return false;
}

// Leaves allPostList alone even on success; taking the post out of the list is up to the caller.
void SocialPostModel::deleteSinglePostByNoteID(qint64 noteID, qint64 userID, ErrorCallback deleteCompletion) {
  QPointer<SocialPostModel> weak(this);
  api::PostCalls::instance().deletePostWithUserID(
      QString::number(userID), LoginManager::instance().token(), QString::number(noteID),
      [weak, deleteCompletion](const api::ReplyData& data, const api::HttpResponse&,
                               const std::optional<platform::Error>& error) {
        // Starts as the transport error, so that one reaches the callback unchanged. Without one,
        // status 1 or 800 leaves it empty, 31 gives code 31, and anything else, including the 0 of
        // an unreadable body, gives 9999.
        std::optional<platform::Error> result = error;
        if (!error) {
          const qint64 status = statusOf(data);
          if (status != 1 && status != 800)
            result = platform::Error(QString(), status == kDeleteNotAllowed ? kDeleteNotAllowed : kDeleteRefused);
        }
        onMain([weak, deleteCompletion, result] {
          if (weak && deleteCompletion) deleteCompletion(result);
        });
      });
}

void SocialPostModel::reloadSinglePostByNoteId(std::optional<qint64> noteID, ReloadCallback updateCompletion) {
  if (!noteID) return;
  // A post the feed does not show is not requested at all, so this returns before any network
  // traffic.
  const bool listed = std::any_of(allPostList.cbegin(), allPostList.cend(),
                                  [&](const posts::PostPtr& post) { return post && post->noteID == noteID; });
  if (!listed) return;
  LoginManager& login = LoginManager::instance();
  const QString account = login.loginAccountName();
  QPointer<SocialPostModel> weak(this);
  api::PostCalls::instance().getPostWithUserID(
      QString::number(login.user_id()), login.token(), QString::number(*noteID),
      [weak, account, updateCompletion](const api::ReplyData& data, const api::HttpResponse&,
                                        const std::optional<platform::Error>& error) {
        // From here on a failure ends without a callback, so a caller must not show a waiting
        // state that only the callback would clear.
        if (error || statusOf(data) != 1) return;
        const QJsonValue note = data.object().value(QStringLiteral("note"));
        if (!note.isObject()) return;
        const posts::PostPtr post =
            postOf(note.toObject(), retainedServicerOf(account), DNMRPostServicer::forAccount(account));
        if (!post) return;
        onMain([weak, updateCompletion, post] {
          if (!weak) return;
          // The list is taken afresh on the GUI thread, so the index fits the list handed over
          // even if posts were added during the request. Writing to copy[i] detaches the copy from
          // allPostList; the other entries still point to the same records. If the post has left
          // the list meanwhile, there is no callback.
          PostList copy = weak->allPostList;
          for (int i = 0; i < copy.size(); ++i) {
            if (!copy.at(i) || copy.at(i)->noteID != post->noteID) continue;
            copy[i] = post;
            if (updateCompletion) updateCompletion(copy, i);
            return;
          }
        });
      });
}
