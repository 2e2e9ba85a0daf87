// A one-to-one room's search in its small form against the records' search it stands for: the same
// messages in the same order, before and after the index is built; its ASCII shortcut of the
// folded comparison; and the model's rows, whose records come for the rows shown.
#include <gtest/gtest.h>

#include "ChatRoomTestSupport.h"
#include "SearchIndexTestSupport.h"
#include "TestSupport.h"
#include "core/database/MessageSearchGrams.h"
#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/ChatRoom.h"
#include "core/search/ChatRoomSearchHits.h"
#include "core/search/ChatRoomSearchViewModel.h"

namespace {

class ChatRoomSearchHitsTest : public roomtest::ChatRoomTest {
 protected:
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    room = addRoom(addContact(QStringLiteral("peer")), 0);
    other = addRoom(addContact(QStringLiteral("pat")), 0);
  }

  qint64 add(qint64 inRoom, int kind, const QString& payload, QVariant serverTime, const QString& owner = "peer",
             int show = 1, int status = 2) {
    roomtest::Msg m;
    m.room = inRoom;
    m.kind = kind;
    m.text = payload;
    m.serverTime = serverTime;
    m.owner = owner;
    m.show = show;
    m.status = status;
    return addMessage(m);
  }

  static QString text(const QString& words) { return QStringLiteral(R"({"msg":"%1"})").arg(words); }

  // The plan a search of the keyword in the room reads by.
  static searchindex::RoomPlan planFor(qint64 inRoom, const QString& keyword) {
    searchindex::RoomPlan plan = searchindex::RoomPlan::Walk;
    EXPECT_TRUE(records::inReadPool([&](database::Connection& c) {
      plan = searchindex::roomPlanFor(c, searchindex::kMessageTable, "chat_room_id", inRoom,
                                      searchindex::matchExpressionFor(keyword).value_or(QString()));
    }));
    return plan;
  }

  // Texts in several scripts and cases, every searchable kind and some that are not, ties and
  // missing server times, hidden rows, a row not decrypted, and rows of another room.
  void fill() {
    add(room, 0, text("Lunch at NOON"), 100);
    add(room, 0, text("lunch again"), 100, "me");  // the same server time as the row before
    add(room, 0, text("Straße und STRASSE"), 110);
    add(room, 0, text("İstanbul ile ıslak"), 120, "me");
    add(room, 0, text("ΣΟΦΊΑ σοφία ς"), 130);
    add(room, 2, R"({"msg":"a lunch photo","key":"k"})", 140);
    add(room, 8, R"({"file_name":"lunch-menu.pdf"})", 150, "me");
    add(room, 3, text("lunch voice"), 160);  // voice: never searched
    add(room, 0, text("hidden lunch"), 170, "peer", 0);
    add(room, 0, text("100% off_sale"), QVariant());  // no server time: ordered by its time
    add(room, 0, R"(not json lunch)", 180);
    add(room, 0, text("\\u004cunch escaped"), 190, "me");
    add(room, 0, text("whatever"), 200, "peer", 1, -2);  // not decrypted: its seen text is an interface text
    // No payload: never a candidate, though a file's seen text without one is an interface text.
    const qint64 bare = add(room, 8, text("x"), 205);
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Message SET msg = NULL WHERE id = ?"), {bare}));
    });
    add(other, 0, text("lunch elsewhere"), 210, "pat");
  }

  QList<qint64> recordIds(const QString& keyword, const QString& owner) {
    const QList<ChatPtr> records = owner.isEmpty()
                                       ? Chat::searchTextMessageInChat(keyword, static_cast<int>(room))
                                       : Chat::searchTextMessageInChat(keyword, static_cast<int>(room), owner);
    return searchtest::ids(records);
  }
  QList<qint64> hitIds(const QString& keyword, const QString& owner) {
    QList<qint64> ids;
    for (const auto& hit : chatroomsearch::searchRoomHits(keyword, static_cast<int>(room), owner)) ids << hit.id;
    return ids;
  }

  void expectSameAsTheRecords() {
    const QString decodeFail = foundation::localized(QStringLiteral("msg_message_decode_fail"));
    const QString noFileName = foundation::localized(QStringLiteral("file_message"));
    ASSERT_GE(decodeFail.size(), 4);
    ASSERT_GE(noFileName.size(), 4);
    const QStringList keywords{
        QStringLiteral("msg"), noFileName.left(4), QStringLiteral("lunch"), QStringLiteral("LUNCH"),
        QStringLiteral("strasse"), QStringLiteral("ß"), QStringLiteral("İSTANBUL"), QStringLiteral("ISLAK"),
        QStringLiteral("σοφια"), QStringLiteral("Σ"), QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("0% o"),
        QStringLiteral("photo"), QStringLiteral("menu"), decodeFail.left(4), QStringLiteral("nothing here"),
        // No index expression: the scan.
        QString(QChar(0xD800))};
    for (const QString& owner : {QString(), QStringLiteral("me")}) {
      for (const QString& keyword : keywords) {
        SCOPED_TRACE((keyword + QStringLiteral(" / ") + owner).toStdString());
        EXPECT_EQ(hitIds(keyword, owner), recordIds(keyword, owner));
      }
    }
  }

  qint64 room = 0;
  qint64 other = 0;
};

