#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "GroupTestSupport.h"
#include "core/database/DataBaseManager.h"

using database::Connection;
using grouptest::message;
using grouptest::networkNow;
using recordtest::LogCapture;

using GroupChatUpdatesTest = grouptest::GroupChatTest;

TEST_F(GroupChatUpdatesTest, OneColumnUpdatesWriteTheirColumnsOnly) {
  struct Case {
    const char* name;
    std::function<void(GroupChat&)> change;
    std::function<void(GroupChat&)> write;
    std::function<bool(const GroupChat&)> stored;
  };
  auto inQueue = [this](void (GroupChat::*form)(Connection&)) {
    return [this, form](GroupChat& chat) { inDB([&](Connection& db) { (chat.*form)(db); }); };
  };
  const QList<Case> cases = {
      {"time", [](GroupChat& c) { c.time = 1.5; }, [](GroupChat& c) { c.updateTime(); },
       [](const GroupChat& r) { return r.time == 1.5; }},
      {"read-to-delete", [](GroupChat& c) { c.readToDeleteTime = 30; },
       [](GroupChat& c) { c.updateReadToDeleteTime(); }, [](const GroupChat& r) { return r.readToDeleteTime == 30; }},
      {"status and time",
       [](GroupChat& c) {
         c.sendStatus = 7;
         c.time = 2.5;
       },
       [](GroupChat& c) { c.updateSendStatusAndTime(); },
       [](const GroupChat& r) { return r.sendStatus == 7 && r.time == 2.5; }},
      {"read count", [](GroupChat& c) { c.readCount = 0; }, [](GroupChat& c) { c.updateReadCount(); },
       [](const GroupChat& r) { return r.readCount == 0; }},
      {"read count, handle", [](GroupChat& c) { c.readCount = 0; }, inQueue(&GroupChat::updateReadCountWithDB),
       [](const GroupChat& r) { return r.readCount == 0; }},
      {"status", [](GroupChat& c) { c.sendStatus = 9; }, [](GroupChat& c) { c.updateSendStatus(); },
       [](const GroupChat& r) { return r.sendStatus == 9; }},
      {"status, handle", [](GroupChat& c) { c.sendStatus = 9; }, inQueue(&GroupChat::updateSendStatusWithDB),
       [](const GroupChat& r) { return r.sendStatus == 9; }},
      {"status and text",
       [](GroupChat& c) {
         c.sendStatus = 9;
         c.setText("t");
       },
       [](GroupChat& c) { c.updateSendStatusAndText(); },
       [](const GroupChat& r) { return r.sendStatus == 9 && r.text() == "t"; }},
      {"status and text, handle",
       [](GroupChat& c) {
         c.sendStatus = 9;
         c.setText("t");
       },
       inQueue(&GroupChat::updateSendStatusAndTextWithDB),
       [](const GroupChat& r) { return r.sendStatus == 9 && r.text() == "t"; }},
      {"status, text and show",
       [](GroupChat& c) {
         c.sendStatus = 9;
         c.setText("t");
         c.show = 0;
       },
       [](GroupChat& c) { c.updateSendStatusAndTextAndShow(); },
       [](const GroupChat& r) { return r.sendStatus == 9 && r.text() == "t" && r.show == 0; }},
      {"status, text and show, handle",
       [](GroupChat& c) {
         c.sendStatus = 9;
         c.setText("t");
         c.show = 0;
       },
       inQueue(&GroupChat::updateSendStatusAndTextAndShowWithDB),
       [](const GroupChat& r) { return r.sendStatus == 9 && r.text() == "t" && r.show == 0; }},
      {"status and show, handle",
       [](GroupChat& c) {
         c.sendStatus = 9;
         c.show = 0;
       },
       inQueue(&GroupChat::updateSendStatusAndShowWithDB),
       [](const GroupChat& r) { return r.sendStatus == 9 && r.show == 0; }},
      {"text", [](GroupChat& c) { c.setText("t"); }, [](GroupChat& c) { c.updateText(); },
       [](const GroupChat& r) { return r.text() == "t"; }},
      {"text, handle", [](GroupChat& c) { c.setText("t"); }, inQueue(&GroupChat::updateTextWithDB),
       [](const GroupChat& r) { return r.text() == "t"; }},
      {"kind, text and show",
       [](GroupChat& c) {
         c.messageType = 400;
         c.setText("");
         c.show = 0;
       },
       [](GroupChat& c) { c.updateMsgTypeAndTextAndShow(); },
       [](const GroupChat& r) { return r.messageType == 400 && r.text() == "" && r.show == 0; }},
      {"received member", [](GroupChat& c) { c.receivedMemeber = "m"; },
       [](GroupChat& c) { c.updateReceivedMemeber(); }, [](const GroupChat& r) { return r.receivedMemeber == "m"; }},
      {"global id", [](GroupChat& c) { c.global_id = 123; }, [](GroupChat& c) { c.updateGlobalId(); },
       [](const GroupChat& r) { return r.global_id == 123; }},
      {"unique id", [](GroupChat& c) { c.unique_id = "u"; }, inQueue(&GroupChat::updateUniqueId),
       [](const GroupChat& r) { return r.unique_id == "u"; }},
      {"server time", [](GroupChat& c) { c.server_time = 3.5; }, [](GroupChat& c) { c.updateServerTime(); },
       [](const GroupChat& r) { return r.server_time == 3.5; }},
      {"server time, handle", [](GroupChat& c) { c.server_time = 3.5; }, inQueue(&GroupChat::updateServerTimeWithDB),
       [](const GroupChat& r) { return r.server_time == 3.5; }},
      {"global id and server time",
       [](GroupChat& c) {
         c.global_id = 5;
         c.server_time = 4.5;
       },
       [](GroupChat& c) { c.updateGlobalIdAndServerTime(); },
       [](const GroupChat& r) { return r.global_id == 5 && r.server_time == 4.5; }},
      {"global id and server time, handle",
       [](GroupChat& c) {
         c.global_id = 5;
         c.server_time = 4.5;
       },
       inQueue(&GroupChat::updateGlobalIdAndServerTimeWithDB),
       [](const GroupChat& r) { return r.global_id == 5 && r.server_time == 4.5; }},
      {"due date, handle", [](GroupChat& c) { c.dueDate = 6.5; }, inQueue(&GroupChat::updateDuedateWithDB),
       [](const GroupChat& r) { return r.dueDate == 6.5; }},
      {"due date and burn time",
       [](GroupChat& c) {
         c.dueDate = 6.5;
         c.burnTime = 5.5;
       },
       [](GroupChat& c) { c.updateDuedateAndBurnTime(); },
       [](const GroupChat& r) { return r.dueDate == 6.5 && r.burnTime == 5.5; }},
      {"due date and burn time, handle",
       [](GroupChat& c) {
         c.dueDate = 6.5;
         c.burnTime = 5.5;
       },
       inQueue(&GroupChat::updateDuedateAndBurnTimeWithDB),
       [](const GroupChat& r) { return r.dueDate == 6.5 && r.burnTime == 5.5; }},
      {"play status", [](GroupChat& c) { c.playStatus = 1; }, [](GroupChat& c) { c.updatePlayStatus(); },
       [](const GroupChat& r) { return r.playStatus == 1; }},
      {"note type", [](GroupChat& c) { c.note_type = 3; }, [](GroupChat& c) { c.updateNoteType(); },
       [](const GroupChat& r) { return r.note_type == 3; }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    GroupChatPtr chat = storedGroup(0, "{\"msg\":\"a\"}");
    GroupChatPtr neighbour = storedGroup(0, "{\"msg\":\"b\"}");
    test.change(*chat);
    test.write(*chat);
    GroupChatPtr row = reread(*chat);
    ASSERT_TRUE(row);
    EXPECT_TRUE(test.stored(*row));
    // The one row only, and only its own columns.
    GroupChatPtr other = reread(*neighbour);
    EXPECT_FALSE(test.stored(*other));
    EXPECT_EQ(row->sender, accountName);
  }
}

TEST_F(GroupChatUpdatesTest, ReadCountUpdateRaisesTheListFlagEvenWithoutARow) {
  GroupChat orphan;
  orphan.setID(987654);
  orphan.readCount = 1;
  DataBaseManager::instance().setChatRoomDataUpdate(false);
  inDB([&](Connection& db) { orphan.updateReadCountWithDB(db); });
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());
  DataBaseManager::instance().setChatRoomDataUpdate(false);
  orphan.updateReadCount();
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());
}

