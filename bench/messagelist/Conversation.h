#pragma once
// The one long conversation the message list opens, written on top of the chat list
// benchmark's account: one more contact and room whose messages mix short, long, emoji,
// right-to-left and multi-line texts, newest last.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <functional>

namespace bench {

struct Conversation {
  qint64 contactId = 0;
  qint64 roomId = 0;
  QString peer;
  int messages = 0;
};

// The text of the conversation's message i (the JSON payload's "msg").
QString conversationText(int i);

// One stored message of a room being written.
struct RoomMessage {
  int status = 0;
  QJsonObject payload;  // the stored text ("msg" column)
  bool own = false;
  int type = 0;  // msg_type
  QString uniqueId;
};

// A room with its own contact, written on top of an account's data; message i is stored at
// baseTime + i * secondsApart. Global ids run from firstGlobalId (0: above every one in use).
struct RoomToWrite {
  QString account;
  QString peer;
  QString displayName;
  int messages = 0;
  double baseTime = 0;
  double secondsApart = 30;
  qint64 firstGlobalId = 0;
  std::function<RoomMessage(int i)> message;
};

// Writes the contact, the room and its messages (ids above every id in use) in the keyed account
// file at `path`, answering the new ids; false with the reason in `error`.
bool writeRoom(const QString& path, const QByteArray& passPhrase, const RoomToWrite& spec, qint64& contactId,
               qint64& roomId, QString& error);

// Writes `messages` messages into a new room with a new contact (ids above every id the account
// data used) in the keyed account file at `path`; answers false with the reason in `error`.
bool writeConversation(const QString& path, const QByteArray& passPhrase, const QString& account, int messages,
                       Conversation& conversation, QString& error);

}  // namespace bench
