// Pages decrypted ahead of their unit of work: the rows keep the page's order and each its own
// text, a payload opened with a key that changed before the unit is not used, and a page whose
// unit was rolled back is stored whole when it is handed over again.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "ReceivingTestSupport.h"
#include "core/crypto/BVPQManager.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/Chat.h"
#include "core/database/records/PQEncryptKey.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"

using database::Connection;

namespace {

constexpr qint64 kServerMs = 1700000001000;
constexpr qint64 kFirstGlobalId = 88001;
constexpr qint64 kKeyA = 1699999990001;
constexpr qint64 kKeyB = 1699999990002;
constexpr qint64 kDecodeFailKind = 402;

// Keys of fixed digits, so that what a wrong key makes of a cipher is the same in every run.
QString fixedKey(char digit) {
  return QString(64, QLatin1Char(digit));
}

PQEncryptKey pqSecrets(char digit) {
  PQEncryptKey key;
  key.ecdhSecret = QString::fromLatin1(QByteArray(32, digit).toBase64());
  key.kemSecret = QString::fromLatin1(QByteArray(32, static_cast<char>(digit + 1)).toBase64());
  key.selfVersion = 2;
  key.contactVersion = 1;
  return key;
}

}  // namespace

class PreparedPageTest : public receivetest::ReceiveTest {
 protected:
  void SetUp() override {
    receivetest::ReceiveTest::SetUp();
    inDB([&](Connection& db) {
      const ChatRoomPtr room = ChatRoom::getOrCreateChatRoomByAccountName(peer, 0, db);
      ASSERT_TRUE(room && room->ownContact);
      contactId = room->ownContact->contactId();
    });
  }

  void storeKey(const QString& key, qint64 keyId) {
    inDB([&](Connection& db) {
      if (const HashKeyPtr old = HashKey::getHashKeyFromKeyTableByType(HashKey::kRoleDecode, keyId, contactId, &db))
        old->deleteWithDB(db);
      ASSERT_TRUE(HashKey::setHashKeyToKeyTable(key, HashKey::kRoleDecode, keyId, contactId, 1700000000.0, &db));
    });
  }
  void storePQ(const PQEncryptKey& key) {
    inDB([&](Connection& db) {
      const ContactPtr contact = Contact::readByAccountName(peer, db);
      ASSERT_TRUE(contact);
      key.insertContactPQKeyWithContact(*contact, db);
    });
  }

  // A text envelope of the peer sealed with the per-peer key, or (keyId 0) with the PQ secrets.
  std::shared_ptr<GetMessageResult> sealed(int index, const QString& key, qint64 keyId,
                                           const PQEncryptKey* pq = nullptr) {
    const QString contentKey = QStringLiteral("%1").arg(index + 1, 40, 10, QLatin1Char('7'));
    QString messageKey = key;
    if (pq) messageKey = BVPQManager::create()->hkdfDeriveWithPqEncryptKey(*pq, contentKey, QStringLiteral("1"));
    const QString cipher = HashKey::encodeStr(MiscUtil::dictionaryToString(QJsonObject{{"msg", textOf(index)}}),
                                              messageKey, contentKey, pq ? 10 : 2);
    EXPECT_FALSE(cipher.isEmpty());
    const QJsonObject envelope{{"type", 0},
                               {"user_id", peer},
                               {"id", index + 1},
                               {"time", kServerMs - 500 + index},
                               {"uuid", "peer-device"},
                               {"hash_content", cipher},
                               {"hash_content_key", contentKey},
                               {"hash_type", pq ? 10 : 2},
                               {"hash_id", pq ? pq->selfVersion + pq->contactVersion : keyId}};
    return fetched(messageBoxTopic(), envelope, kFirstGlobalId + index, index + 1, kServerMs + index);
  }
  static QString textOf(int index) { return QStringLiteral("message number %1").arg(index); }

  // The page in one unit of work, rolled back when the entry did not take it, as the engine does.
  bool hand(const engine::FetchedPage& page) {
    bool taken = false;
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
    if (!queue) return false;
    queue->inTransaction([&](Connection& db, bool& rollback) {
      taken = servicer->patchReceive_receiveMessageBox(page, messageBoxTopic(), db);
      rollback = !taken;
    });
    return taken;
  }

  struct Stored {
    qint64 globalId;
    int status;
    qint64 kind;
    QString text;
  };
  // The peer's rows in the order they were stored.
  std::vector<Stored> storedRows() {
    std::vector<Stored> rows;
    inDB([&](Connection& db) {
      auto rs = db.executeQuery(
          QStringLiteral("SELECT global_id, status, msg_type, msg FROM Message WHERE owner = ? ORDER BY id"), {peer});
      while (rs.next()) {
        const QJsonObject payload =
            QJsonDocument::fromJson(rs.stringForColumn(QStringLiteral("msg")).toUtf8()).object();
        rows.push_back({rs.longLongIntForColumn(QStringLiteral("global_id")), rs.intForColumn(QStringLiteral("status")),
                        rs.longLongIntForColumn(QStringLiteral("msg_type")), payload.value("msg").toString()});
      }
      rs.close();
    });
    return rows;
  }

