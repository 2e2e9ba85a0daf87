/*
 * Parses a typed sum into a tree of constants and two-argument operations, then computes the tree.
 * parse() runs one Parser over the text, whose methods descend from sums to numbers while sharing
 * a read position, a nesting depth and a node count. evaluate() works from the leaves up and keeps
 * integers as integers until a floating-point operand joins in, so toFloatingPoint() has to come
 * first when 1/2 should give 0.5. A failure in syntax, limits or arithmetic comes back as an empty
 * optional.
 */
#include "core/foundation/CalcExpression.h"

#include <QStringView>
#include <QtNumeric>
#include <cmath>
#include <limits>

namespace foundation {

namespace {

// Bounds that keep the recursive parser and evaluator far from the stack limit on a long
// pasted line; no hand-typed sum comes near them.
constexpr int kMaxNesting = 256;  // brackets and unary signs inside each other
// A chain like 1+1+1 adds no nesting but makes the tree one level deeper per operator, so this
// limit is what bounds the evaluator there.
constexpr int kMaxNodes = 1000;   // constants and operations in one tree

using Number = CalcExpression::Number;
using Function = CalcExpression::Function;

// Turns infinity and NaN into no result, so an overflowing step ends the calculation.
std::optional<Number> finite(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return Number(value);
}

// Overflow gives no result rather than a switch to doubles: 9223372036854775807 + 1 fails here,
// yet succeeds after toFloatingPoint().
std::optional<Number> applyIntegers(Function function, qint64 a, qint64 b) {
  qint64 result = 0;
  switch (function) {
    case Function::Add:
      if (qAddOverflow(a, b, &result)) return std::nullopt;
      return Number(result);
    case Function::Subtract:
      if (qSubOverflow(a, b, &result)) return std::nullopt;
      return Number(result);
    case Function::Multiply:
      if (qMulOverflow(a, b, &result)) return std::nullopt;
      return Number(result);
    case Function::Divide:
      if (b == 0) return std::nullopt;
      // The quotient would be 2^63, one above the largest qint64, and the division itself would be
      // undefined.
      if (a == std::numeric_limits<qint64>::min() && b == -1) return std::nullopt;
      return Number(a / b);  // the integer quotient, as unconverted integer constants divide
  }
  return std::nullopt;
}

std::optional<Number> applyDoubles(Function function, double a, double b) {
  switch (function) {
    case Function::Add:
      return finite(a + b);
    case Function::Subtract:
      return finite(a - b);
    case Function::Multiply:
      return finite(a * b);
    case Function::Divide:
      if (b == 0.0) return std::nullopt;
      return finite(a / b);
  }
  return std::nullopt;
}

double toDouble(const Number& number) {
  if (const qint64* integer = std::get_if<qint64>(&number)) return static_cast<double>(*integer);
  return std::get<double>(number);
}

// Depth first, left before right; a missing value on either side is passed straight up. The kind
// of arithmetic is chosen per operation: 7/2*2.0 divides as integers to 3, then multiplies as
// doubles to 6.
std::optional<Number> evaluateNode(const CalcExpression& node) {
  if (node.type() == CalcExpression::Type::ConstantValue) return node.constantValue();
  const auto& args = node.arguments();
  const std::optional<Number> left = evaluateNode(args.at(0));
  if (!left) return std::nullopt;
  const std::optional<Number> right = evaluateNode(args.at(1));
  if (!right) return std::nullopt;
  const qint64* a = std::get_if<qint64>(&*left);
  const qint64* b = std::get_if<qint64>(&*right);
  if (a && b) return applyIntegers(node.function(), *a, *b);
  return applyDoubles(node.function(), toDouble(*left), toDouble(*right));
}

// Recursive descent over: sum := product (("+" | "-") product)*, product := unary (("*" | "/")
// unary)*, unary := ("+" | "-") unary | primary, primary := number | "(" sum ")".
class Parser {
 public:
  // Holds just a view, so the text must outlive the parser; the finished tree does not refer to
  // it.
  explicit Parser(QStringView text) : text_(text) {}

  std::optional<CalcExpression> parseAll() {
    std::optional<CalcExpression> expression = parseSum();
    if (!expression) return std::nullopt;
    skipBlanks();
    // Leftover text is an error: "1 2" and "1.2.3" both stop after a valid number.
    if (pos_ != text_.size()) return std::nullopt;
    return expression;
  }

 private:
  // Unary and bracket nesting, undone when the level is left.
  struct NestingGuard {
    explicit NestingGuard(int& depth) : depth_(depth) { ++depth_; }
    ~NestingGuard() { --depth_; }
    int& depth_;
  };

  std::optional<CalcExpression> parseSum() {
    std::optional<CalcExpression> left = parseProduct();
    while (left) {
      skipBlanks();
      Function function;
      if (peek() == u'+') {
        function = Function::Add;
      } else if (peek() == u'-') {
        function = Function::Subtract;
      } else {
        break;
      }
      ++pos_;
      std::optional<CalcExpression> right = parseProduct();
      if (!right) return std::nullopt;
      // Folding into left groups operators of equal rank from the left: 10-4-3 becomes (10-4)-3,
      // which is 3.
      left = combine(function, std::move(*left), std::move(*right));
    }
    return left;
  }

