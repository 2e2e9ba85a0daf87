// Text the user reads never shows the formatter's "(null)" for a missing value: a missing text
// fills its place with nothing, everything else is formatted as the system formatter does.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ui/foundation/ShownFormat.h"

namespace {

TEST(ShownFormat, AMissingTextIsEmptyAndOtherValuesFormatAsUsual) {
  const char* missing = nullptr;
  struct Case {
    QString shown;
    QString expected;
  };
  const Case cases[] = {
      {foundation::shownFormat("%@ (%d)", QString(), 3), QStringLiteral(" (3)")},
      {foundation::shownFormat("[%@]\n%@", QString(), QStringLiteral("body")), QStringLiteral("[]\nbody")},
      {foundation::shownFormat("%@ is typing", missing), QStringLiteral(" is typing")},
      {foundation::shownFormat("%@ (%@)", QStringLiteral("Alice"), QStringLiteral("alice")),
       QStringLiteral("Alice (alice)")},
      {foundation::shownFormat("%@ %@", QStringLiteral(""), 7), QStringLiteral(" 7")},
      {foundation::shownFormat(QStringLiteral("%1$@-%2$@"), QStringLiteral("a"), QString()), QStringLiteral("a-")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, c.expected);
  // The system formatter itself keeps "(null)" for logs.
  EXPECT_EQ(platform::stringWithFormat("%@", QString()), QStringLiteral("(null)"));
}

}  // namespace
