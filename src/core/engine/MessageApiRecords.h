#pragma once
// The records that carry the message calls of the service API between the web servicer and the
// service client: one outgoing message of a send request, the server's result for one message,
// and the fetch work of one topic (also kept in the pending fetch task). Each is built from JSON
// values and gives back a dictionary keyed by the wire keys. They are shared between the
// servicer's queues, so they are held by std::shared_ptr.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class DNMRWebApi_SendMessage_Input;
class DNMRWebApi_SendMessage_Output;
class DNMRWebApi_GetMessage_Input;
using DNMRWebApi_SendMessage_InputPtr = std::shared_ptr<DNMRWebApi_SendMessage_Input>;
using DNMRWebApi_SendMessage_OutputPtr = std::shared_ptr<DNMRWebApi_SendMessage_Output>;
using DNMRWebApi_GetMessage_InputPtr = std::shared_ptr<DNMRWebApi_GetMessage_Input>;

// One outgoing message of a send request.
class DNMRWebApi_SendMessage_Input {
 public:
  // A queued input expires once more than this many whole seconds lie behind its startDate.
  static constexpr qint64 kExpirySeconds = 302;
  // A due date this many calendar days ahead or more is sent as 0.
  static constexpr qint64 kFarDuedateDays = 30;

  // From the envelope text and the topic: the echo is the envelope's "echo", or else one made
  // from its "id" by the topic's kind ("chatroom/", "anonymous/": group echo; "user/.../MessageBox",
  // "bot/.../MessageBox", "user/.../SecretBase": one-to-one echo). An edit (type 71) never ties
  // its id or time to the input. A text that is not a JSON object counts as an envelope without
  // values. nullptr when the designated form refuses, as for a given "echo" that is empty or not
  // text, or a topic that makes no echo.
  static DNMRWebApi_SendMessage_InputPtr initWithPayload(const QString& payload, const QString& topic);
  // The designated form: nullptr when payload, topic or echo is null or empty. startDate is now;
  // mention is kept only when present and not empty.
  static DNMRWebApi_SendMessage_InputPtr initWithPayload(const QString& payload, const QString& topic,
                                                         const QString& echo, int type, qint64 duedate,
                                                         const QString& dbTimeString,
                                                         const std::optional<QJsonArray>& mentions);

  // Whether more than kExpirySeconds whole calendar seconds lie between startDate and now (the
  // clock below, or the given date); never without a startDate.
  bool isExpired() const;
  bool isExpired(double now) const;
  // The same object; otherwise both carry a dbTimeString, the two are equal and so are the echoes.
  bool isEqual(const DNMRWebApi_SendMessage_Input& other) const;
  // {"topic", "type", "duedate", "echo", "payload"}, plus "mention" when set: one item of the
  // send request.
  QVariantMap toDictionary() const;

  // The clock of startDate and of the due-date check: seconds since 1970. The device clock unless
  // a test sets another; an empty function restores it.
  static void setClock(std::function<double()> clock);
  static double now();

  QString topic;                      // the receiver's message box
  int type = 0;                       // the envelope's "type"
  qint64 duedate = 0;                 // self-destruct time, ms since 1970, or 0
  QString echo;                       // never empty
  QString dbTimeString;               // the envelope's "time" text; null = nil
  QString payload;                    // the envelope, a JSON text
  std::optional<QJsonArray> mention;  // nullopt = nil; never an empty array
  bool notAddToResend = false;        // never put in the resend queue
  std::optional<double> startDate;    // seconds since 1970 when built; nullopt = nil
  // The place in the order in which messages were handed to sending (0: not yet handed).
  quint64 sendOrder = 0;
  // Queued after a request that went unanswered or failed as a whole: the service was away.
  bool waitsForService = false;
};

// The server's result for one message of a send request.
class DNMRWebApi_SendMessage_Output {
 public:
  // Missing or unusable values give a null echo and 0.
  static DNMRWebApi_SendMessage_OutputPtr initWithDictionary(const QJsonObject& dict);
  static DNMRWebApi_SendMessage_OutputPtr initWithDictionary(const QVariantMap& dict);
  // {"echo" (when present), "global_id", "server_time", "result"}.
  QVariantMap toDictionary() const;

  QString echo;            // null = nil
  qint64 global_id = 0;    // the server's message id
  qint64 server_time = 0;  // ms since 1970
  int result = 0;          // 1 = delivered
};

// The fetch work of one topic.
class DNMRWebApi_GetMessage_Input {
 public:
  static DNMRWebApi_GetMessage_InputPtr initWithTopic(const QString& topic, qint64 sequenceId,
                                                      qint64 finished_sequence_id, int totalFailCount);
  // "topic", "sequence_id", "finished_sequence_id", "totalFailCount"; unusable or missing
  // numbers give 0, a missing topic a null one. failCount starts at 0.
  static DNMRWebApi_GetMessage_InputPtr initWithDictionary(const QJsonObject& dict);
  static DNMRWebApi_GetMessage_InputPtr initWithDictionary(const QVariantMap& dict);
  // {"topic" (when present), "sequence_id", "finished_sequence_id", "totalFailCount"}: the stored
  // form, without failCount.
  QVariantMap toDictionary() const;
  // The compact JSON text of toDictionary().
  QString description() const;

  QString topic;                    // null = nil
  qint64 sequence_id = 0;           // the topic's newest sequence id: the fetch target
  qint64 finished_sequence_id = 0;  // the next fetch starts after it
  int totalFailCount = 0;           // failed fetches, kept in the stored form
  int failCount = 0;                // failed fetches since this record was built; not stored
};
