// Single-column writes of the group row, the last-message bookkeeping, removal and the photo
// file, on a real keyed account database.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "GroupInfoTestSupport.h"
#include "TestSupport.h"
#include "core/groups/GroupChat.h"
#include "core/transfer/DNMRMediaFileManager.h"

using database::Connection;
using namespace groupinfotest;

class GroupInfoUpdatesTest : public GroupInfoTest {
 public:
  void onHandle(const std::function<void(Connection&)>& block) { inDB(block); }

 protected:
  static void drainMedia() {
    DNMRMediaFileManager::instance().queue()->sync([] {});
  }
  static QByteArray fileData(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // A group photo file as the readers of group photos look for it.
  static QString photoFile(const QString& key) {
    const QString path = DNMRMediaFileManager::getProfilePathByFileName(key);
    // The avatar folder, as the program makes it when it starts.
    DNMRMediaFileManager::instance().createBasicFolder();
    drainMedia();
    EXPECT_TRUE(DNMRMediaFileManager::instance().saveData(QByteArray("photo"), path));
    return path;
  }
  qint64 keyRows(qint64 groupId) {
    qint64 n = -1;
    inDB([&](Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT count(*) FROM GroupKey WHERE group_id = ?"), {groupId});
      if (rs.next()) n = rs.longLongIntForColumn(0);
      rs.close();
    });
    return n;
  }
};

TEST_F(GroupInfoUpdatesTest, SettersWriteTheirColumnAndRaiseTheirFlags) {
  GroupInfoPtr g = group(1);
  store(g);
  struct Case {
    const char* name;
    std::function<void(GroupInfo&)> set;
    std::function<void(GroupInfo&, GroupInfoUpdatesTest&)> write;
    const char* column;
    QVariant expected;
    bool chatList, contacts, favorites;
  };
  auto handle = [](void (GroupInfo::*form)(Connection&)) {
    return [form](GroupInfo& gi, GroupInfoUpdatesTest& t) { t.onHandle([&](Connection& db) { (gi.*form)(db); }); };
  };
  auto queue = [](void (GroupInfo::*form)()) { return [form](GroupInfo& gi, GroupInfoUpdatesTest&) { (gi.*form)(); }; };
  const QList<Case> cases = {
      {"status", [](GroupInfo& x) { x.joinStaus = -1; }, queue(&GroupInfo::updateJoinStatus), "status", -1, true, true,
       true},
      {"mute", [](GroupInfo& x) { x.mute = true; }, queue(&GroupInfo::updateMute), "mute", 1, true, true, true},
      {"no_read", [](GroupInfo& x) { x.noRead = true; }, queue(&GroupInfo::updateNoRead), "no_read", 1, true, true,
       true},
      {"favorite", [](GroupInfo& x) { x.favorite = true; }, queue(&GroupInfo::updateFavorite), "favorite", 1, true,
       true, true},
      {"favorite handle", [](GroupInfo& x) { x.favorite = false; }, handle(&GroupInfo::updateFavoriteWithDB),
       "favorite", 0, false, false, false},
      {"title", [](GroupInfo& x) { x.groupName = QStringLiteral("T"); }, queue(&GroupInfo::updateTitle), "group_name",
       "T", true, true, false},
      {"photo", [](GroupInfo& x) { x.photoKey = QStringLiteral("pk"); }, queue(&GroupInfo::updatePhotoKey), "photo_key",
       "pk", true, true, true},
      {"members", [](GroupInfo& x) { x.memberList = QStringLiteral("[]"); }, handle(&GroupInfo::updateMemberListWithDB),
       "member_list", "[]", true, true, false},
      {"speak", [](GroupInfo& x) { x.speaking_frequency = 30; }, handle(&GroupInfo::updateSpeakFrequencyWithDB),
       "speaking_frequency", 30, true, false, false},
      {"send time", [](GroupInfo& x) { x.last_send_msg_time = 99; }, handle(&GroupInfo::updateLastSendMSGTimeWithDB),
       "last_send_msg_time", 99, true, false, false},
      {"key", [](GroupInfo& x) { x.keyVer = 4; }, queue(&GroupInfo::updateKeyVer), "hash_id", 4, false, false, false},
      {"hash id", [](GroupInfo& x) { x.keyVer = 5; }, queue(&GroupInfo::updateHashID), "hash_id", 5, false, false,
       false},
      {"encrypt", [](GroupInfo& x) { x.encryptMode = QStringLiteral("GROUP_ENCRYPT"); },
       queue(&GroupInfo::updateEncryptMode), "encrypt_mode", "GROUP_ENCRYPT", false, false, false},
      {"relation", [](GroupInfo& x) { x.relation = -1; }, handle(&GroupInfo::updateRelationWithDB), "relation", -1,
       false, false, false},
      {"admin level", [](GroupInfo& x) { x.member_admin_level = 0x201; },
       handle(&GroupInfo::updateMemberAdminLevelWithDB), "member_admin_level", 0x201, false, false, false},
      {"draft",
       [](GroupInfo& x) {
         x.inputText = QStringLiteral("d");
         x.draftServerTime = 8.5;
       },
       handle(&GroupInfo::updateInpuTextAndDraftTimeWithDB), "draft_server_time", 8.5, false, false, false},
      {"bg", [](GroupInfo& x) { x.bgFileName = QStringLiteral("w.png"); }, queue(&GroupInfo::updateChatBGFileName),
       "background_file_name", "w.png", false, false, false},
      {"burn both",
       [](GroupInfo& x) {
         x.burnMsgSwitch = true;
         x.readToDeleteTime = 30;
       },
       queue(&GroupInfo::updateBurnMsgSwitchAndReadDeleteTime), "read_to_delete_second", 30, false, false, false},
      {"sub-group",
       [](GroupInfo& x) {
         x.mainGroupId = 8;
         x.isPrivateGroup = true;
       },
       queue(&GroupInfo::updateMainGroupIdAndIsPrivate), "main_chatroom_id", 8, false, false, false},
      {"disband", [](GroupInfo& x) { x.disbandTimestamp = 1800000000000; },
       handle(&GroupInfo::updateDisbandTimestampWithDB), "disband_timestamp", 1800000000000LL, false, false, false},
      {"highlight", [](GroupInfo& x) { x.highlight = 0; }, queue(&GroupInfo::updateHighlight), "new_invite", 0, false,
       true, false},
      {"last id and show",
       [](GroupInfo& x) {
         x.lastReceiveMessageId = 17;
         x.showInChatroomList = true;
       },
       queue(&GroupInfo::updateLastMessageIDAndShowInChatRoom), "last_msg_id", 17, true, false, false},
  };
  for (const Case& c : cases) {
    clearReloadFlags();
    c.set(*g);
    c.write(*g, *this);
    EXPECT_EQ(groupRow(1).value(c.column), c.expected) << c.name;
    const ReloadFlags flags = ReloadFlags::now();
    EXPECT_EQ(flags.chatList, c.chatList) << c.name;
    EXPECT_EQ(flags.contacts, c.contacts) << c.name;
    EXPECT_EQ(flags.favorites, c.favorites) << c.name;
  }
  EXPECT_EQ(hub->readUpdates, 1);  // from updateHighlight
}

TEST_F(GroupInfoUpdatesTest, MarkedSettersLogOnlyWhenTheirStatementFails) {
  GroupInfoPtr g = group(2);
  store(g);
  recordtest::LogCapture log;
  g->updateMsgDeleteTime();
  EXPECT_TRUE(log.lines(QStringLiteral("GroupInfo")).isEmpty());
  exec(QStringLiteral("CREATE TRIGGER no_writes BEFORE UPDATE ON GroupInfo BEGIN SELECT RAISE(ABORT, 'x'); END"));
  g->updateMsgDeleteTime();
  inDB([&](Connection& db) { g->updateKeyVerWithDB(db); });
  g->updateHashID();  // logs nothing
  EXPECT_EQ(log.lines(QStringLiteral("GroupInfo")), QStringList({QStringLiteral("GroupInfo updateMsgDeleteTime fail"),
                                                                 QStringLiteral("GroupInfo updateKeyVer fail")}));
}

TEST_F(GroupInfoUpdatesTest, MemberAndBotIndexesAreDroppedOnlyByTheirOwnWrites) {
  GroupInfoPtr g = group(3);
  g->memberList = QStringLiteral("[{\"userName\":\"amy\"}]");
  g->bot_ids = QStringLiteral("[{\"id\":1,\"name\":\"bot\"}]");
  store(g);
  ASSERT_TRUE(g->memberObjWithUserName(QStringLiteral("amy")));
  ASSERT_TRUE(g->memberObjWithUserName(QStringLiteral("@bot")));
  g->memberList = QStringLiteral("[{\"userName\":\"bob\"}]");
  inDB([&](Connection& db) { g->updateMemberListWithDB(db); });
  EXPECT_TRUE(g->memberObjWithUserName(QStringLiteral("amy")));  // index kept
  g->updateMemberList();
  EXPECT_FALSE(g->memberObjWithUserName(QStringLiteral("amy")));
  EXPECT_TRUE(g->memberObjWithUserName(QStringLiteral("bob")));

  g->bot_ids = QStringLiteral("[]");
  inDB([&](Connection& db) { g->updateBotIDSWithDB(db); });
  EXPECT_FALSE(g->memberObjWithUserName(QStringLiteral("@bot")));
}

TEST_F(GroupInfoUpdatesTest, LastMessageWritesEvenWithoutAnIdAfterItsLogLine) {
  GroupInfoPtr g = group(4);
  store(g);
  g->lastReceiveMessageId.reset();
  g->lastUpdateTime = 1700000000.0;
  g->showInChatroomList = true;
  recordtest::LogCapture log;
  inDB([&](Connection& db) { g->updateLastMessageWithDB(db); });
  EXPECT_TRUE(log.contains(QStringLiteral("-[GroupInfo updateLastMessageWithDB:] last message is null")));
  QVariantMap values = groupRow(4);
  EXPECT_FALSE(values.contains("last_msg_id"));
  EXPECT_EQ(values.value("show").toLongLong(), 1);

  g->lastReceiveMessageId = 12;
  g->last_send_msg_time = 1700000000;
  g->groupName = QStringLiteral("Whole");
  g->updateLastMessage();
  values = groupRow(4);
  EXPECT_EQ(values.value("last_msg_id").toLongLong(), 12);
  EXPECT_EQ(values.value("last_send_msg_time").toLongLong(), 1700000000);
  EXPECT_EQ(values.value("group_name").toString(), QStringLiteral("Whole"));
}

TEST_F(GroupInfoUpdatesTest, ReceivedMessageBecomesLastUnlessOlderThanTheCheckedTime) {
  GroupInfoPtr g = group(5);
  g->last_send_msg_time = 0;
  store(g);
  auto message = [](qint64 id, double time) {
    auto chat = std::make_shared<GroupChat>();
    chat->setID(id);
    chat->setGroupID(5);
    chat->time = time;
    return chat;
  };
  inDB([&](Connection& db) { g->updateLastMessageID(message(20, 1700000100.0), db); });
  EXPECT_TRUE(g->canUseTimeCheck);
  EXPECT_EQ(g->last_send_msg_time, 1700000100);
  QVariantMap values = groupRow(5);
  EXPECT_EQ(values.value("last_msg_id").toLongLong(), 20);
  EXPECT_EQ(values.value("show").toLongLong(), 1);
  // Only in memory on this path.
  EXPECT_EQ(values.value("last_send_msg_time").toLongLong(), 0);

  inDB([&](Connection& db) { g->updateLastMessageID(message(21, 1700000050.0), db); });
  EXPECT_EQ(groupRow(5).value("last_msg_id").toLongLong(), 20);
  inDB([&](Connection& db) { g->updateLastMessageID(message(22, 1700000100.0), db); });
  EXPECT_EQ(groupRow(5).value("last_msg_id").toLongLong(), 22);

  // A sent message writes the whole row with last_send_msg_time.
  g->updateLastMessageID(message(23, 1700000200.0));
  values = groupRow(5);
  EXPECT_EQ(values.value("last_msg_id").toLongLong(), 23);
  EXPECT_EQ(values.value("last_send_msg_time").toLongLong(), 1700000200);

  // A time beyond any whole number of seconds (another device's value) keeps the last send time.
  inDB([&](Connection& db) { g->updateLastMessageID(message(24, 1e300), db); });
  EXPECT_EQ(groupRow(5).value("last_msg_id").toLongLong(), 24);
  EXPECT_EQ(g->last_send_msg_time, 1700000200);
  g->updateLastMessageID(message(25, 2e300));
  values = groupRow(5);
  EXPECT_EQ(values.value("last_msg_id").toLongLong(), 25);
  EXPECT_EQ(values.value("last_send_msg_time").toLongLong(), 1700000200);
}

TEST_F(GroupInfoUpdatesTest, DeleteRemovesRowKeysAndPhotoFileAndNotifies) {
  GroupInfoPtr g = group(6);
  g->photoKey = QStringLiteral("group6.jpg");
  store(g);
  g->addGroupEncrypt(QStringLiteral("k"));
  const QString photo = photoFile(QStringLiteral("group6.jpg"));
  ASSERT_TRUE(QFile::exists(photo));

  g->deleteRecord();
  drainMedia();
  EXPECT_TRUE(groupRow(6).isEmpty());
  EXPECT_EQ(keyRows(6), 0);
  EXPECT_FALSE(QFile::exists(photo));
  ASSERT_EQ(hub->posts.size(), 1u);
  EXPECT_EQ(hub->posts.front().type, 3);
  EXPECT_EQ(hub->readUpdates, 0);

  // With a badge the read state is announced too.
  GroupInfoPtr badged = group(16);
  store(badged);
  badged->badge = 2;
  badged->deleteRecord();
  EXPECT_EQ(hub->readUpdates, 1);
}

TEST_F(GroupInfoUpdatesTest, HandleRemovalPostsNothingAndAnnounceRemovalKeepsKeys) {
  GroupInfoPtr g = group(7);
  g->photoKey = QStringLiteral("group7.jpg");
  store(g);
  g->addGroupEncrypt(QStringLiteral("k"));
  const QString photo = photoFile(QStringLiteral("group7.jpg"));
  clearReloadFlags();
  inDB([&](Connection& db) { EXPECT_TRUE(g->deleteWithDB(db)); });
  drainMedia();
  EXPECT_TRUE(groupRow(7).isEmpty());
  EXPECT_EQ(keyRows(7), 0);
  EXPECT_FALSE(QFile::exists(photo));
  EXPECT_TRUE(hub->posts.empty());
  EXPECT_TRUE(ReloadFlags::now().favorites);

  GroupInfoPtr a = group(8);
  store(a);
  a->addGroupEncrypt(QStringLiteral("k"));
  const qint64 messageId = storeMessage(8, 1, 1700000000.0);
  a->deleteByAnnounceID(QVariant());
  EXPECT_TRUE(groupRow(8).isEmpty());
  EXPECT_EQ(keyRows(8), 1);
  inDB([&](Connection& db) {
    EXPECT_EQ(row(db, QStringLiteral("GroupMessage"), messageId).value("tr_id").toLongLong(), -1);
  });
  EXPECT_EQ(hub->posts.size(), 1u);
}

TEST_F(GroupInfoUpdatesTest, PhotoFilesAreKeptWhereGroupPhotosAreRead) {
  const auto profile = [](const QString& key) { return DNMRMediaFileManager::getProfilePathByFileName(key); };
  GroupInfoPtr g = group(9);
  g->photoKey = QStringLiteral("old.jpg");
  const QString oldPath = photoFile(QStringLiteral("old.jpg"));
  // Earlier versions wrote the photo under its bare key in the media folder: it goes as well.
  const QString oldPlace = mediaFile(QStringLiteral("old.jpg"));

  g->saveProfilePhotoData("new", QStringLiteral("new.jpg"));
  drainMedia();
  EXPECT_FALSE(QFile::exists(oldPath));
  EXPECT_FALSE(QFile::exists(oldPlace));
  EXPECT_EQ(GroupInfo::profilePhotoPath(QStringLiteral("new.jpg")), profile(QStringLiteral("new.jpg")));
  EXPECT_EQ(fileData(profile(QStringLiteral("new.jpg"))), QByteArray("new"));
  EXPECT_FALSE(QFile::exists(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("new.jpg"))));

