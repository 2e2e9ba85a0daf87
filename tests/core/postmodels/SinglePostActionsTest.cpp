// The user's actions on a post against the emulator: likes and their people, new comments (their
// payload, their place in the list, their chat notice), deleting the post, and sharing it.
#include <gtest/gtest.h>

#include "PostedNotifications.h"
#include "SinglePostFixture.h"
#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/posts/PostMessageInfo.h"
#include "core/rooms/ChatRoom.h"

namespace singleposttest {
namespace {

// Decimal text of an id, used to build request paths and to compare with the emulator's JSON,
// which gives ids as strings.
QString n(qint64 id) {
  return QString::number(id);
}

// Helpers read the stored rows back from the local chat and group chat tables, so the tests check
// what was really saved as a notice and not just that a call was made.
class SinglePostActions : public SinglePostTest {
 protected:
  // The person room of the account, with its contact (and the user id when given).
  ChatRoomPtr personRoom(const QString& name, std::optional<qint64> userId = std::nullopt) {
    ChatRoomPtr room;
    // Contact and room are made in one database block, the contact first, and the room leaves the
    // block through the captured variable. A block that reports false fails the test, yet the room
    // is still returned and may be null, so callers that depend on it assert it or go through
    // roomRows.
    EXPECT_TRUE(DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
      Contact::autoAddContact(name, userId, db);
      room = ChatRoom::getOrCreateChatRoomByAccountName(name, 0, db);
    }));
    return room;
  }
  // Rows of the kind in the person room, and in the group.
  static QList<ChatPtr> roomRows(const ChatRoomPtr& room, int kind) {
    QList<ChatPtr> out;
    // A null room gives no rows, so a wait on the row count runs into its timeout instead of
    // dereferencing null.
    if (!room) return out;
    for (const ChatPtr& row : Chat::listAll())
      if (row->chatroomId == room->chatRoomId() && row->messageType == kind) out << row;
    return out;
  }
  static QList<GroupChatPtr> groupRows(qint64 groupId, int kind) {
    QList<GroupChatPtr> out;
    for (const GroupChatPtr& row : GroupChat::listAll())
      if (row->groupID() == groupId && row->messageType == kind) out << row;
    return out;
  }
  static QJsonObject jsonOf(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }
  // The payload of the newest comment on the service.
  QString lastReplyPayload() {
    // The service appends replies, so the last entry is the newest. With no replies the result is
    // a null string.
    const QJsonArray replies = emulator->control("posts.state").toObject().value("replies").toArray();
    return replies.isEmpty() ? QString() : replies.last().toObject().value("payload").toString();
  }
  // Sends a comment, or a sub-reply when refer names the comment it belongs to, and returns once
  // the completion has run and the model has settled. A timeout is a fatal failure that leaves
  // only this helper; the calling test goes on with its next line.
  void send(const QString& text, std::optional<qint64> refer = std::nullopt) {
    bool completed = false;
    model->doSendReply(text, refer, {}, [&] { completed = true; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return completed; }, 20000));
    // Callers read the list, the scroll target and the recorded requests straight after, so
    // follow-up work such as a reload has to end here.
    settle();
  }
};

