#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "GroupTestSupport.h"
#include "core/rooms/AlbumMedia.h"

using database::Connection;
using grouptest::message;
using recordtest::LogCapture;

namespace {
// The same record kept in another table, as the broadcast record is.
class OtherTableChat : public GroupChat {
 public:
  QString tableName() const override { return QStringLiteral("BroadcastMessage"); }
  QString className() const override { return QStringLiteral("OtherTableChat"); }

 protected:
  GroupChatPtr makeEmpty() const override { return std::make_shared<OtherTableChat>(); }
};

GroupChatPtr fullRecord() {
  auto chat = std::make_shared<GroupChat>();
  chat->sendStatus = 3;
  chat->readCount = 1;
  chat->sender = QStringLiteral("alice");
  chat->setText(QStringLiteral("{\"msg\":\"hi\"}"));
  chat->setGroupID(42);
  chat->time = 1700000000.25;
  chat->messageType = 0;
  chat->dueDate = 1700000100.5;
  chat->tr_id = 9000000001LL;
  chat->show = 1;
  chat->tr_time = 1700000000.75;
  chat->receiver = QStringLiteral("*");
  chat->receivedMemeber = QStringLiteral("");
  chat->readMemeber = QStringLiteral("bob,carol");
  chat->hashContentKey = QStringLiteral("ck");
  chat->hash_id = 7000000000LL;
  chat->hash_type = 9;
  chat->fromDevice = 1;
  chat->send_time = 1700000001.5;
  chat->edited = 1;
  chat->global_id = 8000000000123LL;
  chat->server_time = 1700000002.5;
  chat->readToDeleteTime = 5000000000LL;
  chat->burnTime = 1700000003.5;
  chat->fromUUID = QStringLiteral("uuid-1");
  chat->playStatus = 1;
  chat->note_type = 2;
  chat->unique_id = QStringLiteral("u-1");
  chat->topicSequenceId = 6000000000LL;
  return chat;
}
}  // namespace

using GroupChatRecordTest = grouptest::GroupChatTest;

TEST_F(GroupChatRecordTest, InsertAndReadKeepEveryColumn) {
  GroupChatPtr chat = fullRecord();
  chat->setFeedback_record(QStringLiteral("{\"feedback_type\":1}"));
  ASSERT_TRUE(chat->create());
  ASSERT_TRUE(chat->chatId());

  GroupChatPtr row = GroupChat::readEvenHide(chat->chatId());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->chatId(), chat->chatId());
  EXPECT_EQ(row->sendStatus, 3);
  EXPECT_EQ(row->readCount, 1);
  EXPECT_EQ(row->sender, QStringLiteral("alice"));
  EXPECT_EQ(row->text(), chat->text());
  EXPECT_EQ(row->groupID(), 42);
  EXPECT_EQ(row->time, 1700000000.25);
  EXPECT_EQ(row->messageType, 0);
  EXPECT_EQ(row->dueDate, 1700000100.5);
  EXPECT_EQ(row->tr_id, 9000000001LL);
  EXPECT_EQ(row->show, 1);
  EXPECT_EQ(row->tr_time, 1700000000.75);
  EXPECT_EQ(row->receiver, QStringLiteral("*"));
  EXPECT_EQ(row->receivedMemeber, QStringLiteral(""));
  EXPECT_FALSE(row->receivedMemeber.isNull());
  EXPECT_EQ(row->readMemeber, QStringLiteral("bob,carol"));
  EXPECT_EQ(row->hashContentKey, QStringLiteral("ck"));
  EXPECT_EQ(row->hash_id, 7000000000LL);
  EXPECT_EQ(row->hash_type, 9);
  EXPECT_EQ(row->fromDevice, 1);
  EXPECT_EQ(row->send_time, 1700000001.5);
  EXPECT_EQ(row->edited, 1);
  EXPECT_EQ(row->global_id, 8000000000123LL);
  EXPECT_EQ(row->server_time, 1700000002.5);
  EXPECT_EQ(row->readToDeleteTime, 5000000000LL);
  EXPECT_EQ(row->burnTime, 1700000003.5);
  EXPECT_EQ(row->fromUUID, QStringLiteral("uuid-1"));
  EXPECT_EQ(row->playStatus, 1);
  EXPECT_EQ(row->note_type, 2);
  EXPECT_EQ(row->unique_id, QStringLiteral("u-1"));
  EXPECT_EQ(row->topicSequenceId, 6000000000LL);
  // Reactions are written by their own update only.
  EXPECT_TRUE(row->feedback_record().isNull());
  EXPECT_TRUE(row->isGroup());
}

