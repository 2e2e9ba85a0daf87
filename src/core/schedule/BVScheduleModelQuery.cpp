// The schedule model's lists and delete: a month's marked days, a day's and a room's scheduled
// messages (the room list throttled to one request a minute), deleting one task.
#include <QDateTime>
#include <QJsonArray>
#include <QPointer>

#include "core/api/calls/SyncCalls.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/schedule/BVMeDetailMessageUIModel.h"
#include "core/schedule/BVScheduleModel.h"
#include "core/schedule/ScheduleEntry.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

namespace {

// The wall clock in seconds since 1970 with its milliseconds kept as a fraction, the unit the
// model's stored times and pendingUntil use.
double nowSeconds() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// Goes through timeValue's text so the number sent is rounded to the nearest millisecond rather
// than cut: 1.2346 seconds becomes "1235" and then 1235.
qint64 timeOf(double seconds) {
  return scheduleentry::timeValue(seconds).toLongLong();
}

qint64 offsetNow() {
  return scheduleentry::utcOffsetHours(QDateTime::currentDateTime());
}

// The reply's status when it is an object; 0 otherwise.
qint64 statusOf(const api::ReplyData& data) {
  // The callers accept only 1, so a reply that is not an object takes their failure branch and is
  // shown as error 0.
  return data.isObject() ? api::replyStatus(data.json) : 0;
}

// The conversation's message box; the empty text when it has none the service lists.
QString topicOf(const BVScheduleModel::RoomObject& room) {
  // The casts tell the two kinds of conversation apart. A group with id 42 gives
  // "chatroom/42/MessageBox", the same shape scheduleentry::parseTopic reads back into a group id.
  if (const auto chatRoom = std::dynamic_pointer_cast<ChatRoom>(room)) {
    const auto& contact = chatRoom->ownContact;
    if (!contact || contact->isBotAccount() || contact->isSBAccount()) return QString();
    return platform::stringWithFormat("user/%@/MessageBox", contact->accountName);
  }
  if (const auto group = std::dynamic_pointer_cast<GroupInfo>(room)) {
    if (!group->groupId) return QString();
    return platform::stringWithFormat("chatroom/%@/MessageBox", QString::number(*group->groupId));
  }
  return QString();
}

}  // namespace

// The service answers in milliseconds and the completion receives whole seconds: 1700000000999
// arrives as 1700000000. A value checkedInt64 gives no number for is left out of the list.
void BVScheduleModel::getMonthScheduleOverViewByDate(double date,
                                                     std::function<void(const QList<double>& days)> completion) {
  LoginManager& login = LoginManager::instance();
  QPointer<BVScheduleModel> weak(this);
  api::SyncCalls::instance().getMonthScheduleOverview(
      login.loginAccountName(), login.token(), timeOf(date), offsetNow(),
      [weak, completion](const api::ReplyData& data, const api::HttpResponse&,
                         const std::optional<platform::Error>& error) {
        // The reply may come after the model is gone. Nothing is run then, not even the
        // completion, so a caller can't count on an answer once it has destroyed the model.
        if (!weak) return;
        QList<double> days;
        if (error) {
          weak->showErrorWithErrorObject(*error);
        } else if (statusOf(data) == 1) {
          for (const QJsonValue& v : data.object().value(QStringLiteral("data")).toArray())
            if (const auto ms = platform::checkedInt64(v.toDouble()))
              days.append(scheduleentry::secondsFromMilliseconds(*ms));
        } else {
          weak->showErrorWithErrorObject(QVariant(statusOf(data)));
        }
        // Runs after a failure too, with the list still empty and the error already passed to
        // showErrorWithErrorObject, so an empty list alone does not tell "no days" from "failed".
        if (completion) completion(days);
      });
}

// Asks with empty topic and paging texts, so the request is bound to a date and not to one
// conversation. Entries for which createMeDetailMessage gives null are dropped, so the list can be
// shorter than the reply.
void BVScheduleModel::getScheduleListByDate(double date, std::function<void(const Records& records)> completion) {
  LoginManager& login = LoginManager::instance();
  QPointer<BVScheduleModel> weak(this);
  api::SyncCalls::instance().getSchedule(
      login.loginAccountName(), login.token(), timeOf(date), offsetNow(), QString(), QString(), std::nullopt,
      [weak, completion](const api::ReplyData& data, const api::HttpResponse&,
                         const std::optional<platform::Error>& error) {
        if (!weak) return;
        Records records;
        if (error) {
          weak->showErrorWithErrorObject(*error);
        } else if (statusOf(data) == 1) {
          for (const QJsonValue& v : data.object().value(QStringLiteral("data")).toArray())
            if (auto record = weak->createMeDetailMessage(v.toObject())) records.append(record);
        } else {
          weak->showErrorWithErrorObject(QVariant(statusOf(data)));
        }
        if (completion) completion(records);
      });
}