// Follows the like list through three likes of others, the own like, its removal and a removal
// that is refused. Count, own state and list of people have to move together at each step.
TEST_F(SinglePostActions, LikesBecomePeopleAndTheOwnLikeComesFirst) {
  addAccount("dave");
  const qint64 note = createNote("0", "bob");
  for (const char* who : {"bob", "carol", "dave"}) like(note, who);
  friendContact("Carol", "Carol C");
  open(note, "0");
  // A missing count shows up as -1, which no real count equals, so the check fails with a readable
  // value instead of reading an empty optional.
  EXPECT_EQ(model->post->likeCount.value_or(-1), 3);
  ASSERT_EQ(likers.size(), 3);
  QStringList names;
  for (const ContactPtr& c : likers) names << c->accountName + "/" + c->displayName;
  // Carol is the local friend, matched ignoring case; the others are made from their likes.
  EXPECT_EQ(names, (QStringList{"bob/bob", "Carol/Carol C", "dave/dave"}));
  EXPECT_EQ(likers.first()->userId.value_or(-1), idOf("bob"));
  // Three likes do not fill a page of five, so no further page is expected.
  EXPECT_FALSE(model->post->haveMoreLike);

  bool done = false;
  model->postModel_likeOrUnlikeByNoteID(note, true, [&] { done = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done; }, 20000));
  EXPECT_EQ(model->post->likeCount.value_or(-1), 4);
  EXPECT_TRUE(model->post->isLiked());
  ASSERT_EQ(likers.size(), 4);
  EXPECT_EQ(likers.first()->accountName, "alice");
  EXPECT_EQ(emulator->lastRequest(base()).value("rawPath").toString(), base() + "like/" + n(note) + "/0");

  // The flag has to be reset before each call; left at true, the wait would end before the answer
  // arrives.
  done = false;
  model->postModel_likeOrUnlikeByNoteID(note, false, [&] { done = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done; }, 20000));
  EXPECT_EQ(model->post->likeCount.value_or(-1), 3);
  EXPECT_FALSE(model->post->isLiked());
  EXPECT_EQ(likers.size(), 3);

  // A refused unlike shows its error and still completes, changing nothing.
  done = false;
  // No answer is staged for this one: the own like was already taken back in the step before, so
  // the emulator itself refuses the second unlike.
  model->postModel_likeOrUnlikeByNoteID(note, false, [&] { done = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done; }, 20000));
  settle();
  EXPECT_EQ(model->post->likeCount.value_or(-1), 3);
  EXPECT_EQ(errors.size(), 1);
}

// Nine likes make one full page of five and a short one of four. The full page leaves haveMoreLike
// set, the short one clears it.
TEST_F(SinglePostActions, LikePagesOfFiveKeepPagingAndAShortPageEndsIt) {
  const qint64 note = createNote("0", "bob");
  for (int i = 1; i <= 9; ++i) {
    addAccount(QStringLiteral("liker%1").arg(i));
    like(note, QStringLiteral("liker%1").arg(i));
  }
  // Cleared before opening, because the first page's request is part of the paths compared below
  // while those of the setup are not.
  emulator->clearRequests();
  open(note, "0");
  EXPECT_EQ(model->post->postLikes.size(), 5);
  EXPECT_TRUE(model->post->haveMoreLike);
  // Taken before the next page is loaded, since loading appends to the list and changes its last
  // entry. The server time of the fifth like is what the second request has to carry.
  const qint64 cursor = model->post->postLikes.last()->serverTime.value_or(-1);
  model->loadMoreLike();
  settle();
  EXPECT_EQ(model->post->postLikes.size(), 9);
  EXPECT_FALSE(model->post->haveMoreLike);
  EXPECT_EQ(pagingPaths(), (QStringList{"like/" + n(note), "like/" + n(note) + "/" + n(cursor)}));
  // With haveMoreLike false the call must not ask the service again: still two requests and nine
  // people.
  model->loadMoreLike();
  settle();
  EXPECT_EQ(pagingPaths().size(), 2);
  EXPECT_EQ(likers.size(), 9);
}

