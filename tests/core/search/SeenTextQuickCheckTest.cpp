// The quick check on a payload's bytes against the full seen-text check it stands in for: every
// answer it gives is the full check's, on the payloads where reading the bytes could go wrong
// (escapes, non-ASCII folding, a "msg" object written out again, numbers, localized texts), and it
// answers the rows a common word meets by the thousand.
#include <gtest/gtest.h>

#include "core/database/MessageSearchGrams.h"
#include "core/database/records/Chat.h"
#include "core/search/ChatRoomSearchHits.h"
#include "core/search/SeenTextQuickCheck.h"

namespace {

Chat rowOf(int kind, int status, const QString& payload) {
  Chat row;
  row.setText(payload);
  row.messageType = kind;
  row.sendStatus = status;
  return row;
}

std::optional<bool> quickAnswer(const QString& keyword, const Chat& row) {
  const QByteArray bytes = row.text().toUtf8();
  return chatroomsearch::SeenTextQuickCheck(keyword).holds(
      row, row.text().isNull() ? QByteArrayView() : QByteArrayView(bytes));
}

bool fullAnswer(const QString& keyword, const Chat& row) {
  return chatroomsearch::seenTextHolds(chatroomsearch::seenTextOf(row), keyword, searchindex::isAscii(keyword));
}

TEST(SeenTextQuickCheck, EveryAnswerIsTheFullChecks) {
  const QString payloads[] = {
      QStringLiteral(R"({"msg":"Lunch at NOON"})"),
      QStringLiteral(R"({"msg":"lunch \u0041T noon"})"),
      QStringLiteral(R"({"msg":"\u004cunch"})"),
      QStringLiteral(R"({"msg":"Straße ſ \u212A"})"),
      QStringLiteral(R"({"msg":"ﬁne lunch"})"),
      QStringLiteral(R"({"msg": {"b": 1, "a" : "lunch"}})"),
      QStringLiteral(R"({"msg":{"t":"x"},"n":100})"),
      QStringLiteral(R"({"file_name":"Lunch menu.pdf","size":1200})"),
      QStringLiteral(R"({"file_name":1e2})"),
      QStringLiteral(R"({"file_name":1000000000000000000000})"),
      QStringLiteral(R"({"file_name":true})"),
      QStringLiteral(R"({"size":3})"),
      QStringLiteral(R"({"comment_msg":"at noon","msg":"x"})"),
      QStringLiteral(R"({"msg":"a","msg":"noon"})"),
      QStringLiteral("not json, lunch"),
      QStringLiteral(R"({"msg":""})"),
      QString(),
  };
  const QString keywords[] = {
      QStringLiteral("lunch"), QStringLiteral("NOON"),  QStringLiteral("at noon"), QStringLiteral("k"),
      QStringLiteral("fi"),    QStringLiteral("ss"),    QStringLiteral("100"),     QStringLiteral("e+21"),
      QStringLiteral("rue"),   QStringLiteral("could"), QStringLiteral("ile"),     QStringLiteral(R"("a":"lunch)"),
      QStringLiteral("b:1"),   QStringLiteral("ß"),     QStringLiteral("json,"),   QStringLiteral("menu"),
  };
  // Text, not decrypted, failed to decrypt, picture, file, file not decrypted, comment notice, card
  // notice.
  const struct {
    int kind;
    int status;
  } rows[] = {{0, 2}, {0, -2}, {402, 2}, {2, 2}, {8, 2}, {8, -2}, {702, 2}, {902, 2}};
  for (const QString& payload : payloads) {
    for (const auto& r : rows) {
      const Chat row = rowOf(r.kind, r.status, payload);
      for (const QString& keyword : keywords) {
        SCOPED_TRACE((payload + QStringLiteral(" / %1 / %2 / ").arg(r.kind).arg(r.status) + keyword).toStdString());
        const std::optional<bool> quick = quickAnswer(keyword, row);
        if (quick) {
          EXPECT_EQ(*quick, fullAnswer(keyword, row));
        }
      }
    }
  }
}

TEST(SeenTextQuickCheck, TheRowsACommonWordMeetsAreAnsweredWithoutTheirText) {
  const struct {
    int kind;
    const char* payload;
    const char* keyword;
    bool holds;
  } cases[] = {
      {0, R"({"msg":"Lorem ipsum dolor"})", "lorem", true},
      {0, R"({"msg":"ipsum dolor"})", "lorem", false},
      {2, R"({"msg":"a LOREM photo"})", "lorem", true},
      {902, R"({"msg":"card lorem"})", "lorem", true},
      // Anything but a plain "msg" is only ruled out, where the payload does not hold the word.
      {8, R"({"file_name":"notes 12.pdf","size":1200,"url":"https://example.com/f"})", "lorem", false},
      {0, R"({"msg":"ipsum","quote":{"content":"dolor"}})", "lorem", false},
      {702, R"({"comment_msg":"ipsum"})", "lorem", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    const Chat row = rowOf(c.kind, 2, QString::fromUtf8(c.payload));
    EXPECT_EQ(quickAnswer(QString::fromUtf8(c.keyword), row), std::optional<bool>(c.holds));
    EXPECT_EQ(fullAnswer(QString::fromUtf8(c.keyword), row), c.holds);
  }
}

}  // namespace