  const QString peer = QStringLiteral("preparedpeer");
  std::optional<qint64> contactId;
};

TEST_F(PreparedPageTest, APreparedPageIsStoredInPageOrderEachRowWithItsOwnText) {
  const QString keyA = fixedKey('a');
  const QString keyB = fixedKey('b');
  storeKey(keyA, kKeyA);
  storeKey(keyB, kKeyB);
  const PQEncryptKey pq = pqSecrets('p');
  storePQ(pq);
  // Keys and ciphers interleaved, so that a payload given to the wrong row shows.
  engine::FetchedPage page;
  constexpr int kCount = 9;
  for (int i = 0; i < kCount; ++i) {
    if (i % 3 == 0) page.append(sealed(i, keyA, kKeyA));
    if (i % 3 == 1) page.append(sealed(i, QString(), 0, &pq));
    if (i % 3 == 2) page.append(sealed(i, keyB, kKeyB));
  }

  servicer->preparePage(page, messageBoxTopic());
  ASSERT_EQ(servicer->decryptMemo().size(), kCount) << "the page was not decrypted ahead";
  ASSERT_TRUE(hand(page));
  EXPECT_EQ(servicer->decryptMemo().size(), 0) << "the unit did not take what was decrypted ahead";

  const std::vector<Stored> rows = storedRows();
  ASSERT_EQ(rows.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    const Stored& row = rows[static_cast<size_t>(i)];
    EXPECT_EQ(row.globalId, kFirstGlobalId + i) << "row " << i << " out of the page's order";
    EXPECT_EQ(row.status, 2) << "row " << i;
    EXPECT_EQ(row.text, textOf(i)) << "row " << i;
  }
}

// Decrypted ahead with the key stored then; before the unit runs, another unit replaced it. The
// unit decides with the key it reads, as it does without preparation.
TEST_F(PreparedPageTest, APayloadOpenedWithAKeyReplacedBeforeTheUnitIsNotUsed) {
  struct Case {
    const char* name;
    bool postQuantum;
    int status;   // the row's status after the unit
    qint64 kind;  // and its kind
  };
  // A well-formed per-peer key that does not open the row marks it undecodable; PQ secrets that
  // do not open it leave it waiting.
  const Case cases[] = {{"per-peer key", false, 0, kDecodeFailKind}, {"post-quantum secrets", true, -2, 0}};
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString key = fixedKey('c');
    PQEncryptKey pq = pqSecrets('q');
    if (c.postQuantum) {
      storePQ(pq);
    } else {
      storeKey(key, kKeyA);
    }
    const engine::FetchedPage page{c.postQuantum ? sealed(index, QString(), 0, &pq) : sealed(index, key, kKeyA)};
    servicer->preparePage(page, messageBoxTopic());
    ASSERT_EQ(servicer->decryptMemo().size(), 1);

    if (c.postQuantum) {
      storePQ(pqSecrets('s'));
    } else {
      storeKey(fixedKey('d'), kKeyA);
    }
    ASSERT_TRUE(hand(page));
    const std::vector<Stored> rows = storedRows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(index + 1));
    const Stored& row = rows.back();
    EXPECT_EQ(row.status, c.status);
    EXPECT_EQ(row.kind, c.kind);
    EXPECT_NE(row.text, textOf(index)) << "the text opened with the replaced key was stored";
    ++index;
  }
}

// The middle row's insert is refused: the unit rolls back, nothing of the page stays. Handed over
// again (prepared again, as the engine does, or straight into a unit) the page is stored whole.
TEST_F(PreparedPageTest, ARolledBackPageIsStoredWholeWhenHandedOverAgain) {
  for (const bool prepareAgain : {true, false}) {
    SCOPED_TRACE(prepareAgain ? "prepared again" : "not prepared again");
    inDB([&](Connection& db) { ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM Message"))); });
    const QString key = fixedKey('e');
    storeKey(key, kKeyA);
    engine::FetchedPage page;
    for (int i = 0; i < 3; ++i) page.append(sealed(i, key, kKeyA));
    inDB([&](Connection& db) {
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TRIGGER refuse_one BEFORE INSERT ON Message WHEN "
                                                  "NEW.global_id = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                       .arg(kFirstGlobalId + 1)));
    });

    servicer->preparePage(page, messageBoxTopic());
    EXPECT_FALSE(hand(page));
    EXPECT_TRUE(storedRows().empty()) << "rows of the refused page were kept";

    inDB([&](Connection& db) { ASSERT_TRUE(db.executeUpdate(QStringLiteral("DROP TRIGGER refuse_one"))); });
    if (prepareAgain) servicer->preparePage(page, messageBoxTopic());
    ASSERT_TRUE(hand(page));
    const std::vector<Stored> rows = storedRows();
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(rows[static_cast<size_t>(i)].globalId, kFirstGlobalId + i);
      EXPECT_EQ(rows[static_cast<size_t>(i)].status, 2);
      EXPECT_EQ(rows[static_cast<size_t>(i)].text, textOf(i));
    }
  }
}
