// The grams of the search index against a real FTS4 table: every text that the search's literal
// check accepts is among the index's candidates, and the index still narrows.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

#include "TestSupport.h"
#include "core/database/Connection.h"
#include "core/database/MessageSearchGrams.h"
#include "core/database/ResultSet.h"

using database::Connection;
using database::ResultSet;

namespace {

// Used only to open the scratch database in SetUp(); no expected value in the tests depends on it.
const QByteArray kKey = "00112233445566778899aabbccddeeff00112233";

// What the search keeps: the keyword in the text, both case-folded.
bool accepted(const QString& text, const QString& keyword) {
  // Acts as the yardstick of the random test: a text accepted here must be among the ids from
  // candidates(), while a candidate that is not accepted is allowed.
  return searchindex::foldedContains(text, keyword);
}

// Gives each test its own connection and an empty table g, where a row's docid is the number by
// which the test knows the text.
class MessageSearchGramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = std::make_unique<Connection>(testsupport::freshDir(QStringLiteral("grams")) + QStringLiteral("/g.sqlite"));
    ASSERT_TRUE(db->open(Connection::kOpenReadWrite | Connection::kOpenCreate, kKey));
    // The simple tokenizer breaks at ASCII characters other than letters and digits and folds only
    // ASCII case, so quotes, spaces or "%" could not be found in raw text. The column therefore
    // holds what gramsOf() makes of a text.
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("CREATE VIRTUAL TABLE g USING fts4(grams, tokenize=simple)")));
  }

  void add(qint64 id, const QString& text) {
    // The docid is set explicitly so that a MATCH returns the caller's id. A failed ASSERT leaves
    // only add(), not the test that called it.
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO g (docid, grams) VALUES (?, ?)"),
                                  {id, searchindex::gramsOf(text)}))
        << db->lastErrorMessage().toStdString();
  }

  // The candidates of the keyword; fails the test when the statement fails.
  QSet<qint64> candidates(const QString& keyword) {
    QSet<qint64> ids;
    // EXPECT is used in this function because the ASSERT macros need a void return; a keyword
    // without an expression gives the empty set.
    const std::optional<QString> match = searchindex::matchExpressionFor(keyword);
    EXPECT_TRUE(match) << keyword.toStdString();
    if (!match) return ids;
    ResultSet rs = db->executeQuery(QStringLiteral("SELECT docid FROM g WHERE g MATCH ?"), {*match});
    while (rs.next()) ids.insert(rs.longLongIntForColumn(0));
    // The loop's end does not tell why it ended; without this check a malformed MATCH expression
    // would look like a keyword without candidates.
    EXPECT_FALSE(rs.failed()) << keyword.toStdString() << " " << match->toStdString();
    return ids;
  }

  std::unique_ptr<Connection> db;
};

TEST_F(MessageSearchGramsTest, KeywordsFindTheirTextsAndNoOthers) {
  struct Case {
    const char* text;
    const char* keyword;
    bool found;
  };
  // Here the index alone must decide, with no literal check after it. Quotes, "*", "-", OR, AND
  // and NEAR have to count as text rather than query syntax, "ß" folds to "ss", and accents stay
  // significant. The last two keywords differ only in the 31st of 32 characters, so the expression
  // has to cover a long keyword to its end.
  const Case cases[] = {
      {"Meet at the Harbour", "harBOUR", true},
      {"she said \"hi\" twice", "\"HI\"", true},
      {"she said hi twice", "\"hi\"", false},
      {"now 50% off", "50%", true},
      {"now 500 off", "50%", false},
      {"a*b", "a*", true},
      {"ab", "a*", false},
      {"x-y", "-y", true},
      {"xy", "-y", false},
      {"this or that", "OR", true},
      {"nothing", "or", false},
      {"this or that", "s or t", true},
      {"NEAR here", "near", true},
      {"far", "near", false},
      {"a AND b", "and", true},
      {"東京タワー", "京タ", true},
      {"東京", "京タ", false},
      {"party 😀 time", "😀", true},
      {"party 😃 time", "😀", false},
      {"ein 😀x", "😀X", true},
      {"straße", "SS", true},
      {"STRASSE", "ß", true},
      {"GROẞ", "groß", true},
      {"Привет, мир", "ПРИВЕТ", true},
      {"ΟΔΥΣΣΕΥΣ", "οδυσσευς", true},
      {"Crème brûlée", "CRÈME BRÛ", true},
      {"Crème", "creme", false},
      {"ıslak", "ISLAK", true},
      {"İstanbul", "istanbul", true},
      {"a", "a", true},
      {"ab", "b", true},
      {"abc", "bc", true},
      {"abc", "abd", false},
      {"a b", "a-b", false},
      {"tab\there", "b\th", true},
      {"a long sentence that goes on and on, and then on some more", "goes on and on, and then on some", true},
      {"a long sentence that goes on and on, and then on some more", "goes on and on, and then on sone", false},
  };
  qint64 id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // With the table emptied, a hit can come only from this case's text.
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("DELETE FROM g")));
    add(++id, QString::fromUtf8(c.text));
    EXPECT_EQ(candidates(QString::fromUtf8(c.keyword)).contains(id), c.found) << c.keyword;
  }
}