TEST_F(GroupChatRecordTest, UnsetPropertiesStoreNullAndReadBackAsZeroOrNil) {
  auto bare = std::make_shared<GroupChat>();
  ASSERT_TRUE(bare->create());
  inDB([&](Connection& db) {
    database::ResultSet rs =
        db.executeQuery(QStringLiteral("SELECT * FROM GroupMessage WHERE id=?"), {*bare->chatId()});
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.intForColumn(QStringLiteral("read_count")), 0);
    EXPECT_FALSE(rs.columnIsNull(QStringLiteral("read_count")));
    // The column defaults do not apply to rows written here.
    for (const char* column : {"read_to_delete_second", "play_status", "note_type", "topic_sequence_id", "status",
                               "owner", "time", "global_id", "feedback_record"})
      EXPECT_TRUE(rs.columnIsNull(QString::fromLatin1(column))) << column;
    rs.close();
    db.executeUpdate(QStringLiteral("UPDATE GroupMessage SET global_id = 0, topic_sequence_id = 0 WHERE id=?"),
                     {*bare->chatId()});
  });

  GroupChatPtr row = GroupChat::readEvenHide(bare->chatId());
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->global_id);
  EXPECT_FALSE(row->topicSequenceId);
  EXPECT_EQ(row->sendStatus, 0);
  EXPECT_EQ(row->tr_id, 0);
  EXPECT_EQ(row->groupID(), 0);
  EXPECT_TRUE(row->sender.isNull());
  EXPECT_TRUE(row->text().isNull());
  EXPECT_FALSE(row->time);
  EXPECT_FALSE(row->server_time);
  EXPECT_FALSE(row->burnTime);
}

TEST_F(GroupChatRecordTest, FullUpdateRewritesRowButNotReactionNoteUniqueIdOrSequence) {
  GroupChatPtr chat = fullRecord();
  ASSERT_TRUE(chat->create());
  inDB([&](Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE GroupMessage SET feedback_record = ? WHERE id=?"),
                     {QStringLiteral("{\"feedback_type\":1}"), *chat->chatId()});
  });

  chat->readCount.reset();
  chat->sendStatus = 4;
  chat->setText(QStringLiteral("{\"msg\":\"edited\"}"));
  chat->receiver = QStringLiteral("bob");
  chat->readMemeber = QStringLiteral("bob");
  chat->playStatus = 0;
  chat->note_type = 5;
  chat->unique_id = QStringLiteral("u-2");
  chat->topicSequenceId = 1;
  chat->setFeedback_record(QStringLiteral("{}"));
  chat->update();

  GroupChatPtr row = GroupChat::readEvenHide(chat->chatId());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->readCount, 0);
  EXPECT_EQ(row->sendStatus, 4);
  EXPECT_EQ(row->text(), QStringLiteral("{\"msg\":\"edited\"}"));
  EXPECT_EQ(row->receiver, QStringLiteral("bob"));
  EXPECT_EQ(row->readMemeber, QStringLiteral("bob"));
  EXPECT_EQ(row->playStatus, 0);
  EXPECT_EQ(row->note_type, 2);
  EXPECT_EQ(row->unique_id, QStringLiteral("u-1"));
  EXPECT_EQ(row->topicSequenceId, 6000000000LL);
  EXPECT_EQ(row->feedback_record(), QStringLiteral("{\"feedback_type\":1}"));

  // Without a row id nothing is changed.
  GroupChatPtr orphan = fullRecord();
  orphan->sendStatus = 99;
  orphan->update();
  EXPECT_EQ(GroupChat::readEvenHide(chat->chatId())->sendStatus, 4);
}

