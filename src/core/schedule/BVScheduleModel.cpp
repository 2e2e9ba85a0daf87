/*
 * Turns content, a room and a timing setting into a share-upload task and follows that task until
 * it reports. The text kinds meet in sendScheduleMessage, which checks its input, resolves the
 * receiver and passes a fresh task to startTask. That function fills in the timing, installs the
 * completion and only then sends, an order later changes must keep. The in-flight list is bound to
 * the main queue and has no lock, while the list time has a mutex because it may be used from
 * other threads.
 */
#include "core/schedule/BVScheduleModel.h"

#include <QDateTime>
#include <QPointer>
#include <QTimeZone>
#include <algorithm>

#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"

using filetransfer::DNMRShareUploadTask;
using filetransfer::DNMRShareUploadTaskReceiver;

namespace {
// Order matters: configTask indexes this table with Sunday as 0.
constexpr const char* kWeekdayCodes[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
constexpr qint64 kAnonymousGroupType = 1;
}  // namespace

BVScheduleModel::BVScheduleModel(QObject* parent) : DNMRBaseModel(parent) {}

BVScheduleModel::~BVScheduleModel() = default;

std::optional<double> BVScheduleModel::lastUpdateScheduleListTime() const {
  std::lock_guard lock(listTimeMutex_);
  return lastUpdateScheduleListTime_;
}

void BVScheduleModel::setLastUpdateScheduleListTime(std::optional<double> time) {
  std::lock_guard lock(listTimeMutex_);
  lastUpdateScheduleListTime_ = time;
}

std::optional<DNMRShareUploadTaskReceiver> BVScheduleModel::createReceiverObject(const RoomObject& room) {
  // The dynamic type of the room picks the receiver form. A null room fails both casts and falls
  // through to nullopt.
  if (const auto chatRoom = std::dynamic_pointer_cast<ChatRoom>(room)) {
    if (!chatRoom->ownContact) return std::nullopt;
    DNMRShareUploadTaskReceiver receiver;
    receiver.receiver = chatRoom->ownContact->accountName;
    receiver.receiveMember = chatRoom->ownContact->accountName;
    receiver.receiverType = DNMRShareUploadTaskReceiver::kPerson;
    return receiver;
  }
  if (const auto group = std::dynamic_pointer_cast<GroupInfo>(room)) {
    if (!group->groupId) return std::nullopt;
    DNMRShareUploadTaskReceiver receiver;
    // Group id 1234 gives "chatroom#1234".
    receiver.receiver = platform::stringWithFormat("chatroom#%@", QString::number(*group->groupId));
    receiver.receiveMember = QStringLiteral("*");
    // A group without a type counts as 0 and is addressed as an ordinary group.
    if (group->type.value_or(0) == kAnonymousGroupType) {
      receiver.receiverType = DNMRShareUploadTaskReceiver::kAnonymousGroup;
      receiver.anonymous_name = group->anonymous_name;
    } else {
      receiver.receiverType = DNMRShareUploadTaskReceiver::kGroup;
    }
    return receiver;
  }
  return std::nullopt;
}

void BVScheduleModel::configTask(DNMRShareUploadTask& task, const BVScheduleSetting& setting) {
  task.triggerTime = setting.selectedStartDate;
  // The trigger time is already set here. Without both an end date and a repetition the task goes
  // out as a one-off, its end, weekday and day fields untouched. Repeat types other than 2 and 3
  // get only the end date below.
  if (!setting.selectedEndDate || setting.repeatType == 0) return;
  task.endDate = *setting.selectedEndDate;
  // The service reads weekday and day in UTC, hour and minute in the sender's zone.
  const QDate start =
      QDateTime::fromMSecsSinceEpoch(qint64(setting.selectedStartDate * 1000.0), QTimeZone::utc()).date();
  if (setting.repeatType == 2) {
    // The remainder turns Sunday's 7 into 0 and leaves the other days alone. A start of 0 seconds
    // is Thursday 1 January 1970: 4 % 7 = 4, which selects "thu".
    const int weekday = start.dayOfWeek() % 7;  // Qt: Monday 1 ... Sunday 7
    task.dayOfWeek = QString::fromLatin1(kWeekdayCodes[weekday]);
  } else if (setting.repeatType == 3) {
    // The day has no leading zero: the 5th is sent as "5".
    task.date = platform::stringWithFormat("%ld", long(start.day()));
  }
}

std::optional<DNMRShareUploadTaskReceiver> BVScheduleModel::receiverFor(const RoomObject& room) const {
  auto receiver = createReceiverObject(room);
  if (!receiver) DLogInfo("schedule send without a person or group room");
  return receiver;
}

void BVScheduleModel::sendScheduleTextMessage(const QString& text, const QJsonObject& customStyleInfo,
                                              const RoomObject& room, const SettingPtr& setting,
                                              SendCompletion completion) {
  sendScheduleMessage(text, customStyleInfo, DNMRShareUploadTask::kTaskText, room, setting, std::move(completion));
}

void BVScheduleModel::sendScheduleSticker(const std::optional<QJsonObject>& sticker, const SettingPtr& setting,
                                          const RoomObject& room, SendCompletion completion) {
  if (!sticker) return;
  sendScheduleMessage(MiscUtil::dictionaryToString(*sticker), QJsonObject(), DNMRShareUploadTask::kTaskSticker, room,
                      setting, std::move(completion));
}

void BVScheduleModel::sendScheduleGIF(const QString& gifKey, const SettingPtr& setting, const RoomObject& room,
                                      SendCompletion completion) {
  if (gifKey.isNull()) return;
  sendScheduleMessage(MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("gif_key"), gifKey}}), QJsonObject(),
                      DNMRShareUploadTask::kTaskGif, room, setting, std::move(completion));
}

