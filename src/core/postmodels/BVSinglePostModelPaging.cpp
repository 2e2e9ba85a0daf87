// Paging of a post's comments and sub-replies, newest first or around one comment, and the rows
// of the window.
#include <QSet>
#include <algorithm>

#include "core/api/calls/PostCalls.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/postmodels/BVSinglePostModel.h"
#include "core/postmodels/BVSinglePostModelSupport.h"
#include "core/posts/PostJson.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/session/LoginManager.h"

namespace posts {

using singlepost::onMain;

namespace {

// Two paging modes share this code, and loadFromMid() picks between them. Newest first asks with
// the last held id; the mid mode asks around an id with a direction. In both, the completion
// parses the reply, onMain() hops to the GUI thread, and handleReplies() or handleSubReplies()
// merges the page into the post and calls changed(). getReplyUIModals() then turns the held lists
// into rows, and its more rows come back through loadMoreReplyByMoreReplyObject() to fetch the
// next page.
const QString kReplies = QStringLiteral("replies");
const QString kOlderCount = QStringLiteral("olderCount");
const QString kNewerCount = QStringLiteral("newerCount");

// Highest id first: ids grow with time.
void sortNewestFirst(QList<PostReplyPtr>& replies) {
  // Records without an id sort as 0, so they land behind those with positive ids, and the stable
  // sort keeps their order among themselves. The paging calls rely on this order: last() is the
  // oldest held.
  std::stable_sort(replies.begin(), replies.end(), [](const PostReplyPtr& a, const PostReplyPtr& b) {
    return a->replyID.value_or(0) > b->replyID.value_or(0);
  });
}

// A page may repeat what is held (a mid page brings a comment's newest sub-replies, the page
// around one of them brings them again): the held record stays, so each id is listed once.
QList<PostReplyPtr> merged(const QList<PostReplyPtr>& held, const QList<PostReplyPtr>& page) {
  // Held 9, 7 and a page of 7, 5 give 9, 7, 5. Ids taken from the page go into the set too, so a
  // page that repeats itself adds one record. A record without an id can't be compared and is
  // appended each time.
  QList<PostReplyPtr> all = held;
  QSet<qint64> ids;
  for (const PostReplyPtr& reply : held)
    if (reply->replyID) ids.insert(*reply->replyID);
  for (const PostReplyPtr& reply : page) {
    if (reply->replyID && ids.contains(*reply->replyID)) continue;
    if (reply->replyID) ids.insert(*reply->replyID);
    all.append(reply);
  }
  sortNewestFirst(all);
  return all;
}

// Stores the counts of a mid page on their side: 1 both, 0 the older, 2 the newer.
template <typename Record>
void storeCounts(Record& record, const QJsonObject& json, std::optional<qint64> direction) {
  // Newest-first pages pass no direction and leave the counts alone. A one-sided page overwrites
  // just its own side, so the count beyond the other edge of the window stays valid.
  if (!direction) return;
  if (*direction == BVSinglePostModel::kDirectionBoth || *direction == BVSinglePostModel::kDirectionOlder)
    record.olderCount = singlepost::countOf(json, kOlderCount);
  if (*direction == BVSinglePostModel::kDirectionBoth || *direction == BVSinglePostModel::kDirectionNewer)
    record.newerCount = singlepost::countOf(json, kNewerCount);
}

// `target` is the record at the edge where the next page starts, and `count` is how many replies
// the row stands for.
BVMoreReplyPtr moreRow(const PostReplyPtr& target, bool isSub, bool isDown, qint64 count) {
  auto more = std::make_shared<BVMoreReply>();
  more->targetReply = target;
  more->isSub = isSub;
  more->isDown = isDown;
  more->targetCount = count;
  return more;
}

}  // namespace

// Touches no model state, which lets the completions call it before they know whether the model
// still lives. A value that is not an array gives an empty list, and entries that are not objects
// are skipped.
QList<PostReplyPtr> BVSinglePostModel::parseReplies(const QJsonValue& list, const QString& roomID) {
  QList<PostReplyPtr> replies;
  if (!list.isArray()) return replies;
  const QString account = LoginManager::instance().loginAccountName();
  // Stays null without a signed-in account; the replies are then parsed all the same, just without
  // display names.
  const auto retained = std::dynamic_pointer_cast<DNMRIMRetainMessageServicer>(
      account.isEmpty() ? nullptr : DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(account));
  // The display name is set only when the lookup gives something other than the account name
  // itself; otherwise the field keeps what parsing left in it.
  const auto named = [&](const PostReplyPtr& reply) {
    reply->roomID = roomID;
    if (!retained || reply->creatorName.isEmpty()) return;
    const QString name = retained->getDisplayNameFromAccountName(reply->creatorName);
    if (!name.isEmpty() && name != reply->creatorName) reply->displayName = name;
  };
  for (const QJsonValue entry : list.toArray()) {
    if (!entry.isObject()) continue;
    const QJsonObject json = entry.toObject();
    PostReplyPtr reply = PostReply::initWithJSONDic(json);
    // The service counts a comment's sub-replies beside those it delivers.
    reply->referCount = json::integer(json, QStringLiteral("referCount"));
    named(reply);
    for (const PostReplyPtr& sub : reply->referReplies) named(sub);
    replies.append(reply);
  }
  return replies;
}

void BVSinglePostModel::handleReplies(const QList<PostReplyPtr>& replies) {
  if (!post) return;
  post->replies = merged(post->replies, replies);
  changed();
}

void BVSinglePostModel::handleSubReplies(const QList<PostReplyPtr>& replies, std::optional<qint64> referReplyId,
                                         const QJsonObject& json, std::optional<qint64> direction) {
  // The parent is looked up again by id, not captured by the request, so the page lands on the
  // record the post holds now.
  if (!post || !referReplyId) return;
  const PostReplyPtr parent = singlepost::replyWithID(post->replies, referReplyId);
  // A page whose comment is no longer held is dropped.
  if (!parent) return;
  // Stored ahead of changed(), so that rows built from that call see the new counts together with
  // the new list.
  storeCounts(*parent, json, direction);
  // A page around one sub-reply counts what lies beyond it on both sides, so it replaces what the
  // comment brought with it: the newest ones held besides it would be counted again above.
  const bool window = direction && *direction == kDirectionBoth;
  // With 20, 19, 18 held and a page 12, 11, 10 around 11, the newer count already includes 18 to
  // 20, so only the page is kept. One-sided pages and newest-first pages extend what is held.
  parent->referReplies = merged(window ? QList<PostReplyPtr>() : parent->referReplies, replies);
  changed();
}

// --- Newest first ---

void BVSinglePostModel::loadMoreReply() {
  // The loading flag lets one comment page run at a time; a second call before the answer returns
  // without asking.
  if (loadFromMid() || !post || !post->haveMoreReply || post->loadingReplyData || !post->noteID) return;
  const singlepost::Account a = singlepost::account();
  if (!a.complete) return;
  // The list is kept newest first, so its last record is the oldest held and the page continues
  // from there. An empty text asks for the first page.
  const QString query = post->replies.isEmpty() ? QString() : singlepost::idText(post->replies.last()->replyID);
  // The request holds on to the post it was made for. The model may show another post by the time
  // the answer comes, and the flag must be cleared on the one that set it.
  const PostPtr asked = post;
  asked->loadingReplyData = true;
  QPointer<BVSinglePostModel> weak(this);
  const QString roomID = asked->roomID;
  api::PostCalls::instance().getPostReplyListWithUserID(
      a.userID, a.token, singlepost::idText(asked->noteID), query,
      [weak, asked, roomID](const api::ReplyData& data, const api::HttpResponse&,
                            const std::optional<platform::Error>& error) {
        const bool ok = singlepost::succeeded(data, error);
        const QJsonValue list = data.object().value(kReplies);
        const QList<PostReplyPtr> page = ok ? parseReplies(list, roomID) : QList<PostReplyPtr>();
        onMain(weak, [asked, ok, list, page](BVSinglePostModel& model) {
          asked->loadingReplyData = false;
          // A failed call leaves haveMoreReply as it was, so the same page can be asked for again.
          if (!ok || asked != model.post) return;
          // Counts the raw entries, not the parsed ones, so an entry skipped in parsing doesn't
          // make a full page look like the last. A missing list counts as 0 and ends the paging as
          // well.
          if (list.toArray().size() < kFullPage) asked->haveMoreReply = false;
          if (list.isArray()) model.handleReplies(page);
        });
      });
}

void BVSinglePostModel::loadMoreReplyByMoreReplyObject(const BVMoreReplyPtr& more) {
  if (!more || !more->targetReply) return;
  const PostReplyPtr target = more->targetReply;
  // In mid mode the target is the edge record itself. For a sub-reply row its referReplyId must
  // name the comment, which getReplyUIModals() fills in before it makes the row.
  if (loadFromMid()) {
    const qint64 direction = more->isDown ? kDirectionOlder : kDirectionNewer;
    if (more->isSub)
      loadMidSubReplyByReplyId(target->replyID, target->referReplyId, direction);
    else
      loadMidReplyByReplyId(target->replyID, direction, std::nullopt);
    return;
  }
  // Here the target is the comment, not one of its sub-replies. Sub-replies have a loading flag of
  // their own, shared by all comments of the post, so one such page runs at a time.
  if (!post || post->loadingSubReplyData || !post->noteID || !target->replyID) return;
  const singlepost::Account a = singlepost::account();
  if (!a.complete) return;
  // Continues after the last sub-reply held, or from the start when the comment has none.
  const QString query =
      target->referReplies.isEmpty() ? QString() : singlepost::idText(target->referReplies.last()->replyID);
  const PostPtr asked = post;
  asked->loadingSubReplyData = true;
  QPointer<BVSinglePostModel> weak(this);
  const std::optional<qint64> parentId = target->replyID;
  const QString roomID = asked->roomID;
  api::PostCalls::instance().getPostSubReplyListWithUserID(
      a.userID, a.token, singlepost::idText(parentId), query,
      [weak, asked, parentId, roomID](const api::ReplyData& data, const api::HttpResponse&,
                                      const std::optional<platform::Error>& error) {
        const bool ok = singlepost::succeeded(data, error) && data.object().value(kReplies).isArray();
        const QList<PostReplyPtr> page =
            ok ? parseReplies(data.object().value(kReplies), roomID) : QList<PostReplyPtr>();
        const QJsonObject json = data.object();
        onMain(weak, [asked, ok, page, parentId, json](BVSinglePostModel& model) {
          asked->loadingSubReplyData = false;
          // No direction is passed: the page is merged with the held sub-replies, and the
          // comment's older and newer counts stay untouched.
          if (ok && asked == model.post) model.handleSubReplies(page, parentId, json, std::nullopt);
        });
      });
}

// --- Around one comment ---

void BVSinglePostModel::loadMidReply() {
  // First load of the mid mode: the page around the comment, followed by the page around the
  // sub-reply when one is set.
  loadMidReplyByReplyId(midReplyId, kDirectionBoth, midSubReplyId);
}

// `checkSubReplyId` asks for a second step after this page; calls from a more row leave it empty.
// A failed page, or a post replaced meanwhile, ends the chain before that step.
void BVSinglePostModel::loadMidReplyByReplyId(std::optional<qint64> replyId, qint64 direction,
                                              std::optional<qint64> checkSubReplyId) {
  if (!loadFromMid() || !post || post->loadingReplyData || !post->noteID || !replyId) return;
  const singlepost::Account a = singlepost::account();
  if (!a.complete) return;
  const PostPtr asked = post;
  asked->loadingReplyData = true;
  QPointer<BVSinglePostModel> weak(this);
  const QString roomID = asked->roomID;
  api::PostCalls::instance().getMidPostReplyListWithUserID(
      a.userID, a.token, singlepost::idText(asked->noteID), singlepost::idText(replyId), QString::number(direction),
      [weak, asked, roomID, replyId, direction, checkSubReplyId](const api::ReplyData& data, const api::HttpResponse&,
                                                                 const std::optional<platform::Error>& error) {
        const bool ok = singlepost::succeeded(data, error);
        const QJsonObject json = data.object();
        const bool hasList = json.value(kReplies).isArray();
        const QList<PostReplyPtr> page = ok ? parseReplies(json.value(kReplies), roomID) : QList<PostReplyPtr>();
        onMain(weak, [asked, ok, json, hasList, page, replyId, direction, checkSubReplyId](BVSinglePostModel& model) {
          asked->loadingReplyData = false;
          if (!ok || asked != model.post) return;
          storeCounts(*asked, json, direction);
          if (hasList) model.handleReplies(page);
          // Must come after handleReplies(): handleSubReplies() drops a page whose comment is not
          // in the post's list, and this page is what brings the comment in.
          if (checkSubReplyId) model.loadMidSubReplyByReplyId(checkSubReplyId, replyId, kDirectionBoth);
        });
      });
}

// `replyId` is the sub-reply to page around and `referReplyId` its comment; the service call takes
// them in the opposite order. Both are required, since the answer is filed under the comment.
void BVSinglePostModel::loadMidSubReplyByReplyId(std::optional<qint64> replyId, std::optional<qint64> referReplyId,
                                                 qint64 direction) {
  if (!loadFromMid() || !post || post->loadingSubReplyData || !post->noteID || !replyId || !referReplyId) return;
  const singlepost::Account a = singlepost::account();
  if (!a.complete) return;
  const PostPtr asked = post;
  asked->loadingSubReplyData = true;
  QPointer<BVSinglePostModel> weak(this);
  const QString roomID = asked->roomID;
  api::PostCalls::instance().getMidPostSubReplyListWithUserID(
      a.userID, a.token, singlepost::idText(asked->noteID), singlepost::idText(referReplyId),
      singlepost::idText(replyId), QString::number(direction),
      [weak, asked, roomID, referReplyId, direction](const api::ReplyData& data, const api::HttpResponse&,
                                                     const std::optional<platform::Error>& error) {
        const QJsonObject json = data.object();
        const bool ok = singlepost::succeeded(data, error) && json.value(kReplies).isArray();
        const QList<PostReplyPtr> page = ok ? parseReplies(json.value(kReplies), roomID) : QList<PostReplyPtr>();
        onMain(weak, [asked, ok, json, page, referReplyId, direction](BVSinglePostModel& model) {
          asked->loadingSubReplyData = false;
          if (ok && asked == model.post) model.handleSubReplies(page, referReplyId, json, direction);
        });
      });
}

// --- Rows ---

QList<BVSinglePostModel::Row> BVSinglePostModel::getReplyUIModals(const QList<PostReplyPtr>& replies) {
  // Rows run top to bottom as newer comments, then each comment with its sub-replies, then older
  // comments. Replies whose creator fails checkCreatorNameIsFriend() get no row, and a hidden
  // comment hides its sub-replies too.
  QList<Row> rows;
  const bool mid = loadFromMid();
  if (mid && post && post->newerCount.value_or(0) > 0 && !replies.isEmpty())
    rows.append(moreRow(replies.first(), false, false, *post->newerCount));
  for (const PostReplyPtr& reply : replies) {
    if (!reply || !checkCreatorNameIsFriend(reply->creatorName)) continue;
    rows.append(reply);
    QList<PostReplyPtr> subs;
    for (const PostReplyPtr& sub : reply->referReplies) {
      // These fields are written back into the shared records. A later tap on a more row reads
      // referReplyId from them to find the comment.
      sub->isSubReply = true;
      sub->referReplyId = reply->replyID;
      sub->roomID = reply->roomID;
      subs.append(sub);
    }
    if (subs.isEmpty()) continue;
    // Both counts are needed, and a page around a sub-reply sets both. A comment paged only
    // towards the older side has no newer count and goes on using its total below.
    const bool counted = mid && reply->newerCount && reply->olderCount;
    // Aimed at the first held sub-reply even if the filter below hides it, so paging starts at the
    // true edge of what is held.
    if (counted && *reply->newerCount >= 1) rows.append(moreRow(subs.first(), true, false, *reply->newerCount));
    for (const PostReplyPtr& sub : subs)
      if (checkCreatorNameIsFriend(sub->creatorName)) rows.append(sub);
    if (counted) {
      if (*reply->olderCount > 0) rows.append(moreRow(subs.last(), true, true, *reply->olderCount));
    } else if (subs.size() < reply->referCount.value_or(0)) {
      // Newest first pages from the comment itself, mid mode from its oldest sub-reply held.
      const PostReplyPtr target = mid ? subs.last() : reply;
      // A comment with referCount 8 and 3 held sub-replies shows 5 more. Hidden ones count as
      // held, since fetching would not bring them again.
      rows.append(moreRow(target, true, true, *reply->referCount - subs.size()));
    }
  }
  // The closing row counts the comments beyond the oldest held and pages down from it, whether or
  // not that comment is shown.
  if (mid && post && post->olderCount.value_or(0) >= 1 && !replies.isEmpty())
    rows.append(moreRow(replies.last(), false, true, *post->olderCount));
  return rows;
}

}  // namespace posts