// The same action in two kinds of room: in a group the payload is encrypted and a notice follows,
// in the feed it is plain Base64 and a local reload notification takes the notice's place.
TEST_F(SinglePostActions, CommentPayloadsAreEncryptedInGroupRoomsAndBase64InTheFeed) {
  storeGroup({.id = 40});
  const qint64 groupNote = createNote("40", "bob");
  open(groupNote, "40");
  // Opening the post loads its comments from paths under reply/ too, so those requests must be
  // gone before the check that nothing was sent.
  emulator->clearRequests();
  // Only white space: nothing is sent.
  model->doSendReply(" \n \t ", std::nullopt, {}, [] { ADD_FAILURE() << "completed"; });
  settle();
  EXPECT_TRUE(emulator->requests(base() + "reply/").isEmpty());

  // White space matters only when there is nothing else: the spaces around the text have to
  // survive in both the payload and the notice.
  send("  hello there  ");
  const QString payload = lastReplyPayload();
  const posts::PostPayload::Decoded decoded = posts::PostPayload::decode(payload, "40");
  EXPECT_TRUE(decoded.decrypted);
  EXPECT_EQ(decoded.msg, "  hello there  ");
  EXPECT_FALSE(payload.contains("hello"));
  // The notice goes to the group, with the text as typed.
  ASSERT_TRUE(testsupport::spinUntil([] { return groupRows(40, foundation::kTypePostCommented).size() == 1; }, 20000));
  const QJsonObject notice = jsonOf(groupRows(40, foundation::kTypePostCommented).first()->text());
  EXPECT_EQ(notice.value("note_id").toInteger(), groupNote);
  EXPECT_EQ(notice.value("comment_msg").toString(), "  hello there  ");
  EXPECT_EQ(notice.value("creator_name").toString(), "bob");

  const qint64 feedNote = createNote("0", "bob");
  testsupport::PostedNotifications posted({foundation::kPostViewReloadTableNotification});
  QVariantMap info;
  // A second observer for the user info, which the recorder's list of names does not show. It
  // writes to a local by reference and is therefore removed as soon as the send is over.
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kPostViewReloadTableNotification, QVariant(), nullptr,
      [&](const platform::Notification& note) { info = note.userInfo; });
  open(feedNote, "0");
  send(" feed ");
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  // The feed payload is itself JSON. Its hash_content is the Base64 of a second JSON object that
  // holds the text, so it is parsed twice.
  const QJsonObject feedPayload = jsonOf(lastReplyPayload());
  EXPECT_EQ(jsonOf(QString::fromUtf8(QByteArray::fromBase64(feedPayload.value("hash_content").toString().toLatin1()))),
            (QJsonObject{{"msg", " feed "}, {"parse_mode", ""}}));
  EXPECT_EQ(feedPayload.value("hash_content_key").toString().size(), 40);
  // Both observers were in place before the post was opened, so a single entry also shows that
  // opening posts no reload of its own.
  EXPECT_EQ(posted.entries.size(), 1);
  EXPECT_EQ(info.value("noteId").toLongLong(), feedNote);
  EXPECT_EQ(info.value("delete"), QVariant(false));
  // A feed post sends no notice.
  EXPECT_EQ(groupRows(40, foundation::kTypePostCommented).size(), 1);
  // That something was not sent can be checked only after pending work has run out; a count taken
  // earlier could be zero just because the notice was late.
  EXPECT_TRUE(testsupport::drain());
  int notices = 0;
  for (const ChatPtr& row : Chat::listAll()) notices += row->messageType == foundation::kTypePostCommented;
  EXPECT_EQ(notices, 0);
}

// In a room named by a pair of user ids the notice goes to the other person's chat. When both ids
// are the own one, it goes to the account's secret base.
TEST_F(SinglePostActions, CommentNoticesGoToTheOtherPartyOrTheOwnSecretBase) {
  const ChatRoomPtr bobRoom = personRoom("bob", idOf("bob"));
  giveContactKey(bobRoom->ownContact ? bobRoom->ownContact : Contact::readByAccountName("bob"), 301);
  const QString pair = posts::PostPayload::roomIDForPair(me(), idOf("bob"));
  const qint64 pairNote = createNote(pair, "bob");
  open(pairNote, pair);
  send("to bob");
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return roomRows(bobRoom, foundation::kTypePostCommented).size() == 1; }, 20000));
  EXPECT_EQ(jsonOf(roomRows(bobRoom, foundation::kTypePostCommented).first()->text()).value("comment_msg"), "to bob");

  // The own room: the secret base's contact is made when missing.
  const QString own = posts::PostPayload::roomIDForPair(me(), me());
  // The contact must be missing at the start, otherwise its appearance below would not show that
  // sending the comment created it.
  EXPECT_FALSE(Contact::readByAccountName("#secretbase_alice"));
  const qint64 ownNote = createNote(own, "alice");
  open(ownNote, own);
  send("note to self");
  // The room is read once, without waiting, so the contact has to be there first.
  ASSERT_TRUE(testsupport::spinUntil([] { return Contact::readByAccountName("#secretbase_alice") != nullptr; }, 20000));
  const ChatRoomPtr hideout = ChatRoom::readByAccountName("#secretbase_alice", 0);
  ASSERT_TRUE(hideout);
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return roomRows(hideout, foundation::kTypePostCommented).size() == 1; }, 20000));
  const QJsonObject notice = jsonOf(roomRows(hideout, foundation::kTypePostCommented).first()->text());
  EXPECT_EQ(notice.value("comment_msg"), "note to self");
  EXPECT_EQ(notice.value("creator_name"), "alice");
}

