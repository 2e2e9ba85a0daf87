/*
 * Runs the GroupChat lookups, updates, counts and queues against real rows in the signed-in
 * account's database. A test writes rows with row(), peerRow() and albumItem(), calls a query or
 * update, then compares ids or looks at the stored row through reread(). The setup callback runs
 * before the row is created, so its changes reach the table; the returned record does not follow
 * later updates, which is why reread() is needed. Calls that take a Connection run inside inDB(),
 * while the forms without one are called outside it. The hub's queued and duedated lists show what
 * an update announced.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "GroupChatQueriesSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/shell/FeatureControl.h"

using database::Connection;
using groupqtest::networkNow;

class GroupChatQueriesTest : public groupqtest::QueriesTest {};

TEST_F(GroupChatQueriesTest, LookupsFindTheLastMatchingRowByTheirKeys) {
  // tr_time (100) and time (1000) differ on purpose, so that a lookup comparing the wrong one
  // finds nothing.
  GroupChatPtr shown = row([](GroupChat& c) {
    c.tr_id = 5;
    c.tr_time = 100.0;
    c.time = 1000.0;
    c.global_id = 77;
  });
  GroupChatPtr hidden = peerRow([](GroupChat& c) {
    c.tr_id = 6;
    c.tr_time = 200.0;
    c.show = 0;
    c.global_id = 78;
  });
  // Two rows share tr_id 9; the lookup further down must return the one written later.
  row([](GroupChat& c) { c.tr_id = 9; });
  GroupChatPtr laterTwin = row([](GroupChat& c) { c.tr_id = 9; });

  // read() by id skips hidden rows, with or without a connection, whereas readTrid() with a sender
  // finds them.
  EXPECT_EQ(idOf(GroupChat::read(idOf(shown))), idOf(shown));
  EXPECT_EQ(GroupChat::read(idOf(hidden)), nullptr);
  inDB([&](Connection& db) {
    EXPECT_EQ(idOf(GroupChat::read(idOf(shown), db)), idOf(shown));
    EXPECT_EQ(GroupChat::read(idOf(hidden), db), nullptr);
    EXPECT_EQ(idOf(GroupChat::readTrid(6, 200.0, QStringLiteral("peer"), db)), idOf(hidden));
  });

  // With a sender given, a tr_time of 0 switches the time test off: the row holds 200.0 and is
  // still found. A non-zero value must match, so 201.0 finds nothing below.
  EXPECT_EQ(idOf(GroupChat::readTrid(6, 0, QStringLiteral("peer"))), idOf(hidden));  // shown or hidden
  EXPECT_EQ(GroupChat::readTrid(6, 0), nullptr);                                     // shown only
  // Without a sender the second argument is matched against fromDevice: row() stores 1, so 1 finds
  // this row and 0 does not.
  EXPECT_EQ(idOf(GroupChat::readTrid(5, 1)), idOf(shown));
  EXPECT_EQ(GroupChat::readTrid(5, 0), nullptr);
  // The third argument is held against time (1000.0), not tr_time (100.0); half a second more
  // finds nothing.
  EXPECT_EQ(idOf(GroupChat::readTrid(5, 1, 1000.0)), idOf(shown));
  EXPECT_EQ(GroupChat::readTrid(5, 1, 1000.5), nullptr);
  EXPECT_EQ(idOf(GroupChat::readTrid(6, 200.0, QStringLiteral("peer"))), idOf(hidden));
  EXPECT_EQ(GroupChat::readTrid(6, 201.0, QStringLiteral("peer")), nullptr);
  EXPECT_EQ(idOf(GroupChat::readTrid(9, 1)), idOf(laterTwin));

  EXPECT_EQ(idOf(GroupChat::readByGlobalID(78, std::nullopt)), idOf(hidden));
  // The optional second argument narrows the match: the hidden peer row answers to 0 and to
  // nullopt but not to 1, and the shown own row answers to 1 but not to 0.
  EXPECT_EQ(idOf(GroupChat::readByGlobalID(78, 0)), idOf(hidden));
  EXPECT_EQ(GroupChat::readByGlobalID(78, 1), nullptr);
  EXPECT_EQ(GroupChat::readByGlobalID(77, 0), nullptr);
  EXPECT_EQ(idOf(GroupChat::readByGlobalID(77, 1)), idOf(shown));
}

TEST_F(GroupChatQueriesTest, ExistenceChecksAndTheReceiverList) {
  // Hidden on purpose: the existence check must still find this message, or one that was removed
  // from view would count as new when it arrives again.
  peerRow([](GroupChat& c) {
    c.tr_id = 5;
    c.tr_time = 100.0;
    c.show = 0;
  });
  row([](GroupChat& c) {
    c.tr_id = 7;
    c.messageType = GroupChat::kTypeAnnouncement;
  });
  EXPECT_TRUE(GroupChat::checkMsgExist(100.0, 5, QStringLiteral("peer")));
  // Time, tr_id and sender must match together; changing one of them is enough to miss.
  EXPECT_FALSE(GroupChat::checkMsgExist(101.0, 5, QStringLiteral("peer")));
  EXPECT_FALSE(GroupChat::checkMsgExist(100.0, 5, accountName));
  inDB([&](Connection& db) {
    EXPECT_TRUE(GroupChat::checkMsgExist(100.0, 5, QStringLiteral("peer"), db));
    EXPECT_TRUE(GroupChat::checkAnnounceExistTrid(7, db));
    // tr_id 5 does exist, but on a hidden text row, so it is not an announcement.
    EXPECT_FALSE(GroupChat::checkAnnounceExistTrid(5, db));
  });

  struct Case {
    QString list;
    QString name;
    bool expected;
  };
  // The list is cut at commas and compared piece by piece, in full and with case: "bobby" and
  // "Bob" do not match "bob". A lone "*" admits anyone, and an empty list admits nobody.
  const QList<Case> cases = {
      {QStringLiteral("amy,bob,cat"), QStringLiteral("bob"), true},
      {QStringLiteral("amy, bob"), QStringLiteral("bob"), false},  // the blank stays part of the piece
      {QStringLiteral("*"), QStringLiteral("anyone"), true},
      {QString(), QStringLiteral("bob"), false},
      {QStringLiteral("Bob"), QStringLiteral("bob"), false},
      {QStringLiteral("bobby"), QStringLiteral("bob"), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GroupChat::checkReceiverListStr(c.list, c.name), c.expected) << c.list.toStdString();
}

TEST_F(GroupChatQueriesTest, HidingByDeleteTimeHidesStrictlyOlderShownRowsWithTheirFiles) {
  const double cut = 1700000000.0;
  const QString thumb = mediaFile("old-thumb.jpg");
  const QString image = mediaFile("old.jpg");
  // Exactly at the cut, to pin down the strict comparison: this row must stay.
  GroupChatPtr atCut = peerRow([&](GroupChat& c) { c.server_time = cut; });
  // This row gets its age from time, while the other group's row below gets it from server_time
  // and keeps a current time. Both are hidden in the end, so a set server_time counts ahead of
  // time.
  GroupChatPtr older = peerRow([&](GroupChat& c) {
    c.time = cut - 1;
    c.messageType = GroupChat::kTypeImage;
    c.setText(QStringLiteral("{\"thumb_path\":\"old-thumb.jpg\",\"image_path\":\"old.jpg\"}"));
  });
  GroupChatPtr newer = peerRow([&](GroupChat& c) { c.time = cut + 1; });
  GroupChatPtr otherGroup = peerRow([&](GroupChat& c) {
    c.setGroupID(kOtherGroup);
    c.server_time = cut - 100;
  });

  // Taken before the call because hiding stamps the current time as due date; the check below
  // allows one second of slack.
  const double before = networkNow();
  inDB([&](Connection& db) { GroupChat::hideByGroupid(kGroup, cut, true, db); });

  EXPECT_EQ(reread(*atCut)->show, 1);
  EXPECT_EQ(reread(*newer)->show, 1);
  EXPECT_EQ(reread(*otherGroup)->show, 1);
  const GroupChatPtr hidden = reread(*older);
  EXPECT_EQ(hidden->show, 0);
  // Hiding does more than clear show: it also changes the kind and empties the text, so the file
  // names cannot be read from the row afterwards.
  EXPECT_EQ(hidden->messageType, GroupChat::kTypeHidden);
  EXPECT_EQ(hidden->text(), QStringLiteral(""));
  ASSERT_TRUE(hidden->dueDate);
  EXPECT_GE(*hidden->dueDate, before - 1);
  // The files are deleted in the background, so the test waits for both to vanish instead of
  // looking once.
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(thumb) && !QFileInfo::exists(image); }));
  // The true passed above announces hidden rows; one row was hidden, so one is queued.
  ASSERT_EQ(hub->queued.size(), 1u);
  EXPECT_EQ(hub->queued.front()->chatId(), older->chatId());

  // Every group, without telling the interface.
  inDB([&](Connection& db) { GroupChat::hideByDeleteTime(cut, false, db); });
  // Now the other group's row goes too, since this form has no group filter. The queue still holds
  // the single entry of the first call.
  EXPECT_EQ(reread(*otherGroup)->show, 0);
  EXPECT_EQ(reread(*atCut)->show, 1);
  EXPECT_EQ(hub->queued.size(), 1u);
}

TEST_F(GroupChatQueriesTest, HidingAWholeGroupKeepsDueDatesAndHidesItsAlbumItems) {
  // A due date set beforehand must survive; replacing it with the current time would lose 5000.0.
  GroupChatPtr due = peerRow([](GroupChat& c) { c.dueDate = 5000.0; });
  GroupChatPtr other = peerRow([](GroupChat& c) { c.setGroupID(kOtherGroup); });
  albumItem(QStringLiteral("al"), kGroup, 0, 1, 1);
  albumItem(QStringLiteral("room"), kGroup, 0, 1, 0);  // a one-to-one room with the same id

  inDB([&](Connection& db) { GroupChat::hideByGroupid(kGroup, db); });
  const GroupChatPtr hidden = reread(*due);
  EXPECT_EQ(hidden->show, 0);
  EXPECT_EQ(hidden->messageType, GroupChat::kTypeHidden);
  EXPECT_EQ(hidden->dueDate, 5000.0);
  // This form takes no announce flag and queues nothing.
  EXPECT_TRUE(hub->queued.empty());
  EXPECT_EQ(reread(*other)->show, 1);
  // Album items are matched by room id together with is_group, so the item of the one-to-one room
  // 11 stays shown.
  EXPECT_EQ(scalar(QStringLiteral("SELECT show FROM AlbumMedia WHERE album_id='al'")), 0);
  EXPECT_EQ(scalar(QStringLiteral("SELECT show FROM AlbumMedia WHERE album_id='room'")), 1);

  GroupChat::hideByGroupid(kOtherGroup);  // self-contained form
  EXPECT_EQ(reread(*other)->show, 0);
  EXPECT_EQ(reread(*other)->messageType, GroupChat::kTypeHidden);
}

TEST_F(GroupChatQueriesTest, ReadingAGroupMarksItsKindsReadAndLeavesTheOthers) {
  struct Case {
    const char* name;
    int kind;
    int status;
    bool withText;
    int show;
    bool read;
  };
  // The columns are name, kind, status, payload present, show and whether the row ends up read.
  // Plain text needs both a payload and show 1, while kinds 402 and 301 are marked even when
  // hidden and empty. Kind 101 is marked at status 0 but not at 1. Calls, albums, reactions and
  // kind 104 stay unread.
  const QList<Case> cases = {
      {"text", 0, 2, true, 1, true},
      {"text without payload", 0, 2, false, 1, false},
      {"hidden text", 0, 2, true, 0, false},
      {"voice", 3, 2, true, 1, true},
      {"decode failed", 402, -2, false, 0, true},
      {"sticker", 33, 0, true, 1, true},
      {"notice 101 at 0", 101, 0, true, 1, true},
      {"notice 101 at 1", 101, 1, true, 1, false},
      {"contact card", 34, 0, true, 1, true},
      {"kind 301 without payload", 301, 0, false, 0, true},
      {"announcement", 4, 0, true, 1, true},
      {"kanban 909", 909, 0, true, 1, true},
      {"call", 1, 0, true, 1, false},
      {"album", 9, 0, true, 1, false},
      {"reaction", 200, 0, true, 1, false},
      {"kind 104", 104, 0, true, 1, false},
  };
  QList<GroupChatPtr> rows;
  for (const Case& c : cases) {
    rows.append(row([&](GroupChat& r) {  // own rows: there is no sender test
      r.messageType = c.kind;
      r.sendStatus = c.status;
      r.show = c.show;
      if (!c.withText) r.setText(QString());
    }));
  }
  GroupChatPtr otherGroup = peerRow([](GroupChat& c) { c.setGroupID(kOtherGroup); });
  // Cleared first, so that finding it true afterwards proves that reading the group raised it.
  DataBaseManager::instance().setChatRoomDataUpdate(false);

  GroupChat::readGroupChatByGroupID(kGroup);
  // Rows were appended in case order, so the index pairs a row with its case.
  for (qsizetype i = 0; i < cases.size(); ++i)
    EXPECT_EQ(reread(*rows.at(i))->readCount, cases.at(i).read ? 1 : 0) << cases.at(i).name;
  EXPECT_EQ(reread(*otherGroup)->readCount, 0);
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());
}

TEST_F(GroupChatQueriesTest, ReadOnAnotherDeviceStartsTimersUnlessAskedToAvoidThem) {
  // A minute in the past, so that a 10-second timer counted from it has already run out.
  const double readTime = networkNow() - 60;
  GroupChatPtr burn = peerRow([&](GroupChat& c) {
    c.time = readTime - 5;
    c.readToDeleteTime = 10;
  });
  GroupChatPtr plain = peerRow([&](GroupChat& c) { c.time = readTime - 5; });
  GroupChatPtr later = peerRow([&](GroupChat& c) { c.time = readTime + 30; });
  GroupChatPtr own = row([&](GroupChat& c) { c.time = readTime - 5; });

  inDB([&](Connection& db) {
    // Of the two peer rows before the read time, just the one with a read-to-delete time is
    // listed.
    EXPECT_EQ(idsOf(GroupChat::userUnreadBurnMsgByTime(readTime, kGroup, QStringLiteral("peer"), db)),
              QSet<qint64>{idOf(burn)});
    // With true, a single row that would start a timer stops the whole update: the plain row stays
    // unread as well, although it has no timer.
    GroupChat::updateMsgReadCountByTime(readTime, kGroup, accountName, true, db);
  });
  // A timer would start: nothing at all is written.
  EXPECT_FALSE(reread(*burn)->burnTime);
  EXPECT_EQ(reread(*plain)->readCount, 0);
  EXPECT_TRUE(hub->duedated.empty());

  inDB([&](Connection& db) { GroupChat::updateMsgReadCountByTime(readTime, kGroup, accountName, false, db); });
  const GroupChatPtr burnt = reread(*burn);
  // The timer runs from the moment of reading on the other device, not from now: readTime + 10 is
  // about 50 seconds ago, which is why the row is hidden in the same call.
  EXPECT_EQ(burnt->burnTime, readTime + 10);
  EXPECT_EQ(burnt->dueDate, readTime + 10);
  EXPECT_EQ(burnt->show, 0);  // its burn time has passed already
  EXPECT_EQ(burnt->messageType, GroupChat::kTypeHidden);
  EXPECT_EQ(burnt->readCount, 1);
  ASSERT_EQ(hub->duedated.size(), 1u);
  EXPECT_EQ(hub->duedated.front()->chatId(), burn->chatId());
  EXPECT_EQ(reread(*plain)->readCount, 1);
  // Written 30 seconds after the read time, so that reading cannot have covered it.
  EXPECT_EQ(reread(*later)->readCount, 0);
  // Own rows are left out through the account name passed in, even though this one is old enough.
  EXPECT_EQ(reread(*own)->readCount, 0);
  inDB([&](Connection& db) {
    // Once marked read and hidden, the row no longer appears, so its timer is not started a second
    // time.
    EXPECT_TRUE(GroupChat::userUnreadBurnMsgByTime(readTime, kGroup, QStringLiteral("peer"), db).isEmpty());
  });
}

TEST_F(GroupChatQueriesTest, UnreadCountsFollowMembershipVisibilityAndAlbumItems) {
  // Checked first because the count of 4 below includes a hidden row with status -2.
  ASSERT_TRUE(FeatureControl::instance().showNeedDecodeMsg());
  // The second value is relation and the third is type: kGroup is joined and ordinary, kOtherGroup
  // is not joined and is of the anonymous type.
  group(kGroup, 1, 0);
  group(kOtherGroup, 0, 1);
  peerRow();
  peerRow();
  row();  // own unread row
  peerRow([](GroupChat& c) {
    c.show = 0;
    c.sendStatus = -2;
  });
  peerRow([](GroupChat& c) { c.readCount = 1; });
  peerRow([](GroupChat& c) { c.setGroupID(kOtherGroup); });
  for (int i = 0; i < 3; ++i) albumItem(QStringLiteral("a"), kGroup, 0, 1, 1, i);
  albumItem(QStringLiteral("b"), 13, 0, 1, 1);
  albumItem(QStringLiteral("b"), 13, 0, 1, 1, 1);

  // The four are two peer rows, the own unread row and the hidden undecrypted one. The peer row
  // with readCount 1 is left out.
  EXPECT_EQ(GroupChat::unreadMessagesByGroup(kGroup), 4);  // the hidden undecrypted row counts here
  inDB([&](Connection& db) {
    EXPECT_EQ(GroupChat::unreadMessagesWithDB(db), 2);  // not own rows, not hidden, member groups only
    // The anonymous total counts the other group's row although its relation is 0, so membership
    // is not required here.
    EXPECT_EQ(GroupChat::unreadAnonymousMessagesWithDB(db), 1);
    EXPECT_EQ(GroupChat::unreadMessagesByGroup(kGroup, db), 4);
    // Album items are added to the messages of their group: 11 has 4 + 3 = 7. Group 13 has neither
    // a message nor a GroupInfo row, yet its two items give it an entry.
    const QMap<QString, int> expected = {
        {QStringLiteral("11"), 7}, {QStringLiteral("12"), 1}, {QStringLiteral("13"), 2}};
    EXPECT_EQ(GroupChat::unreadMessagesGroupByGroupIDWithDataBase(db), expected);
  });
}

TEST_F(GroupChatQueriesTest, UnacknowledgedOwnMessagesOlderThanTheWindowCountPerGroup) {
  group(kGroup, 1, 0);
  group(kOtherGroup, 1, 1, QStringLiteral("anon-me"));
  // One second past the 302-second limit, so these rows count as expired.
  const double old = networkNow() - 303;
  auto own = [&](int kind, int status, const std::function<void(GroupChat&)>& more = {}) {
    row([&](GroupChat& c) {
      c.messageType = kind;
      c.sendStatus = status;
      c.time = old;
      // Runs last, so a case can override the old time or another default set just above.
      if (more) more(c);
    });
  };
  own(GroupChat::kTypeImage, 2);                                                     // counts
  own(GroupChat::kTypeImage, 3);                                                     // finished
  own(GroupChat::kTypeImage, 2, [](GroupChat& c) { c.time = networkNow() - 100; });  // still in the window
  own(GroupChat::kTypeImage, 2, [](GroupChat& c) { c.fromDevice = 0; });             // another client's
  own(GroupChat::kTypeImage, 2, [](GroupChat& c) { c.global_id = 9; });              // acknowledged
  own(GroupChat::kTypeVideo, GroupChat::kStatusUploadCancelled);                     // counts
  own(GroupChat::kTypeText, 1, [](GroupChat& c) {                                    // counts: anonymous name
    c.setGroupID(kOtherGroup);
    c.sender = QStringLiteral("anon-me");
  });
  own(GroupChat::kTypeText, 1, [](GroupChat& c) { c.setGroupID(kOtherGroup); });  // account name there

  inDB([&](Connection& db) {
    // Group 11 has the image at status 2 and the cancelled video. In group 12 the own sender is
    // the anonymous name, so the row sent under the account name is not recognised as own there.
    const QMap<QString, int> expected = {{QStringLiteral("11"), 2}, {QStringLiteral("12"), 1}};
    EXPECT_EQ(GroupChat::expiredMessagesCountGroupByGroupId(accountName, db), expected);
  });
}

TEST_F(GroupChatQueriesTest, MentionNeedsTheAtSignTheNameAndABlank) {
  // The name ends the message, so a quotation mark follows it instead of a blank, and this must
  // not count as a mention.
  peerRow([](GroupChat& c) { c.setText(QStringLiteral("{\"msg\":\"see you @Bob\"}")); });
  row([](GroupChat& c) { c.setText(QStringLiteral("{\"msg\":\"@Bob own rows never count\"}")); });
  peerRow([](GroupChat& c) {
    c.setGroupID(kOtherGroup);
    c.sender = QStringLiteral("carol");
    c.setText(QStringLiteral("{\"msg\":\"hello @Bob see this\"}"));
  });
  inDB([&](Connection& db) {
    // Both rows of kGroup fail: one lacks the blank and the other is the account's own.
    EXPECT_TRUE(GroupChat::getMentionUserName(kGroup, accountName, QStringLiteral("Bob"), db).isNull());
    EXPECT_EQ(GroupChat::getMentionUserName(kOtherGroup, accountName, QStringLiteral("Bob"), db),
              QStringLiteral("carol"));
    // The name is compared with case, so "bob" does not find "@Bob".
    EXPECT_TRUE(GroupChat::getMentionUserName(kOtherGroup, accountName, QStringLiteral("bob"), db).isNull());
  });
}

TEST_F(GroupChatQueriesTest, ResendQueuesKeepOwnPendingRowsOfThisClientInTheWindow) {
  const QString uuid = QStringLiteral("device-A");
  auto pending = [&](int kind, int status, const std::function<void(GroupChat&)>& more = {}) {
    return row([&](GroupChat& c) {
      c.messageType = kind;
      c.sendStatus = status;
      // 290 seconds leaves room inside the 302-second window while the test runs. The first text
      // at 295 is still in it, and the second at 303 is out.
      c.time = networkNow() - 290;
      if (more) more(c);
    });
  };
  GroupChatPtr text = pending(GroupChat::kTypeText, 1, [](GroupChat& c) { c.time = networkNow() - 295; });
  pending(GroupChat::kTypeText, 1, [](GroupChat& c) { c.time = networkNow() - 303; });
  pending(GroupChat::kTypeText, 1, [](GroupChat& c) { c.fromUUID = QStringLiteral("device-B"); });
  pending(GroupChat::kTypeText, 1, [](GroupChat& c) { c.show = 0; });
  GroupChatPtr gif = pending(GroupChat::kTypeGif, -1);
  GroupChatPtr sticker = pending(GroupChat::kTypeSticker, 0);
  // One step beyond the sticker above; the sticker queue takes status 0 and must leave this one
  // out.
  pending(GroupChat::kTypeSticker, 1);
  // The two images stand for the two queues: status 2 waits to be published, status 0 still has to
  // be uploaded. Mixing them up would upload a photo again or publish one without its file.
  GroupChatPtr photo = pending(GroupChat::kTypeImage, 2);
  GroupChatPtr photoToUpload = pending(GroupChat::kTypeImage, 0);
  GroupChatPtr file = pending(GroupChat::kTypeFile, 0);
  pending(GroupChat::kTypeFile, 0, [](GroupChat& c) { c.fromDevice = 0; });
  GroupChatPtr video = pending(GroupChat::kTypeVideo, 3);
  GroupChatPtr card = pending(GroupChat::kTypeContactCard, 0);
  GroupChatPtr reaction = pending(200, 1);

  inDB([&](Connection& db) {
    EXPECT_EQ(idsOf(GroupChat::unPublishToServerMessagesWithDB(db, accountName, uuid)), QSet<qint64>{idOf(text)});
    // Another account name yields nothing, even though the rows are pending.
    EXPECT_TRUE(GroupChat::unPublishToServerMessagesWithDB(db, QStringLiteral("peer"), uuid).isEmpty());
    EXPECT_EQ(idsOf(GroupChat::unPublishToServerGIFMessagesWithDB(db, accountName)), QSet<qint64>{idOf(gif)});
    EXPECT_EQ(idsOf(GroupChat::unPublishToServerStickerMessagesWithDB(db, accountName)), QSet<qint64>{idOf(sticker)});
    EXPECT_EQ(idsOf(GroupChat::unUploadPhotoToServerPhotoMessagesWithDB(db, accountName, uuid)),
              QSet<qint64>{idOf(photoToUpload)});
    EXPECT_EQ(idsOf(GroupChat::unUploadFileToServerFileMessagesWithDB(db, accountName)), QSet<qint64>{idOf(file)});
    // The one file of this device is at status 0 and belongs to the upload list; the one video is
    // at 3 and belongs to the publish list. The opposite lists must therefore be empty.
    EXPECT_TRUE(GroupChat::unPublishToServerFileMessagesWithDB(db, accountName).isEmpty());
    EXPECT_TRUE(GroupChat::unUploadToServerVideoMessagesWithDB(db, accountName).isEmpty());
    EXPECT_EQ(idsOf(GroupChat::unPublishToServerContactInfoMessagesWithDB(db, accountName)), QSet<qint64>{idOf(card)});
    EXPECT_EQ(idsOf(GroupChat::unPublishToServerFeedbackMessagesWithDB(db, accountName)), QSet<qint64>{idOf(reaction)});

    // The uploaded-not-published lists hold records with the row id alone.
    const QList<GroupChatPtr> photos = GroupChat::unPublishToServerPhotoMessagesWithDB(db, accountName, uuid);
    ASSERT_EQ(photos.size(), 1);
    EXPECT_EQ(idOf(photos.front()), idOf(photo));
    // Null here means the field was not loaded, so a caller has to read the row by its id before
    // using the sender or the kind.
    EXPECT_TRUE(photos.front()->sender.isNull());
    EXPECT_FALSE(photos.front()->messageType);
    EXPECT_EQ(idsOf(GroupChat::unPublishToServerVideoMessagesWithDB(db, accountName)), QSet<qint64>{idOf(video)});
  });
}

TEST_F(GroupChatQueriesTest, MaintenanceListsOfUnfinishedRows) {
  // A week old and still listed: unlike the resend queues, this list has no time window.
  GroupChatPtr video = row([](GroupChat& c) {
    c.messageType = GroupChat::kTypeVideo;
    c.sendStatus = 0;
    c.time = networkNow() - 7 * 86400;
  });
  row([](GroupChat& c) {
    c.messageType = GroupChat::kTypeVideo;
    c.sendStatus = 0;
    c.fromDevice = 0;
  });
  // Status -2 is what selects this row; being hidden does not exclude it.
  GroupChatPtr undecoded = peerRow([](GroupChat& c) {
    c.sendStatus = -2;
    c.show = 0;
  });
  // Same status, but the kind already marks it as failed, so it is not offered for decoding again.
  peerRow([](GroupChat& c) {
    c.sendStatus = -2;
    c.messageType = GroupChat::kTypeDecodeFailed;
  });
  GroupChatPtr otherUndecoded = peerRow([](GroupChat& c) {
    c.sendStatus = -2;
    c.setGroupID(kOtherGroup);
  });
  GroupChatPtr voice = peerRow([](GroupChat& c) {
    c.messageType = GroupChat::kTypeVoice;
    c.sendStatus = -1;
  });
  // Status 0 keeps this row off the undecoded lists; with hash_type 4 it belongs to the failures
  // to report, hidden or not.
  GroupChatPtr failed = peerRow([](GroupChat& c) {
    c.sendStatus = 0;
    c.hash_type = 4;
    c.show = 0;
    c.tr_id = 31;
    c.tr_time = 32.0;
  });

  EXPECT_EQ(idsOf(GroupChat::unConvertedToMp4VideoMessages()), QSet<qint64>{idOf(video)});
  const QList<GroupChatPtr> toReport = GroupChat::unPublishDecodeFailToServerMessages();
  ASSERT_EQ(toReport.size(), 1);
  EXPECT_EQ(idOf(toReport.front()), idOf(failed));
  EXPECT_EQ(toReport.front()->tr_id, 31);
  EXPECT_EQ(toReport.front()->tr_time, 32.0);
  EXPECT_EQ(toReport.front()->sender, QStringLiteral("peer"));
  EXPECT_EQ(toReport.front()->groupID(), kGroup);
  EXPECT_TRUE(toReport.front()->text().isNull());  // only the reported columns
  inDB([&](Connection& db) {
    EXPECT_EQ(idsOf(GroupChat::unDecodeMessagesWithDB(db)), (QSet<qint64>{idOf(undecoded), idOf(otherUndecoded)}));
    EXPECT_EQ(idsOf(GroupChat::unDecodeMessagesWithGroup(kGroup, db)), QSet<qint64>{idOf(undecoded)});
    EXPECT_EQ(idsOf(GroupChat::unDownloadVoiceMessagesWithDB(db)), QSet<qint64>{idOf(voice)});
    // The voice row is in kGroup, so asking for the other group must find nothing.
    EXPECT_EQ(idsOf(GroupChat::unDownloadVoiceMessagesByGroupID(kOtherGroup, db)), QSet<qint64>{});
  });
}

TEST_F(GroupChatQueriesTest, DueRowsLeaveOutRemovedOnesAndCarryAlbumItems) {
  const double past = networkNow() - 10;
  GroupChatPtr due = peerRow([&](GroupChat& c) { c.dueDate = past; });
  GroupChatPtr album = peerRow([&](GroupChat& c) {
    c.dueDate = past;
    c.messageType = GroupChat::kTypeAlbum;
    // Album items are attached through this value, which equals their album_id.
    c.unique_id = QStringLiteral("alb-1");
  });
  // This row and the next three each break a single condition while staying otherwise due: hidden,
  // kind hidden, kind removed by timer, and a due date still ahead.
  peerRow([&](GroupChat& c) {
    c.dueDate = past;
    c.show = 0;
  });
  peerRow([&](GroupChat& c) {
    c.dueDate = past;
    c.messageType = GroupChat::kTypeHidden;
  });
  peerRow([&](GroupChat& c) {
    c.dueDate = past;
    c.messageType = GroupChat::kTypeRemovedByTimer;
  });
  peerRow([&](GroupChat& c) { c.dueDate = networkNow() + 3600; });
  albumItem(QStringLiteral("alb-1"), kGroup, 0, 1, 1, 0);
  albumItem(QStringLiteral("alb-1"), kGroup, 0, 1, 1, 1);
  // The third item is hidden, so the album must come back with 2 items and not 3.
  albumItem(QStringLiteral("alb-1"), kGroup, 0, 0, 1, 2);

  inDB([&](Connection& db) {
    const QList<GroupChatPtr> rows = GroupChat::listDuedateOverTimeMessages(networkNow(), db);
    EXPECT_EQ(idsOf(rows), (QSet<qint64>{idOf(due), idOf(album)}));
    // Items are loaded for the album kind; the text row's list stays empty.
    for (const GroupChatPtr& r : rows) EXPECT_EQ(r->medias.size(), r->messageType == GroupChat::kTypeAlbum ? 2 : 0);
  });
}

TEST_F(GroupChatQueriesTest, UnplayedVoiceOfTheLastDayNewestFirst) {
  auto voice = [&](const std::function<void(GroupChat&)>& more) {
    return peerRow([&](GroupChat& c) {
      c.messageType = GroupChat::kTypeVoice;
      c.playStatus = 0;
      c.server_time = networkNow() - 100;
      // Called after the defaults, so a case can replace the server time, play status or sender.
      more(c);
    });
  };
  GroupChatPtr older = voice([](GroupChat& c) { c.server_time = networkNow() - 3600; });
  GroupChatPtr newer = voice([](GroupChat&) {});
  // Its time is current, but without a server time the row is left out; the day is measured on
  // server_time alone.
  voice([](GroupChat& c) { c.server_time.reset(); });
  // A day is 86,400 seconds, so this one is 100 seconds too old.
  voice([](GroupChat& c) { c.server_time = networkNow() - 86500; });
  voice([](GroupChat& c) { c.playStatus = 1; });
  voice([&](GroupChat& c) { c.sender = accountName; });
  // Compared as a list and not as a set, because the order matters: the later row comes first
  // although both are unplayed.
  EXPECT_EQ(idListOf(GroupChat::listUnplayVoiceMessage(kGroup)), (QList<qint64>{idOf(newer), idOf(older)}));
}

TEST_F(GroupChatQueriesTest, RepairingTheLastMessageMovesItBackOrToNone) {
  GroupChatPtr remaining = peerRow([](GroupChat& c) { c.server_time = 1500; });
  GroupChatPtr last = peerRow([](GroupChat& c) { c.server_time = 2000; });
  inDB([&](Connection& db) {
    // Written directly so that the group starts out pointing at the later message, with the
    // matching update time.
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral(
            "INSERT INTO GroupInfo (id, relation, type, last_msg_id, last_update_time) VALUES (?, 1, 0, ?, ?)"),
        {kGroup, idOf(last), 2000.0}));
  });
  auto lastMessageId = [&] { return scalar(QStringLiteral("SELECT last_msg_id FROM GroupInfo WHERE id=?"), {kGroup}); };

  remaining->updateGroupLastMessageid();  // not the last message: nothing is written
  EXPECT_EQ(lastMessageId(), idOf(last));

  inDB([&](Connection& db) {
    // Plain SQL hides the row without going through GroupChat, so the repair below is the step
    // that moves the pointer.
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE GroupMessage SET show=0 WHERE id=?"), {idOf(last)}));
  });
  // The record still has the id the group points at, so the repair runs and picks the newest row
  // still shown. Its server time, 1500, becomes the group's update time in place of 2000.
  last->updateGroupLastMessageid();
  EXPECT_EQ(lastMessageId(), idOf(remaining));
  EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(last_update_time AS INTEGER) FROM GroupInfo WHERE id=?"), {kGroup}),
            1500);

  inDB([&](Connection& db) {
    // The row is gone but the record in memory keeps its id, and that is what the repair compares
    // with the group's last message.
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM GroupMessage WHERE id=?"), {idOf(remaining)}));
    remaining->updateGroupLastMessageidWithDB(db);
  });
  // With no shown message left to fall back on, the id becomes -1.
  EXPECT_EQ(lastMessageId(), -1);
}
