#pragma once
// The message that the share-upload task sends to one receiver: the receiver's message box, the
// payload encrypted for that receiver, the wire type and the expiry moment. Fields as in the
// outgoing message of a send request.
#include <QString>
#include <memory>

class MessageOutput;
using MessageOutputPtr = std::shared_ptr<MessageOutput>;

class MessageOutput {
 public:
  QString topic;       // the receiver's message-box topic
  QString payload;     // the encrypted payload for that receiver
  int type = 0;        // the message type on the wire
  qint64 duedate = 0;  // expiry moment, ms since 1970; 0 for none
};