// Room ids 0, 1 and 2 belong to the feed but are also valid group numbers. The feed has to be
// recognised before the id is taken as a group's.
TEST_F(SinglePostActions, AFeedRoomNeverSendsItsNoticeToTheGroupOfTheSameNumber) {
  // Groups 1 and 2 exist and could be sent to; a private or friends' post is not theirs.
  storeGroup({.id = 1});
  storeGroup({.id = 2});
  storeGroup({.id = 3});
  auto notice = std::make_shared<PostMessageCommentInfo>();
  notice->noteID = 12;
  notice->commentMsg = QStringLiteral("hi");
  notice->creatorName = QStringLiteral("bob");
  // Room 3 is the only real group room and comes last, so its notice also marks the point where
  // the three feed rooms have been handled.
  for (const char* room : {"0", "1", "2", "3"}) {
    model->post = postOf(12, room, "bob");
    model->sendPostCommentMessage(notice);
  }
  ASSERT_TRUE(testsupport::spinUntil([] { return groupRows(3, foundation::kTypePostCommented).size() == 1; }, 20000));
  // An empty block on each queue lets work queued earlier finish before the absence of rows in
  // groups 1 and 2 is checked.
  runOn(groups().immediateQueue(), [] {});
  runOn(groups().internalQueue(), [] {});
  EXPECT_TRUE(groupRows(1, foundation::kTypePostCommented).isEmpty());
  EXPECT_TRUE(groupRows(2, foundation::kTypePostCommented).isEmpty());
}

// The post's reply count covers both levels: one comment and one sub-reply make 2, a new comment
// 3, a new sub-reply 4. The list itself holds comments only, with sub-replies under their parent.
TEST_F(SinglePostActions, NewCommentsAreListedFirstAndCounted) {
  const qint64 note = createNote("0");
  const qint64 comment = addReply(note);
  addReply(note, comment);
  open(note, "0");
  EXPECT_EQ(model->post->replyCount.value_or(-1), 2);

  send("top");
  ASSERT_EQ(scrolledTo.size(), 1);
  const qint64 top = scrolledTo.first()->replyID.value_or(-1);
  EXPECT_GT(top, comment);
  EXPECT_EQ(idsOf(model->post->replies), (QList<qint64>{top, comment}));
  EXPECT_EQ(model->post->replyCount.value_or(-1), 3);
  EXPECT_EQ(scrolledTo.first()->getMsg(), "top");

  send("under", comment);
  ASSERT_EQ(scrolledTo.size(), 2);
  // The comment just sent took index 0, so the older one is now at index 1.
  const PostReplyPtr parent = model->post->replies.at(1);
  // The scroll target has to be the very object in the list, not an equal copy.
  EXPECT_EQ(parent->referReplies.first(), scrolledTo.last());
  EXPECT_EQ(parent->referCount.value_or(-1), 2);
  EXPECT_EQ(model->post->replyCount.value_or(-1), 4);
  // The service holds the sub-reply under its comment.
  EXPECT_EQ(emulator->control("posts.state")
                .toObject()
                .value("replies")
                .toArray()
                .last()
                .toObject()
                .value("referReplyId")
                .toString(),
            n(comment));
}