TEST_F(ChatRoomSearchHitsTest, SameMessagesInTheSameOrderAsTheRecordsSearchBeforeAndAfterIndexing) {
  fill();
  expectSameAsTheRecords();
  // Not vacuous: the records' search finds rows here, in an order of its own.
  EXPECT_EQ(recordIds(QStringLiteral("lunch"), QString()).size(), 6);
  searchtest::drain();
  expectSameAsTheRecords();
  const auto hits = chatroomsearch::searchRoomHits(QStringLiteral("noon"), static_cast<int>(room), QString());
  ASSERT_EQ(hits.size(), 1);
  EXPECT_EQ(hits[0].sender, QStringLiteral("peer"));
  ASSERT_TRUE(hits[0].serverTime);
  EXPECT_DOUBLE_EQ(*hits[0].serverTime, 100);
  EXPECT_TRUE(chatroomsearch::searchRoomHits(QString(), static_cast<int>(room), QStringLiteral("me")).isEmpty());
}

// Once the index is built a room's search picks its plan: the room's rows scanned when the index
// hands over more for every term of the keyword, the candidates read by id and sorted when they
// are far fewer than the room's rows, else the room's rows walked in order against them. Each
// gives the records' search (which always walks) and the plain scan their hits in their order:
// over rows indexed, pending (changed since), written above the index's mark, interface texts,
// escapes, texts in several scripts and cases, and ties of server time between kinds and states.
TEST_F(ChatRoomSearchHitsTest, EveryPlanGivesTheSameHits) {
  using searchindex::RoomPlan;
  const QString decodeFail = foundation::localized(QStringLiteral("msg_message_decode_fail"));
  const QString noFileName = foundation::localized(QStringLiteral("file_message"));
  ASSERT_GE(decodeFail.size(), 4);
  ASSERT_GE(noFileName.size(), 4);
  fill();
  const qint64 again = add(room, 0, text("tea first"), 105, "me");
  add(room, 8, R"({"size":1})", 115);  // a file without a name: its seen text is an interface text
  // Ties: the same server and local time; kinds, states and owners differ.
  add(room, 0, text("a tie"), 500, "me", 1, 3);
  add(room, 902, text("a tie"), 500);
  add(room, 2, R"({"msg":"a tie","key":"k"})", 500, "me");
  add(room, 0, text("a tie"), 500, "peer", 1, 2);
  add(room, 0, text("harbour"), 510);
  // Enough rows for a few candidates to be read by id.
  for (int i = 0; i < 100; ++i) add(room, 0, text(QStringLiteral("filler %1").arg(i)), 20 + i);
  const qint64 empty = addRoom(addContact(QStringLiteral("nobody")), 0);
  for (int i = 0; i < 150; ++i)
    add(other, 0, text(QStringLiteral("lunch Straße ΣΟΦΊΑ photo %1 %2 %3").arg(decodeFail, noFileName).arg(i)), 300 + i,
        "pat");
  for (int i = 0; i < 5; ++i) add(other, 0, text("harbour"), 600 + i, "pat");
  searchtest::drain();
  auto db = searchtest::bareConnection(accountName);
  ASSERT_TRUE(db);
  // The indexer held off: the changed row stays pending, the new ones above the index's mark.
  searchtest::QueueHold hold(DataBaseManager::instance().getDBQueue());
  ASSERT_TRUE(db->executeUpdate(QStringLiteral("UPDATE Message SET msg = ? WHERE id = ?"),
                                {text("noon tea, LUNCH later"), again}));
  for (const auto& [payload, owner] : {std::pair{text("lunch after the index, noon"), "peer"},
                                       std::pair{text("Straße \\u00df \\\" photo a tie"), "me"}}) {
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, status, time, "
                                                 "server_time, owner, msg) VALUES (?, 0, 1, 2, 1700000000, 500, ?, ?)"),
                                  {room, QString::fromLatin1(owner), payload}));
  }
  ASSERT_EQ(searchtest::number(*db, "SELECT count(*) FROM %3", searchindex::kMessageTable), 1);

  const struct {
    QString keyword;
    RoomPlan plan;
    qsizetype found;  // by every sender
  } cases[] = {
      {QStringLiteral("lunch"), RoomPlan::Scan, 8},    {QStringLiteral("LUNCH"), RoomPlan::Scan, 8},
      {QStringLiteral("strasse"), RoomPlan::Scan, 2},  {QStringLiteral("ß"), RoomPlan::Scan, 3},
      {QStringLiteral("σοφία"), RoomPlan::Scan, 1},    {QStringLiteral("photo"), RoomPlan::Scan, 2},
      {decodeFail.left(4), RoomPlan::Scan, 1},         {noFileName.left(4), RoomPlan::Scan, 1},
      {QStringLiteral("harbour"), RoomPlan::Walk, 1},  {QStringLiteral("lunch tea"), RoomPlan::Walk, 0},
      {QStringLiteral("noon"), RoomPlan::ById, 3},     {QStringLiteral("escaped"), RoomPlan::ById, 1},
      {QStringLiteral("İSTANBUL"), RoomPlan::ById, 1}, {QStringLiteral("tie"), RoomPlan::ById, 5},
      {QStringLiteral("\""), RoomPlan::ById, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword.toStdString());
    EXPECT_EQ(planFor(room, c.keyword), c.plan);
    for (const QString& owner : {QString(), QStringLiteral("me")}) {
      SCOPED_TRACE(owner.toStdString());
      const QList<qint64> hits = hitIds(c.keyword, owner);
      if (owner.isEmpty()) {
        EXPECT_EQ(hits.size(), c.found);
      }
      EXPECT_EQ(hits, recordIds(c.keyword, owner));
      QVariantList values{room};
      if (!owner.isEmpty()) values << owner;
      values << messagetable::searchArguments(c.keyword);
      EXPECT_EQ(hits, searchtest::scanned<Chat>(owner.isEmpty() ? messagetable::kChatStatements.searchInRoom
                                                                : messagetable::kChatStatements.searchInRoomByOwner,
                                                values, c.keyword));
    }
  }
  // A room without rows reads none either way.
  EXPECT_EQ(planFor(empty, QStringLiteral("noon")), RoomPlan::Scan);
  EXPECT_TRUE(chatroomsearch::searchRoomHits(QStringLiteral("lunch"), static_cast<int>(empty), QString()).isEmpty());
}

