#pragma once
// Seams through which the message records reach the message engine: the hub that tells the
// interface about changed rows, and the receive servicer that deletes messages at their due
// date. Each subsystem registers its side at start-up; while none is registered the calls do
// nothing. Registering and calling are safe from any thread.
#include <memory>

class MessageProtocol;
class Announce;

// What the message hub answers.
class MessageUpdateHub {
 public:
  virtual ~MessageUpdateHub() = default;
  // Posts "NOTIFICATION_MESSAGE_UPDATED_IMMEDIATE" for the record (may be nullptr) with an
  // update type (0 new, 1 changed, 2 hidden or deleted, 3 read state, 4 room).
  virtual void postMessageUpdateNotification(const std::shared_ptr<MessageProtocol>& record, int type) = 0;
  // The same for a row of the announcement room, which the room code treats like a message.
  virtual void postAnnounceUpdateNotification(const std::shared_ptr<Announce>& record, int type) = 0;
  // Marks that read states changed; the hub flushes the mark later.
  virtual void postMessageReadUpdate() = 0;
  // Files one changed row for the next coalesced update notification of its room.
  virtual void pushMessageNeedUpdateInQueue(const std::shared_ptr<MessageProtocol>& record) = 0;
};

// What the signed-in account's receive servicer answers.
class DuedateMessageList {
 public:
  virtual ~DuedateMessageList() = default;
  // Puts a message with a due date into the list of messages deleted once it passes.
  virtual void autoDelete_AddDuedateMessage(const std::shared_ptr<MessageProtocol>& record) = 0;
};

class MessageHooks {
 public:
  // nullptr unregisters.
  static void setMessageUpdateHub(std::shared_ptr<MessageUpdateHub> hub);
  static std::shared_ptr<MessageUpdateHub> messageUpdateHub();
  static void setDuedateMessageList(std::shared_ptr<DuedateMessageList> list);
  static std::shared_ptr<DuedateMessageList> duedateMessageList();

  // Forwarded to the registered side; nothing happens while none is registered.
  static void postMessageUpdateNotification(const std::shared_ptr<MessageProtocol>& record, int type);
  static void postAnnounceUpdateNotification(const std::shared_ptr<Announce>& record, int type);
  static void postMessageReadUpdate();
  static void pushMessageNeedUpdateInQueue(const std::shared_ptr<MessageProtocol>& record);
  static void autoDelete_AddDuedateMessage(const std::shared_ptr<MessageProtocol>& record);
};
