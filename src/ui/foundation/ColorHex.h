#pragma once

#include <QColor>
#include <QString>

namespace foundation {

// The colour of a six-digit hex text ("0AB87F", "#0ab87f"; blanks and line breaks around it are
// ignored) with the given alpha. Any text that is not six characters long after trimming and
// dropping "#" gives opaque red, whatever alpha was asked for; six characters that do not all
// read as hex digits give the value of their leading hex digits (none: black). There is no
// eight-digit alpha form.
QColor colorFromHex(const QString& hex, double alpha = 1.0);

}  // namespace foundation