// A first term with more entries than the first count reads: in a room of a few thousand rows
// its entries are counted only as far as the room's rows go, in a room big enough for by id to
// win all of them; the choice is the one the whole count gives.
TEST_F(ChatRoomSearchHitsTest, ACommonFirstTermChoosesAsItsWholeCountWould) {
  using searchindex::RoomPlan;
  const qint64 common = addRoom(addContact(QStringLiteral("common")), 0);
  const qint64 plain = addRoom(addContact(QStringLiteral("plain")), 0);
  const qint64 big = addRoom(addContact(QStringLiteral("big")), 0);
  constexpr int kCommon = searchindex::kFirstTermProbe + 100;
  constexpr int kPlain = kCommon + 100;
  // By id wins in the big room: more rows than the common word's entries stand for. The words
  // share no three-letter term.
  constexpr int kBig = (kCommon + 50) * searchindex::kRowsPerCandidateById;
  auto db = searchtest::bareConnection(accountName);
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->beginTransaction());
  const QString insert = QStringLiteral(
      "INSERT INTO Message (chat_room_id, msg_type, show, status, time, server_time, owner, msg) VALUES (?, 0, 1, 2, "
      "1700000000, ?, 'peer', ?)");
  for (const auto& [inRoom, rows, words] : {std::tuple{common, kCommon, "quartz"}, std::tuple{plain, kPlain, "jumping"},
                                            std::tuple{big, kBig, "jumping fox"}}) {
    for (int i = 0; i < rows; ++i)
      ASSERT_TRUE(db->executeUpdate(insert, {inRoom, 100 + i, text(QStringLiteral("%1 %2").arg(words).arg(i))}));
  }
  ASSERT_TRUE(db->commit());
  searchtest::drain();
  ASSERT_EQ(searchtest::waiting(*db, searchindex::kMessageTable), 0);

  const struct {
    qint64 room;
    const char* keyword;
    RoomPlan plan;
    qsizetype found;
  } cases[] = {
      {common, "quartz", RoomPlan::Scan, kCommon},  // entries as many as the room's rows
      {plain, "quartz", RoomPlan::Walk, 0},         // fewer entries than the room's rows
      {big, "quartz", RoomPlan::ById, 0},           // far fewer: read by id
      {big, "jumping", RoomPlan::Scan, kBig},       // every row of the big room holds it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + " in room " + std::to_string(c.room));
    EXPECT_EQ(planFor(c.room, QString::fromLatin1(c.keyword)), c.plan);
    EXPECT_EQ(
        chatroomsearch::searchRoomHits(QString::fromLatin1(c.keyword), static_cast<int>(c.room), QString()).size(),
        c.found);
  }
}

