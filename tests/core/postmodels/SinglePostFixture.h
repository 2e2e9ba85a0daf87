/*
 * Drives a BVSinglePostModel through its own calls and records what it reports back. SetUp hooks
 * the model's callbacks to counters and lists, and tests then fill the service with notes, replies
 * and likes through call(), which spins the event loop until the answer is in. open() hands the
 * model a post, reloads it and waits for the permission callback and then for the network to go
 * quiet. After that, rows(), idsOf() and pagingPaths() turn the model's state and the emulator's
 * request log into plain ids and texts to compare. The callbacks capture the fixture, so the model
 * has to go before the members it writes to.
 */
#pragma once
// Fixture of the single post model tests: alice signed in with her engine against the emulator
// (the group sending fixture, with bob and carol), posts, comments and likes made on the service
// through the post calls as any account, a model with recording callbacks, and local groups and
// contacts for the rights.
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <functional>

#include "GroupSendTestSupport.h"
#include "NetworkDrain.h"
#include "PostedNotifications.h"
#include "TestSupport.h"
#include "core/api/calls/PostCalls.h"
#include "core/foundation/NotificationNames.h"
#include "core/postmodels/BVSinglePostModel.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/posts/PostPayload.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

namespace singleposttest {

using posts::BVMoreReply;
using posts::BVMoreReplyPtr;
using posts::BVSinglePostModel;
using posts::Post;
using posts::PostPtr;
using posts::PostReply;
using posts::PostReplyPtr;

// gtest builds a new object for each test, so the counters and lists start empty; within one test
// they only add up, and a test that waits for another callback compares with a value taken before.
class SinglePostTest : public groupsendtest::GroupSendTest {
 protected:
  void SetUp() override {
    // Alice's engine, started by the fixture, makes her post servicer.
    DNMRPostServicer::install();
    GroupSendTest::SetUp();
    // A fatal assertion in the base set-up only returns from that function, so without this check
    // the model would be built on a half-made session.
    if (HasFatalFailure()) return;
    model = std::make_unique<BVSinglePostModel>();
    model->setErrorAlert([this](const QString& text) { errors << text; });
    model->setDataLoading([this](bool on) { loading << on; });
    model->postObjectBeChange = [this](const PostPtr&) { ++changes; };
    model->postPermissionBeChange = [this] { ++permissions; };
    model->scrollToNewReply = [this](const PostReplyPtr& reply) { scrolledTo << reply; };
    // likers holds just the list of the latest call, while likeChanges counts the calls; the
    // second argument is ignored.
    model->postLikeBeChange = [this](const QList<ContactPtr>& people, std::optional<qint64>) {
      likers = people;
      ++likeChanges;
    };
  }
  void TearDown() override {
    // Answers still under way are let in first, while the model and the session they report to
    // exist; then the model goes, and the session last.
    testsupport::drainWithNetwork();
    model.reset();
    GroupSendTest::TearDown();
  }

  static qint64 me() { return LoginManager::instance().user_id(); }
  static qint64 idOf(const QString& account) { return AccountPreferenceManager::instance().getAccountID(account); }
  // The closing slash matters: pagingPaths() cuts off exactly this length to get the part after
  // the user id.
  static QString base(const QString& account = QStringLiteral("alice")) {
    return QStringLiteral("/message/v2/note/%1/").arg(idOf(account));
  }

