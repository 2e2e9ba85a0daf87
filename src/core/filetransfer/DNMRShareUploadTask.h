#pragma once
// The upload-then-send task of one scheduled message: builds the message payload (text, sticker,
// GIF, or the storage keys of media uploaded before the task was made), encrypts it into an
// envelope for its first receiver and hands the envelope, with the trigger time and repetition,
// to the schedule-send call; the server delivers it at the trigger time and on each repetition.
// The scheduled-message view model makes and starts tasks and holds each until its outcome.
//
// Files of this class:
//   DNMRShareUploadTask.cpp          fields, start by kind, payloads, envelope, topics, outcome
//   DNMRShareUploadTaskSchedule.cpp  the schedule-send call (POST on the current service host)
//
// The outcome is reported exactly once, on the main queue (an unknown kind or a task that
// cannot be scheduled reports before doSendUserName returns). Envelopes use hash type 8: their
// key comes from the program's key table, so the request body is never logged.
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <optional>

#include "core/api/ApiTypes.h"
#include "core/filetransfer/DataTransferHandler.h"

namespace filetransfer {

// One target of a task.
struct DNMRShareUploadTaskReceiver {
  static constexpr qint32 kPerson = 0;
  static constexpr qint32 kGroup = 1;
  static constexpr qint32 kAnonymousGroup = 2;

  // Person: the contact's account name, or "#secretbase_" and an account name for that
  // account's secret base. Groups: "chatroom#" and the group id.
  QString receiver;
  // The envelope's "receiver": the person's account name, or "*" for a whole group.
  QString receiveMember;
  // Anonymous group only: the user's nickname there, used as the sender name.
  QString anonymous_name;
  qint32 receiverType = kPerson;
};

class DNMRShareUploadTask;

// Optional observer; told before each call of the completion.
class DNMRShareUploadTaskDelegate {
 public:
  virtual ~DNMRShareUploadTaskDelegate() = default;
  virtual void didTaskStateUpdate(DNMRShareUploadTask& task) = 0;
};

class DNMRShareUploadTask : public std::enable_shared_from_this<DNMRShareUploadTask> {
 public:
  static constexpr qint32 kStateRunning = 0;
  static constexpr qint32 kStateDone = 1;
  static constexpr qint32 kStateFailed = 2;

  // Kinds of task.
  static constexpr qint32 kTaskText = 1;
  static constexpr qint32 kTaskVideo = 2;
  static constexpr qint32 kTaskFile = 3;
  static constexpr qint32 kTaskPhoto = 4;
  static constexpr qint32 kTaskVoice = 5;
  static constexpr qint32 kTaskSticker = 6;
  static constexpr qint32 kTaskGif = 7;

  static constexpr int messageEncodeType = 8;
  // The envelope's "from" of a scheduled message.
  static constexpr int kScheduleFrom = 3;

  // (state 1 or 2, the service's reply: undefined when there is none).
  using Completion = std::function<void(qint32 state, const QJsonValue& reply)>;

  static std::shared_ptr<DNMRShareUploadTask> create();
  ~DNMRShareUploadTask();
  DNMRShareUploadTask(const DNMRShareUploadTask&) = delete;
  DNMRShareUploadTask& operator=(const DNMRShareUploadTask&) = delete;

  // --- Fields, set by the creator before the start ---
  qint32 taskType = 0;
  qint32 state = kStateRunning;
  QString userName;
  QString displayName;
  qint64 userID = 0;  // kept, not used by the scheduled path
  QString token;
  bool isSubAccount = false;
  QList<DNMRShareUploadTaskReceiver> receiverObjecs;
  std::optional<double> triggerTime;        // seconds since 1970; first delivery
  std::optional<double> endDate;            // seconds since 1970; none for a one-off message
  QString dayOfWeek;                        // weekly: "sun" ... "sat"; null for none
  QString date;                             // monthly: the day of the month in decimal; null for none
  QString text;                             // text: the message; sticker and GIF: the payload as JSON text
  QJsonObject customStyleInfo;              // written over the payload of the text kinds
  QList<UploadObjectPtr> scheduleFileDict;  // media uploaded before: `fields` -> `s3Key`
  QJsonObject scheduleInitInfo;             // "video_size", "video_duration", "file_size", "file_name"
  Completion completion;
  std::weak_ptr<DNMRShareUploadTaskDelegate> delegate;

