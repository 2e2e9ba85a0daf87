#pragma once
// The one long conversation the message list opens, written on top of the chat list
// benchmark's account: one more contact and room whose messages mix short, long, emoji,
// right-to-left and multi-line texts, newest last.
#include <QByteArray>
#include <QString>

namespace bench {

struct Conversation {
  qint64 contactId = 0;
  qint64 roomId = 0;
  QString peer;
  int messages = 0;
};

// The text of the conversation's message i (the JSON payload's "msg").
QString conversationText(int i);

// Writes `messages` messages into a new room with a new contact (ids above every id the account
// data used) in the keyed account file at `path`; answers false with the reason in `error`.
bool writeConversation(const QString& path, const QByteArray& passPhrase, const QString& account, int messages,
                       Conversation& conversation, QString& error);

}  // namespace bench
