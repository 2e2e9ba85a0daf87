// The one queue the chat views mark rows read on.
#pragma once

#include "platform/DispatchQueue.h"

namespace chatread {

// Serial: a first showing and a window activation arriving together must not both find the same
// rows unread and mark them, and post the change, twice.
inline const platform::DispatchQueue::Ptr& queue() {
  static const platform::DispatchQueue::Ptr serial = platform::DispatchQueue::create(QStringLiteral("DNMR.Chat.Read"));
  return serial;
}

}  // namespace chatread
