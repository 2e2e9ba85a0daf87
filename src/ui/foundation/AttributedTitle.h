#pragma once
// A button title with attributes over its whole length: the part of the system's attributed
// texts that the buttons use. An attribute left empty falls back to the button's own.
#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

namespace foundation {

struct AttributedTitle {
  QString text;
  std::optional<QColor> foregroundColor;
  std::optional<QFont> font;
  std::optional<Qt::Alignment> alignment;  // horizontal alignment of the paragraph

  bool operator==(const AttributedTitle&) const = default;
};

}  // namespace foundation
