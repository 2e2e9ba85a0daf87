#pragma once
// The chat views' model of scheduled messages. Its sending half prepares each kind of content
// (text, sticker, GIF key, photo, video, file), uploads media as password-protected archives and
// hands everything to a share-upload task, which posts the schedule to the service; its query
// half lists, marks and deletes the account's scheduled messages and turns each server entry
// into a display record.
//
// Files of this class:
//   BVScheduleModel.cpp        receivers, timing, the text kinds, the in-flight tasks
//   BVScheduleModelMedia.cpp   photos, videos and files: compression, conversion, archives, upload
//   BVScheduleModelQuery*.cpp  month overview, day and room lists, delete, display records
//
// Send operations are called on the main queue and complete there, once per send that got past
// its checks. Compression, conversion and packing of media run off the main queue. Every started task is kept until it
// reports, so a second send never swallows the first one's outcome. Query completions arrive on the service client's
// background queue.
#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QSize>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/filetransfer/DNMRShareUploadTask.h"
#include "core/foundation/DNMRBaseModel.h"
#include "core/schedule/BVScheduleSetting.h"

class DNMRModelProtocol;
class MessageProtocol;
class BVMeDetailMessageUIModel;

class BVScheduleModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  // Result codes of the send completions.
  static constexpr qint32 kResultScheduled = 1;  // the service registered the task
  static constexpr qint32 kResultFailed = 0;     // the task, the content's preparation or the service failed
  static constexpr qint32 kResultMissing = 30;   // room, setting or content missing

  // The upload folder of scheduled media.
  static constexpr const char* kUploadFolder = "schedule";

  using RoomObject = std::shared_ptr<DNMRModelProtocol>;  // ChatRoom or GroupInfo
  using SettingPtr = BVScheduleSetting::Ptr;
  using SendCompletion = std::function<void(qint32 result)>;
  using TaskPtr = std::shared_ptr<filetransfer::DNMRShareUploadTask>;
  using RecordPtr = std::shared_ptr<BVMeDetailMessageUIModel>;
  using Records = QList<RecordPtr>;

  explicit BVScheduleModel(QObject* parent = nullptr);
  ~BVScheduleModel() override;

  // --- Sending (BVScheduleModel.cpp, BVScheduleModelMedia.cpp) ---
  // Task type 1; a null text completes with 30. The style keys are written over the content.
  void sendScheduleTextMessage(const QString& text, const QJsonObject& customStyleInfo, const RoomObject& room,
                               const SettingPtr& setting, SendCompletion completion);
  // Task type 6; without a sticker the send ends without a completion.
  void sendScheduleSticker(const std::optional<QJsonObject>& sticker, const SettingPtr& setting, const RoomObject& room,
                           SendCompletion completion);
  // Task type 7 with {"gif_key": key}; without a key the send ends without a completion.
  void sendScheduleGIF(const QString& gifKey, const SettingPtr& setting, const RoomObject& room,
                       SendCompletion completion);
  // The common send of the kinds that need no upload.
  void sendScheduleMessage(const QString& text, const QJsonObject& customStyleInfo, qint32 taskType,
                           const RoomObject& room, const SettingPtr& setting, SendCompletion completion);
  // Picture and thumbnail (and the GIF bytes when given) in archives under one password.
  void sendSchedulePhoto(const QImage& image, const QByteArray& gifData, const RoomObject& room,
                         const SettingPtr& setting, SendCompletion completion);
  // The video converted to MP4, with a thumbnail of its first frame; the conversion's progress is
  // posted as the video progress notification with the object {"progress": float} alone.
  void sendScheduleVideo(const QUrl& videoURL, const RoomObject& room, const SettingPtr& setting,
                         SendCompletion completion);
  // A document under its source file name.
  void sendScheduleFile(const QUrl& fileURL, const QString& oriFileName, const RoomObject& room,
                        const SettingPtr& setting, SendCompletion completion);

  // Copies the setting's timing into the task; weekday and day of the month are read in UTC.
  static void configTask(filetransfer::DNMRShareUploadTask& task, const BVScheduleSetting& setting);
  // The receiver of a room; none for an object that is neither a ChatRoom nor a GroupInfo.
  static std::optional<filetransfer::DNMRShareUploadTaskReceiver> createReceiverObject(const RoomObject& room);

  // Tasks started and not yet reported (main queue only).
  qsizetype inFlightTaskCount() const { return inFlightTasks_.size(); }

  // Seconds since 1970 of the last successful room list; none forces the next one to the server.
  // Any thread.
  std::optional<double> lastUpdateScheduleListTime() const;
  void setLastUpdateScheduleListTime(std::optional<double> time);

  // --- Queries (BVScheduleModelQuery*.cpp) ---
  // Days of the month holding `date` (seconds since 1970) that have scheduled messages; always
  // completes, with an empty list on failure.
  void getMonthScheduleOverViewByDate(double date, std::function<void(const QList<double>& days)> completion);
  // The scheduled messages of the day holding `date`; always completes.
  void getScheduleListByDate(double date, std::function<void(const Records& records)> completion);
  // The scheduled messages of one conversation from the cursor (1, or -1 for those sent). None
  // without a room or while throttled; never for a room without a topic.
  void getScheduleListByRoomInfo(const RoomObject& room, const QVariant& after,
                                 std::function<void(const std::optional<Records>& records)> completion);
  // Seconds since 1970 at which the last pending room list (a cursor other than -1) may change by
  // itself: the earliest moment one of its entries has no sending left, leaving out entries past
  // that moment by more than kPendingOverdueSeconds when listed. None when it holds no such
  // entry. Any thread.
  static constexpr double kPendingOverdueSeconds = 120;
  std::optional<double> nextPendingChange() const;
  // Deletes one task; completes (with true) only on success.
  void deleteScheduleMessageTaskId(const QString& taskId, std::function<void(bool deleted)> completion);
  // One server entry as a display record; none for an entry without a readable topic.
  RecordPtr createMeDetailMessage(const QJsonObject& entry);
  void setupUIModel(const RecordPtr& record, const QJsonObject& payloadDict);
  void setupUIModelSubString(const RecordPtr& record, const QJsonObject& dict);
  void setupUIModelRepeatString(const RecordPtr& record, const QJsonObject& dict);
  // The stored visible row of a sent record; none without a global id or row.
  std::shared_ptr<MessageProtocol> getChatObject(const RecordPtr& record);
  // Avatars through the login manager; the completion is optional.
  void getAvatarImage(const QString& accountName, const QString& photoKey, const QSize& viewSize,
                      std::function<void(const QImage& image)> completion);
  void getGroupImage(qint64 groupId, const QString& photoKey, const QSize& viewSize, const QString& groupName,
                     std::function<void(const QImage& image)> completion);

 private:
  // The common start: the receiver, or none (then the send ends silently).
  std::optional<filetransfer::DNMRShareUploadTaskReceiver> receiverFor(const RoomObject& room) const;
  // Sets the timing and completion, keeps the task until it reports and starts it.
  void startTask(const TaskPtr& task, const BVScheduleSetting& setting,
                 const filetransfer::DNMRShareUploadTaskReceiver& receiver, SendCompletion completion);
  // Ends a send whose content could not be prepared (main queue).
  void failSend(const SendCompletion& completion, const char* why);
  // Archives made off the main queue for one media send; `failure` names why there are none.
  struct PreparedMedia {
    QMap<QString, filetransfer::UploadObjectPtr> files;
    QString zipPassword;
    QJsonObject initInfo;
    const char* failure = nullptr;
    bool endsLoading = false;  // a conversion turned the loading flag on
  };
  // Back on the main queue with what the background preparation made: the upload, or the failure.
  void preparedMedia(const PreparedMedia& media, qint32 taskType, const SettingPtr& setting,
                     const filetransfer::DNMRShareUploadTaskReceiver& receiver, const SendCompletion& completion);
  // Uploads the archives, then starts a task of `taskType` for them (main queue until the upload).
  void uploadAndSchedule(const QMap<QString, filetransfer::UploadObjectPtr>& files, qint32 taskType,
                         const QString& zipPassword, const QJsonObject& initInfo, const SettingPtr& setting,
                         const filetransfer::DNMRShareUploadTaskReceiver& receiver, SendCompletion completion);

  QList<TaskPtr> inFlightTasks_;
  mutable std::mutex listTimeMutex_;
  std::optional<double> lastUpdateScheduleListTime_;
  std::optional<double> nextPendingChange_;
};