TEST(ChatRoomSearchHits, TheAsciiShortcutAnswersAsTheFoldedComparison) {
  const struct {
    const char* text;
    const char* keyword;
  } cases[] = {
      {"Lunch at NOON", "noon"},
      {"Lunch at NOON", "LUNCH AT"},
      {"lunch", "lunches"},
      {"", "a"},
      {"100% off", "0% O"},
      {"a_b", "_"},
      {"STRASSE", "ß"},
      {"Straße", "SS"},
      {"Straße", "strasse"},
      {"KELVIN", "\u212A"},
      {"\u212Aelvin", "k"},
      {"ISTANBUL", "İ"},
      {"istanbul", "I"},
      {"ıslak", "I"},
      {"ﬁne", "fi"},
      {"fine", "ﬁ"},
      {"Σοφία", "σοφία"},
      {"ς", "Σ"},
      {"tab\there", "B\tH"},
      {"x", ""},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const QString keyword = QString::fromUtf8(c.keyword);
    const bool ascii = std::all_of(keyword.cbegin(), keyword.cend(), [](QChar ch) { return ch.unicode() < 0x80; });
    SCOPED_TRACE((text + QStringLiteral(" / ") + keyword).toStdString());
    EXPECT_EQ(chatroomsearch::seenTextHolds(text, keyword, ascii), searchindex::foldedContains(text, keyword));
  }
  EXPECT_FALSE(chatroomsearch::seenTextHolds(QString(), QStringLiteral("a"), true));
}

