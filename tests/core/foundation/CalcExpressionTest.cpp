// The calculator's own arithmetic parser and the conversion of its constants to doubles.
#include <gtest/gtest.h>

#include "core/foundation/CalcExpression.h"

using foundation::CalcExpression;

namespace {

std::optional<double> evaluateConverted(const char* text) {
  const std::optional<CalcExpression> parsed = CalcExpression::parse(QString::fromUtf8(text));
  if (!parsed) return std::nullopt;
  return parsed->toFloatingPoint().evaluate();
}

int countConstants(const CalcExpression& e, bool integers) {
  if (e.type() == CalcExpression::Type::ConstantValue) {
    return std::holds_alternative<qint64>(e.constantValue()) == integers ? 1 : 0;
  }
  int n = 0;
  for (const CalcExpression& argument : e.arguments()) n += countConstants(argument, integers);
  return n;
}

}  // namespace

TEST(CalcExpressionTest, AcceptedSumsEvaluateAfterConversion) {
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {"1+2", 3},       {"2*(3+4)", 14},        {"7/2", 3.5},
      {"12*3+4", 40},   {"1+2*3", 7},           {"(1+2)*3", 9},
      {"10-4-3", 3},    {"100/10/5", 2},        {"-3+5", 2},
      {"2*-3", -6},     {"-(2+3)*2", -10},      {"--1", 1},
      {"+5", 5},        {"1 - -1", 2},          {" 1 + 2 ", 3},
      {"1.5*2", 3},     {".5+1", 1.5},          {"1.+1", 2},
      {"((((2))))", 2}, {"0.1+0.2", 0.1 + 0.2}, {"9999999999999+1", 1e13},
      {"1\t+\t2", 3},
  };
  for (const auto& c : cases) {
    const std::optional<double> value = evaluateConverted(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*value, c.expected) << c.text;
  }
}

TEST(CalcExpressionTest, IntegerConstantsDivideAsIntegersUntilConverted) {
  const struct {
    const char* text;
    double before;
    double after;
  } cases[] = {
      {"7/2", 3, 3.5}, {"-7/2", -3, -3.5}, {"7/2*2", 6, 7}, {"1/3*3", 0, 1}, {"7.0/2", 3.5, 3.5},
  };
  for (const auto& c : cases) {
    const std::optional<CalcExpression> parsed = CalcExpression::parse(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->evaluate(), c.before) << c.text;
    EXPECT_DOUBLE_EQ(*parsed->toFloatingPoint().evaluate(), c.after) << c.text;
  }
}

TEST(CalcExpressionTest, ToFloatingPointMakesEveryConstantADoubleAndLeavesTheOriginal) {
  const std::optional<CalcExpression> parsed = CalcExpression::parse("7/2 + -(4*1.5)");
  ASSERT_TRUE(parsed);
  const int integersBefore = countConstants(*parsed, true);
  EXPECT_EQ(integersBefore, 4);  // 7, 2, 4 and the 0 of the negation

  const CalcExpression converted = parsed->toFloatingPoint();
  EXPECT_EQ(countConstants(converted, true), 0);
  EXPECT_EQ(countConstants(converted, false), 5);
  EXPECT_DOUBLE_EQ(*converted.evaluate(), -2.5);

  EXPECT_EQ(countConstants(*parsed, true), integersBefore);
  EXPECT_DOUBLE_EQ(*parsed->evaluate(), -3.0);  // 3 + -(6.0)
}

TEST(CalcExpressionTest, ParseBuildsTheTreeWithPrecedence) {
  const std::optional<CalcExpression> parsed = CalcExpression::parse("1+2*3");
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->type(), CalcExpression::Type::Function);
  EXPECT_EQ(parsed->function(), CalcExpression::Function::Add);
  const CalcExpression& right = parsed->arguments().at(1);
  ASSERT_EQ(right.type(), CalcExpression::Type::Function);
  EXPECT_EQ(right.function(), CalcExpression::Function::Multiply);
  EXPECT_EQ(parsed->arguments().at(0).constantValue(), CalcExpression::Number(qint64{1}));
}

