#pragma once
// Small facts both chat views' message rules read: kind lists and ranges, and whether a message
// goes once read (an album photo never does).
#include <algorithm>
#include <initializer_list>

#include "core/rooms/AlbumMedia.h"

namespace chatrules {

using Kinds = std::initializer_list<int>;

inline bool oneOf(int kind, Kinds kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

inline bool between(int kind, int low, int high) {
  return kind >= low && kind <= high;
}

inline bool readToDelete(const MessageProtocol& record) {
  return dynamic_cast<const AlbumMedia*>(&record) == nullptr && record.isReadToDeleteMsg();
}

}  // namespace chatrules