TEST_F(GroupChatUpdatesTest, DueDateIsStoredAndHandedToTheAutomaticDeletion) {
  GroupChatPtr chat = storedGroup(0, "{}");
  const double before = networkNow();
  chat->updateDuedateByAddingTimeInterval(0);
  ASSERT_TRUE(chat->dueDate);
  EXPECT_GE(*chat->dueDate, before);
  EXPECT_LE(*chat->dueDate, networkNow());
  EXPECT_EQ(reread(*chat)->dueDate, chat->dueDate);
  ASSERT_EQ(hub->duedated.size(), 1u);
  EXPECT_EQ(hub->duedated.front().get(), chat.get());

  // A failed write is logged and the message is still handed over.
  LogCapture log;
  GroupChat orphan;
  inDB([&](Connection&) {
    // From inside the queue the self-contained form cannot run: its write fails.
    orphan.updateDuedateByAddingTimeInterval(60);
  });
  EXPECT_TRUE(log.contains(QStringLiteral("GroupChat updateDuedateByAddingTimeInterval fail")));
  EXPECT_EQ(hub->duedated.size(), 2u);
}

TEST_F(GroupChatUpdatesTest, HidingRemovesTheNamedFilesAndBlanksTheRow) {
  const QString thumb = mediaFile("v-thumb.jpg");
  const QString video = mediaFile("v.mp4");
  const QString spare = mediaFile("spare.mp4");
  GroupChatPtr chat =
      storedGroup(GroupChat::kTypeVideo, "{\"thumb_path\":\"v-thumb.jpg\",\"video_path\":\"v.mp4\",\"oriPath\":\"\"}");
  chat->hideNoNotify();
  EXPECT_EQ(chat->show, 0);
  EXPECT_EQ(chat->messageType, 400);
  EXPECT_EQ(chat->text(), QStringLiteral(""));
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(thumb) && !QFileInfo::exists(video); }));
  drainMediaQueue();
  EXPECT_TRUE(QFileInfo::exists(spare));
  GroupChatPtr row = reread(*chat);
  EXPECT_EQ(row->show, 0);
  EXPECT_EQ(row->messageType, 400);
  EXPECT_EQ(row->text(), QStringLiteral(""));
  EXPECT_TRUE(hub->posts.empty());

  // An original video named in the payload goes as well.
  const QString original = mediaFile("orig.mov");
  GroupChatPtr withOriginal = storedGroup(GroupChat::kTypeVideo, "{\"oriPath\":\"orig.mov\"}");
  inDB([&](Connection& db) { withOriginal->hideNoNotifyWithDB(db); });
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(original); }));
  EXPECT_EQ(reread(*withOriginal)->messageType, 400);
}