  // Runs one post call as the account and answers its reply object.
  QJsonObject call(const std::function<void(const QString& userID, const QString& token, api::DataCompletion)>& run,
                   const QString& account = QStringLiteral("alice")) {
    // Both values are shared with the callback, so an answer that comes after the wait has timed
    // out still writes to live memory and not to locals that are gone.
    auto reply = std::make_shared<QJsonObject>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    run(QString::number(idOf(account)), tokenOf(account),
        [reply, done](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>&) {
          *reply = data.object();
          // Set after the reply is stored, since the waiting loop reads the reply as soon as it
          // sees this flag.
          done->store(true);
        });
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value. After a timeout the object is empty, and the ids read from it become 0.
    EXPECT_TRUE(testsupport::spinUntil([&] { return done->load(); }, 20000));
    return *reply;
  }
  qint64 createNote(const QString& roomID, const QString& account = QStringLiteral("alice")) {
    const QJsonObject reply = call(
        [&](const QString& uid, const QString& token, api::DataCompletion c) {
          api::PostCalls::instance().createPostWithUserID(uid, token, roomID, std::nullopt, QStringLiteral("{}"), {},
                                                          std::nullopt, {}, c);
        },
        account);
    // The note id is a text inside "data", whereas addReply() reads its id as a number at the top
    // level.
    return reply.value("data").toObject().value("noteId").toString().toLongLong();
  }
  // With refer set, the new reply is a sub-reply of that comment; without it, an empty text is
  // sent and the reply is a comment of its own.
  qint64 addReply(qint64 noteId, std::optional<qint64> refer = std::nullopt,
                  const QString& account = QStringLiteral("alice")) {
    const QJsonObject reply = call(
        [&](const QString& uid, const QString& token, api::DataCompletion c) {
          api::PostCalls::instance().createPostReplyWithUserID(uid, token, QString::number(noteId),
                                                               QStringLiteral("{}"), QUrl(),
                                                               refer ? QString::number(*refer) : QString(), {}, c);
        },
        account);
    return reply.value("replyId").toInteger();
  }
  // Each reply is answered before the next is sent, so the ids are listed in the order of
  // creation, oldest first.
  QList<qint64> addReplies(qint64 noteId, int count, std::optional<qint64> refer = std::nullopt) {
    QList<qint64> ids;
    for (int i = 0; i < count; ++i) ids << addReply(noteId, refer);
    return ids;
  }
  void like(qint64 noteId, const QString& account) {
    call(
        [&](const QString& uid, const QString& token, api::DataCompletion c) {
          api::PostCalls::instance().addPostLikeWithUserID(uid, token, QString::number(noteId), QStringLiteral("0"), c);
        },
        account);
  }

  // A post as the window hands it to the model.
  static PostPtr postOf(std::optional<qint64> noteId, const QString& roomID, const QString& creator = QString()) {
    auto post = std::make_shared<Post>();
    post->noteID = noteId;
    post->roomID = roomID;
    post->creatorName = creator;
    return post;
  }
  // Gives the model the post and reloads it; waits until the window was told of the rights.
  void open(qint64 noteId, const QString& roomID, std::optional<qint64> mid = std::nullopt,
            std::optional<qint64> midSub = std::nullopt) {
    model->post = postOf(noteId, roomID);
    // Both ids are assigned even when empty, so a later open() without them returns to
    // newest-first paging.
    model->midReplyId = mid;
    model->midSubReplyId = midSub;
    // Taken before the reload so that callbacks of an earlier open() don't end the wait: with 1
    // already counted, the wait lasts until 2.
    const int before = permissions;
    model->reloadCurrentPost();
    ASSERT_TRUE(testsupport::spinUntil([&] { return permissions > before; }, 20000));
    // The rights can be reported while the first page of replies is still being fetched.
    settle();
  }
  // Waits until the replies asked for are in.
  void settle() { ASSERT_TRUE(testsupport::drainWithNetwork()); }

