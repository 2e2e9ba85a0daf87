// A conversation's draft column: what reads as a draft, and when the input's text replaces it.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "core/conversation/Drafts.h"

namespace {

using conversation::draftColumnOf;
using conversation::draftColumnReadable;
using conversation::draftNeedsStore;
using conversation::draftTextOf;

// Both functions run on each column because an empty text alone does not tell a broken column from
// a draft without words. With {"type":0,"text":5} the object parses, but the number under text
// makes it unreadable, and the text comes out empty rather than as "5".
TEST(Drafts, AColumnReadsAsADraftOnlyAsAnObjectWithAStringText) {
  const struct {
    const char* column;
    bool readable;
    const char* text;
  } cases[] = {
      {"", true, ""},
      {R"({"type":0,"text":"hello"})", true, "hello"},
      {R"({"text":""})", true, ""},
      {"not json", false, ""},
      {R"({"type":0})", false, ""},
      {R"({"type":0,"text":5})", false, ""},
      {R"(["text"])", false, ""},
      {R"("hello")", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    const QString column = QString::fromUtf8(c.column);
    EXPECT_EQ(draftColumnReadable(column), c.readable);
    EXPECT_EQ(draftTextOf(column), QString::fromUtf8(c.text));
  }
}

// The comparison is exact: against a stored "hello", the input "hello " differs by its trailing
// space and is stored, while "hello" is not.
TEST(Drafts, ATextIsStoredWhenItChangedOrTheColumnCannotBeRead) {
  const QString hello = QStringLiteral(R"({"type":0,"text":"hello"})");
  const struct {
    QString column;
    QString text;
    bool stored;
  } cases[] = {
      {QString(), QString(), false},
      {QString(), QStringLiteral("hi"), true},
      {hello, QStringLiteral("hello"), false},
      {hello, QStringLiteral("hello "), true},
      {hello, QString(), true},
      // An unreadable column gives way even to an empty input, so it never blocks later drafts.
      {QStringLiteral("not json"), QString(), true},
      {QStringLiteral(R"({"type":0})"), QString(), true},
  };
  for (const auto& c : cases) {
    // The label holds column and text together, since three cases share the hello column and
    // differ only in the input.
    SCOPED_TRACE((c.column + QStringLiteral(" <- ") + c.text).toStdString());
    EXPECT_EQ(draftNeedsStore(c.column, c.text), c.stored);
  }
}

TEST(Drafts, TheColumnFormKeepsTheTextAsTyped) {
  EXPECT_EQ(draftColumnOf(QString()), QStringLiteral(""));
  // Outer spaces would be lost to trimming, the quotes, line break and backslash need JSON
  // escapes, and the Hebrew letters must survive the trip through UTF-8.
  const QString typed = QStringLiteral("  two \"lines\"\n\u05e9\u05dc\u05d5\u05dd \\ ");
  const QString column = draftColumnOf(typed);
  const QJsonObject object = QJsonDocument::fromJson(column.toUtf8()).object();
  // The default of -1 keeps a missing or non-numeric type from passing as 0.
  EXPECT_EQ(object.value(QStringLiteral("type")).toInt(-1), 0);
  EXPECT_EQ(object.value(QStringLiteral("text")).toString(), typed);
  EXPECT_EQ(draftTextOf(column), typed);
  // A column just made from a text must count as unchanged for that text, or the same draft would
  // be written again and again.
  EXPECT_FALSE(draftNeedsStore(column, typed));
}

}  // namespace