  // The media archives' password; reading it while empty makes one and keeps it.
  QString zipPassword();
  void setZipPassword(const QString& password) { zipPassword_ = password; }

  // Stores the sender values and receivers and starts the task by its kind. Returns without
  // waiting for the service. A task starts once; later calls do nothing.
  void doSendUserName(const QString& userName, qint64 userID, const QString& displayName, const QString& token,
                      bool isSubAccount, const QList<DNMRShareUploadTaskReceiver>& receivers);

  // Payload of the text kinds (600: {"msg": text}; else the JSON object of `text`), style keys
  // written over it; then schedules it.
  void sendMessageWithType(int type);
  // Payload of scheduled media: scheduleInitInfo, each object's `fields` -> `s3Key`, and
  // "zip_password"; then schedules it.
  void sendScheduleFileWithType(int type);
  // Schedules the payload for the first receiver.
  void sendMessageInfo(const QJsonObject& payload, int type);

  // The envelope JSON text for a receiver; a null text when the payload cannot be encrypted
  // (no usable key table).
  QString getPayloadByInfo(const QJsonObject& payload, int type, const DNMRShareUploadTaskReceiver& receiver, int from);
  QString getPayloadByInfo(const QJsonObject& payload, int type, const DNMRShareUploadTaskReceiver& receiver);
  // The topic of a receiver; a null text for an unknown receiver type or a group receiver that
  // does not start with "chatroom#".
  static QString getTopicFromReceiveObject(const DNMRShareUploadTaskReceiver& receiver);
  // The schedule call's file keys taken from a payload by message type.
  static QJsonObject fileKeysForPayload(const QJsonObject& payload, int type);

  // Sets the state, tells the delegate and calls the completion with (state, no reply).
  void updateTaskState(qint32 newState);

  // A new archive password: the lower-case hex SHA-256 of the Base64 of 32 random bytes.
  static QString createRandomAESKeyString();
  // Compact JSON text; null when it cannot be written.
  static QString dictionaryToString(const QJsonObject& object);
  // The JSON value of a text; undefined for bad JSON and (logged) for a null text.
  static QJsonValue receiveJson(const QString& text);

  // --- The schedule-send call (DNMRShareUploadTaskSchedule.cpp) ---
  // (reply or undefined, the HTTP response, error or none); runs on a background queue.
  using ScheduleCompletion = std::function<void(const QJsonValue& reply, const api::HttpResponse& response,
                                                const std::optional<platform::Error>& error)>;
  // POST "https://<current service host>/message/schedule/<account>" with the default client
  // headers and the bearer token; not through the service API client (no request id, no tunnel,
  // no fail-over), 10 s time-out. Returns at once. Without a current host the completion gets an
  // error of the URL-loading domain and nothing is sent.
  static void API_scheduleSendMessage(const QString& userName, const QString& token, const QString& topic, int type,
                                      double startDate, std::optional<double> endDate, const QString& dayOfWeek,
                                      const QString& date, const QString& payload,
                                      const std::optional<QJsonObject>& fileObjects, bool isSubAccount,
                                      ScheduleCompletion completion);
  // The request body; calendar fields in `zone` (the device's zone in the call).
  static QJsonObject scheduleRequestBody(const QString& topic, int type, double startDate,
                                         std::optional<double> endDate, const QString& dayOfWeek, const QString& date,
                                         const QString& payload, const std::optional<QJsonObject>& fileObjects,
                                         const QTimeZone& zone);
  // A zone offset in whole hours, halves away from zero (5:30 -> 6, -3:30 -> -4).
  static int scheduleOffsetHours(int offsetSeconds);
  // "Bearer " and the Base64 of the token's UTF-8 bytes.
  static QString getAuthorizationStringWithToken(const QString& token);

 private:
  DNMRShareUploadTask() = default;
  // Reports failure at once (a task that cannot be scheduled).
  void fail();
  void finish(qint32 newState, const QJsonValue& reply);

  QString zipPassword_;
  bool started_ = false;
};

}  // namespace filetransfer
