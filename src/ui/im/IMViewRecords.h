#pragma once
// Value types of the one-to-one chat view: the engine calls of read marking.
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

// What read marking asks of the engine; each is called off the GUI thread. By default the
// sending manager and the account's web servicer; tests record them (empty = the defaults).
struct ReadCalls {
  std::function<void(const QString& peer)> sendReadTimeToSender;
  std::function<void(const QString& topic, const QList<ChatPtr>& rows)> batchUpdateTTLWithTopic;
  std::function<void(const QString& peer)> checkUserRead;
  std::function<void(const QString& peer)> updateUserProfileRetainTopicMessage;
};

}  // namespace imview
