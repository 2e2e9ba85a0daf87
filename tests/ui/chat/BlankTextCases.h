#pragma once
// One table of blank inputs over the kinds of conversation: texts of white space only, which no
// kind sends (the input keeps them). Every kind's send test presses send on each of them in its
// real view.
#include <QString>
#include <vector>

namespace blanktextcases {

struct Case {
  const char* name;
  QString text;
};

inline std::vector<Case> cases() {
  return {
      {"an empty input", QString()},
      {"two spaces", QStringLiteral("  ")},
      {"three spaces", QStringLiteral("   ")},
      {"four spaces", QStringLiteral("    ")},
      {"spaces and line ends", QStringLiteral(" \n \n")},
      {"line ends and a tab", QStringLiteral("\n \t\n")},
      {"a tab and an ideographic space", QStringLiteral("\t\u3000")},
  };
}

}  // namespace blanktextcases
