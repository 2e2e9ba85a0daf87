/*
 * Feeds format texts and arguments to stringWithFormat and compares the QString that comes back.
 * The cases run from ordinary conversions through objects and positions to formats with too few
 * arguments or unknown letters.
 */
#include <gtest/gtest.h>

#include "platform/Format.h"

using platform::stringWithFormat;

TEST(Format, ObjectAndCConversions) {
  struct Case {
    // Filled while the table is built, so every conversion has run before the first comparison.
    QString got;
    const char* expected;
  };
  const Case cases[] = {
      {stringWithFormat("%@ (%ld)", QStringLiteral("Unknown error"), 500L), "Unknown error (500)"},
      {stringWithFormat("%d %@%@", 12, QStringLiteral("hour"), QStringLiteral("s")), "12 hours"},
      {stringWithFormat("%d:%02d", 3, 7), "3:07"},
      {stringWithFormat("%4.2f %@", 1.5, QStringLiteral("KB")), "1.50 KB"},
      {stringWithFormat("%.0f", 1699999999999.6), "1700000000000"},
      {stringWithFormat("%@-%.0f", QStringLiteral("uuid"), 12.4), "uuid-12"},
      {stringWithFormat("%lu items", 3UL), "3 items"},
      {stringWithFormat("100%% of %s", "it"), "100% of it"},
      {stringWithFormat("%x", 255), "ff"},
      {stringWithFormat("%5d|%-5d|", 42, 42), "   42|42   |"},
  };
  // The expected text is read as UTF-8 to be comparable with the QString.
  for (const Case& c : cases) EXPECT_EQ(c.got, QString::fromUtf8(c.expected));
}

TEST(Format, ObjectConversionOfNumbersBooleansAndNil) {
  EXPECT_EQ(stringWithFormat("%@", 12), QStringLiteral("12"));
  EXPECT_EQ(stringWithFormat("%@", 1.5), QStringLiteral("1.5"));
  EXPECT_EQ(stringWithFormat("%@", true), QStringLiteral("1"));
  // A null QString prints as "(null)", while the empty but non-null one on the next line prints
  // nothing.
  EXPECT_EQ(stringWithFormat("%@", QString()), QStringLiteral("(null)"));
  EXPECT_EQ(stringWithFormat("%@", QString(QLatin1String(""))), QString());
}

TEST(Format, PositionalArgumentsLetTranslationsReorder) {
  EXPECT_EQ(stringWithFormat("%2$@ %1$@", QStringLiteral("world"), QStringLiteral("hello")),
            QStringLiteral("hello world"));
  // The number before $ counts arguments from 1, so 2 is printed before 1.
  EXPECT_EQ(stringWithFormat("%2$d-%1$d", 1, 2), QStringLiteral("2-1"));
}

TEST(Format, MissingArgumentsAndOddFormatsStaySafe) {
  // A missing number prints as 0.
  EXPECT_EQ(stringWithFormat("%@ and %d", QStringLiteral("one")), QStringLiteral("one and 0"));
  // A lone % at the end stays as text.
  EXPECT_EQ(stringWithFormat("50%"), QStringLiteral("50%"));
  EXPECT_EQ(stringWithFormat("%y"), QStringLiteral("%y"));
  // A format text that asks for many conversions never reads past the given arguments.
  EXPECT_EQ(stringWithFormat("%s%s%s%s%@", "a"), QStringLiteral("a"));
}

TEST(Format, NonAsciiTextPassesThrough) {
  EXPECT_EQ(stringWithFormat("%@ %@", QStringLiteral("日"), QStringLiteral("ကို")), QStringLiteral("日 ကို"));
}
