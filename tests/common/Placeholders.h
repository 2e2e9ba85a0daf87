#pragma once
// Whether a shown text still carries a format placeholder ("%@", "%d", "%ld", "%1" ...) that was
// never filled, or the trace of one filled with nothing (a space doubled or left at an end).
#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace testsupport {

// Empty when the text reads as filled; otherwise what is wrong with it.
inline QString placeholderLeftover(const QString& text) {
  static const QRegularExpression token(QStringLiteral(R"(%(@|\d|l?[dius]|lu|ld|\.\d*f))"));
  if (const QRegularExpressionMatch m = token.match(text); m.hasMatch())
    return QStringLiteral("\"%1\" keeps the placeholder %2").arg(text, m.captured(0));
  if (text.contains(QStringLiteral("(null)")))
    return QStringLiteral("\"%1\" was filled with a missing value").arg(text);
  if (text.startsWith(QStringLiteral("'s")) || text.startsWith(QStringLiteral("\u2019s")))
    return QStringLiteral("\"%1\" lost the name before its possessive").arg(text);
  if (text.contains(QStringLiteral("  ")))
    return QStringLiteral("\"%1\" has a doubled space where a value is missing").arg(text);
  if (text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' ')))
    return QStringLiteral("\"%1\" has a space at an end where a value is missing").arg(text);
  return {};
}

// The leftovers of every shown label and button title under `root`.
inline QStringList placeholderLeftovers(const QWidget& root) {
  QStringList out;
  auto check = [&](const QWidget* widget, const QString& text) {
    if (!widget->isVisibleTo(&root) || text.isEmpty()) return;
    if (const QString leftover = placeholderLeftover(text); !leftover.isEmpty()) out.append(leftover);
  };
  for (const QLabel* label : root.findChildren<QLabel*>()) check(label, label->text());
  for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) check(button, button->text());
  return out;
}

}  // namespace testsupport