  // A group on alice's computer only, with its members' positions.
  static GroupInfoPtr localGroup(qint64 id, const QJsonArray& members, qint64 type = 0, const QString& anonymous = {},
                                 std::optional<qint64> banExpired = std::nullopt) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = id;
    group->groupName = QStringLiteral("group %1").arg(id);
    group->type = type;
    group->anonymous_name = anonymous;
    // The members are kept as compact JSON text, for example [{"position":1,"userName":"bob"}].
    group->memberList = QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact));
    group->ban_expired_time = banExpired;
    group->relation = 1;
    EXPECT_TRUE(group->create());
    // The ban time is also written through its own update on the database queue, so the stored row
    // holds it whatever create() writes.
    if (banExpired) {
      const GroupInfoPtr stored = GroupInfo::readByGroupID(id);
      stored->ban_expired_time = banExpired;
      EXPECT_TRUE(DataBaseManager::instance().getDBQueue()->inDatabase(
          [&](database::Connection& db) { stored->updateBanExpiredTimeWithDB(db); }));
    }
    // Read back from the database, so the caller gets the group as stored and not the object
    // filled above.
    return GroupInfo::readByGroupID(id);
  }
  static QJsonObject member(const QString& name, qint64 position) {
    return QJsonObject{{"userName", name}, {"position", position}};
  }
  static ContactPtr friendContact(const QString& name, const QString& display, bool block = false) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = name;
    contact->displayName = display;
    contact->setSearchKey(display);
    contact->isFriend = true;
    contact->isBlock = block;
    EXPECT_TRUE(contact->create());
    return contact;
  }

  // The reply, sub-reply and like requests of the note, by their path after the user id.
  QStringList pagingPaths() {
    QStringList paths;
    for (const QJsonValue& r : emulator->requests(base())) {
      const QString path = r.toObject().value("rawPath").toString().mid(base().size());
      // The method check leaves out the posts that create or like, and the prefixes leave out the
      // reload itself, whose path here is the bare note id. "mid" covers both midReply/ and
      // midReferReply/.
      if (r.toObject().value("method").toString() == "GET" &&
          (path.startsWith("reply/") || path.startsWith("referReply/") || path.startsWith("mid") ||
           path.startsWith("like/")))
        paths << path;
    }
    return paths;
  }

  static QList<qint64> idsOf(const QList<PostReplyPtr>& replies) {
    QList<qint64> ids;
    // A reply without an id shows as -1, so a comparison fails readably.
    for (const PostReplyPtr& r : replies) ids << r->replyID.value_or(-1);
    return ids;
  }
  // Relies on ids rising with creation; the list is taken by value, so the caller's order stays as
  // it was.
  static QList<qint64> newestFirst(QList<qint64> ids) {
    std::sort(ids.begin(), ids.end(), std::greater<qint64>());
    return ids;
  }
  // The rows of the window as texts: "c<id>" comments, "s<id>" sub-replies, more rows as
  // "more <sub|top> <down|up> <count> @<target id>".
  QStringList rows() {
    QStringList out;
    if (!model->post) return out;
    for (const BVSinglePostModel::Row& row : model->getReplyUIModals(model->post->replies)) {
      if (const auto* reply = std::get_if<PostReplyPtr>(&row)) {
        out << QStringLiteral("%1%2").arg((*reply)->isSubReply ? "s" : "c").arg((*reply)->replyID.value_or(-1));
      } else {
        const BVMoreReplyPtr more = std::get<BVMoreReplyPtr>(row);
        // A comment with seven sub-replies of which three are held gives "more sub down 4 @" and
        // the comment's id.
        out << QStringLiteral("more %1 %2 %3 @%4")
                   .arg(more->isSub ? "sub" : "top", more->isDown ? "down" : "up")
                   .arg(more->targetCount)
                   .arg(more->targetReply ? more->targetReply->replyID.value_or(-1) : -1);
      }
    }
    return out;
  }
  // The index counts all rows from 0, comments and sub-replies included: after a comment and three
  // sub-replies the more row is at 4. A comment row or an index past the end gives null. Unlike
  // rows(), this needs the model to have a post.
  BVMoreReplyPtr moreRowAt(int index) {
    const auto all = model->getReplyUIModals(model->post->replies);
    return index < all.size() && std::holds_alternative<BVMoreReplyPtr>(all.at(index))
               ? std::get<BVMoreReplyPtr>(all.at(index))
               : nullptr;
  }

  // Declared first, it would be destroyed after the lists its callbacks write to; the reset in
  // TearDown ends it while they still exist.
  std::unique_ptr<BVSinglePostModel> model;
  QStringList errors;
  // One entry for each call, so a finished operation reads true, false.
  QList<bool> loading;
  int changes = 0;
  int permissions = 0;
  int likeChanges = 0;
  QList<PostReplyPtr> scrolledTo;
  QList<ContactPtr> likers;
};

}  // namespace singleposttest
