// What a selection in a message's text copies: the text as written, its empty lines and inner
// spacing kept, line and paragraph breaks as plain line breaks.
#include <gtest/gtest.h>

#include <QFont>

#include "ui/cells/RichTextLayout.h"

namespace {

// Lays out short rich texts and compares what textBetween() returns for a range of positions with
// the source string. oneRun() wraps a plain string in a single run, and the last case joins two
// such runs with a paragraph break.
RichText oneRun(const QString& text) {
  RichText rich;
  RichTextRun run;
  run.text = text;
  rich.runs.append(run);
  return rich;
}

TEST(RichTextSelectionTest, SelectingAllCopiesTheTextAsWritten) {
  const QString cases[] = {
      QStringLiteral("first\n\nthird"), QStringLiteral("a\n\n\n\nb"),        QStringLiteral("\nstarts below"),
      QStringLiteral("ends above\n\n"), QStringLiteral("two  spaces  kept"), QStringLiteral("  indented\n\tand a tab"),
  };
  for (const QString& text : cases) {
    SCOPED_TRACE(text.toStdString());
    const RichTextLayout layout(oneRun(text), QFont(), QColor(), 120);
    EXPECT_EQ(layout.textBetween(0, layout.length()), text);
    // The two ends may come in either order.
    EXPECT_EQ(layout.textBetween(layout.length(), 0), text) << "a selection made backwards";
  }
}

TEST(RichTextSelectionTest, APartThatSpansAnEmptyLineKeepsIt) {
  const QString text = QStringLiteral("one\n\ntwo");
  const RichTextLayout layout(oneRun(text), QFont(), QColor(), 300);
  // Positions count the line breaks: n is 1, the breaks are 3 and 4, w is 6. The end is exclusive,
  // so 1 to 7 stops before the last o.
  EXPECT_EQ(layout.textBetween(1, 7), QStringLiteral("ne\n\ntw"));

  RichText paragraphs = oneRun(QStringLiteral("above"));
  RichTextRun breakRun;
  // The break run carries no text of its own, yet it is copied as one line break.
  breakRun.paragraphBreak = true;
  paragraphs.runs.append(breakRun);
  paragraphs.runs.append(oneRun(QStringLiteral("below")).runs.first());
  const RichTextLayout styled(paragraphs, QFont(), QColor(), 300);
  EXPECT_EQ(styled.textBetween(0, styled.length()), QStringLiteral("above\nbelow"));
}

}  // namespace
