#pragma once
// The pinned messages of a one-to-one chat: every shown pin notice (kind 30) of the room counts
// as a pin; the list above the messages is the chat views' common one (ui/chat/ChatPinBar.h).
// An own pin the service never took is told and leaves the list.
#include <QSet>
#include <optional>

#include "core/database/records/Chat.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatPinBar.h"

class IMViewController;

class IMViewPins : public ChatPinList<Chat> {
 public:
  explicit IMViewPins(IMViewController& vc);
  ~IMViewPins() override;

  // Reads the room's pins; beyond the newest five, each is hidden in the database.
  void loadPinMessage();
  // As the list's own, but an own pin whose sending failed is told and the list is read again
  // from what is stored.
  void addPinChat(const ChatPtr& pin);

  // The message menu's Pin: a pin notice naming the row's message goes to the peer. A message
  // without a server id is logged and nothing is sent.
  void pinMessageByObject(const IMMessageUIModelPtr& model);

  // Each refresh tick: an own pin whose sending has failed (still unsent past its grace time, as
  // stored, not only as listed) is told, hidden and the list read again.
  void checkFailedPins();

  // Tests: how long an own pin may stay unsent before it counts as failed (unset: the sending
  // grace of every message). GUI thread.
  static void setSendingGraceForTesting(std::optional<double> seconds);

 protected:
  void relayoutView() override;

 private:
  // Reads the pins off the GUI thread after hiding `hide` there, and applies them.
  void readRoomPins(QList<ChatPtr> hide);
  bool failedOwnPin(const Chat& pin) const;
  // Told once each, out of the list, hidden, and the list read again.
  void dropFailedPins(const QList<ChatPtr>& failed);

  IMViewController& vc_;
  // Pins whose failure was told (each once), and those being read again to see whether it holds.
  QSet<qint64> failedTold_;
  QSet<qint64> failedChecking_;
};