  // The key in force is removed first and then written anew.
  g->photoKey = QStringLiteral("new.jpg");
  g->saveProfilePhotoData("again", QStringLiteral("new.jpg"));
  drainMedia();
  EXPECT_EQ(fileData(profile(QStringLiteral("new.jpg"))), QByteArray("again"));

  // A key that is a path never reaches outside the folder.
  g->photoKey = QString();
  const QString outside = profile(QStringLiteral("x")) + QStringLiteral("/../../escaped");
  for (const QString& key : {QStringLiteral("../escaped"), QStringLiteral("a/b"), QStringLiteral("..")}) {
    EXPECT_TRUE(GroupInfo::profilePhotoPath(key).isNull()) << key.toStdString();
    g->saveProfilePhotoData("bad", key);
  }
  drainMedia();
  EXPECT_FALSE(QFile::exists(outside));
  EXPECT_EQ(fileData(profile(QStringLiteral("new.jpg"))), QByteArray("again"));
  QFile::remove(profile(QStringLiteral("new.jpg")));
}

TEST_F(GroupInfoUpdatesTest, ClassRemovalsAndStatusSweep) {
  store(group(10));
  store(group(11));
  const qint64 message = storeMessage(11, 1, 1700000000.0);
  GroupInfo::hideAllGroup();
  EXPECT_EQ(groupRow(10).value("status").toLongLong(), -1);
  EXPECT_EQ(groupRow(11).value("status").toLongLong(), -1);
  GroupInfo::removeGroupByGroupID(10);
  EXPECT_TRUE(groupRow(10).isEmpty());
  GroupInfo::deleteAllHideGroup();
  EXPECT_FALSE(groupRow(11).isEmpty());  // the rows stay
  inDB([&](Connection& db) {
    EXPECT_EQ(row(db, QStringLiteral("GroupMessage"), message).value("show").toLongLong(), 0);
  });
}