// A list opened around a comment may have a gap above it. Without one the new comment is simply
// put on top; with one it would sit next to comments it does not follow, so the newest page is
// loaded instead.
TEST_F(SinglePostActions, InMidModeANewCommentSwitchesToNewestFirstOnlyWhenNewerAreLeft) {
  const qint64 note = createNote("0");
  const QList<qint64> comments = addReplies(note, 15);
  open(note, "0", comments.at(12));
  // Only indexes 13 and 14 are newer than index 12, fewer than the five held on that side, so none
  // are left.
  EXPECT_EQ(model->post->newerCount.value_or(-1), 0);
  send("near the top");
  EXPECT_TRUE(model->loadFromMid());
  EXPECT_EQ(model->post->replies.first(), scrolledTo.last());

  // Indexes 8 to 14 and the comment just sent make eight newer than index 7.
  open(note, "0", comments.at(7));
  // Five newer held, three left: two older ones and the comment just sent.
  EXPECT_EQ(model->post->newerCount.value_or(-1), 3);
  emulator->clearRequests();
  // The earlier send recorded a scroll target; emptied here, the list shows that the reload asks
  // for none.
  scrolledTo.clear();
  send("far below the top");
  EXPECT_FALSE(model->loadFromMid());
  EXPECT_TRUE(scrolledTo.isEmpty());
  EXPECT_EQ(pagingPaths(), QStringList{"reply/" + n(note)});
  // The newest page, the new comment first.
  ASSERT_EQ(model->post->replies.size(), 5);
  EXPECT_GT(model->post->replies.first()->replyID.value_or(-1), comments.last());
}

// The same gap one level down, but the answer differs: the model stays in mid mode and loads the
// sub-replies around the new one.
TEST_F(SinglePostActions, InMidModeANewSubReplyWithNewerLeftReloadsAroundIt) {
  const qint64 note = createNote("0");
  const qint64 comment = addReply(note);
  const QList<qint64> subs = addReplies(note, 12, comment);
  open(note, "0", comment, subs.at(2));
  const PostReplyPtr parent = model->post->replies.first();
  // Nine of the twelve sub-replies, indexes 3 to 11, are newer than index 2. Five are held, which
  // leaves four.
  EXPECT_EQ(parent->newerCount.value_or(-1), 4);
  emulator->clearRequests();
  send("late sub-reply", comment);
  // Asserted before it is dereferenced on the next line; the new sub-reply has become the centre
  // of the mid mode.
  ASSERT_TRUE(model->midReplyId.has_value());
  const qint64 fresh = *model->midReplyId;
  EXPECT_GT(fresh, subs.last());
  EXPECT_EQ(pagingPaths(), QStringList{"midReferReply/" + n(note) + "/" + n(fresh) + "/1/" + n(comment)});
  EXPECT_EQ(idsOf(parent->referReplies).first(), fresh);
  EXPECT_EQ(parent->referReplies.size(), 6);  // the new one and the five older around it
  EXPECT_EQ(parent->newerCount.value_or(-1), 0);
}

// Four cases in turn: a post already gone, a refusal, an admin deleting another's post, and a user
// with no right to delete.
TEST_F(SinglePostActions, DeletingThePostAsCreatorOrAdmin) {
  testsupport::PostedNotifications posted(
      {foundation::kPostViewReloadTableNotification, foundation::kPostCreateOrUpdateNotification});
  const qint64 mine = createNote("0");
  model->post = postOf(mine, "0", "alice");
  bool closed = false;
  // Status 800 says the post no longer exists on the service. For a deletion that counts as done,
  // so the window closes and the lists are told to reload. A staged answer serves one request,
  // hence the new one for the next case.
  emulator->respond({{"path", base() + "note/" + n(mine)}, {"json", QJsonObject{{"status", 800}}}});
  model->doDeletePostCompleteDeleteAction([&] { closed = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return closed; }, 20000));
  settle();
  EXPECT_EQ(posted.entries,
            (QStringList{foundation::kPostViewReloadTableNotification, foundation::kPostCreateOrUpdateNotification}));
  EXPECT_EQ(loading, (QList<bool>{true, false}));

  // Refused: "No permission", the window stays.
  closed = false;
  emulator->respond({{"path", base() + "note/" + n(mine)}, {"json", QJsonObject{{"status", 31}}}});
  model->doDeletePostCompleteDeleteAction([&] { closed = true; });
  // The close action must not run here, so there is no flag to wait for and the test lets the
  // model settle instead.
  settle();
  EXPECT_FALSE(closed);
  EXPECT_EQ(errors, QStringList{foundation::localized("No permission")});

  // Bob's post in a group alice administers: the admin call with the group's number.
  localGroup(41, {member("alice", 9)});
  const qint64 bobs = createNote("41", "bob");
  // The right is needed on both sides: the local group lets the model choose the admin call, and
  // this setting lets the service accept it.
  emulator->control("posts.setAdmin", {{"roomId", "41"}, {"userId", n(me())}});
  model->post = postOf(bobs, "41", "bob");
  model->doDeletePostCompleteDeleteAction([&] { closed = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return closed; }, 20000));
  EXPECT_EQ(emulator->lastRequest(base() + "note/").value("rawPath").toString(), base() + "note/admin/41/" + n(bobs));
  for (const QJsonValue& stored : emulator->control("posts.state").toObject().value("notes").toArray())
    EXPECT_NE(stored.toObject().value("noteId").toString(), n(bobs));

  // Neither creator nor admin: nothing is asked and the loading indication stays off.
  loading.clear();
  emulator->clearRequests();
  model->post = postOf(bobs, "2", "bob");
  model->doDeletePostCompleteDeleteAction([&] { closed = true; });
  settle();
  EXPECT_TRUE(emulator->requests(base() + "note/").isEmpty());
  EXPECT_TRUE(loading.isEmpty());
}