  std::optional<CalcExpression> parseProduct() {
    std::optional<CalcExpression> left = parseUnary();
    while (left) {
      skipBlanks();
      Function function;
      if (peek() == u'*') {
        function = Function::Multiply;
      } else if (peek() == u'/') {
        function = Function::Divide;
      } else {
        break;
      }
      ++pos_;
      std::optional<CalcExpression> right = parseUnary();
      if (!right) return std::nullopt;
      left = combine(function, std::move(*left), std::move(*right));
    }
    return left;
  }

  std::optional<CalcExpression> parseUnary() {
    NestingGuard guard(nesting_);
    // A plain number already uses level 1, so 255 brackets around it pass and 256 do not.
    if (nesting_ > kMaxNesting) return std::nullopt;
    skipBlanks();
    if (peek() == u'+') {
      ++pos_;
      return parseUnary();
    }
    if (peek() == u'-') {
      ++pos_;
      // The sign binds tighter than * and /, and may repeat: --5 becomes 0-(0-5).
      std::optional<CalcExpression> operand = parseUnary();
      if (!operand) return std::nullopt;
      // Negation as 0 - x keeps the tree to the four functions.
      std::optional<CalcExpression> zero = constant(Number(qint64{0}));
      if (!zero) return std::nullopt;
      return combine(Function::Subtract, std::move(*zero), std::move(*operand));
    }
    return parsePrimary();
  }

  std::optional<CalcExpression> parsePrimary() {
    if (peek() == u'(') {
      ++pos_;
      std::optional<CalcExpression> inner = parseSum();
      if (!inner) return std::nullopt;
      skipBlanks();
      // At the end of the text peek() gives a null character, so an unclosed bracket fails here.
      if (peek() != u')') return std::nullopt;
      ++pos_;
      return inner;
    }
    return parseNumber();
  }

  // Digits with at most one ".", at least one digit in all.
  std::optional<CalcExpression> parseNumber() {
    const qsizetype start = pos_;
    bool point = false;
    int digits = 0;
    for (; pos_ < text_.size(); ++pos_) {
      const QChar c = text_.at(pos_);
      if (c >= u'0' && c <= u'9') {
        ++digits;
      } else if (c == u'.' && !point) {
        point = true;
      } else {
        break;
      }
    }
    // Also the way out for an absent operand, as in "2*", and for a character outside the grammar.
    if (digits == 0) return std::nullopt;
    const QByteArray token = text_.mid(start, pos_ - start).toLatin1();
    bool ok = false;
    if (!point) {
      const qint64 integer = token.toLongLong(&ok);
      // A whole number too long for qint64, from 9223372036854775808 on, falls through and is read
      // as a double.
      if (ok) return constant(Number(integer));
    }
    const double real = token.toDouble(&ok);  // C-locale reading, independent of the user's locale
    if (!ok || !std::isfinite(real)) return std::nullopt;
    return constant(Number(real));
  }

  std::optional<CalcExpression> constant(Number value) {
    // The count covers the whole parse and never goes down; -5 costs three nodes: 0, 5 and the
    // subtraction.
    if (++nodes_ > kMaxNodes) return std::nullopt;
    return CalcExpression::constant(value);
  }

  std::optional<CalcExpression> combine(Function function, CalcExpression left, CalcExpression right) {
    if (++nodes_ > kMaxNodes) return std::nullopt;
    return CalcExpression::function(function, std::move(left), std::move(right));
  }

  void skipBlanks() {
    while (pos_ < text_.size() && (text_.at(pos_) == u' ' || text_.at(pos_) == u'\t')) ++pos_;
  }

  QChar peek() const { return pos_ < text_.size() ? text_.at(pos_) : QChar(); }

  QStringView text_;
  qsizetype pos_ = 0;
  int nesting_ = 0;
  int nodes_ = 0;
};

}  // namespace

CalcExpression CalcExpression::constant(Number value) {
  CalcExpression expression;
  expression.type_ = Type::ConstantValue;
  expression.value_ = value;
  return expression;
}

CalcExpression CalcExpression::function(Function function, CalcExpression left, CalcExpression right) {
  CalcExpression expression;
  expression.type_ = Type::Function;
  expression.function_ = function;
  expression.arguments_.reserve(2);
  // evaluateNode reads the operands by position, so left must go in first, or 5-3 would become
  // 3-5.
  expression.arguments_.push_back(std::move(left));
  expression.arguments_.push_back(std::move(right));
  return expression;
}

std::optional<CalcExpression> CalcExpression::parse(const QString& text) {
  return Parser(text).parseAll();
}

// Builds a new tree of the same shape and leaves this one as it was. Converting the constants is
// enough, since evaluateNode then finds doubles at every operation: 7/2 gives 3.5 instead of 3.
CalcExpression CalcExpression::toFloatingPoint() const {
  if (type_ == Type::ConstantValue) return constant(Number(toDouble(value_)));
  CalcExpression converted;
  converted.type_ = Type::Function;
  converted.function_ = function_;
  converted.arguments_.reserve(arguments_.size());
  for (const CalcExpression& argument : arguments_) converted.arguments_.push_back(argument.toFloatingPoint());
  return converted;
}

std::optional<double> CalcExpression::evaluate() const {
  const std::optional<Number> value = evaluateNode(*this);
  if (!value) return std::nullopt;
  // An integer result is widened at this last step; beyond 2^53 in size it may round to a nearby
  // double.
  return toDouble(*value);
}

}  // namespace foundation