TEST_F(GroupChatUpdatesTest, HidingAHiddenMessageRemovesNothingButStillNotifies) {
  GroupChatPtr chat = storedGroup(GroupChat::kTypeImage, "{\"image_path\":\"again.jpg\"}");
  chat->hideNoNotify();
  drainMediaQueue();
  const QString later = mediaFile("again.jpg");  // same name, a new file
  chat->setText(QStringLiteral("{\"image_path\":\"again.jpg\"}"));
  chat->messageType = GroupChat::kTypeImage;
  chat->hide();
  drainMediaQueue();
  EXPECT_TRUE(QFileInfo::exists(later));
  EXPECT_EQ(reread(*chat)->messageType, 400);
  ASSERT_EQ(hub->posts.size(), 1u);
  EXPECT_EQ(hub->posts.front().type, 2);
  EXPECT_EQ(hub->posts.front().record.get(), chat.get());
}

TEST_F(GroupChatUpdatesTest, EveryDeletionRemovesTheRowAndItsFiles) {
  struct Case {
    const char* name;
    std::function<void(GroupChat&)> remove;
    bool notifies;
  };
  const QList<Case> cases = {
      {"delete", [](GroupChat& c) { c.deleteRecord(); }, true},
      {"deleteNoNotify", [](GroupChat& c) { c.deleteNoNotify(); }, false},
      {"deleteNoNotifyWithDB", [this](GroupChat& c) { inDB([&](Connection& db) { c.deleteNoNotifyWithDB(db); }); },
       false},
      {"deleteWithDB", [this](GroupChat& c) { inDB([&](Connection& db) { EXPECT_TRUE(c.deleteWithDB(db)); }); }, false},
  };
  int n = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    hub->posts.clear();
    const QString thumbName = QStringLiteral("t%1.jpg").arg(n);
    const QString imageName = QStringLiteral("i%1.jpg").arg(n++);
    const QString thumb = mediaFile(thumbName);
    const QString image = mediaFile(imageName);
    GroupChatPtr chat =
        storedGroup(GroupChat::kTypeImage,
                    QStringLiteral("{\"thumb_path\":\"%1\",\"image_path\":\"%2\"}").arg(thumbName, imageName));
    GroupChatPtr kept = storedGroup(0, "{}");
    test.remove(*chat);
    EXPECT_FALSE(reread(*chat));
    EXPECT_TRUE(reread(*kept));
    EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(thumb) && !QFileInfo::exists(image); }));
    EXPECT_EQ(hub->posts.size(), test.notifies ? 1u : 0u);
    if (test.notifies) {
      EXPECT_EQ(hub->posts.front().type, 2);
    }
  }
}

