#pragma once
// One message as the server returns it from a topic's message box, before anything is decrypted
// or stored. The server writes some keys in snake case and some in camel case; only the names
// below are read, the first key holding the right kind of value winning.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "core/engine/EnvelopeFields.h"

class GetMessageResult;
using GetMessageResultPtr = std::shared_ptr<GetMessageResult>;

class GetMessageResult {
 public:
  // The first line of the diagnostic written when a record lacks its topic or payload.
  static constexpr char kMissingDataLine[] = "⚠️ [GetMessageResult] Missing data";

  // nullptr unless "topic" and "sender" hold text and "payload" holds an object or a text. A
  // payload text that is not a JSON object gives an empty payload. Numbers: "global_id" then
  // "globalId", "sequence_id", "topicSequenceId", "server_time" then "serverTime"; a value that
  // is not a number, or that no 64-bit integer holds, counts as absent; a fraction is cut off.
  static GetMessageResultPtr initWithDictionary(const QJsonObject& dict);
  // The same for any JSON value; anything but an object gives nullptr.
  static GetMessageResultPtr initWithDict(const QJsonValue& value);
  // initWithDict of every entry, in order, without the entries that give none (counted in
  // `skipped` when given). A full page is read in a few slices at once.
  static QList<GetMessageResultPtr> initWithArray(const QJsonArray& entries, int* skipped = nullptr);

  // Where the diagnostic lines go: the log at debug level unless a test captures them; an empty
  // function restores the log.
  static void setConsoleWriter(std::function<void(const QString& line)> writer);

  QString topic;
  qint64 globalId = 0;
  qint64 sequenceId = 0;
  qint64 topicSequenceId = 0;
  qint64 serverTime = 0;  // the server's time of the message, as the server sends it
  QString sender;
  QJsonObject payload;
  // The payload's fields the receive units read, taken out once when the record is read: a
  // payload changed afterwards is not seen by them (records are made, never edited).
  engine::EnvelopeFields fields;

 private:
  GetMessageResult() = default;
  void writeMissingDataIfNeeded() const;
};
