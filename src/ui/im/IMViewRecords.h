#pragma once
// Value types of the one-to-one chat view.
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "core/database/records/Chat.h"
#include "core/rooms/ChatRoom.h"

class IMViewController;

namespace imview {

// Cleared when its holder goes; work off the GUI thread checks it before touching the holder.
struct AliveFlag {
  std::shared_ptr<std::atomic_bool> alive = std::make_shared<std::atomic_bool>(true);
  ~AliveFlag() { *alive = false; }
};

}  // namespace imview