TEST(ChatRoomSearchHits, ThePlainPayloadShortcutGivesTheSeenTextOfTheParse) {
  const char16_t lone[] = {u'{', u'"', u'm', u's', u'g', u'"', u':', u'"', u'a', 0xD800, u'b', u'"', u'}'};
  const char16_t nonCharacter[] = {u'{', u'"', u'm', u's', u'g', u'"', u':', u'"', 0xFFFF, u'"', u'}'};
  const char16_t control[] = {u'{', u'"', u'm', u's', u'g', u'"', u':', u'"', u'a', 0x01, u'"', u'}'};
  const QString payloads[] = {
      QStringLiteral(R"({"msg":"Lunch at NOON"})"),
      QStringLiteral(R"({"msg":"Straße ΣΟΦΊΑ İ 😀 "})"),
      QStringLiteral(R"({"msg":""})"),
      QStringLiteral(R"({"msg":"\u004cunch"})"),
      QStringLiteral(R"({"msg":"a \" b"})"),
      QStringLiteral(R"({"msg":"tab\there"})"),
      QStringLiteral(R"({"msg":"a","msg":"b"})"),
      QStringLiteral(R"({"msg":"a"} )"),
      QStringLiteral(R"( {"msg":"a"})"),
      QStringLiteral(R"({"msg":"a"}})"),
      QStringLiteral(R"({"msg":"a", "key":"k"})"),
      QStringLiteral(R"({"msg":{"t":"x"}})"),
      QStringLiteral(R"({"msg":"a"})").left(8),
      QStringLiteral(R"({"msg":")"),
      QStringLiteral(R"({"file_name":"lunch.pdf"})"),
      QStringLiteral(R"({"comment_msg":"lunch"})"),
      QStringLiteral("not json"),
      QString(reinterpret_cast<const QChar*>(lone), std::size(lone)),
      QString(reinterpret_cast<const QChar*>(nonCharacter), std::size(nonCharacter)),
      QString(reinterpret_cast<const QChar*>(control), std::size(control)),
      QString(),
  };
  const struct {
    int kind;
    int status;
  } rows[] = {{0, 2}, {0, -2}, {402, 2}, {2, 2}, {2, -2}, {8, 2}, {702, 2}, {902, 2}, {3, 2}};
  for (const QString& payload : payloads) {
    for (const auto& r : rows) {
      SCOPED_TRACE((payload + QStringLiteral(" / %1 / %2").arg(r.kind).arg(r.status)).toStdString());
      Chat row;
      row.setText(payload);
      row.messageType = r.kind;
      row.sendStatus = r.status;
      const QString shortcut = chatroomsearch::seenTextOf(row);
      Chat parsed;
      parsed.setText(payload);
      parsed.messageType = r.kind;
      parsed.sendStatus = r.status;
      const QString expected = messagetable::seenText(parsed);
      EXPECT_EQ(shortcut, expected);
      EXPECT_EQ(shortcut.isNull(), expected.isNull());
    }
  }
}