// Contacts and groups are mixed in one list of receivers, and each gets the same notice, built
// from the post with its text shortened and one file chosen as the picture.
TEST_F(SinglePostActions, SharingSendsOneShareNoticeToEveryContactAndGroup) {
  const ChatRoomPtr bobRoom = personRoom("bob", idOf("bob"));
  giveContactKey(Contact::readByAccountName("bob"), 302);
  const GroupInfoPtr group = storeGroup({.id = 40});
  // A post of the group room: a video first, then a picture, and a long text.
  const QString text = QString(200, QLatin1Char('x'));
  const QJsonObject json{
      {"noteId", 91},
      {"roomId", "40"},
      {"creatorName", "bob"},
      {"creatorDisplayname", "Bob B"},
      {"likeCount", 2},
      {"payload", posts::PostPayload::encodePayload(posts::PostPayload::postContent(text, "zip-pw"), "40",
                                                    posts::PostPayload::createHashContentKey("bob", "40"))},
      {"files", QJsonArray{QJsonObject{{"objectId", "v1"},
                                       {"thumbObjId", "v1-thumb"},
                                       {"filename", "clip.mp4"},
                                       {"creatorId", 7},
                                       {"size", 10}},
                           QJsonObject{{"objectId", "p1"}, {"filename", "photo.jpg"}, {"creatorId", 7}, {"size", 5}}}},
  };
  const PostPtr post = Post::initWithJSONDic(json);
  // The expected notice comes from the model's own conversion, so the checks at the end pin its
  // fields to literal values.
  const std::optional<QJsonObject> expected = PostMessageInfo::fromPost(post)->toSharePostDict();
  ASSERT_TRUE(expected);

  // The list also holds a null contact and a null group, which must be passed over without
  // stopping the sends to the others.
  BVSinglePostModel::doSendSharePostMessage(
      post, {Contact::readByAccountName("bob"), group, ContactPtr(), std::shared_ptr<GroupInfo>()});
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return roomRows(bobRoom, foundation::kTypePostShared).size() == 1 &&
               groupRows(40, foundation::kTypePostShared).size() == 1;
      },
      20000));
  const QJsonObject toBob = jsonOf(roomRows(bobRoom, foundation::kTypePostShared).first()->text());
  EXPECT_EQ(toBob, *expected);
  EXPECT_EQ(jsonOf(groupRows(40, foundation::kTypePostShared).first()->text()), *expected);
  // The post's text cut to 150, the video standing in as the picture with its thumbnail.
  EXPECT_EQ(toBob.value("note_id").toInteger(), 91);
  EXPECT_EQ(toBob.value("msg").toString(), QString(150, QLatin1Char('x')));
  EXPECT_EQ(toBob.value("file_count").toInteger(), 2);
  EXPECT_EQ(toBob.value("like_count").toInteger(), 2);
  EXPECT_EQ(toBob.value("img").toObject().value("object_id").toString(), "v1-thumb");
  EXPECT_EQ(toBob.value("img").toObject().value("file_name").toString(), "clip.mp4.jpg");
  EXPECT_EQ(toBob.value("img").toObject().value("zip_password").toString(), "zip-pw");
}

}  // namespace
}  // namespace singleposttest
