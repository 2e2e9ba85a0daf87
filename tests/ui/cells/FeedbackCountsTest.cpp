// Reaction counts as the reaction bar and album tiles read them.
#include <gtest/gtest.h>

#include <QJsonObject>

#include "ui/cells/FeedbackCounts.h"

namespace {

// All three keys are present even for a zero count, and map equality compares keys too, so a
// result that leaves out a zero entry does not match.
QVariantMap counts(qint64 a, qint64 b, qint64 c) {
  return {{QStringLiteral("1"), a}, {QStringLiteral("2"), b}, {QStringLiteral("3"), c}};
}

// Text is read by position: in " 2 , x ,9" the spaces are ignored and x becomes 0 without shifting
// the 9 from key 3. A plain number or a null value gives an empty map, not three zeros.
TEST(FeedbackCountsTest, OlderTextAndDictionaries) {
  struct Case {
    QJsonValue value;
    QVariantMap expected;
  };
  // Key 7 lies outside the three that text can fill, so the case shows that a dictionary's keys
  // are not filtered.
  const QJsonObject dict{{QStringLiteral("1"), 2}, {QStringLiteral("7"), 5}};
  const Case cases[] = {
      {QStringLiteral("3,1,2"), counts(3, 1, 2)},
      {QStringLiteral("1"), counts(1, 0, 0)},  // one part: the others read as 0
      {QStringLiteral("4,5"), counts(4, 5, 0)},
      {QStringLiteral(" 2 , x ,9"), counts(2, 0, 9)},
      {QStringLiteral(""), counts(0, 0, 0)},
      {QStringLiteral("1,2,3,4"), counts(1, 2, 3)},  // parts past the third are not read
      {dict, dict.toVariantMap()},                   // handed over unchanged
      {QJsonValue(3), {}},
      {QJsonValue(), {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cells::feedbackCounts(c.value), c.expected) << c.value.toVariant().toString().toStdString();
}

// Here the input is a whole JSON record, and one that cannot be parsed gives an empty map.
TEST(FeedbackCountsTest, WholeSummaryAndHasReactions) {
  EXPECT_EQ(cells::feedbackCountsOfRecord(QStringLiteral("{\"feedback_type\":1,\"feedback_value\":\"0,2\"}")),
            counts(0, 2, 0));
  EXPECT_TRUE(cells::feedbackCountsOfRecord(QString()).isEmpty());
  EXPECT_TRUE(cells::feedbackCountsOfRecord(QStringLiteral("not json")).isEmpty());

  struct Case {
    QString record;
    bool has;
  };
  // A reaction needs feedback_type 1 and a count above zero: {"9":1} has one, {"9":0} has none,
  // and type 2 has none even with a count of 3.
  const Case cases[] = {
      {QString(), false},
      {QStringLiteral("{\"feedback_type\":1,\"feedback_value\":\"0,0,1\"}"), true},
      {QStringLiteral("{\"feedback_type\":1,\"feedback_value\":\"0\"}"), false},
      {QStringLiteral("{\"feedback_type\":1,\"feedback_value\":{\"9\":1}}"), true},
      {QStringLiteral("{\"feedback_type\":1,\"feedback_value\":{\"9\":0}}"), false},
      {QStringLiteral("{\"feedback_type\":2,\"feedback_value\":{\"9\":3}}"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(cells::hasReactions(c.record), c.has) << c.record.toStdString();
}

}  // namespace