TEST(ChatRoomSearchHits, TheHitStatementReadsItsColumnsInPlaceOfEveryColumn) {
  for (const char* sql :
       {messagetable::kChatStatements.searchInRoom, messagetable::kChatStatements.searchInRoomByOwner}) {
    const QString hit = chatroomsearch::hitStatement(sql);
    EXPECT_TRUE(
        hit.startsWith(QStringLiteral("SELECT id, owner, msg, msg_type, status, server_time FROM Message WHERE")))
        << hit.toStdString();
    // Everything after the columns is the records' statement.
    EXPECT_EQ(hit.mid(hit.indexOf(QStringLiteral(" FROM "))), QString::fromLatin1(sql).mid(8));
  }
  EXPECT_TRUE(chatroomsearch::hitStatement("SELECT id FROM Message WHERE show = 1").isNull());
  // Read by id: the same statement but for the table's indexes and the ties' order.
  const QByteArray hit = chatroomsearch::hitStatement(messagetable::kChatStatements.searchInRoom).toLatin1();
  for (const bool localized : {true, false}) {
    SCOPED_TRACE(localized);
    const QString narrowed = searchindex::narrowed(hit.constData(), searchindex::kMessageTable, localized);
    QString byId = chatroomsearch::byIdStatement(narrowed);
    EXPECT_EQ(byId.count(QStringLiteral("NOT INDEXED")), 1);
    EXPECT_TRUE(
        byId.startsWith(QStringLiteral("SELECT id, owner, msg, msg_type, status, server_time FROM Message NOT "
                                       "INDEXED WHERE id IN (")))
        << byId.toStdString();
    EXPECT_EQ(byId.remove(QStringLiteral(" NOT INDEXED")),
              narrowed + QStringLiteral(", show DESC, msg_type DESC, status DESC, id DESC"));
  }
}

TEST_F(ChatRoomSearchHitsTest, RowsBeyondTheFirstScreenReadTheirRecordsWhenShown) {
  const qsizetype count = ChatRoomSearchViewModel::kRowsReadWithAnswer + 3;
  QList<qint64> ids;
  for (qsizetype i = 0; i < count; ++i) ids.prepend(add(room, 0, text(QStringLiteral("tea %1").arg(i)), 1000.0 + i));
  ChatRoomSearchViewModel model;
  int repaints = 0;
  model.rowsNeedRepaint = [&] { ++repaints; };
  model.chatRoom = ChatRoom::readByID(room);
  ASSERT_TRUE(model.chatRoom);
  model.doSearchMessageWithText(QStringLiteral("TEA"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !model.searchPending(); }));
  ASSERT_EQ(model.dataSource.size(), count);
  for (qsizetype i = 0; i < count; ++i) {
    const auto& row = model.dataSource[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(row->messageId, ids[i]);
    EXPECT_EQ(row->accountName, QStringLiteral("peer"));
    EXPECT_EQ(row->displayName, model.getDisplayNameWithSender(QStringLiteral("peer")));
    ASSERT_TRUE(row->date);
    EXPECT_DOUBLE_EQ(*row->date, 1000.0 + static_cast<double>(count - 1 - i));
    // The first screen comes with its records, the rest as ids; shown texts are made when shown.
    EXPECT_EQ(row->oriChatObject != nullptr, i < ChatRoomSearchViewModel::kRowsReadWithAnswer);
    EXPECT_TRUE(row->resultText.isNull());
  }
  EXPECT_EQ(model.shownRow(0)->resultText, QStringLiteral("tea %1").arg(count - 1));
  EXPECT_TRUE(model.dataSource[1]->resultText.isNull());

  const qsizetype last = count - 1;
  EXPECT_FALSE(model.shownRow(last)->oriChatObject);
  ASSERT_TRUE(testsupport::spinUntil([&] { return model.shownRow(last)->oriChatObject != nullptr; }));
  EXPECT_GE(repaints, 1);
  EXPECT_EQ(model.dataSource[last]->resultText, QStringLiteral("tea 0"));
  EXPECT_EQ(model.dataSource[last]->oriChatObject->chatId(), ids[last]);

  // A message deleted before its row is chosen: no record to scroll to.
  const qsizetype gone = count - 2;
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM Message WHERE id = ?"), {ids[gone]}));
  });
  bool answered = false;
  std::shared_ptr<MessageProtocol> record = std::make_shared<Chat>();
  model.withRecord(model.dataSource[gone], [&](const std::shared_ptr<MessageProtocol>& r) {
    answered = true;
    record = r;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return answered; }));
  EXPECT_FALSE(record);
  EXPECT_FALSE(model.dataSource[gone]->oriChatObject);
}

}  // namespace