TEST_F(GroupChatRecordTest, CopyCarriesTheRowValuesButNotTheSequenceOrAHiddenMessagesReactions) {
  GroupChatPtr chat = fullRecord();
  chat->setID(5);
  chat->setFeedback_record(QStringLiteral("{\"feedback_type\":1,\"feedback_value\":{\"1\":2}}"));
  chat->scheduleFileKey1 = QStringLiteral("k1");
  GroupChatPtr copy = chat->copy();
  EXPECT_NE(copy.get(), chat.get());
  EXPECT_EQ(copy->chatId(), 5);
  EXPECT_EQ(copy->text(), chat->text());
  EXPECT_EQ(copy->readMemeber, chat->readMemeber);
  EXPECT_EQ(copy->hash_type, 9);
  EXPECT_EQ(copy->note_type, 2);
  EXPECT_EQ(copy->unique_id, QStringLiteral("u-1"));
  EXPECT_EQ(copy->feedback_record(), chat->feedback_record());
  EXPECT_FALSE(copy->topicSequenceId);
  EXPECT_TRUE(copy->scheduleFileKey1.isNull());

  chat->messageType = GroupChat::kTypeHidden;
  GroupChatPtr hidden = chat->copy();
  hidden->messageType = 0;  // the stored value itself was not carried
  EXPECT_TRUE(hidden->feedback_record().isNull());

  OtherTableChat other;
  other.setID(5);
  EXPECT_NE(dynamic_cast<OtherTableChat*>(other.copy().get()), nullptr);
}