// The completion tells two cases apart: nullopt means no request was made (no room, or too soon
// after the last load), so the caller should keep what it shows; a list, even an empty one, is an
// answer. A failed request also ends in an empty list.
void BVScheduleModel::getScheduleListByRoomInfo(const RoomObject& room, const QVariant& after,
                                                std::function<void(const std::optional<Records>& records)> completion) {
  if (!room) {
    if (completion) completion(std::nullopt);
    return;
  }
  // The time compared is written only by a successful reply, so a failed load does not hold back
  // the next try. It names no room, so a load for one conversation also delays another's. Deleting
  // a task clears it.
  if (const auto last = lastUpdateScheduleListTime(); last && MiscUtil::minBetweenDate(*last, nowSeconds()) <= 1) {
    if (completion) completion(std::nullopt);
    return;
  }
  const QString topic = topicOf(room);
  if (topic.isEmpty()) {
    // Bots and service accounts have no scheduled messages: an empty list, so that a caller
    // waiting for the answer (its overlay, its count) is not left waiting.
    if (completion) platform::DispatchQueue::global()->async([completion] { completion(Records()); });
    return;
  }
  LoginManager& login = LoginManager::instance();
  QPointer<BVScheduleModel> weak(this);
  // An after value of "-1" asks for a list that must not touch nextPendingChange_; with any other
  // value, a null one included, the reply recomputes it.
  const bool pending = after.toString() != QLatin1String("-1");
  api::SyncCalls::instance().getSchedule(
      login.loginAccountName(), login.token(), timeOf(nowSeconds()), offsetNow(), topic, after.toString(), std::nullopt,
      [weak, completion, pending](const api::ReplyData& data, const api::HttpResponse&,
                                  const std::optional<platform::Error>& error) {
        if (!weak) return;
        Records records;
        if (error) {
          // A transport error is only logged here, unlike in the day and month queries, while a
          // bad status is still shown to the user.
          DLogError("getScheduleListByRoomInfo failed %@", error->message);
        } else if (statusOf(data) == 1) {
          for (const QJsonValue& v : data.object().value(QStringLiteral("data")).toArray())
            if (auto record = weak->createMeDetailMessage(v.toObject())) records.append(record);
          weak->setLastUpdateScheduleListTime(nowSeconds());
          if (pending) {
            // An entry still listed long after its moment is the service's to keep: it is not
            // waited for again.
            const double oldest = nowSeconds() - kPendingOverdueSeconds;
            // Finds the earliest moment later than the overdue limit. With a limit of 1000 and
            // moments 900, 1500 and 1200, 900 is skipped, 1500 is taken, then 1200 replaces it. It
            // stays empty when no record qualifies, which clears the former value.
            std::optional<double> next;
            for (const RecordPtr& record : records) {
              const std::optional<double>& until = record->pendingUntil;
              if (until && *until > oldest && (!next || *until < *next)) next = until;
            }
            // nextPendingChange reads the value under this same mutex, so the reply and a reader
            // may be on different threads.
            std::lock_guard lock(weak->listTimeMutex_);
            weak->nextPendingChange_ = next;
          }
        } else {
          weak->showErrorWithErrorObject(QVariant(statusOf(data)));
        }
        if (completion) completion(records);
      });
}

std::optional<double> BVScheduleModel::nextPendingChange() const {
  std::lock_guard lock(listTimeMutex_);
  return nextPendingChange_;
}

// The completion runs only after a successful delete, and then with true. On a failure the error
// is shown and the completion is not called.
void BVScheduleModel::deleteScheduleMessageTaskId(const QString& taskId, std::function<void(bool deleted)> completion) {
  LoginManager& login = LoginManager::instance();
  QPointer<BVScheduleModel> weak(this);
  api::SyncCalls::instance().deleteScheduleMessage(
      taskId, login.loginAccountName(), login.token(),
      [weak, completion](const api::ReplyData& data, const api::HttpResponse&,
                         const std::optional<platform::Error>& error) {
        if (!weak) return;
        if (error) {
          weak->showErrorWithErrorObject(*error);
          return;
        }
        if (statusOf(data) != 1) {
          weak->showErrorWithErrorObject(QVariant(statusOf(data)));
          return;
        }
        // Clears the throttle, so the next getScheduleListByRoomInfo goes to the service at once
        // instead of being refused while the list still holds the deleted task.
        weak->setLastUpdateScheduleListTime(std::nullopt);
        if (completion) completion(true);
      });
}
