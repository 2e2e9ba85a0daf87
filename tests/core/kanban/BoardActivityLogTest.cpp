// Activity log entries: reading the service's objects, both text forms of every kind in two
// languages, due dates, assignee names through the signed-in account's servicer, equality and
// the kinds of each log.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/BundleEx.h"
#include "core/kanban/BoardActivityLog.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"

namespace {

// The check is an EXPECT because ASSERT cannot be used in a function that returns a value. If the
// file does not open, the failure is recorded and an empty object is returned.
QJsonObject fixture(const char* name) {
  QFile file(testsupport::sourcePath(QStringLiteral("tests/core/kanban/fixtures/") + QString::fromUtf8(name)));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QJsonDocument::fromJson(file.readAll()).object();
}

// The entry of the fixture with another kind and value.
BoardActivityLogPtr entry(int kind, const QString& value, bool cardForm) {
  // Inserting replaces the fixture's own kind and value; the rest stays, so the card is "Fix", the
  // list "Backlog" and the log id 4107 unless a test changes them.
  QJsonObject dict = fixture("log-entry.json");
  dict.insert(QStringLiteral("actionType"), kind);
  dict.insert(QStringLiteral("actionValue"), value);
  auto log = BoardActivityLog::initWithDict(dict);
  // The form is not part of the service's object, so it is set after parsing. displayPayload()
  // chooses between the two texts by this flag.
  log->showForCardLog = cardForm;
  return log;
}

class BoardActivityLogTest : public ::testing::Test {
 protected:
  // The language is global state; resetting it keeps a test that ends in Chinese from changing the
  // texts of the next one.
  void TearDown() override { BundleEx::setLanguage(QStringLiteral("en")); }
};

TEST_F(BoardActivityLogTest, ReadsEveryFieldAndLeavesTheLocalOnesUnset) {
  const auto log = BoardActivityLog::initWithDict(fixture("log-entry.json"));
  EXPECT_EQ(log->logId, 4107);
  EXPECT_EQ(log->kanbanId, 88);
  EXPECT_EQ(log->userId, 5);
  EXPECT_EQ(log->userName, QStringLiteral("xena"));
  EXPECT_EQ(log->cardId, 301);
  EXPECT_EQ(log->cardTitle, QStringLiteral("Fix"));
  EXPECT_EQ(log->boardId, 12);
  EXPECT_EQ(log->boardTitle, QStringLiteral("Backlog"));
  // Milliseconds, beyond the range of 32 bits; the trailing 123 shows that the value is not cut to
  // whole seconds.
  EXPECT_EQ(log->createTime, 1798761600123);
  EXPECT_EQ(log->actionType, 2);
  EXPECT_EQ(log->actionValue, QStringLiteral("Doing"));
  EXPECT_EQ(log->customID, QStringLiteral("xena.c"));
  // From here on the fields are local ones that parsing leaves at their defaults.
  EXPECT_FALSE(log->isSelfLog);
  EXPECT_FALSE(log->isNewActivityLog);
  EXPECT_FALSE(log->showForCardLog);
  EXPECT_FALSE(log->contact);
}

// Nulls and values of the wrong type are absent; a number sent for a text is its decimal text,
// so a removed due date sent as the number 0 still reads as removed.
TEST_F(BoardActivityLogTest, WrongTypedFieldsAreAbsentAndANumberValueIsItsText) {
  BundleEx::setLanguage(QStringLiteral("en"));
  const auto log = BoardActivityLog::initWithDict(fixture("log-wrong-types.json"));
  EXPECT_EQ(log->logId, 4108) << "a text holding a number";
  // These numbers are optional: a value of the wrong type leaves them without a value, not at 0,
  // which could pass for a real id.
  EXPECT_FALSE(log->kanbanId);
  EXPECT_FALSE(log->userId);
  EXPECT_EQ(log->userName, QStringLiteral("42"));
  // isNull() is stricter than isEmpty(): an absent title must be a null string, not an empty one.
  EXPECT_TRUE(log->cardTitle.isNull());
  EXPECT_TRUE(log->boardTitle.isNull());
  EXPECT_EQ(log->actionValue, QStringLiteral("0"));
  // The value "0" selects the cancelled deadline, and the absent card title leaves the brackets
  // empty.
  EXPECT_EQ(log->getKanbanLogDisplayString(), QStringLiteral("Cancel deadline ()")) << "no \"(null)\"";
  EXPECT_EQ(log->getCardLogDisplayString(), QStringLiteral("Cancel deadline"));

  const auto bare = BoardActivityLog::initWithDict({});
  EXPECT_FALSE(bare->actionType);
  // A missing kind gives an empty text, whereas a kind that is present but has no wording shows
  // its number.
  EXPECT_EQ(bare->getKanbanLogDisplayString(), QStringLiteral("")) << "no kind, no text";
  EXPECT_EQ(bare->displayPayload(), QStringLiteral(""));
}

// One expected text per kind and form. What value means depends on the kind: for 12 and 24 it is
// the list the cards came from, with "Backlog" as the target; for 5 and 7 it is the new title; for
// 15 and 16 the label. Where a form has no wording the expected text is the kind's number, as for
// 15, which has a text in the kanban form but reads "15" in the card form.
struct TextCase {
  int kind;
  const char* value;
  bool cardForm;
  const char* english;
  const char* traditionalChinese;  // null: checked in English only
};

// Card "Fix", list "Backlog", value as given.
const TextCase kTextCases[] = {
    {0, "", false, "Created this kanban", "建立了此看板"},
    {2, "", false, "Added the card “Fix” to the list “Backlog”", "已新增卡片「Fix」至列表「Backlog」"},
    {2, "", true, "Added this card", "新增了此卡片"},
    {3, "", false, "Renamed this kanban", nullptr},
    {3, "", true, "3", "3"},
    {4, "", false, "Changed the kanban's background", nullptr},
    {5, "Ideas", false, "Renamed the list “Backlog” to “Ideas”", nullptr},
    {6, "x", false, "6", "6"},
    {6, "x", true, "6", nullptr},
    {7, "Fix it", false, "Renamed the card “Fix” to “Fix it”", nullptr},
    {7, "Fix it", true, "Renamed this card from “Fix” to “Fix it”", nullptr},
    {8, "", false, "Archived the card “Fix”", nullptr},
    {8, "", true, "Archived this card", nullptr},
    {9, "", false, "Restored the card “Fix” from the archive", nullptr},
    {9, "", true, "Restored this card from the archive", nullptr},
    {11, "0", false, "Cancel deadline (Fix)", "取消截止日期 (Fix)"},
    {11, "0", true, "Cancel deadline", "取消截止日期"},
    {12, "Doing", false, "Moved the card “Fix” from “Doing” to “Backlog”", "已將卡片「Fix」從「Doing」移至「Backlog」"},
    {12, "Doing", true, "Moved this card from “Doing” to “Backlog”", "已將此卡片從「Doing」移至「Backlog」"},
    {13, "", false, "Edited the description of the card “Fix”", nullptr},
    {13, "", true, "Edited the description", nullptr},
    {14, "", false, "Added an attachment to the card “Fix”", nullptr},
    {14, "", true, "Added an attachment", nullptr},
    {15, "Urgent", false, "Added the label “Urgent”", nullptr},
    {15, "Urgent", true, "15", nullptr},
    {16, "Urgent", false, "Deleted the label “Urgent”", nullptr},
    {17, "", false, "Created the list “Backlog”", nullptr},
    {18, "", false, "18", nullptr},
    {19, "nice", false, "Commented on the card “Fix”", "已留言於卡片「Fix」"},
    {19, "nice", true, "19", nullptr},
    {20, "", false, "20", nullptr},
    {21, "", false, "Changed the cover of the card “Fix”", nullptr},
    {21, "", true, "Changed the cover of the card “Fix”", nullptr},
    {22, "", false, "Removed the cover of the card “Fix”", nullptr},
    {22, "", true, "Removed the cover of the card “Fix”", "已移除卡片「Fix」的封面"},
    {23, "", false, "Archived the list “Backlog”", nullptr},
    {24, "Doing", false, "Moved all cards from “Doing” to “Backlog”", "已將所有卡片從「Doing」移至「Backlog」"},
    {25, "", false, "Deleted the list “Backlog”", nullptr},
    {26, "", false, "Deleted the card “Fix”", nullptr},
    {26, "", true, "Deleted this card", "刪除了此卡片"},
    {27, "", false, "27", nullptr},
    {-1, "", true, "-1", nullptr},
};

TEST_F(BoardActivityLogTest, EachKindInEachFormAndLanguage) {
  for (const char* language : {"en", "zh-Hant"}) {
    BundleEx::setLanguage(QString::fromLatin1(language));
    // Compared through QByteArray because == on two char pointers would compare addresses, not
    // text.
    const bool english = QByteArray(language) == "en";
    for (const TextCase& c : kTextCases) {
      const char* expected = english ? c.english : c.traditionalChinese;
      // Skips rows without a Chinese text; the second pass covers just the rows that have one.
      if (!expected) continue;
      const auto log = entry(c.kind, QString::fromUtf8(c.value), c.cardForm);
      EXPECT_EQ(log->displayPayload(), QString::fromUtf8(expected))
          << language << " kind " << c.kind << (c.cardForm ? " card form" : " kanban form");
      // The getter for the chosen form has to agree with displayPayload(), so the two ways to the
      // text cannot drift apart.
      EXPECT_EQ(c.cardForm ? log->getCardLogDisplayString() : log->getKanbanLogDisplayString(), log->displayPayload());
    }
  }
}

// Titles are inserted as text: a title that looks like a format is not formatted again.
TEST_F(BoardActivityLogTest, TitlesAreInsertedAsText) {
  BundleEx::setLanguage(QStringLiteral("en"));
  // Kind 12 inserts three texts: card title, old list and new list. If the result were formatted
  // again after the first insertion, the %@ inside the title would take up the next argument and
  // shift the rest.
  auto log = entry(12, QStringLiteral("%@%d"), false);
  log->cardTitle = QStringLiteral("50% %@ 😀");
  EXPECT_EQ(log->displayPayload(), QStringLiteral("Moved the card “50% %@ 😀” from “%@%d” to “Backlog”"));
}

// The due date is the day of the whole second below the milliseconds: a time 1 ms before a
// local midnight is still the day before.
TEST_F(BoardActivityLogTest, DueDateIsTheDayOfTheTruncatedSecond) {
  // Built in local time, as the displayed day is local too, so the expected dates do not depend on
  // the machine's time zone.
  const qint64 midnight = QDateTime(QDate(2027, 3, 10), QTime(0, 0)).toMSecsSinceEpoch();
  // One millisecond before midnight truncates to 23:59:59 on March 9; rounding to the nearest
  // second would give March 10.
  const QString value = QString::number(midnight - 1);
  BundleEx::setLanguage(QStringLiteral("en"));
  EXPECT_EQ(entry(11, value, false)->displayPayload(),
            QStringLiteral("Set the due date of the card “Fix” to Mar 9, 2027"));
  EXPECT_EQ(entry(11, value, true)->displayPayload(), QStringLiteral("Set the due date to Mar 9, 2027"));
  // Midnight itself already belongs to the new day, which fixes the boundary from the other side.
  EXPECT_EQ(entry(11, QString::number(midnight), true)->displayPayload(),
            QStringLiteral("Set the due date to Mar 10, 2027"));
  // The service may send the milliseconds as a number.
  QJsonObject numeric = fixture("log-entry.json");
  // entry() takes the value as text, so the object is built by hand here to hold a JSON number. It
  // must become plain decimal digits, without an exponent, to be read as a time again.
  numeric.insert(QStringLiteral("actionType"), 11);
  numeric.insert(QStringLiteral("actionValue"), midnight - 1);
  EXPECT_EQ(BoardActivityLog::initWithDict(numeric)->displayPayload(),
            QStringLiteral("Set the due date of the card “Fix” to Mar 9, 2027"));
  // The language is looked up when the text is made, and the date's format changes along with the
  // wording.
  BundleEx::setLanguage(QStringLiteral("zh-Hant"));
  EXPECT_EQ(entry(11, value, true)->displayPayload(), QStringLiteral("已將截止日期設為 2027年3月9日"));
}

TEST_F(BoardActivityLogTest, EqualByLogIdOnly) {
  // Both entries come from the same fixture and so share the log id 4107, while kind, value and
  // form differ.
  const auto a = entry(2, QStringLiteral(""), false);
  const auto b = entry(26, QStringLiteral("other"), true);
  EXPECT_TRUE(a->isEqual(*b)) << "the same id, other texts";
  b->logId = 4108;
  EXPECT_FALSE(a->isEqual(*b));
  const auto none = entry(2, QStringLiteral(""), false);
  none->logId.reset();
  // A copy has the same contents at another address, so the checks below cover both the same
  // object and an equal one. Two missing ids do not count as a match.
  const BoardActivityLog copy = *none;
  EXPECT_FALSE(none->isEqual(*none)) << "no id: not even itself";
  EXPECT_FALSE(none->isEqual(copy));
  EXPECT_FALSE(a->isEqual(*none));
  EXPECT_FALSE(none->isEqual(*a));
}

TEST_F(BoardActivityLogTest, TheKindsOfEachLog) {
  const QList<int> kanban{0, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 21, 22, 23, 24, 25, 26};
  EXPECT_EQ(BoardActivityLog::kanbanDisplayLog(), kanban);
  // Each of these kinds is also in the kanban list; the kanban list adds those about the board,
  // its lists and its labels, and comments.
  EXPECT_EQ(BoardActivityLog::cardDisplayLog(), (QList<int>{2, 7, 8, 9, 10, 11, 12, 13, 14, 21, 22, 26}));
  // A kind without wording would show its bare number, so any other text proves that the listed
  // kind has one in this form. The value "5" can serve as a title, a label, an account name or,
  // for kind 11, a time in milliseconds.
  for (int kind : BoardActivityLog::cardDisplayLog())
    EXPECT_NE(entry(kind, QStringLiteral("5"), true)->displayPayload(), QString::number(kind)) << kind;
  for (int kind : kanban)
    EXPECT_NE(entry(kind, QStringLiteral("5"), false)->displayPayload(), QString::number(kind)) << kind;
}

// Assignees (kind 10) by the signed-in account's display names: a known contact by its name, an
// unknown account by its own name.
class BoardActivityLogNamesTest : public enginetest::EngineTest {
 protected:
  // Resets what this test changed and then calls the base version, which the override would
  // otherwise replace.
  void TearDown() override {
    DNMRIMRetainMessageServicer::setLaterAreas({});
    BundleEx::setLanguage(QStringLiteral("en"));
    EngineTest::TearDown();
  }
};

TEST_F(BoardActivityLogNamesTest, AssigneesByTheirDisplayNames) {
  BundleEx::setLanguage(QStringLiteral("en"));
  DNMRIMRetainMessageServicer::setLaterAreas({});
  // Stored in alice's database before her account starts, so the contact is there whenever the
  // names are looked up.
  auto contact = std::make_shared<Contact>();
  contact->accountName = QStringLiteral("bob");
  contact->displayName = QStringLiteral("Bob");
  contact->isFriend = true;
  DataBaseManager::instance()
      .getDBQueueWithAccountName(QStringLiteral("alice"))
      ->inDatabase([&](database::Connection& db) { ASSERT_TRUE(contact->createWithDB(db)); });
  // Installed before the account starts; the check after the start makes sure that alice has a
  // servicer, because without one a wrong name below would say little about the text.
  DNMRIMRetainMessageServicer::install();
  DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
  ASSERT_TRUE(DNMRIMRetainMessageServicer::forAccount(QStringLiteral("alice")));

  // The value is split at the comma and the names are joined with a space: "ann" has no contact
  // and stays as it is, while "bob" becomes "Bob".
  EXPECT_EQ(entry(10, QStringLiteral("ann,bob"), false)->displayPayload(),
            QStringLiteral("Assigned ann Bob to the card “Fix”"));
  EXPECT_EQ(entry(10, QStringLiteral("bob"), true)->displayPayload(), QStringLiteral("Assigned this card to Bob"));
  auto none = entry(10, QStringLiteral(""), true);
  // Replaces the empty value with a null one, the state of an entry whose value was absent.
  none->actionValue = QString();
  EXPECT_EQ(none->displayPayload(), QStringLiteral("Assigned this card to ")) << "no value: no names";
  // Japanese puts the names before the card title, as English does, but the verb comes last, so
  // the whole sentence has to come from the language's own pattern and not from joined pieces.
  BundleEx::setLanguage(QStringLiteral("ja"));
  EXPECT_EQ(entry(10, QStringLiteral("ann,bob"), false)->displayPayload(),
            QStringLiteral("ann Bob をカード「Fix」の担当者にしました"));
}

}  // namespace
