#pragma once
// The length limit of message texts in the interface: what the chat input takes, and what a text
// bubble lays out of a received text (the rest opens on request).
#include <QString>

#include "core/foundation/TextCut.h"

namespace foundation {

// In UTF-16 units.
inline constexpr int kMessageTextLimit = 5000;

}  // namespace foundation
