// Kanban event messages: the payload as a record (title fallback, assignees by type, wrong-typed
// fields) and the text of every kind in both wordings, with and without a display name.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/kanban/KanbanMessage.h"

namespace {

// Loads one JSON object from this suite's fixtures folder under the source tree. A file that can't
// be opened is recorded as a failure but doesn't stop the test: parsing then yields an empty
// object, so the field checks after it fail as well.
QJsonObject fixture(const char* name) {
  QFile file(testsupport::sourcePath(QStringLiteral("tests/core/kanban/fixtures/") + QString::fromUtf8(name)));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QJsonDocument::fromJson(file.readAll()).object();
}

// The language is set through a static call, so it outlasts any one test. Each test here starts in
// English and leaves English behind.
class KanbanMessageTest : public ::testing::Test {
 protected:
  void SetUp() override { BundleEx::setLanguage(QStringLiteral("en")); }
  // The wording test ends its loop with "ja" set; without this reset, tests of other suites in the
  // same process would inherit it.
  void TearDown() override { BundleEx::setLanguage(QStringLiteral("en")); }
};

// The "delegates" key feeds two members according to its JSON type: an array goes to
// delegateJsonObjects, a text to delegates, and the other member stays unset. Both forms are read
// here from the same fixture.
TEST_F(KanbanMessageTest, ReadsThePayload) {
  const auto m = KanbanMessage::initWithJSONDic(fixture("message-card-moved.json"));
  EXPECT_EQ(m->kanbanId, 88);
  EXPECT_EQ(m->cardId, 301);
  EXPECT_EQ(m->cardTitle, QStringLiteral("Fix"));
  EXPECT_EQ(m->title, QStringLiteral("Fix")) << "no \"title\": the card title";
  EXPECT_EQ(m->boardTitle, QStringLiteral("Backlog"));
  EXPECT_EQ(m->secondBoardTitle, QStringLiteral("Done"));
  EXPECT_EQ(m->msg, QStringLiteral("looks good"));
  EXPECT_TRUE(m->delegates.isNull()) << "an array fills only the objects";
  // Asserted rather than expected because the next lines dereference it and then take element 0.
  ASSERT_TRUE(m->delegateJsonObjects);
  ASSERT_EQ(m->delegateJsonObjects->size(), 1);
  EXPECT_EQ(m->delegateJsonObjects->at(0).toObject().value("nickname").toString(), QStringLiteral("Ann"));
  // Times of this size don't fit in 32 bits, so this also fails if a time is narrowed on the way
  // in.
  EXPECT_EQ(m->createTime, 1798761600000);
  EXPECT_EQ(m->modifyTime, 1798761700000);
  EXPECT_EQ(m->kanbanTitle, QStringLiteral("Launch"));
  EXPECT_EQ(m->roomId, QStringLiteral("3-5"));
  EXPECT_EQ(m->expire, 1798848000000);

  // Same payload with its own title, and with the array under "delegates" replaced by a text. The
  // title no longer falls back, and cardTitle must still be "Fix" beside it.
  QJsonObject own = fixture("message-card-moved.json");
  own.insert(QStringLiteral("title"), QStringLiteral("Shown"));
  own.insert(QStringLiteral("delegates"), QStringLiteral("ann,bob"));
  const auto titled = KanbanMessage::initWithJSONDic(own);
  EXPECT_EQ(titled->title, QStringLiteral("Shown"));
  EXPECT_EQ(titled->cardTitle, QStringLiteral("Fix"));
  EXPECT_EQ(titled->delegates, QStringLiteral("ann,bob"));
  EXPECT_FALSE(titled->delegateJsonObjects) << "a text fills only the names";
}

// Nulls and wrong types are absent (a number for a text is its decimal text); the texts then
// leave the values out instead of failing or showing "(null)".
TEST_F(KanbanMessageTest, WrongTypedFieldsAreAbsentAndTheTextsStillWork) {
  const auto m = KanbanMessage::initWithJSONDic(fixture("message-wrong-types.json"));
  EXPECT_FALSE(m->kanbanId) << "a text is no number";
  EXPECT_FALSE(m->cardId);
  EXPECT_TRUE(m->cardTitle.isNull());
  EXPECT_TRUE(m->title.isNull()) << "a null title falls back to the absent card title";
  EXPECT_TRUE(m->boardTitle.isNull());
  EXPECT_EQ(m->secondBoardTitle, QStringLiteral("7"));
  EXPECT_TRUE(m->delegates.isNull());
  EXPECT_FALSE(m->delegateJsonObjects) << "a number fills neither";
  EXPECT_FALSE(m->createTime);
  EXPECT_FALSE(m->expire);
  // The absent list title leaves an empty pair of quotes, while the number 7 read as text above
  // shows up as "7".
  EXPECT_EQ(KanbanMessage::getKanbanContent(901, m, QStringLiteral("Ann"), false),
            QStringLiteral("Ann moved this card from \"\" to \"7\""));
  EXPECT_EQ(KanbanMessage::getKanbanContent(903, m, QString(), false), QStringLiteral("“” Overdue Soon"));
  EXPECT_EQ(KanbanMessage::getKanbanContent(900, KanbanMessage::initWithJSONDic({}), QString(), true),
            QStringLiteral("Added the card “” to the list “”"));
}

// One row of the wording table. An empty expected text is still compared, unlike a null one.
// Leading spaces count too: without a name, kind 902 begins with a space where kind 900 does not.
struct ContentCase {
  int kind;
  bool notify;
  const char* displayName;  // null: absent
  const char* english;
  const char* japanese;  // null: checked in English only
};

// Card "Fix", from list "Backlog" to list "Done".
const ContentCase kContentCases[] = {
    {900, true, "Ann", "Ann added the card “Fix” to the list “Backlog”",
     "Ann カード「Fix」をリスト「Backlog」に追加しました"},
    {900, false, "Ann", "Ann added a card to \"Backlog\"", "Ann 「Backlog」にカードを追加しました"},
    {900, false, nullptr, "Added a card to \"Backlog\"", nullptr},
    {900, true, "", "Added the card “Fix” to the list “Backlog”", nullptr},
    {901, true, "Ann", "Ann moved the card “Fix” from “Backlog” to “Done”",
     "Ann カード「Fix」を「Backlog」から「Done」に移動しました"},
    {901, false, "Ann", "Ann moved this card from \"Backlog\" to \"Done\"",
     "Ann このカードを「Backlog」から「Done」に移動しました"},
    {901, false, "", "Moved this card from \"Backlog\" to \"Done\"", nullptr},
    {902, true, "Ann", "Ann commented on the card “Fix”", "Ann カード「Fix」にコメントしました"},
    {902, false, "", " Commented on the card “Fix”", nullptr},
    {902, true, nullptr, " Commented on the card “Fix”", nullptr},
    {903, true, "Ann", "“Fix” Overdue Soon", "\u300C Fix \u300Dまもなく期限切れ"},
    {904, false, "", "“Fix” Overdue", "\u300C Fix \u300D期限切れ"},
    {905, true, "Ann", "", ""},
    {906, true, "Ann", "Ann shared a card.", "Ann がカードを共有しました。"},
    {906, false, nullptr, " shared a card.", nullptr},
    {907, true, "Ann", "Moved all cards from “Backlog” to “Done”",
     "すべてのカードを「Backlog」から「Done」に移動しました"},
    {907, false, "Ann", "Moved all cards from “Backlog” to “Done”", nullptr},
    {908, false, "Ann", "", nullptr},
    {909, true, "Ann", "A due date has been added. Would you like to add it to the calendar?",
     "期限日が追加されました。カレンダーに追加しますか？"},
    {910, true, "Ann", "", nullptr},
    {0, true, "Ann", "", nullptr},
};

TEST_F(KanbanMessageTest, EachKindInEachWordingAndLanguage) {
  // Built once, before any language is chosen, and used for both: the wording has to follow the
  // language at the time getKanbanContent is called.
  const auto m = KanbanMessage::initWithJSONDic(fixture("message-card-moved.json"));
  for (const char* language : {"en", "ja"}) {
    BundleEx::setLanguage(QString::fromLatin1(language));
    // The QByteArray makes this compare characters; two plain char pointers would be compared by
    // address.
    const bool english = QByteArray(language) == "en";
    for (const ContentCase& c : kContentCases) {
      const char* expected = english ? c.english : c.japanese;
      if (!expected) continue;
      // Keeps the table's two nameless forms apart: null becomes a null QString, "" an empty one
      // that is not null.
      const QString name = c.displayName ? QString::fromUtf8(c.displayName) : QString();
      const QString text = KanbanMessage::getKanbanContent(c.kind, m, name, c.notify);
      // QString treats null and empty as equal, so the comparison below would let a null text pass
      // for rows such as kind 905, which expect "".
      EXPECT_FALSE(text.isNull());
      EXPECT_EQ(text, QString::fromUtf8(expected))
          << language << " kind " << c.kind << (c.notify ? " notify" : " chat");
      // Leaving out the last argument must mean the notify wording. Chat rows can't be checked
      // this way, since for kinds such as 900 and 901 the two wordings differ.
      if (c.notify) {
        EXPECT_EQ(KanbanMessage::getKanbanContent(c.kind, m, name), text) << "the default is notify";
      }
    }
  }
}

// Kinds 906 and 909 have texts that show nothing from the message, yet they too must come out
// empty without one. The missing message therefore has to decide the result before the kind does.
TEST_F(KanbanMessageTest, NoMessageGivesTheEmptyText) {
  for (int kind = 900; kind <= 909; ++kind) {
    for (bool notify : {true, false}) {
      const QString text = KanbanMessage::getKanbanContent(kind, nullptr, QStringLiteral("Ann"), notify);
      EXPECT_FALSE(text.isNull()) << kind;
      EXPECT_EQ(text, QStringLiteral("")) << kind;
    }
  }
}

// Names and titles are inserted as text, whole: format signs in them stay, and a title made of
// characters outside the basic plane is kept intact.
TEST_F(KanbanMessageTest, NamesAndTitlesAreInsertedAsText) {
  QJsonObject payload = fixture("message-card-moved.json");
  // The emoji and the clef each take two QChars, so cutting or replacing by single QChar would
  // break them.
  payload.insert(QStringLiteral("cardTitle"), QStringLiteral("%@ 100% 😀𝄞"));
  payload.insert(QStringLiteral("boardTitle"), QStringLiteral("<b>%d</b>"));
  const auto m = KanbanMessage::initWithJSONDic(payload);
  // The name itself holds "%@". Filling placeholders one after another in the growing text could
  // put the card title into the name; the expected text has each value in its own place, with the
  // markup left unescaped.
  EXPECT_EQ(KanbanMessage::getKanbanContent(900, m, QStringLiteral("%@ <i>"), true),
            QStringLiteral("%@ <i> added the card “%@ 100% 😀𝄞” to the list “<b>%d</b>”"));
  EXPECT_EQ(KanbanMessage::getKanbanContent(906, m, QStringLiteral("%@%@"), true),
            QStringLiteral("%@%@ shared a card."));
}

}  // namespace