TEST_F(GroupInfoUpdatesTest, ReceivedMessageIsComparedWithTheStoredLastMessageByServerThenLocalTime) {
  GroupInfoPtr g = group(12);
  store(g);
  qint64 storedId = 0;
  inDB([&](Connection& db) {
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral("INSERT INTO GroupMessage (group_id, show, time, server_time) VALUES (12, 1, 100.0, 500.0)")));
    storedId = db.lastInsertRowId();
  });
  struct Case {
    double serverTime, time;
    bool accepted;
  };
  for (const Case& c : {Case{499.0, 900.0, false}, Case{500.0, 99.0, false}, Case{500.0, 100.0, true},
                        Case{500.0, 101.0, true}, Case{501.0, 1.0, true}}) {
    GroupInfo fresh = *g;
    fresh.lastReceiveMessageId = storedId;
    fresh.canUseTimeCheck = false;
    auto chat = std::make_shared<GroupChat>();
    chat->setID(storedId + 1);
    chat->server_time = c.serverTime;
    chat->time = c.time;
    inDB([&](Connection& db) { fresh.updateLastMessageID(chat, db); });
    EXPECT_EQ(fresh.lastReceiveMessageId, c.accepted ? storedId + 1 : storedId) << c.serverTime << " " << c.time;
    EXPECT_EQ(fresh.canUseTimeCheck, c.accepted);
    if (c.accepted) {
      EXPECT_EQ(fresh.lastUpdateTime, c.serverTime);
    }
  }
}

