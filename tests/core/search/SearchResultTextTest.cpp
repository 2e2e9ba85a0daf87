// The shown text, excerpt and date line of a found message.
#include <gtest/gtest.h>

#include "ChatRoomTestSupport.h"
#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupChat.h"
#include "core/search/SearchResultText.h"

namespace {

// The tests build records from a message kind and a JSON payload, hand them to searchtext and
// compare the result with text written out in full. In a KindCase, kind becomes messageType,
// payload is UTF-8 JSON for setText, and name only labels a failure.
struct KindCase {
  const char* name;
  int kind;
  const char* payload;
  QString expected;
};

// The record has no id or room set, so resultText must work from kind and payload alone. The tests
// call .get() on the returned temporary, which lives until the end of the full expression, so the
// raw pointer stays valid during the call.
ChatPtr chatOf(int kind, const QString& payload) {
  auto chat = std::make_shared<Chat>();
  chat->messageType = kind;
  chat->setText(payload);
  return chat;
}

TEST(SearchResultText, PrefixComesFromTheKindNotTheWords) {
  // The word goes through localized, so only the brackets are fixed and the test holds in any
  // language.
  const QString photo = QStringLiteral("[") + foundation::localized(QStringLiteral("Photo")) + QStringLiteral("]");
  const QString file = QStringLiteral("[") + foundation::localized(QStringLiteral("File")) + QStringLiteral("]");
  const KindCase cases[] = {
      {"image caption", 2, R"({"msg":"beach day"})", photo + QStringLiteral("beach day")},
      {"file name", 8, R"({"file_name":"report.pdf"})", file + QStringLiteral("report.pdf")},
      // A text that reads like a file name or a picture stays a plain text.
      {"text like a zip", 0, R"({"msg":"see you at the zip line"})", QStringLiteral("see you at the zip line")},
      {"text like a picture", 0, R"({"msg":"holiday.jpg"})", QStringLiteral("holiday.jpg")},
      {"post comment", 702, R"({"comment_msg":"nice post"})", QStringLiteral("nice post")},
      {"kanban notice", 902, R"({"msg":"card moved"})", QStringLiteral("card moved")},
  };
  for (const KindCase& c : cases) {
    EXPECT_EQ(searchtext::resultText(chatOf(c.kind, QString::fromUtf8(c.payload)).get()), c.expected) << c.name;
  }
}

TEST(SearchResultText, GroupRecordsReadTheSameAndOtherObjectsGiveNothing) {
  auto group = std::make_shared<GroupChat>();
  group->messageType = 8;
  group->setText(QStringLiteral(R"({"file_name":"plan.zip"})"));
  // Only the ending is compared, which leaves out the localized word but still proves that a
  // bracketed prefix stands directly before the name.
  EXPECT_TRUE(searchtext::resultText(group.get()).endsWith(QStringLiteral("]plan.zip")));
  // QString treats null and empty strings as equal, so either one passes here.
  EXPECT_EQ(searchtext::resultText(nullptr), QString(""));
}

TEST(SearchResultText, ImageWithoutCaptionFallsBackToItsName) {
  const QString photo = foundation::localized(QStringLiteral("Photo"));
  EXPECT_EQ(searchtext::resultText(chatOf(2, QStringLiteral(R"({"key":"k1"})")).get()),
            QStringLiteral("[") + photo + QStringLiteral("]") + photo);
  // A payload that does not parse: the one-line text alone.
  EXPECT_EQ(searchtext::resultText(chatOf(2, QStringLiteral("not json")).get()), photo);
}

TEST(SearchResultText, ExcerptKeepsTenUnitsBeforeTheMatch) {
  struct Case {
    QString text;
    QString query;
    QString expected;
    qsizetype matchStart;
  } cases[] = {
      {QStringLiteral("Hello world"), QStringLiteral("hello"), QStringLiteral("Hello world"), 0},
      {QStringLiteral("abcdWORD rest"), QStringLiteral("word"), QStringLiteral("...WORD rest"), 3},
      {QStringLiteral("0123456789match"), QStringLiteral("MATCH"), QStringLiteral("0123456789match"), 10},
      {QStringLiteral("abcdefghijklmnopqrstuvwxymatch"), QStringLiteral("match"), QStringLiteral("...pqrstuvwxymatch"),
       13},
  };
  for (const Case& c : cases) {
    const searchtext::Excerpt e = searchtext::excerpt(c.text, c.query);
    EXPECT_EQ(e.text, c.expected) << c.text.toStdString();
    // matchStart counts within the excerpt, dots included. In the 25-letter case the match sits at
    // 25, the cut falls at 15 ("p"), and 3 dots plus 10 kept letters give 13.
    EXPECT_EQ(e.matchStart, c.matchStart) << c.text.toStdString();
    EXPECT_EQ(e.matchLength, c.query.size());
  }
  // Without a match the text comes back whole, and the zero length leaves nothing to mark.
  const searchtext::Excerpt none = searchtext::excerpt(QStringLiteral("nothing here"), QStringLiteral("zzz"));
  EXPECT_EQ(none.text, QStringLiteral("nothing here"));
  EXPECT_EQ(none.matchLength, 0);
}

TEST(SearchResultText, DateLineByDistance) {
  const QDateTime now(QDate(2026, 6, 18), QTime(15, 0));  // a Thursday
  EXPECT_EQ(searchtext::dateText(QDateTime(QDate(2026, 6, 18), QTime(9, 5)), now), QStringLiteral("09:05"));
  // Yesterday goes by calendar day: 23:00 is only 16 hours before now, yet it is not shown as a
  // time.
  EXPECT_EQ(searchtext::dateText(QDateTime(QDate(2026, 6, 17), QTime(23, 0)), now),
            foundation::localized(QStringLiteral("date_yesterday")));
  // Monday of the same week: its weekday; five days back in the week before: its date.
  EXPECT_EQ(searchtext::dateText(QDateTime(QDate(2026, 6, 15), QTime(8, 0)), now),
            QLocale().toString(QDate(2026, 6, 15), QStringLiteral("dddd")));
  EXPECT_EQ(searchtext::dateText(QDateTime(QDate(2026, 6, 13), QTime(8, 0)), now), QStringLiteral("06/13"));
  EXPECT_EQ(searchtext::dateText(QDateTime(QDate(2026, 5, 18), QTime(8, 0)), now), QStringLiteral("05/18"));
  // The previous calendar year still goes without a year, while the same day three years back gets
  // one.
  EXPECT_EQ(searchtext::dateText(QDateTime(QDate(2025, 1, 2), QTime(8, 0)), now), QStringLiteral("01/02"));
  EXPECT_EQ(searchtext::dateText(QDateTime(QDate(2023, 6, 18), QTime(8, 0)), now), QStringLiteral("2023/06/18"));
  // A date in the future counts like an old one.
  EXPECT_EQ(searchtext::dateText(QDateTime(QDate(2026, 7, 1), QTime(8, 0)), now), QStringLiteral("07/01"));
}

}  // namespace