TEST_F(MessageSearchGramsTest, KeywordsTheIndexCannotNarrowAreRefused) {
  EXPECT_FALSE(searchindex::matchExpressionFor(QString()));
  EXPECT_FALSE(searchindex::matchExpressionFor(QString("")));
  // Half of a surrogate pair: its uppercased form need not occur where it occurs.
  EXPECT_FALSE(searchindex::matchExpressionFor(QString(QChar(0xD83D))));
  // One unpaired half refuses the whole keyword, even behind an ordinary "ab".
  EXPECT_FALSE(searchindex::matchExpressionFor(QStringLiteral("ab") + QChar(0xDE00)));
}

TEST_F(MessageSearchGramsTest, EveryAcceptedTextIsACandidateOfRandomKeywords) {
  // Mixes query syntax, letters whose folding changes their length ("ß", "ﬀ"), and two emoji that
  // share their first surrogate and differ in the second.
  const QStringList pieces = {"a", "b", "A",  "ß",  "s", "S", "\"", "%", "_", "*", "-",  " ", "OR", "\\", "/",
                              "é", "É", "漢", "字", "😀", "😃", "ﬀ",  "İ", "0", "1", "\t", "(", ")",  "ab"};
  // The fixed seed repeats the same texts and keywords on each run, so a failure can be
  // reproduced.
  QRandomGenerator random(20261220);
  auto randomText = [&](int most) {
    QString text;
    const int n = random.bounded(most + 1);
    for (int i = 0; i < n; ++i) text += pieces.at(random.bounded(pieces.size()));
    return text;
  };
  QList<QString> texts;
  for (int i = 0; i < 400; ++i) {
    QString text = randomText(i % 10 == 0 ? 60 : 12);
    // Applies to i = 0, 50, ... 350, which are also among the long texts of up to 60 pieces.
    if (i % 50 == 0) text += QChar(0xD800);  // an unpaired surrogate in a stored text
    texts.append(text);
    add(i + 1, text);
  }
  for (int k = 0; k < 300; ++k) {
    // Mostly a piece of a stored text (which may split a surrogate pair), else a random one.
    QString keyword;
    const QString& source = texts.at(random.bounded(texts.size()));
    if (k % 4 != 0 && !source.isEmpty()) {
      const int from = random.bounded(source.size());
      // Takes 1 to 8 UTF-16 units; mid() stops at the text's end, so a late start gives a shorter
      // keyword.
      keyword = source.mid(from, 1 + random.bounded(8));
    } else {
      keyword = randomText(4);
    }
    const std::optional<QString> match = searchindex::matchExpressionFor(keyword);
    if (!match) continue;  // searched without the index
    const QSet<qint64> found = candidates(keyword);
    for (qsizetype i = 0; i < texts.size(); ++i) {
      // Checked in one direction only: a missing candidate would lose a search result, an extra
      // one is dropped by the literal check.
      if (accepted(texts.at(i), keyword)) {
        EXPECT_TRUE(found.contains(i + 1))
            << "keyword [" << keyword.toStdString() << "] text [" << texts.at(i).toStdString() << "]";
      }
    }
  }
}

}  // namespace