TEST_F(GroupChatRecordTest, EqualityIsSymmetricAndAgreesWithTheHash) {
  struct Case {
    const char* name;
    std::optional<qint64> globalA, idA, globalB, idB;
    bool equal;
  };
  const QList<Case> cases = {
      {"same global id, different rows", 77, 1, 77, 2, true},
      {"global id 0 falls back to the row id", 0, 1, 0, 1, true},
      {"global id 0, different rows", 0, 1, 0, 2, false},
      {"different global ids, same row", 77, 1, 78, 1, true},
      {"only one has the global id, same row", 77, 1, std::nullopt, 1, true},
      {"no row id, no global id", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
      {"row id on one side only", std::nullopt, 1, std::nullopt, std::nullopt, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    GroupChat a;
    GroupChat b;
    a.global_id = test.globalA;
    a.setID(test.idA);
    b.global_id = test.globalB;
    b.setID(test.idB);
    EXPECT_EQ(a.isEqual(b), test.equal);
    EXPECT_EQ(b.isEqual(a), test.equal);
    EXPECT_EQ(a.isEqual(static_cast<const MessageProtocol&>(b)), test.equal);
    if (test.equal) {
      EXPECT_EQ(a.hash(), b.hash());
    }
  }
  GroupChat alone;
  EXPECT_TRUE(alone.isEqual(alone));

  // A row of another table is another message, whichever side asks.
  GroupChat group;
  OtherTableChat other;
  group.setID(3);
  other.setID(3);
  group.global_id = 99;
  other.global_id = 99;
  EXPECT_FALSE(group.isEqual(other));
  EXPECT_FALSE(other.isEqual(group));
  EXPECT_FALSE(group.isEqual(static_cast<const MessageProtocol&>(other)));
  EXPECT_FALSE(other.isEqual(static_cast<const DNMRModelProtocol&>(group)));
  OtherTableChat twin;
  twin.setID(3);
  EXPECT_TRUE(other.isEqual(twin));
  EXPECT_EQ(other.hash(), twin.hash());
}

TEST_F(GroupChatRecordTest, DictionaryFormsUseColumnKeysAndMillisecondTexts) {
  GroupChatPtr chat = fullRecord();
  chat->setID(12);
  chat->setFeedback_record(QStringLiteral("{}"));
  const QVariantMap dict = chat->toDictionary();
  EXPECT_EQ(dict.value("id").toLongLong(), 12);
  EXPECT_EQ(dict.value("group_id").toInt(), 42);
  EXPECT_EQ(dict.value("time").toString(), QStringLiteral("1700000000250"));
  EXPECT_EQ(dict.value("burn_time").toString(), QStringLiteral("1700000003500"));
  EXPECT_EQ(dict.value("read_member").toString(), QStringLiteral("bob,carol"));
  EXPECT_EQ(dict.value("global_id").toLongLong(), 8000000000123LL);
  for (const char* key : {"feedback_record", "note_type", "unique_id", "topic_sequence_id"})
    EXPECT_FALSE(dict.contains(QString::fromLatin1(key))) << key;

  EXPECT_FALSE(GroupChat().toDictionary().contains("time"));
  const QVariantMap replaced = chat->toDictionaryWithTemplate({{"msg", "from template"}});
  EXPECT_EQ(replaced.value("msg").toString(), QStringLiteral("from template"));

  GroupChat back;
  ASSERT_TRUE(back.initWithDictionary(dict));
  EXPECT_EQ(back.chatId(), 12);
  EXPECT_EQ(back.sender, QStringLiteral("alice"));
  EXPECT_EQ(back.readToDeleteTime, 5000000000LL);
  EXPECT_EQ(back.server_time, 1700000002.0);  // whole seconds
  GroupChat empty;
  empty.initWithDictionary({{"owner", "bob"}});
  EXPECT_FALSE(empty.time);
  EXPECT_FALSE(empty.chatId());
  EXPECT_TRUE(empty.text().isNull());
}

TEST_F(GroupChatRecordTest, CreateModelsInsertsEachWithItsIdAndLogsFailures) {
  GroupChatPtr first = fullRecord();
  first->setID(500);
  first->readCount.reset();
  GroupChatPtr clash = fullRecord();
  clash->setID(500);
  clash->setGroupID(43);
  GroupChatPtr third = fullRecord();
  third->setID(501);
  LogCapture log;
  GroupChat::createModels({first, clash, third});
  EXPECT_TRUE(log.contains(QStringLiteral("createModels -- create groupChat fail -- 43")));

  const QList<GroupChatPtr> all = GroupChat::listAll();
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all.at(0)->chatId(), 500);
  EXPECT_EQ(all.at(1)->chatId(), 501);
  EXPECT_EQ(all.at(0)->readCount, 0);  // NULL read count reads as 0
  EXPECT_EQ(all.at(0)->unique_id, QStringLiteral("u-1"));
  const QList<QVariantMap> dicts = GroupChat::allConvertToDictionaryWithTemplate({{"owner", "x"}});
  ASSERT_EQ(dicts.size(), 2);
  EXPECT_EQ(dicts.at(1).value("id").toLongLong(), 501);
  EXPECT_EQ(dicts.at(1).value("owner").toString(), QStringLiteral("x"));
}

TEST_F(GroupChatRecordTest, MessageBoxFormEnvelopeTypeAndPlainPayload) {
  struct Case {
    int kind;
    std::optional<int> type;
    bool backup;
  };
  const QList<Case> cases = {{0, 0, true},
                             {2, 4, true},
                             {3, 5, true},
                             {6, 6, true},
                             {7, 7, true},
                             {8, 8, true},
                             {33, 33, true},
                             {34, 34, true},
                             {130, 130, false},
                             {400, 70, true},
                             {401, 70, false},
                             {9, std::nullopt, false},
                             {30, std::nullopt, false},
                             {200, std::nullopt, false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.kind);
    GroupChatPtr chat = message(test.kind, "{}");
    EXPECT_EQ(chat->getControlType(), test.type);
    EXPECT_EQ(chat->checkCanBackup(), test.backup);
  }

  GroupChatPtr voice = message(3, "{\"voice_duration\":4,\"voice_path\":\"v.m4a\",\"zip_password\":\"p\"}");
  EXPECT_EQ(voice->getHashContent(), QStringLiteral("{\"zip_password\":\"p\"}"));
  GroupChatPtr file = message(8, "{\"ori_path\":\"a\",\"file_path\":\"b\",\"file_name\":\"c\"}");
  EXPECT_EQ(file->getHashContent(), QStringLiteral("{\"file_name\":\"c\"}"));
  EXPECT_TRUE(message(0, "[1]")->getHashContent().isNull());

  GroupChatPtr text = message(0, "{\"msg\":\"hi\"}");
  text->setID(4);
  text->sender = QStringLiteral("alice");
  text->edited = 1;
  text->global_id = 55;
  text->server_time = 1700000000.5;
  text->send_time.reset();
  const QVariantMap box = text->toMSGDictionary();
  EXPECT_EQ(box.value("topic").toString(), QStringLiteral("user/%1/MessageBox").arg(accountName));
  EXPECT_EQ(box.value("server_time").toDouble(), 1700000000500.0);
  const QVariantMap payload = box.value("payload").toMap();
  EXPECT_EQ(payload.value("id").toLongLong(), 4);
  EXPECT_EQ(payload.value("send_time").toDouble(), 0.0);
  EXPECT_EQ(payload.value("receiver").toString(), accountName);
  EXPECT_EQ(payload.value("hash_content").toString(), QStringLiteral("{\"msg\":\"hi\"}"));
  EXPECT_EQ(payload.value("type").toInt(), 0);
  EXPECT_TRUE(payload.value("edited").toBool());
  EXPECT_EQ(payload.value("msg_process_mode").toInt(), 1);

  GroupChatPtr album = message(9, "not json");
  const QVariantMap albumPayload = album->toMSGDictionary().value("payload").toMap();
  EXPECT_FALSE(albumPayload.contains("type"));
  EXPECT_FALSE(albumPayload.contains("hash_content"));
  EXPECT_FALSE(albumPayload.value("edited").toBool());
}

TEST_F(GroupChatRecordTest, ReadByUniqueIdGivesAnAlbumItsShownPhotos) {
  GroupChatPtr album = message(GroupChat::kTypeAlbum, "{}");
  album->unique_id = QStringLiteral("album-1");
  ASSERT_TRUE(album->create());
  GroupChatPtr text = message(0, "{}");
  text->unique_id = QStringLiteral("text-1");
  text->show = 0;
  ASSERT_TRUE(text->create());

  inDB([&](Connection& db) {
    for (int show : {1, 1, 0}) {
      AlbumMediaPtr media = AlbumMedia::createMedia(QJsonObject{{"image_path", "a.jpg"}}, 2, 11, accountName, 3,
                                                    QStringLiteral("album-1"), 0, true);
      media->show = show;
      ASSERT_TRUE(media->createWithDB(db));
    }
    GroupChatPtr found = GroupChat::readByUniqueID(QStringLiteral("album-1"), 1, db);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->chatId(), album->chatId());
    EXPECT_EQ(found->medias.size(), 2);

    EXPECT_FALSE(GroupChat::readByUniqueID(QStringLiteral("album-1"), 0, db));
    EXPECT_TRUE(GroupChat::readByUniqueID(QStringLiteral("text-1"), std::nullopt, db));
    GroupChatPtr hidden = GroupChat::readByUniqueID(QStringLiteral("text-1"), 0, db);
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(hidden->medias.isEmpty());
    EXPECT_FALSE(GroupChat::readByUniqueID(QStringLiteral("text-1"), 1, db));
  });
}
