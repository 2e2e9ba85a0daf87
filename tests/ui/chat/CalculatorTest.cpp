// The inline calculator of the chat input, driven through a real text view the way the input's
// delegate calls it: the sign about to be typed at the caret, then the sign let in at the caret.
#include <gtest/gtest.h>

#include <QLocale>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <optional>

#include "ui/chat/ChatCalculator.h"

namespace {

class CalculatorTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = QLocale(); }
  void TearDown() override { QLocale::setDefault(saved_); }

  // Types `sign` at the caret, which stands between `before` and `after`; answers the input's
  // text once the sign is in.
  QString type(const QString& before, const QString& after, const QString& sign = QStringLiteral("=")) {
    QTextEdit input;
    input.setPlainText(before + after);
    QTextCursor caret = input.textCursor();
    caret.setPosition(static_cast<int>(before.size()));
    input.setTextCursor(caret);
    EXPECT_FALSE(chatcalculator::checkCaculator(before + sign + after, &input));
    input.textCursor().insertText(sign);
    return input.toPlainText();
  }

 private:
  QLocale saved_;
};

struct Case {
  const char* locale;
  const char16_t* before;
  const char16_t* after;
  std::optional<const char16_t*> result;  // none: the text only gains the sign
};

TEST_F(CalculatorTest, ResultsAndRefusals) {
  const Case cases[] = {
      {"en_US", u"1+2", u"", u"3.00"},
      {"en_US", u"2*(3+4)", u"", u"14.00"},
      {"en_US", u"7/2", u"", u"3.50"},
      {"en_US", u"-5-3", u"", u"-8.00"},
      {"en_US", u"0.1+0.2", u"", u"0.30"},
      {"en_US", u"99.999+0", u"", u"100.00"},
      // Ties are settled on the decimal value, to the even digit.
      {"en_US", u"0.125+0", u"", u"0.12"},
      {"en_US", u"2.675+0", u"", u"2.68"},
      {"en_US", u"-0.001*1", u"", u"0.00"},
      {"en_US", u"1234.5+0", u"", u"1,234.50"},
      {"en_US", u"9999999999998+1", u"", u"9,999,999,999,999.00"},
      {"en_US", u"9999999999999+1", u"", std::nullopt},
      {"en_US", u"5", u"", std::nullopt},
      {"en_US", u"=", u"", std::nullopt},
      {"en_US", u"1/0", u"", std::nullopt},
      {"en_US", u"1+*2", u"", std::nullopt},
      {"en_US", u"(1+2", u"", std::nullopt},
      // Where the sum starts.
      {"en_US", u"note: 1+2", u"", u"3.00"},
      {"en_US", u"Total: 2+3", u"", u"5.00"},
      {"en_US", u"abc1+2", u"", std::nullopt},
      {"en_US", u"x=2+3", u"", std::nullopt},
      {"en_US", u"1+", u"", std::nullopt},
      {"en_US", u"1+2= 3.00 ", u"", std::nullopt},
      {"en_US", u"sum: ", u"", std::nullopt},
      // Thousands separators.
      {"en_US", u"1,234+1", u"", u"1,235.00"},
      {"en_US", u"1,234,567*2", u"", u"2,469,134.00"},
      {"en_US", u"1,5+1", u"", std::nullopt},
      {"en_US", u"12,34+5", u"", std::nullopt},
      {"en_US", u",123+1", u"", std::nullopt},
      {"en_US", u"1+1,23", u"", std::nullopt},
      // Only the current line counts; an "=" behind the caret stops the sum unless it stands
      // after the text's last line break.
      {"en_US", u"first 5\n3*3", u"", u"9.00"},
      {"en_US", u"abc\n3*3", u"", u"9.00"},
      {"en_US", u"1+1", u" tail", u"2.00"},
      {"en_US", u"1+1", u" a=b", std::nullopt},
      {"en_US", u"1+1", u" a=b\nnext", std::nullopt},
      {"en_US", u"1+1", u"\nnext\nx=y", u"2.00"},
      {"en_US", u"1+1", u" \uFF1D", std::nullopt},
      // Full-width input.
      {"en_US", u"\uFF11\uFF0B\uFF12", u"", u"3.00"},
      {"en_US", u"\u5408\u8A08\u3000\uFF12\uFF0A\uFF13", u"", u"6.00"},
      // The locale's number format.
      {"de_DE", u"7/2", u"", u"3,50"},
      {"de_DE", u"1000*2", u"", u"2.000,00"},
      {"de_DE", u"1,5+1", u"", std::nullopt},
      {"ja_JP", u"7/2", u"", u"3.5"},
      {"ja_JP", u"1+2", u"", u"3"},
      {"ja_JP", u"1/3", u"", u"0.33"},
      {"vi_VN", u"1000*2", u"", u"2.000"},
      {"th_TH", u"7/2", u"", u"3.50"},
      {"zh_TW", u"1000/8", u"", u"125.00"},
  };
  for (const Case& c : cases) {
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    const QString before = QString::fromUtf16(c.before);
    const QString after = QString::fromUtf16(c.after);
    const QString expected =
        c.result ? before + QStringLiteral("= ") + QString::fromUtf16(*c.result) + u' ' + after : before + u'=' + after;
    EXPECT_EQ(type(before, after), expected) << c.locale << " " << before.toStdString() << "|" << after.toStdString();
  }
}