void BVScheduleModel::sendScheduleMessage(const QString& text, const QJsonObject& customStyleInfo, qint32 taskType,
                                          const RoomObject& room, const SettingPtr& setting,
                                          SendCompletion completion) {
  // Missing arguments are reported with kResultMissing before the receiver is looked up. A room of
  // an unsupported kind passes this check and ends below without a completion call.
  if (text.isNull() || !room || !setting) {
    if (completion) completion(kResultMissing);
    return;
  }
  const auto receiver = receiverFor(room);
  if (!receiver) return;
  TaskPtr task = DNMRShareUploadTask::create();
  task->taskType = taskType;
  task->text = text;
  task->customStyleInfo = customStyleInfo;
  startTask(task, *setting, *receiver, std::move(completion));
}

void BVScheduleModel::startTask(const TaskPtr& task, const BVScheduleSetting& setting,
                                const DNMRShareUploadTaskReceiver& receiver, SendCompletion completion) {
  configTask(*task, setting);
  QPointer<BVScheduleModel> self(this);
  // The task owns this completion, so capturing the task strongly would form a cycle that keeps it
  // alive for good.
  std::weak_ptr<DNMRShareUploadTask> weakTask = task;
  task->completion = [self, weakTask, completion](qint32 state, const QJsonValue& reply) {
    // Once the model is gone nothing more happens, and the caller's completion is not called
    // either.
    if (!self) return;
    self->notifyDataLoading(false);
    const QJsonValue status = reply.isObject() ? reply.toObject().value(QStringLiteral("status")) : QJsonValue();
    // Success needs a finished task and a numeric status of 1. A reply with the text "1", or one
    // that is no object, counts as failed.
    const bool scheduled = state == DNMRShareUploadTask::kStateDone && status.isDouble() && status.toDouble() == 1.0;
    // Cleared after failures too, so the next room list is fetched from the server whatever the
    // outcome.
    self->setLastUpdateScheduleListTime(std::nullopt);
    // Kept until now: the reply's request held the task only weakly.
    const auto reported = weakTask.lock();
    // This drops the list's reference to the task. The local reference keeps the task, and with it
    // this closure and its captures, alive until the completion below has returned.
    self->inFlightTasks_.removeIf([&reported](const TaskPtr& kept) { return kept == reported; });
    if (completion) completion(scheduled ? kResultScheduled : kResultFailed);
  };
  // The task is stored and the loading flag raised before the send, so a completion finds both in
  // place however early it comes.
  inFlightTasks_.append(task);
  notifyDataLoading(true);
  LoginManager& login = LoginManager::instance();
  task->doSendUserName(login.loginAccountName(), login.user_id(), login.loginDisplayName(), login.token(), true,
                       {receiver});
}

void BVScheduleModel::failSend(const SendCompletion& completion, const char* why) {
  // No task exists yet at this point, so there is nothing to take off the in-flight list.
  DLogError("schedule send failed: %s", why);
  if (completion) completion(kResultFailed);
}
