/*
 * Tests one Chat record at a time: storing and reading it, partial updates, equality, copying,
 * hiding, deletion and the clean-up of removed rows. Records start from fullRecord(), which is not
 * stored yet, or from stored(), which writes a row from a kind and a payload. Many checks read the
 * table with plain SQL through column(), so that they do not depend on how Chat loads itself.
 * Files are deleted after the call that asks for it, so tests poll for that or drain the media
 * queue first. Notices to the interface and the auto-delete list are collected by hub.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

#include "ChatTestSupport.h"
#include "FullChatRecord.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/StringUtil.h"
#include "platform/NetworkClock.h"

using chattest::fullRecord;
using database::Connection;
using recordtest::LogCapture;

namespace {
double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

// Every stored property, for comparing two records.
QVariantList storedValues(const Chat& c) {
  // An unset optional becomes an invalid QVariant, which does not equal a stored 0, so the
  // comparison tells "no value" from zero.
  auto v = [](const auto& o) { return o ? QVariant::fromValue(*o) : QVariant(); };
  // The row id and topicSequenceId are not in this list. The tests check them on their own,
  // because a copy keeps the first and drops the second.
  return {v(c.sendStatus), v(c.readCount),   c.sender,         c.text(),
          v(c.chatroomId), v(c.time),        v(c.messageType), v(c.dueDate),
          v(c.tr_id),      v(c.show),        v(c.tr_time),     v(c.hash_type),
          v(c.hashID),     c.hashContentKey, v(c.fromDevice),  v(c.send_time),
          v(c.edited),     v(c.global_id),   v(c.server_time), v(c.readToDeleteTime),
          v(c.burnTime),   c.fromUUID,       v(c.playStatus),  c.feedback_record(),
          v(c.note_type),  c.unique_id};
}
}  // namespace

class ChatRecordTest : public chattest::ChatTest {
 protected:
  // One column of the stored row, read straight from the table.
  QVariant column(const ChatPtr& chat, const QString& name) {
    // Stays invalid if no row has this id. toInt() then gives 0, so a check for 0 does not by
    // itself show that the row exists.
    QVariant value;
    inDB([&](Connection& db) {
      // Column names come from the tests themselves.
      database::ResultSet rs = db.executeQuery(
          QStringLiteral("SELECT ") + name + QStringLiteral(" AS c FROM Message WHERE id=?"), {*chat->chatId()});
      if (rs.next()) value = rs.objectForColumn(QStringLiteral("c"));
    });
    return value;
  }
  int rows(const QString& table) {
    // Keeps a count that could not be read apart from an empty table.
    int n = -1;
    inDB([&](Connection& db) {
      database::ResultSet rs = db.executeQuery(QStringLiteral("SELECT count(*) AS n FROM ") + table);
      if (rs.next()) n = rs.intForColumn(QStringLiteral("n"));
    });
    return n;
  }
};

// The row id is unset until create() succeeds and then holds the id of the new row, which is what
// the read back goes by.
TEST_F(ChatRecordTest, InsertStoresEveryColumnAndReadsBack) {
  ChatPtr chat = fullRecord();
  ASSERT_FALSE(chat->chatId());
  ASSERT_TRUE(chat->create());
  ASSERT_TRUE(chat->chatId());

  ChatPtr back = Chat::readEvenHide(chat->chatId());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->chatId(), chat->chatId());
  EXPECT_EQ(storedValues(*back), storedValues(*chat));
  // Checked apart from storedValues(), which leaves it out.
  EXPECT_EQ(back->topicSequenceId, std::optional<qint64>(321));
  EXPECT_TRUE(back->txtDict());
}

// Both 0 and null mean "none" for these two ids, and loading turns both into an unset optional.
// Code that reads a record can therefore test for presence alone.
TEST_F(ChatRecordTest, ZeroOrNullGlobalIdAndSequenceIdReadBackAsNil) {
  for (std::optional<qint64> value : {std::optional<qint64>(0), std::optional<qint64>()}) {
    ChatPtr chat = fullRecord();
    chat->global_id = value;
    chat->topicSequenceId = value;
    ASSERT_TRUE(chat->create());
    ChatPtr back = Chat::readEvenHide(chat->chatId());
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->global_id);
    EXPECT_FALSE(back->topicSequenceId);
  }
}

// The table is dropped and the insert tried on the same connection. A caller can rely on an unset
// id to tell that nothing was stored.
TEST_F(ChatRecordTest, FailedInsertLeavesTheRowIdUnset) {
  ChatPtr chat = fullRecord();
  // Starts as true, so that the false below has to come from createWithDB.
  bool ok = true;
  inDB([&](Connection& db) {
    db.executeUpdate(QStringLiteral("DROP TABLE Message"));
    ok = chat->createWithDB(db);
  });
  EXPECT_FALSE(ok);
  EXPECT_FALSE(chat->chatId());
}

// update() writes the status, text and play status but not the reaction summary, note type, unique
// id or sequence id. Changes to those four stay in memory, and the columns keep what fullRecord()
// stored. Code that changes one of them has to call its own update where there is one, such as
// updateNoteType().
TEST_F(ChatRecordTest, WholeRowUpdateKeepsTheColumnsWithTheirOwnUpdates) {
  ChatPtr chat = fullRecord();
  ASSERT_TRUE(chat->create());
  chat->sendStatus = 4;
  chat->setText(QStringLiteral("{\"msg\":\"edited\"}"));
  chat->playStatus = 0;
  chat->setFeedback_record(QStringLiteral("{\"feedback_type\":1,\"feedback_value\":{\"3\":1}}"));
  chat->note_type = 9;
  chat->unique_id = QStringLiteral("u-2");
  chat->topicSequenceId = 999;
  LogCapture log;
  chat->update();

  EXPECT_EQ(column(chat, "status").toInt(), 4);
  EXPECT_EQ(column(chat, "msg").toString(), QStringLiteral("{\"msg\":\"edited\"}"));
  EXPECT_EQ(column(chat, "play_status").toInt(), 0);
  // Still the summary from the insert, {"1":2}, not the {"3":1} set above.
  EXPECT_EQ(column(chat, "feedback_record").toString(),
            QStringLiteral("{\"feedback_type\":1,\"feedback_value\":{\"1\":2}}"));
  EXPECT_EQ(column(chat, "note_type").toInt(), 4);
  EXPECT_EQ(column(chat, "unique_id").toString(), QStringLiteral("u-1"));
  EXPECT_EQ(column(chat, "topic_sequence_id").toLongLong(), 321);
  EXPECT_TRUE(log.contains(QStringLiteral("update sccess")));
}

// For each update form, one of two equal rows is changed. The named columns must then hold the new
// values, while the other columns of that row and all the watched columns of the second row must
// read as before.
TEST_F(ChatRecordTest, OneStatementUpdatesWriteOnlyTheirColumns) {
  struct Case {
    const char* name;
    // Alters the object in memory only; nothing reaches the table until write runs.
    std::function<void(Chat&)> change;
    std::function<void(Chat&)> write;  // runs the update (queue or handle form)
    // Runs parallel to expected: the value at index i belongs to the column at index i. For
    // statusTextShow, 9 goes with status, "t3" with msg and 0 with show.
    QStringList columns;
    QVariantList expected;
  };
  // Turns a member function that needs a connection into the same shape as the queue forms. The
  // member pointer is captured by value, because the returned function runs long after this call
  // has ended.
  auto viaDB = [this](void (Chat::*form)(Connection&)) {
    return [this, form](Chat& c) { inDB([&](Connection& db) { (c.*form)(db); }); };
  };
  // A new update form needs an entry here, and each column it writes must also be in the watched
  // list below, or the written value is not compared.
  const QList<Case> cases = {
      {"readCount", [](Chat& c) { c.readCount = 5; }, [](Chat& c) { c.updateReadCount(); }, {"read_count"}, {5}},
      {"readCountDB", [](Chat& c) { c.readCount = 6; }, viaDB(&Chat::updateReadCountWithDB), {"read_count"}, {6}},
      {"readCountAndDuedate",
       [](Chat& c) { c.readCount = 2, c.dueDate = 1800000000.5; },
       [](Chat& c) { c.updateReadCountAndDudeDate(); },
       {"read_count", "duedate"},
       {2, 1800000000.5}},
      {"time", [](Chat& c) { c.time = 1600000000.5; }, [](Chat& c) { c.updateTime(); }, {"time"}, {1600000000.5}},
      {"readToDelete",
       [](Chat& c) { c.readToDeleteTime = 60; },
       [](Chat& c) { c.updateReadToDeleteTime(); },
       {"read_to_delete_second"},
       {60}},
      {"status", [](Chat& c) { c.sendStatus = 5; }, [](Chat& c) { c.updateSendStatus(); }, {"status"}, {5}},
      {"statusDB", [](Chat& c) { c.sendStatus = 6; }, viaDB(&Chat::updateSendStatusWithDB), {"status"}, {6}},
      {"statusText",
       [](Chat& c) { c.sendStatus = 7, c.setText("t1"); },
       [](Chat& c) { c.updateSendStatusAndText(); },
       {"status", "msg"},
       {7, "t1"}},
      {"statusTextDB",
       [](Chat& c) { c.sendStatus = 8, c.setText("t2"); },
       viaDB(&Chat::updateSendStatusAndTextWithDB),
       {"status", "msg"},
       {8, "t2"}},
      {"statusTextShow",
       [](Chat& c) { c.sendStatus = 9, c.setText("t3"), c.show = 0; },
       [](Chat& c) { c.updateSendStatusAndTextAndShow(); },
       {"status", "msg", "show"},
       {9, "t3", 0}},
      {"statusTextShowDB",
       [](Chat& c) { c.sendStatus = 10, c.setText("t4"), c.show = 0; },
       viaDB(&Chat::updateSendStatusAndTextAndShowWithDB),
       {"status", "msg", "show"},
       {10, "t4", 0}},
      {"statusShowDB",
       [](Chat& c) { c.sendStatus = 11, c.show = 0; },
       viaDB(&Chat::updateSendStatusAndShowWithDB),
       {"status", "show"},
       {11, 0}},
      {"statusTime",
       [](Chat& c) { c.sendStatus = 12, c.time = 1600000001.0; },
       [](Chat& c) { c.updateSendStatusAndTime(); },
       {"status", "time"},
       {12, 1600000001.0}},
      {"text", [](Chat& c) { c.setText("t5"); }, [](Chat& c) { c.updateText(); }, {"msg"}, {"t5"}},
      {"textDB", [](Chat& c) { c.setText("t6"); }, viaDB(&Chat::updateTextWithDB), {"msg"}, {"t6"}},
      {"msgType", [](Chat& c) { c.messageType = 8; }, [](Chat& c) { c.updateMsgType(); }, {"msg_type"}, {8}},
      {"typeTextShow",
       [](Chat& c) { c.messageType = 3, c.setText("t7"), c.show = 0; },
       [](Chat& c) { c.updateMsgTypeAndTextAndShow(); },
       {"msg_type", "msg", "show"},
       {3, "t7", 0}},
      {"typeTextShowDB",
       [](Chat& c) { c.messageType = 6, c.setText("t8"), c.show = 0; },
       viaDB(&Chat::updateMsgTypeAndTextAndShowWithDB),
       {"msg_type", "msg", "show"},
       {6, "t8", 0}},
      {"typeTextShowStatusKeyDB",
       [](Chat& c) { c.messageType = 1, c.setText("t9"), c.show = 0, c.sendStatus = 13, c.hashContentKey = "k2"; },
       viaDB(&Chat::updateMsgTypeAndTextAndShowAndSendStatusAndHashContentKeyWithDB),
       {"msg_type", "msg", "show", "status", "hash_content_key"},
       {1, "t9", 0, 13, "k2"}},
      {"globalId", [](Chat& c) { c.global_id = 42; }, [](Chat& c) { c.updateGlobalId(); }, {"global_id"}, {42}},
      {"uniqueId", [](Chat& c) { c.unique_id = "u-9"; }, viaDB(&Chat::updateUniqueId), {"unique_id"}, {"u-9"}},
      {"serverTime",
       [](Chat& c) { c.server_time = 1700000009.5; },
       [](Chat& c) { c.updateServerTime(); },
       {"server_time"},
       {1700000009.5}},
      {"serverTimeDB",
       [](Chat& c) { c.server_time = 1700000010.5; },
       viaDB(&Chat::updateServerTimeWithDB),
       {"server_time"},
       {1700000010.5}},
      {"globalIdServerTime",
       [](Chat& c) { c.global_id = 43, c.server_time = 1700000011.5; },
       [](Chat& c) { c.updateGlobalIdAndServerTime(); },
       {"global_id", "server_time"},
       {43, 1700000011.5}},
      {"globalIdServerTimeDB",
       [](Chat& c) { c.global_id = 44, c.server_time = 1700000012.5; },
       viaDB(&Chat::updateGlobalIdAndServerTimeWithDB),
       {"global_id", "server_time"},
       {44, 1700000012.5}},
      {"duedateDB",
       [](Chat& c) { c.dueDate = 1800000001.5; },
       viaDB(&Chat::updateDuedateWithDB),
       {"duedate"},
       {1800000001.5}},
      {"duedateBurn",
       [](Chat& c) { c.dueDate = 1800000002.5, c.burnTime = 1800000003.5; },
       [](Chat& c) { c.updateDuedateAndBurnTime(); },
       {"duedate", "burn_time"},
       {1800000002.5, 1800000003.5}},
      {"duedateBurnDB",
       [](Chat& c) { c.dueDate = 1800000004.5, c.burnTime = 1800000005.5; },
       viaDB(&Chat::updateDuedateAndBurnTimeWithDB),
       {"duedate", "burn_time"},
       {1800000004.5, 1800000005.5}},
      {"playStatus", [](Chat& c) { c.playStatus = 1; }, [](Chat& c) { c.updatePlayStatus(); }, {"play_status"}, {1}},
      {"noteType", [](Chat& c) { c.note_type = 2; }, [](Chat& c) { c.updateNoteType(); }, {"note_type"}, {2}},
  };
  // owner is in the list although no case writes it, so it must stay unchanged throughout.
  const QStringList watched = {"status",    "read_count",  "owner",
                               "msg",       "time",        "msg_type",
                               "duedate",   "show",        "hash_content_key",
                               "global_id", "server_time", "read_to_delete_second",
                               "burn_time", "play_status", "note_type",
                               "unique_id"};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Fresh rows for each case, so that a value written by one case cannot pass for the result of
    // another.
    ChatPtr chat = stored(0, QStringLiteral("{}"));
    ChatPtr other = stored(0, QStringLiteral("{}"));
    QVariantList before;
    // Taken before the change. One snapshot serves both rows, since stored() was given the same
    // kind and payload for each.
    for (const QString& name : watched) before.append(column(chat, name));
    test.change(*chat);
    test.write(*chat);
    for (int i = 0; i < watched.size(); ++i) {
      // -1 for a column the case does not write; otherwise also the index of its expected value.
      const qsizetype at = test.columns.indexOf(watched.at(i));
      if (at >= 0) {
        EXPECT_EQ(column(chat, watched.at(i)), test.expected.at(at)) << watched.at(i).toStdString();
      } else {
        EXPECT_EQ(column(chat, watched.at(i)), before.at(i)) << watched.at(i).toStdString();
      }
      // Fails if the statement is not limited to the record's own id.
      EXPECT_EQ(column(other, watched.at(i)), before.at(i)) << "other row " << watched.at(i).toStdString();
    }
  }
}

TEST_F(ChatRecordTest, ReadCountAndDuedateRaisesTheRoomListFlag) {
  ChatPtr chat = stored(0, QStringLiteral("{}"));
  // The flag lives in the shared manager, so it is lowered after the row is stored and right
  // before the call that has to raise it.
  DataBaseManager::instance().setChatRoomDataUpdate(false);
  chat->readCount = 1;
  chat->updateReadCountAndDudeDate();
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());
}

// Two records are equal if they share a global id other than 0, or if they share a row id. The
// second test applies even when the global ids differ, as in 51 and 52 on row 3. Missing ids do
// not match each other, so two new records without ids are different.
TEST_F(ChatRecordTest, EqualityByGlobalIdThenRowId) {
  // Builds records in memory only; none of these ids needs a row in the table.
  auto make = [](std::optional<qint64> id, std::optional<qint64> globalId) {
    auto chat = std::make_shared<Chat>();
    chat->setID(id);
    chat->global_id = globalId;
    return chat;
  };
  struct Case {
    const char* name;
    ChatPtr a, b;
    bool equal;
  };
  const QList<Case> cases = {
      {"same global id, other rows", make(1, 50), make(2, 50), true},
      {"same row, other global ids", make(3, 51), make(3, 52), true},
      {"global id 0 compares by row", make(4, 0), make(5, 0), false},
      {"global id 0, same row", make(6, 0), make(6, 0), true},
      {"other has none, rows differ", make(7, 53), make(8, std::nullopt), false},
      {"no ids at all", make(std::nullopt, std::nullopt), make(std::nullopt, std::nullopt), false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(test.a->isEqual(*test.b), test.equal);
  }
  // With no id to compare, a record is still equal to itself.
  ChatPtr self = make(std::nullopt, std::nullopt);
  EXPECT_TRUE(self->isEqual(*self));
}

// A copy has the same row id as its source, so both objects stand for one stored row.
// transportedSecurely is carried over although it is not among the stored values, whereas the
// sequence id and the cached file key are left behind.
TEST_F(ChatRecordTest, CopyTakesStoredPropertiesButNotSequenceIdOrCaches) {
  ChatPtr chat = fullRecord();
  chat->setID(99);
  chat->transportedSecurely = true;
  chat->scheduleFileKey1 = QStringLiteral("fk1");
  ChatPtr copy = chat->copy();
  EXPECT_NE(copy.get(), chat.get());
  EXPECT_EQ(storedValues(*copy), storedValues(*chat));
  EXPECT_EQ(copy->chatId(), chat->chatId());
  EXPECT_TRUE(copy->transportedSecurely);
  EXPECT_FALSE(copy->topicSequenceId);
  EXPECT_TRUE(copy->scheduleFileKey1.isEmpty());
}

// The kind is set after fullRecord() has filled in the summary, so it is reading the summary that
// takes the kind into account. The copy and the inserted row come out without one as well.
TEST_F(ChatRecordTest, HiddenMessageHasNoReactionSummaryInCopyOrInsert) {
  ChatPtr chat = fullRecord();
  chat->messageType = Chat::kTypeHidden;
  EXPECT_TRUE(chat->feedback_record().isNull());
  EXPECT_TRUE(chat->copy()->feedback_record().isNull());
  ASSERT_TRUE(chat->create());
  EXPECT_TRUE(column(chat, "feedback_record").isNull());
}

// Some stored summaries hold the counts as a comma-separated string. Setting one turns the string
// into an object keyed from "1" by position: "3,0,5" becomes 3 under "1", 0 under "2" and 5 under
// "3".
TEST_F(ChatRecordTest, ReactionSummaryOfOlderRowsReadsAsObject) {
  auto chat = std::make_shared<Chat>();
  chat->messageType = 0;
  chat->setFeedback_record(QStringLiteral("{\"feedback_type\":1,\"feedback_value\":\"3,0,5\"}"));
  // Parsed before comparing, so that the order of keys in the text does not matter.
  const QJsonObject summary = QJsonDocument::fromJson(chat->feedback_record().toUtf8()).object();
  EXPECT_EQ(summary.value("feedback_type").toInt(), 1);
  const QJsonObject counts = summary.value("feedback_value").toObject();
  EXPECT_EQ(counts.value("1").toInt(), 3);
  EXPECT_EQ(counts.value("2").toInt(), 0);
  EXPECT_EQ(counts.value("3").toInt(), 5);

  // A list with two counts is filled up with 0 for the third key.
  chat->setFeedback_record(QStringLiteral("{\"feedback_type\":1,\"feedback_value\":\"2,4\"}"));
  EXPECT_EQ(QJsonDocument::fromJson(chat->feedback_record().toUtf8()).object().value("feedback_value").toObject(),
            (QJsonObject{{"1", 2}, {"2", 4}, {"3", 0}}));

  // Text that is not JSON, has no feedback_value or has no feedback_type comes back unchanged,
  // character for character.
  for (const QString& kept : {QStringLiteral("not json"), QStringLiteral("{\"feedback_type\":1}"),
                              QStringLiteral("{\"feedback_value\":{\"1\":1}}")}) {
    chat->setFeedback_record(kept);
    EXPECT_EQ(chat->feedback_record(), kept);
  }
}

// txtDict() has to follow the current text. If a parsed payload survived setText(), the second
// read would still give "a".
TEST_F(ChatRecordTest, NewTextDropsTheParsedPayload) {
  Chat chat;
  chat.setText(QStringLiteral("{\"msg\":\"a\"}"));
  EXPECT_EQ(chat.txtDict()->value("msg").toString(), QStringLiteral("a"));
  chat.setText(QStringLiteral("{\"msg\":\"b\"}"));
  EXPECT_EQ(chat.txtDict()->value("msg").toString(), QStringLiteral("b"));
  // Text that does not parse gives no dictionary, not the one from the text before.
  chat.setText(QStringLiteral("broken"));
  EXPECT_FALSE(chat.txtDict());
}

// hide() acts in several places: it deletes the files named by the payload, overwrites the text,
// changes kind and visibility in the object and in the row, and posts the record to the hub. The
// file names must be taken from the payload before it is overwritten, since nothing else in the
// row names them.
TEST_F(ChatRecordTest, HidingAnImageDeletesItsFilesAndScrubsTheText) {
  const QString thumb = mediaFile(QStringLiteral("hide-thumb.jpg"));
  const QString image = mediaFile(QStringLiteral("hide-image.jpg"));
  const QString payload = QStringLiteral("{\"thumb_path\":\"hide-thumb.jpg\",\"image_path\":\"hide-image.jpg\"}");
  ChatPtr chat = stored(Chat::kTypeImage, payload);
  LogCapture log;
  chat->hide();

  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(thumb) && !QFileInfo::exists(image); }));
  // Waited for separately, because a file can be gone before its log line has arrived.
  EXPECT_TRUE(testsupport::spinUntil([&] { return log.lines(QStringLiteral("delte file ")).size() == 2; }));
  // The thumbnail goes first, then the image.
  EXPECT_EQ(log.lines(QStringLiteral("delte file ")),
            (QStringList{QStringLiteral("delte file ") + thumb, QStringLiteral("delte file ") + image}));
  EXPECT_EQ(chat->show, 0);
  EXPECT_EQ(chat->messageType, 400);
  // The stored payload is overwritten by filler of its own length.
  const QString filler = foundation::maxRandomString().left(payload.size());
  EXPECT_EQ(chat->text(), filler);
  EXPECT_EQ(column(chat, "msg").toString(), filler);
  EXPECT_EQ(column(chat, "msg_type").toInt(), 400);
  EXPECT_EQ(column(chat, "show").toInt(), 0);
  ASSERT_EQ(hub->posts.size(), 1u);
  // The hub gets the very object that was hidden, not a copy.
  EXPECT_EQ(hub->posts[0].record.get(), chat.get());
  EXPECT_EQ(hub->posts[0].type, 2);
  // File names do appear in the log, but this key occurs only in the payload, so finding it would
  // mean that message content was logged.
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(QStringLiteral("image_path")));
}

// Once a message is hidden, hiding it again leaves the media folder alone, even though the payload
// still names a file here.
TEST_F(ChatRecordTest, HidingAHiddenMessageDeletesNoFile) {
  const QString image = mediaFile(QStringLiteral("hidden-image.jpg"));
  ChatPtr chat = stored(Chat::kTypeImage, QStringLiteral("{\"image_path\":\"hidden-image.jpg\"}"));
  // Sets show in the object and the row alike, so both agree that the message is hidden.
  inDB([&](Connection& db) {
    chat->show = 0;
    chat->updateSendStatusAndShowWithDB(db);
  });
  chat->hideNoNotify();
  // The absence of a deletion cannot be polled for. Work already queued has to finish first, or
  // the file might exist merely because its deletion had not run yet.
  drainMediaQueue();
  EXPECT_TRUE(QFileInfo::exists(image));
  EXPECT_TRUE(hub->posts.empty());
}

// deleteRecord() finds its own connection and notifies the hub; deleteNoNotifyWithDB() works on
// the given one and stays silent. Both must remove the row and the file it names.
TEST_F(ChatRecordTest, QueueAndHandleDeletesBothRemoveFiles) {
  const QString kept = mediaFile(QStringLiteral("kept-voice.m4a"));
  const QString gone = mediaFile(QStringLiteral("gone-voice.m4a"));
  ChatPtr first = stored(Chat::kTypeVoice, QStringLiteral("{\"voice_path\":\"kept-voice.m4a\"}"));
  ChatPtr second = stored(Chat::kTypeVoice, QStringLiteral("{\"voice_path\":\"gone-voice.m4a\"}"));
  // Counted before the deletes, so the check holds whatever else is in the table.
  const int before = rows("Message");
  LogCapture log;

  first->deleteRecord();
  inDB([&](Connection& db) { EXPECT_TRUE(second->deleteNoNotifyWithDB(db)); });

  EXPECT_EQ(rows("Message"), before - 2);
  // The queue form used to leave its files behind with nothing naming them any more.
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(gone) && !QFileInfo::exists(kept); }));
  // Both forms log the same line, in the order of the calls.
  EXPECT_EQ(log.lines(QStringLiteral("deleteNoNotify ")),
            (QStringList{QStringLiteral("deleteNoNotify %1").arg(*first->chatId()),
                         QStringLiteral("deleteNoNotify %1").arg(*second->chatId())}));
  // Only the notifying form tells the hub.
  ASSERT_EQ(hub->posts.size(), 1u);
  EXPECT_EQ(hub->posts[0].record.get(), first.get());
  EXPECT_EQ(hub->posts[0].type, 2);
}

// clear() picks the payload keys to follow by the message's kind. A file message follows file_path
// but not thumb_path, kind 301 follows thumb_path but not image_path, and a sticker follows
// neither.
TEST_F(ChatRecordTest, FilesNamedByEachKind) {
  struct Case {
    const char* name;
    int kind;
    QString payload;
    // Files of both lists are created before the call; those in deleted must be gone afterwards
    // and those in kept must remain.
    QStringList deleted;
    QStringList kept;
  };
  // An empty oirPath stands for a video without an original. Among bot buttons, only an open_web
  // action inside a markup of type "button" names a file to delete. The file names differ from
  // case to case, so no case can be affected by files left from another.
  const QList<Case> cases = {
      {"video without original",
       Chat::kTypeVideo,
       "{\"thumb_path\":\"v-thumb\",\"video_path\":\"v-video\",\"oirPath\":\"\"}",
       {"v-thumb", "v-video"},
       {}},
      {"video with original",
       Chat::kTypeVideo,
       "{\"thumb_path\":\"w-thumb\",\"video_path\":\"w-video\",\"oirPath\":\"w-ori\"}",
       {"w-thumb", "w-video", "w-ori"},
       {}},
      {"file", Chat::kTypeFile, "{\"file_path\":\"f-file\",\"thumb_path\":\"f-thumb\"}", {"f-file"}, {"f-thumb"}},
      {"kind 301", 301, "{\"thumb_path\":\"k-thumb\",\"image_path\":\"k-image\"}", {"k-thumb"}, {"k-image"}},
      {"bot buttons",
       Chat::kTypeText,
       "{\"reply_markup\":{\"type\":\"button\",\"actions\":[{\"type\":\"open_web\",\"data_file_name\":\"b-page\"},"
       "{\"type\":\"postback\",\"data_file_name\":\"b-other\"}]}}",
       {"b-page"},
       {"b-other"}},
      {"not a button bar",
       Chat::kTypeText,
       "{\"reply_markup\":{\"type\":\"sheet\",\"actions\":[{\"type\":\"open_web\",\"data_file_name\":\"s-page\"}]}}",
       {},
       {"s-page"}},
      {"sticker names nothing", Chat::kTypeSticker, "{\"image_path\":\"st-image\"}", {}, {"st-image"}},
      {"path outside the folder", Chat::kTypeFile, "{\"file_path\":\"../escape\"}", {}, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    QStringList paths;
    for (const QString& name : test.deleted + test.kept) paths.append(mediaFile(name));
    ChatPtr chat = stored(test.kind, test.payload);
    chat->clear();
    // Lets the queued deletions run to their end, which both loops below need: one for files that
    // must be gone, the other for files that must still be there.
    drainMediaQueue();
    for (const QString& name : test.deleted)
      EXPECT_FALSE(QFileInfo::exists(DNMRMediaFileManager::getFilePathByFileName(name))) << name.toStdString();
    for (const QString& name : test.kept)
      EXPECT_TRUE(QFileInfo::exists(DNMRMediaFileManager::getFilePathByFileName(name))) << name.toStdString();
  }
}

// The due date is the network time at the call plus the interval. The clock moves on during the
// test, so the result is held between two readings, each plus 3600. The new date must be in the
// object and in the row, and the auto-delete list receives the same object.
TEST_F(ChatRecordTest, DuedateFromNowIsStoredAndHandedToTheAutoDeleteList) {
  ChatPtr chat = stored(0, QStringLiteral("{}"));
  const double before = networkNow();
  chat->updateDuedateByAddingTimeInterval(3600);
  ASSERT_TRUE(chat->dueDate);
  EXPECT_GE(*chat->dueDate, before + 3600);
  EXPECT_LE(*chat->dueDate, networkNow() + 3600);
  EXPECT_DOUBLE_EQ(column(chat, "duedate").toDouble(), *chat->dueDate);
  ASSERT_EQ(hub->duedated.size(), 1u);
  EXPECT_EQ(hub->duedated[0].get(), chat.get());
}

// A failed write is logged but does not stop the hand-off, so the auto-delete list learns of the
// message even when its row was not updated.
TEST_F(ChatRecordTest, DuedateHandOffHappensEvenWhenTheWriteFails) {
  ChatPtr chat = stored(0, QStringLiteral("{}"));
  inDB([&](Connection& db) { db.executeUpdate(QStringLiteral("DROP TABLE Message")); });
  LogCapture log;
  chat->updateDuedateByAddingTimeInterval(60);
  EXPECT_TRUE(log.contains(QStringLiteral("Chat updateDuedateByAddingTimeInterval fail")));
  EXPECT_EQ(hub->duedated.size(), 1u);
}

// With both hooks unset, setting a due date and hiding must still run through. The fixture's hub
// object lives on unregistered, which is why its lists can be checked for staying empty.
TEST_F(ChatRecordTest, NothingHappensWithoutRegisteredHooks) {
  MessageHooks::setMessageUpdateHub(nullptr);
  MessageHooks::setDuedateMessageList(nullptr);
  ChatPtr chat = stored(0, QStringLiteral("{}"));
  chat->updateDuedateByAddingTimeInterval(60);
  chat->hide();
  EXPECT_TRUE(hub->posts.empty());
  EXPECT_TRUE(hub->duedated.empty());
}

// Two clean-ups with different conditions. The first deletes rows of kind 400 and 401 older than
// 30 days (2592000 s), whether or not they were read or have a due date. The second hides younger
// ones that were read and whose due date is long enough past. Ordinary text rows are left alone by
// both, however old.
TEST_F(ChatRecordTest, CleanUpsOfRemovedRows) {
  const double now = networkNow();
  // stored() takes only a kind and a payload, so the other fields are set afterwards and written
  // with a whole-row update.
  auto row = [&](int kind, double time, int readCount, std::optional<double> due) {
    ChatPtr chat = stored(kind, QStringLiteral("{}"));
    inDB([&](Connection& db) {
      chat->time = time;
      chat->readCount = readCount;
      chat->dueDate = due;
      EXPECT_TRUE(chat->updateWithDB(db));
    });
    return chat;
  };
  ChatPtr oldHidden = row(400, now - 2592000 - 60, 1, now - 90000);
  ChatPtr oldCleared = row(401, now - 2592000 - 60, 0, std::nullopt);
  // Ten minutes short of 30 days, so it escapes deletion. It was read and fell due 25 hours ago,
  // so it is the one row left to hide.
  ChatPtr youngHidden = row(400, now - 2592000 + 600, 1, now - 90000);
  ChatPtr youngUnread = row(401, now - 100, 0, now - 90000);
  // Due an hour ago, which is not enough: the due date must lie further back than that before the
  // row is hidden.
  ChatPtr youngNotDue = row(400, now - 100, 1, now - 3600);
  ChatPtr oldText = row(0, now - 2592000 - 60, 1, now - 90000);

  bool hidden = false;
  inDB([&](Connection& db) {
    // Runs before the hiding, so oldHidden, which was also read and due, is already gone and the
    // true result must come from youngHidden.
    Chat::deleteOverOneMounthExpriedAndDeletedMessagesWithDB(db);
    hidden = Chat::hideReadedAndDeletedMessagesWithDB(db);
  });
  EXPECT_FALSE(Chat::readEvenHide(oldHidden->chatId()));
  EXPECT_FALSE(Chat::readEvenHide(oldCleared->chatId()));
  EXPECT_TRUE(hidden);
  EXPECT_EQ(column(youngHidden, "show").toInt(), 0);
  EXPECT_EQ(column(youngHidden, "msg_type").toInt(), 400);
  // Hiding by this clean-up leaves the payload as it was.
  EXPECT_EQ(column(youngHidden, "msg").toString(), QStringLiteral("{}"));
  EXPECT_EQ(column(youngUnread, "show").toInt(), 1);
  EXPECT_EQ(column(youngNotDue, "show").toInt(), 1);
  EXPECT_EQ(column(oldText, "show").toInt(), 1);

  // A second pass finds nothing more to hide.
  inDB([&](Connection& db) { hidden = Chat::hideReadedAndDeletedMessagesWithDB(db); });
  // The flag was true before the second pass, so this false is that pass's own answer: a row
  // already hidden does not count again.
  EXPECT_FALSE(hidden);
}

// The key is stored only if the record is a call, has a key, and that key is not there yet. Of the
// four inserts just one succeeds, and the repeated insert of the same key returns false and adds
// no second row.
TEST_F(ChatRecordTest, CallKeyIsStoredOnceForCallRecordsOnly) {
  ChatPtr text = stored(0, QStringLiteral("{}"));
  text->hashContentKey = QStringLiteral("text-key");
  ChatPtr call = stored(Chat::kTypeCall, QStringLiteral("{}"));
  call->hashContentKey = QStringLiteral("call-key");
  ChatPtr noKey = stored(Chat::kTypeCall, QStringLiteral("{}"));
  LogCapture log;
  inDB([&](Connection& db) {
    EXPECT_FALSE(text->insertRTCCallKeyWithDB(db));
    EXPECT_FALSE(noKey->insertRTCCallKeyWithDB(db));
    EXPECT_TRUE(call->insertRTCCallKeyWithDB(db));
    EXPECT_FALSE(call->insertRTCCallKeyWithDB(db));
    EXPECT_TRUE(Chat::checkCallMsgExist(QStringLiteral("call-key"), QStringLiteral("anyone"), db));
    // The refused text record left no key behind.
    EXPECT_FALSE(Chat::checkCallMsgExist(QStringLiteral("text-key"), QString(), db));
  });
  EXPECT_EQ(rows("RTCCallKey"), 1);
  // Three of the inserts return false, yet only one failure line is logged, so a false result does
  // not always come with a log entry.
  EXPECT_EQ(log.lines(QStringLiteral("Chat updateRTCCallKey fail")).size(), 1);
}
