#pragma once
// The arithmetic expression tree of the inline calculator, with its own small parser.
//
// The calculator must never hand chat text to a general expression evaluator: the parser takes
// only decimal digits, ".", blanks, "+ - * /" (binary, and unary minus and plus) and round
// brackets; everything else is refused.
#include <QString>
#include <QtGlobal>
#include <optional>
#include <variant>
#include <vector>

namespace foundation {

class CalcExpression {
 public:
  enum class Type { ConstantValue, Function };
  // The four arithmetic functions, each with a left and a right operand.
  enum class Function { Add, Subtract, Multiply, Divide };
  // A constant is an integer or a double; integers divide as integers.
  using Number = std::variant<qint64, double>;

  static CalcExpression constant(Number value);
  static CalcExpression function(Function function, CalcExpression left, CalcExpression right);

  // The tree of an arithmetic text, or std::nullopt when the text is not one. A number without
  // "." is an integer constant (a double when it does not fit 64 bits), one with "." a double;
  // "1." and ".5" are numbers, a lone "." is not. Blanks may stand between tokens only.
  // A comma is refused: the calculator removes valid thousands separators before parsing.
  static std::optional<CalcExpression> parse(const QString& text);

  // A new tree in which every numeric constant is a double, so 7/2 gives 3.5 instead of 3.
  // The tree it is called on does not change.
  CalcExpression toFloatingPoint() const;

  // The value of the tree; std::nullopt on division by zero, on integer overflow, and on a
  // result that is not finite.
  std::optional<double> evaluate() const;

  Type type() const { return type_; }
  // Meaningful for constants only.
  const Number& constantValue() const { return value_; }
  // Meaningful for functions only.
  Function function() const { return function_; }
  const std::vector<CalcExpression>& arguments() const { return arguments_; }

 private:
  CalcExpression() = default;

  Type type_ = Type::ConstantValue;
  Number value_ = qint64{0};
  Function function_ = Function::Add;
  std::vector<CalcExpression> arguments_;
};

}  // namespace foundation
