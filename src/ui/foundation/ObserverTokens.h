#pragma once
// The notification observers a view registered, given up together: each one still registered is
// removed from the default centre and its token cleared (0 is "none").
#include <initializer_list>

#include "platform/NotificationCenter.h"

namespace observertokens {

inline void removeAll(std::initializer_list<platform::NotificationCenter::ObserverToken*> tokens) {
  auto& center = platform::NotificationCenter::defaultCenter();
  for (auto* token : tokens) {
    if (*token != 0) center.removeObserver(*token);
    *token = 0;
  }
}

}  // namespace observertokens