// The media and forward paths each hold their own copy of the group; a copy read before another
// moved the last message on must not move it back.
TEST_F(GroupInfoUpdatesTest, AStaleCopyDoesNotMoveTheLastMessageBack) {
  store(group(14));
  auto insert = [&](double time) {
    qint64 id = 0;
    inDB([&](Connection& db) {
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO GroupMessage (group_id, show, time) VALUES (14, 1, ?)"),
                                   {time}));
      id = db.lastInsertRowId();
    });
    auto chat = std::make_shared<GroupChat>();
    chat->setID(id);
    chat->setGroupID(14);
    chat->time = time;
    return chat;
  };
  const GroupChatPtr first = insert(100.0);
  GroupInfoPtr a = GroupInfo::readByGroupID(14);
  a->updateLastMessageID(first);
  ASSERT_EQ(groupRow(14).value("last_msg_id").toLongLong(), *first->chatId());

  const GroupChatPtr second = insert(200.0);
  const GroupChatPtr third = insert(201.0);
  GroupInfoPtr stale = GroupInfo::readByGroupID(14);
  GroupInfoPtr fresh = GroupInfo::readByGroupID(14);
  fresh->updateLastMessageID(third);
  EXPECT_EQ(groupRow(14).value("last_msg_id").toLongLong(), *third->chatId());

  stale->updateLastMessageID(second);
  EXPECT_EQ(groupRow(14).value("last_msg_id").toLongLong(), *third->chatId());
  EXPECT_EQ(stale->lastReceiveMessageId, third->chatId()) << "the copy learns the stored last message";

  stale->updateLastMessageID(insert(300.0));
  EXPECT_NE(groupRow(14).value("last_msg_id").toLongLong(), *third->chatId()) << "a later message still moves it on";
}

TEST_F(GroupInfoUpdatesTest, RemovalHidesTheGroupsMessages) {
  store(group(13));
  store(group(14));
  const qint64 first = storeMessage(13, 1, 1700000000.0);
  const qint64 second = storeMessage(14, 1, 1700000000.0);
  const qint64 untouched = storeMessage(15, 1, 1700000000.0);
  group(13)->deleteRecord();
  inDB([&](Connection& db) { group(14)->deleteWithDB(db); });
  inDB([&](Connection& db) {
    EXPECT_EQ(row(db, QStringLiteral("GroupMessage"), first).value("show").toLongLong(), 0);
    EXPECT_EQ(row(db, QStringLiteral("GroupMessage"), second).value("show").toLongLong(), 0);
    EXPECT_EQ(row(db, QStringLiteral("GroupMessage"), untouched).value("show").toLongLong(), 1);
  });
}
