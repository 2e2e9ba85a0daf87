/*
 * Answers what the signed-in user may do with a post, keeps the friend list for the like list and
 * the friend filter, and replaces the post on reload. The rights are worked out on each call from
 * the creator's name, the room id and the group that room names, so a reload has no stored rights
 * to refresh. A reload gets the post from the servicer and hands it to takeReloaded, which swaps
 * the shared `post` pointer before it starts paging and runs the callbacks. Replies to older
 * requests recognise the swap by comparing the post they captured with `post`.
 */
#include "core/postmodels/BVSinglePostModel.h"

#include <QStringList>

#include "core/api/calls/PostCalls.h"
#include "core/groups/GroupInfo.h"
#include "core/postmodels/BVSinglePostModelSupport.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/posts/PostJson.h"
#include "core/posts/PostPayload.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"

namespace posts {

namespace singlepost {

Account account() {
  LoginManager& login = LoginManager::instance();
  Account a;
  a.userId = login.user_id();
  // A negative id becomes an empty text, which makes the account incomplete; id 0 still gives "0"
  // and counts as present.
  a.userID = a.userId >= 0 ? QString::number(a.userId) : QString();
  a.token = login.token();
  a.accountName = login.loginAccountName();
  a.displayName = login.loginDisplayName();
  a.complete = !a.userID.isEmpty() && !a.token.isEmpty();
  return a;
}

std::optional<qint64> countOf(const QJsonObject& json, const QString& key) {
  return json::integer(json, key);
}

PostReplyPtr replyWithID(const QList<PostReplyPtr>& replies, std::optional<qint64> id) {
  // Without this check an empty id would equal the empty id of a reply that has none, and that
  // reply would be returned.
  if (!id) return nullptr;
  for (const PostReplyPtr& reply : replies)
    if (reply && reply->replyID == id) return reply;
  return nullptr;
}

}  // namespace singlepost

using singlepost::onMain;

namespace {

// The integer value of a member's position, which the group list keeps as a number or a text.
qint64 integerValue(const QJsonValue& value) {
  if (value.isDouble()) return value.toInteger();
  // Text that is no number gives 0, which is none of the admin positions.
  if (value.isString()) return value.toString().toLongLong();
  return 0;
}

// The two user ids of a one-to-one room; empty for any other room id.
QList<qint64> pairIdsOf(const QString& roomID) {
  QList<qint64> ids;
  if (!roomID.contains(QLatin1Char('-'))) return ids;
  // "12-34" gives 12 and 34, and "12-12" gives 12 twice; a part that is not a number is dropped.
  for (const QString& part : roomID.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
    bool ok = false;
    const qint64 id = part.toLongLong(&ok);
    if (ok) ids.append(id);
  }
  return ids;
}

}  // namespace

BVSinglePostModel::BVSinglePostModel(QObject* parent)
    : DNMRBaseModel(parent), commentOnlyFriend_(FeatureControl::instance().mommentCommentOnlyFirend()) {}

BVSinglePostModel::~BVSinglePostModel() = default;

void BVSinglePostModel::changed() {
  if (postObjectBeChange) postObjectBeChange(post);
}

// --- Rights ---

bool BVSinglePostModel::canEdit() const {
  // Qt treats a null and an empty string as equal, so without the null check a post lacking a
  // creator would match an empty login name.
  return post && !post->creatorName.isNull() && post->creatorName == LoginManager::instance().loginAccountName();
}

std::shared_ptr<GroupInfo> BVSinglePostModel::groupOfPost() const {
  if (!post) return nullptr;
  // Feed rooms and pair rooms name no group: a private post ("2") is never group 2.
  const std::optional<qint64> groupId = PostPayload::groupIdOfRoomID(post->roomID);
  if (!groupId || *groupId == 0 || *groupId == 1) return nullptr;
  return GroupInfo::readByGroupID(groupId);
}

// In a group of type 1 the user is looked up under the group's anonymous name, elsewhere under the
// login name.
bool BVSinglePostModel::isAdmin() const {
  const GroupInfoPtr group = groupOfPost();
  if (!group) return false;
  const QString name =
      group->type.value_or(0) == 1 ? group->anonymous_name : LoginManager::instance().loginAccountName();
  if (name.isEmpty()) return false;
  const qint64 position = integerValue(group->memberPositionWithUserName(name));
  return position == kPositionCreator || position == kPositionAdmin || position == kPositionOwner;
}

bool BVSinglePostModel::canDelete() const {
  return canEdit() || isAdmin();
}

bool BVSinglePostModel::canComment() const {
  if (!post) return false;
  if (post->isPublicPost()) return true;
  // Pair rooms are settled before the group lookup, which finds nothing for them; either of the
  // two users may comment.
  if (post->roomID.contains(QLatin1Char('-')))
    return pairIdsOf(post->roomID).contains(LoginManager::instance().user_id());
  const GroupInfoPtr group = groupOfPost();
  return group && group->ban_expired_time.value_or(0) == 0;
}

QString BVSinglePostModel::getPostCreatorDisplayName() const {
  return post ? post->getPostCreatorDisplayName() : QStringLiteral("");
}

// --- Friends ---

const QList<ContactPtr>& BVSinglePostModel::dbContacts() {
  if (!dbContacts_) {
    QList<ContactPtr> friends;
    for (const ContactPtr& contact : Contact::listAliveContactsCutByMemberListArray({})) {
      // Null entries are dropped here, so users of the list may dereference its contacts
      // unchecked.
      if (!contact || contact->isSBAccount() || contact->isBotAccount() || contact->isBlock) continue;
      if (contact->accountName.startsWith(QLatin1Char('@'))) continue;
      friends.append(contact);
    }
    dbContacts_ = friends;
  }
  return *dbContacts_;
}

bool BVSinglePostModel::checkCreatorNameIsFriend(const QString& accountName) {
  if (!commentOnlyFriend_) return true;
  if (accountName == LoginManager::instance().loginAccountName()) return true;
  for (const ContactPtr& contact : dbContacts())
    if (contact->accountName == accountName) return true;
  return false;
}

// --- Reload ---

void BVSinglePostModel::reloadCurrentPost() {
  if (!post || !post->noteID) return;
  const DNMRPostServicer::Ptr servicer = DNMRPostServicer::current();
  if (!servicer) return;
  // Just fetched by whoever opened the window: no second read.
  if (const PostPtr fetched = servicer->takeFetchedForOpening(post->noteID)) {
    takeReloaded(fetched);
    return;
  }
  // The window may close while the fetch runs; then, as after a failed fetch, neither the cache
  // nor the post is touched.
  QPointer<BVSinglePostModel> weak(this);
  servicer->fetchPost(*post->noteID, [weak, servicer](const DNMRPostServicer::Fetched& fetched) {
    if (!weak || !fetched.post) return;
    servicer->setPostToCache(fetched.post);
    weak->takeReloaded(fetched.post);
  });
}

void BVSinglePostModel::takeReloaded(const PostPtr& fresh) {
  // Comments are always paged, never taken from the post.
  fresh->replies.clear();
  // The window may have moved to another post since the request, and a late answer must not
  // replace it.
  if (!post || fresh->noteID != post->noteID) return;
  post = fresh;
  if (fresh->likeCount.value_or(0) > 0) {
    // loadMoreLike returns at once unless this flag is set, and it reads the member `post`, so
    // both assignments have to come first.
    fresh->haveMoreLike = true;
    loadMoreLike();
  }
  if (fresh->replyCount.value_or(0) > 0) {
    fresh->haveMoreReply = true;
    if (loadFromMid())
      loadMidReply();
    else
      loadMoreReply();
  }
  changed();
  if (postPermissionBeChange) postPermissionBeChange();
}

}  // namespace posts