TEST_F(GroupChatUpdatesTest, FileNamesThatLeaveTheMediaFolderAreNotRemoved) {
  QTemporaryDir outside;
  ASSERT_TRUE(outside.isValid());
  const QString absolute = outside.filePath(QStringLiteral("keep.jpg"));
  QFile file(absolute);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString media = QFileInfo(mediaFile("probe.jpg")).absolutePath();
  const QString parentFile = QDir(media).filePath(QStringLiteral("../parent.jpg"));
  QFile parent(parentFile);
  ASSERT_TRUE(parent.open(QIODevice::WriteOnly));
  parent.close();
  const QString bare = mediaFile("bare.jpg");

  LogCapture log;
  GroupChatPtr chat = storedGroup(
      GroupChat::kTypeImage, QStringLiteral("{\"thumb_path\":\"%1\",\"image_path\":\"../parent.jpg\"}").arg(absolute));
  chat->hideNoNotify();
  GroupChatPtr second = storedGroup(GroupChat::kTypeFile, "{\"file_path\":\"bare.jpg\"}");
  second->hideNoNotify();
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(bare); }));
  drainMediaQueue();
  EXPECT_TRUE(QFileInfo::exists(absolute));
  EXPECT_TRUE(QFileInfo::exists(parentFile));
  EXPECT_EQ(log.lines(QStringLiteral("no ori photo to delete")).size(), 2);
  EXPECT_TRUE(log.contains(QStringLiteral("delte file %1").arg(*second->chatId())));
  QFile::remove(parentFile);
}

TEST_F(GroupChatUpdatesTest, PurgesOfRemovedMessages) {
  const double day = 86400;
  auto row = [&](int kind, double age, int readCount, std::optional<double> dueAge, int show) {
    GroupChatPtr chat = message(kind, "{\"isAdminDelete\":true}");
    chat->time = networkNow() - age;
    chat->readCount = readCount;
    if (dueAge) chat->dueDate = networkNow() - *dueAge;
    chat->show = show;
    EXPECT_TRUE(chat->create());
    return chat;
  };
  inDB([&](Connection& db) { EXPECT_FALSE(GroupChat::hideReadedAndDeletedMessagesWithDB(db)); });

  GroupChatPtr recent = row(400, 29 * day, 1, std::nullopt, 1);
  GroupChatPtr old = row(400, 31 * day, 1, std::nullopt, 1);
  GroupChatPtr oldTimer = row(401, 31 * day, 1, std::nullopt, 1);
  GroupChatPtr oldText = row(0, 40 * day, 1, std::nullopt, 1);
  inDB([&](Connection& db) { GroupChat::deleteOverOneMounthExpriedAndDeletedMessagesWithDB(db); });
  EXPECT_TRUE(reread(*recent));
  EXPECT_FALSE(reread(*old));
  EXPECT_FALSE(reread(*oldTimer));
  EXPECT_TRUE(reread(*oldText));

  GroupChatPtr unread = row(400, day, 0, 3 * day, 1);
  GroupChatPtr readLongAgo = row(401, day, 1, 2 * day, 1);
  GroupChatPtr readToday = row(400, day, 1, 0.5 * day, 1);
  GroupChatPtr textRead = row(0, day, 1, 2 * day, 1);
  bool hidden = false;
  inDB([&](Connection& db) { hidden = GroupChat::hideReadedAndDeletedMessagesWithDB(db); });
  EXPECT_TRUE(hidden);
  EXPECT_EQ(reread(*unread)->show, 1);
  EXPECT_EQ(reread(*readToday)->show, 1);
  EXPECT_EQ(reread(*textRead)->show, 1);
  GroupChatPtr hiddenRow = reread(*readLongAgo);
  EXPECT_EQ(hiddenRow->show, 0);
  EXPECT_EQ(hiddenRow->messageType, 401);
  EXPECT_EQ(hiddenRow->text(), QStringLiteral("{\"isAdminDelete\":true}"));
}
