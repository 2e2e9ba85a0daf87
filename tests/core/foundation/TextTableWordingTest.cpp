// Mechanical wording faults in the compiled-in language tables (and the edition overlay): what a
// reader notices at once whatever the sentence says.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include "TestSupport.h"

namespace {

// Languages written with blanks between words and Latin letters: a conversion or a bracket
// sits apart from the word next to it.
const QStringList kSpacedLatin = {QStringLiteral("en"), QStringLiteral("vi")};
// Languages whose own punctuation is not the full-width CJK set.
const QStringList kNonCjk = {QStringLiteral("en"), QStringLiteral("vi"), QStringLiteral("th"), QStringLiteral("my")};
const QStringList kAll = {QStringLiteral("en"),     QStringLiteral("vi"), QStringLiteral("th"),
                          QStringLiteral("my"),     QStringLiteral("ja"), QStringLiteral("zh-Hans"),
                          QStringLiteral("zh-Hant")};

// A conversion as the formatter reads it ("%@", "%ld", "%1$@", "%2@").
const QRegularExpression& conversion() {
  static const QRegularExpression re(
      QStringLiteral("%(\\d+\\$)?[-+ 0#]*\\d*(\\.\\d+)?(hh|h|ll|l|q|z|t|j|L)?[@dDiuUxXoOfFeEgGcCsSp]"));
  return re;
}

struct Rule {
  const char* name;
  const QStringList* languages;
  QRegularExpression pattern;  // matched against the text with each conversion as "\x01"
};

const std::vector<Rule>& rules() {
  static const std::vector<Rule> all = {
      {"two blanks in a row", &kAll, QRegularExpression(QStringLiteral("  "))},
      {"full-width CJK punctuation or brackets", &kNonCjk,
       QRegularExpression(QStringLiteral("[\\x{3000}-\\x{303F}\\x{FF00}-\\x{FFEF}]"))},
      {"a blank before ! ? : ; or ,", &kNonCjk, QRegularExpression(QStringLiteral("\\s[!?:;,](\\s|$)"))},
      {"a conversion glued to a letter", &kSpacedLatin, QRegularExpression(QStringLiteral("\\p{L}\\x01|\\x01\\p{L}"))},
      {"no blank after , ; or :", &kSpacedLatin, QRegularExpression(QStringLiteral("[,;:](?=[^\\s\\d/])"))},
      {"no blank after a sentence's end", &kSpacedLatin, QRegularExpression(QStringLiteral("\\p{Ll}[.!?](?=\\p{L})"))},
      {"a bracket glued to the word before it", &kSpacedLatin,
       QRegularExpression(QStringLiteral("[\\p{L}.!?,]\\((?!s\\))"))},
  };
  return all;
}

// English questions start with an auxiliary ("Do you", "Are you sure") and end with "?";
// "Could not ..." and "Do not ..." are no questions.
const QRegularExpression& englishQuestion() {
  static const QRegularExpression re(QStringLiteral(
      "^(Do|Does|Did|Are|Is|Was|Were|Will|Would|Can|Could|Should|Shall|Have|Has|May|You want to)\\b(?! not\\b)"));
  return re;
}

// Misspellings once shipped; a guard so they do not come back.
const QStringList kMisspellings = {QStringLiteral("seperate"), QStringLiteral("dissmiss"),  QStringLiteral("havn"),
                                   QStringLiteral("duedate"),  QStringLiteral("unknow\\b"), QStringLiteral("recieve")};

// Texts where a rule's match is meant.
struct Allowed {
  const char* language;
  const char* key;
  const char* rule;
};
const Allowed kAllowed[] = {
    // A size name, not a doubled word by mistake.
    {"en", "msg_font_size_xxlarge", "a word twice in a row"},
};

bool allowed(const QString& language, const QString& key, const char* rule) {
  for (const Allowed& a : kAllowed) {
    if (language == QLatin1String(a.language) && key == QLatin1String(a.key) && QByteArray(rule) == a.rule) return true;
  }
  return false;
}

QStringList faultsOf(const QString& language, const QString& text) {
  QStringList faults;
  QString masked = text;
  masked.replace(conversion(), QStringLiteral("\x01"));
  // An address keeps its dots and colon.
  static const QRegularExpression address(QStringLiteral("\\S+://\\S+"));
  masked.remove(address);
  for (const Rule& rule : rules()) {
    if (rule.languages->contains(language) && masked.contains(rule.pattern)) faults << QString::fromLatin1(rule.name);
  }
  if (language != QLatin1String("en")) return faults;
  static const QRegularExpression sentenceBreak(QStringLiteral("(?<=[.!?])\\s+|\\n"));
  for (const QString& sentence : text.split(sentenceBreak)) {
    if (sentence.contains(englishQuestion()) && !sentence.trimmed().endsWith(QLatin1Char('?')))
      faults << QStringLiteral("a question without \"?\"");
  }
  static const QRegularExpression doubled(QStringLiteral("\\b(\\w+) \\1\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
  if (text.contains(doubled)) faults << QStringLiteral("a word twice in a row");
  for (const QString& misspelling : kMisspellings) {
    if (text.contains(QRegularExpression(misspelling, QRegularExpression::CaseInsensitiveOption)))
      faults << QStringLiteral("misspelt: ") + misspelling;
  }
  return faults;
}

// Every fault of a language's tables (and its overlay's), one line each.
QStringList faultsOfTables(const QString& language) {
  QStringList found;
  for (const QString& folder :
       {QStringLiteral(":/i18n/") + language, QStringLiteral(":/i18n/Tessalorne/") + language}) {
    for (const QString& file : QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
      QFile table(folder + QLatin1Char('/') + file);
      if (!table.open(QIODevice::ReadOnly)) {
        found << folder + QLatin1Char('/') + file + QStringLiteral(": unreadable");
        continue;
      }
      const QJsonObject texts = QJsonDocument::fromJson(table.readAll()).object();
      for (auto it = texts.begin(); it != texts.end(); ++it) {
        for (const QString& text : testsupport::tableForms(it.value())) {
          for (const QString& fault : faultsOf(language, text)) {
            if (allowed(language, it.key(), fault.toLatin1().constData())) continue;
            found << QStringLiteral("%1/%2 \"%3\": %4 in \"%5\"").arg(language, file, it.key(), fault, text);
          }
        }
      }
    }
  }
  return found;
}

// The rules themselves, on the faults they are for and on texts that are right.
TEST(TextTableWordingTest, EachRuleTellsAFaultFromARightText) {
  struct Case {
    const char* language;
    const char* text;
    bool faulty;
  };
  const Case cases[] = {
      {"en", "Moved this card  from \"%1@\" to \"%2@\"", true},
      {"en", "Moved this card from \"%1@\" to \"%2@\"", false},
      {"en", "\u3010%@\u3011%@", true},
      {"ja", "\u3010%@\u3011%@", false},
      {"vi", "T\u1EEB\uFF1A", true},
      {"en", "Incorrect password.(%@)", true},
      {"en", "failed(%@)", true},
      {"en", "every %@ minute(s)", false},
      {"en", "on the %2$@th of every month", true},
      {"en", "Error:%@", true},
      {"en", "Error: %@", false},
      {"en", "at 10:30, see https://example.org", false},
      {"en", "read:\"%@\"", true},
      {"en", "Delete selected messages ?", true},
      {"th", "\u0E08\u0E32\u0E01 :", true},
      {"en", "You want to call %@", true},
      {"en", "Do you want to call %@?", false},
      {"en", "Could not write the file: %@", false},
      {"en", "The draft is kept. Do you want to leave?", false},
      {"en", "Saved. Are you sure", true},
      {"en", "A duedate has been added.", true},
      {"en", "Remove the the card", true},
      {"en", "%@ sent a photo: ", false},
      {"ja", "%ld \u4EF6", false},
      {"zh-Hans", "\u5DF2\u5220\u9664%ld\u6761", false},
      {"vi", "\u0110\u00E3 x\u00F3a%ld", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!faultsOf(QString::fromLatin1(c.language), QString::fromUtf8(c.text)).isEmpty(), c.faulty)
        << c.language << " " << c.text;
  }
}

TEST(TextTableWordingTest, NoTableHasAMechanicalFault) {
  for (const QString& language : kAll) {
    ASSERT_TRUE(QDir(QStringLiteral(":/i18n/") + language).exists()) << language.toStdString();
    const QStringList faults = faultsOfTables(language);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  }
}

}  // namespace
