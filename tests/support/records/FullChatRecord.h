#pragma once
// A message record with every stored property set to a distinct value, for the record tests that
// store, read and convert one whole.
#include <memory>

#include "core/database/records/Chat.h"

namespace chattest {

// A message record with every stored property set to a distinct value.
inline ChatPtr fullRecord() {
  auto chat = std::make_shared<Chat>();
  chat->sendStatus = 3;
  chat->readCount = 1;
  chat->sender = QStringLiteral("ann");
  chat->setText(QStringLiteral("{\"msg\":\"hello\"}"));
  chat->chatroomId = 12;
  chat->time = 1700000000.25;
  chat->messageType = 0;
  chat->dueDate = 1700086400.5;
  chat->tr_id = 77;
  chat->show = 1;
  chat->tr_time = 1699999999.75;
  chat->hash_type = 2;
  chat->hashID = 9001;
  chat->hashContentKey = QStringLiteral("content-key");
  chat->fromDevice = 1;
  chat->send_time = 1700000001.0;
  chat->edited = 1;
  chat->global_id = 5000000001;
  chat->server_time = 1700000002.5;
  chat->readToDeleteTime = 30;
  chat->burnTime = 1700000100.0;
  chat->fromUUID = QStringLiteral("uuid-1");
  chat->playStatus = 1;
  chat->setFeedback_record(QStringLiteral("{\"feedback_type\":1,\"feedback_value\":{\"1\":2}}"));
  chat->note_type = 4;
  chat->unique_id = QStringLiteral("u-1");
  chat->topicSequenceId = 321;
  return chat;
}

}  // namespace chattest