TEST(CalcExpressionTest, RefusesAnythingButPlainArithmetic) {
  const char* refused[] = {
      "",
      " ",
      "()",
      "1+",
      "1+*2",
      "*2",
      "1 2",
      "2(3)",
      "(1+2",
      "1+2)",
      ")(",
      "1,234",
      "1,5+1",
      "1.2.3",
      ".",
      "-",
      "1e5",
      "0x10",
      "2**3",
      "2^3",
      "2%3",
      "1;2",
      "1=1",
      "1 + 2 = 3",
      "a",
      "1+a",
      "'1'+2",
      "\"1\"",
      "%@",
      "$x",
      "1+$x",
      "now()",
      "abs(-1)",
      "FUNCTION(1,'x')",
      "SUBQUERY(x, $y, TRUE)",
      "{1,2}",
      "[1]",
      "1 ? 2 : 3",
      "1\n+2",
      "\xd9\xa1+\xd9\xa2",          // Arabic-Indic digits
      "\xef\xbc\x91+\xef\xbc\x92",  // full-width digits: the calculator narrows them first
  };
  for (const char* text : refused) EXPECT_FALSE(CalcExpression::parse(QString::fromUtf8(text))) << text;
}

TEST(CalcExpressionTest, ArithmeticFaultsGiveNoValue) {
  const char* faults[] = {"1/0", "1.0/0", "1/(2-2)", "5/0.0"};
  for (const char* text : faults) {
    const std::optional<CalcExpression> parsed = CalcExpression::parse(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_FALSE(parsed->evaluate()) << text;
    EXPECT_FALSE(parsed->toFloatingPoint().evaluate()) << text;
  }

  // Integer overflow is refused rather than wrapped; as doubles the same sum is fine.
  const std::optional<CalcExpression> overflow = CalcExpression::parse("9223372036854775807+1");
  ASSERT_TRUE(overflow);
  EXPECT_FALSE(overflow->evaluate());
  EXPECT_DOUBLE_EQ(*overflow->toFloatingPoint().evaluate(), 9223372036854775808.0);
  const std::optional<CalcExpression> quotient = CalcExpression::parse("(0-9223372036854775807-1)/-1");
  ASSERT_TRUE(quotient);
  EXPECT_FALSE(quotient->evaluate());

  // A double that leaves the finite range.
  const QString huge = QStringLiteral("1") + QString(308, u'0');
  EXPECT_FALSE(CalcExpression::parse(huge + QStringLiteral("*10"))->evaluate());
  EXPECT_FALSE(CalcExpression::parse(huge + QStringLiteral("0")));  // the literal itself is infinite
}

TEST(CalcExpressionTest, IntegerLiteralBeyond64BitsBecomesADouble) {
  const std::optional<CalcExpression> parsed = CalcExpression::parse("99999999999999999999");
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(std::holds_alternative<double>(parsed->constantValue()));
  EXPECT_DOUBLE_EQ(*parsed->evaluate(), 1e20);
}

TEST(CalcExpressionTest, VeryLongOrDeepInputIsRefusedWithoutExhaustingTheStack) {
  auto nested = [](int depth) { return QString(depth, u'(') + QStringLiteral("1") + QString(depth, u')'); };
  EXPECT_TRUE(CalcExpression::parse(nested(100)));
  EXPECT_FALSE(CalcExpression::parse(nested(100000)));
  EXPECT_FALSE(CalcExpression::parse(QString(100000, u'-') + QStringLiteral("1")));

  auto chain = [](int terms) {
    QString text = QStringLiteral("1");
    for (int i = 1; i < terms; ++i) text += QStringLiteral("+1");
    return text;
  };
  const std::optional<CalcExpression> ok = CalcExpression::parse(chain(400));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->toFloatingPoint().evaluate(), 400.0);
  EXPECT_FALSE(CalcExpression::parse(chain(100000)));
}
