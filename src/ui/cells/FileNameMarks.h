#pragma once
// Received file names as they are shown and saved. The bidirectional formatting controls
// (U+202A..U+202E, U+2066..U+2069, U+200E, U+200F, U+061C) reorder what is drawn, so that
// "invoice<U+202E>fdp.exe" would read as a PDF: they are shown, and written into saved names,
// as visible marks instead.
#include <QString>

#include "ui/foundation/FileLaunch.h"

namespace cells {

using filelaunch::isBidiControl;

// The name with each bidirectional control replaced by "[U+XXXX]"; other text unchanged.
QString withVisibleBidiMarks(const QString& name);

}  // namespace cells