TEST_F(CalculatorTest, FullWidthSignIsComputedAndKept) {
  QLocale::setDefault(QLocale(QStringLiteral("en_US")));
  const QString sign = QStringLiteral("\uFF1D");
  EXPECT_EQ(type(QStringLiteral(u"\uFF11\uFF0B\uFF12"), {}, sign), QStringLiteral(u"\uFF11\uFF0B\uFF12\uFF1D 3.00 "));
  EXPECT_EQ(type(QStringLiteral("4*4"), QStringLiteral(" end"), sign), QStringLiteral(u"4*4\uFF1D 16.00  end"));
}

TEST_F(CalculatorTest, KeepsTheRestOfTheInputAndItsUndo) {
  QLocale::setDefault(QLocale(QStringLiteral("en_US")));
  QTextEdit input;
  input.setHtml(QStringLiteral("<b>bold</b><br>6/4 and more"));
  const QString present = input.toPlainText();
  const qsizetype caret = present.indexOf(u" and");
  QTextCursor cursor = input.textCursor();
  cursor.setPosition(static_cast<int>(caret));
  input.setTextCursor(cursor);

  EXPECT_FALSE(chatcalculator::checkCaculator(present.left(caret) + u'=' + present.mid(caret), &input));
  EXPECT_EQ(input.toPlainText(), QStringLiteral("bold\n6/4 1.50  and more"));
  EXPECT_EQ(input.textCursor().position(), caret);
  EXPECT_FALSE(input.textCursor().hasSelection());
  QTextCursor first(input.document());
  first.setPosition(1);
  EXPECT_TRUE(first.charFormat().font().bold());

  input.undo();
  EXPECT_EQ(input.toPlainText(), present);
}

TEST_F(CalculatorTest, PlainTextViewAndBadCalls) {
  QLocale::setDefault(QLocale(QStringLiteral("en_US")));
  QPlainTextEdit plain;
  plain.setPlainText(QStringLiteral("2+2"));
  plain.moveCursor(QTextCursor::End);
  EXPECT_FALSE(chatcalculator::checkCaculator(QStringLiteral("2+2="), &plain));
  plain.textCursor().insertText(QStringLiteral("="));
  EXPECT_EQ(plain.toPlainText(), QStringLiteral("2+2= 4.00 "));

  // A text that does not match the view (the caret past its end) and a missing view change nothing.
  QTextEdit input;
  input.setPlainText(QStringLiteral("1+2 and some more"));
  input.moveCursor(QTextCursor::End);
  EXPECT_FALSE(chatcalculator::checkCaculator(QStringLiteral("1+2="), &input));
  EXPECT_EQ(input.toPlainText(), QStringLiteral("1+2 and some more"));
  EXPECT_FALSE(chatcalculator::checkCaculator(QStringLiteral("1+2="), static_cast<QTextEdit*>(nullptr)));
  EXPECT_FALSE(chatcalculator::calculatorResult(QStringLiteral("1+2="), -1));
}

TEST_F(CalculatorTest, ThousandsSeparators) {
  QLocale::setDefault(QLocale(QStringLiteral("en_US")));
  EXPECT_EQ(chatcalculator::checkNumberValid(QStringLiteral("1,234+5,678")), QStringLiteral("1234+5678"));
  EXPECT_EQ(chatcalculator::checkNumberValid(QStringLiteral("12+3")), QStringLiteral("12+3"));
  EXPECT_FALSE(chatcalculator::checkNumberValid(QStringLiteral("1,234+5,67")));
  EXPECT_FALSE(chatcalculator::checkNumberValid(QStringLiteral("1,2,345")));
}

}  // namespace
