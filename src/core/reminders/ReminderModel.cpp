// The reminder model's service calls: a month's marked days, a day's reminders, deleting one.
#include "core/reminders/ReminderModel.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>
#include <QTimeZone>
#include <cmath>

#include "core/api/calls/SyncCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/reminders/ReminderRecord.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

namespace {

// The "time" value: the date in milliseconds, a whole number.
qint64 timeOf(double seconds) {
  // Rounding matters because a product such as 1638171679.123 * 1000 can land just below the whole
  // number, and a plain cast would then lose a millisecond.
  return static_cast<qint64>(std::llround(seconds * 1000.0));
}

// Uses the local zone's offset at this moment, daylight saving included: 7200 seconds gives 2.
qint64 offsetNow() {
  return ReminderModel::utcOffsetHours(QDateTime::currentDateTime().offsetFromUtc());
}

// The reply's status when it is an object; 0 otherwise.
qint64 statusOf(const api::ReplyData& data) {
  // 0 differs from the 1 that callers take as success, so a reply that is not an object ends in
  // their failure branch.
  return data.isObject() ? api::replyStatus(data.json) : 0;
}

// The text a failed delete shows.
QString deleteFailureText(qint64 code) {
  // Three kinds of text: one for no network, one shared by the timeout codes, and for the rest a
  // general text with the code, such as "(500)".
  if (code == -1009) return foundation::localized(reminderrecord::kNoNetworkKey);
  if (code == -599 || code == -1001 || code == -1005) return foundation::localized(reminderrecord::kTimeoutKey);
  return platform::stringWithFormat("%@ (%ld)", foundation::localized(reminderrecord::kUnknownErrorKey), code);
}

}  // namespace

ReminderModel::ReminderModel(QObject* parent) : DNMRBaseModel(parent) {}

qint64 ReminderModel::utcOffsetHours(int secondsFromGmt) {
  // The division is done in floating point so that lround sees the fraction: 19800 seconds is 5.5
  // and becomes 6, where integer division would already have given 5.
  return static_cast<qint64>(std::lround(static_cast<double>(secondsFromGmt) / 3600.0));
}

void ReminderModel::getMonthReminderOverViewByDate(double date,
                                                   std::function<void(const QList<double>& days)> completion) {
  LoginManager& login = LoginManager::instance();
  // The reply can arrive after the model is destroyed; the weak pointer then reads null, and
  // neither the error display nor the completion runs.
  QPointer<ReminderModel> weak(this);
  api::SyncCalls::instance().getMonthReminderOverview(
      login.loginAccountName(), login.token(), timeOf(date), offsetNow(),
      [weak, completion](const api::ReplyData& data, const api::HttpResponse&,
                         const std::optional<platform::Error>& error) {
        if (!weak) return;
        QList<double> days;
        if (error) {
          weak->showErrorWithErrorObject(*error);
        } else if (statusOf(data) == 1) {
          // A "data" value that is not an array yields an empty list without an error, and entries
          // that are not whole numbers are skipped. 1638171679999 becomes 1638171679.
          for (const QJsonValue& v : data.object().value(QStringLiteral("data")).toArray()) {
            // Whole seconds: the milliseconds are cut off by integer division.
            if (const auto ms = platform::checkedInt64(v)) days.append(static_cast<double>(*ms / 1000));
          }
        } else {
          // The status number itself is passed as the error; it is 0 for a reply that is not an
          // object.
          weak->showErrorWithErrorObject(QVariant(statusOf(data)));
        }
        // Reached from all three branches, so after a failure the caller gets the empty list once
        // the error has been shown.
        if (completion) completion(days);
      });
}

void ReminderModel::getReminderListByDate(double date, std::function<void(const Records& records)> completion) {
  LoginManager& login = LoginManager::instance();
  QPointer<ReminderModel> weak(this);
  api::SyncCalls::instance().getReminder(
      login.loginAccountName(), login.token(), timeOf(date), offsetNow(),
      [weak, completion](const api::ReplyData& data, const api::HttpResponse&,
                         const std::optional<platform::Error>& error) {
        if (!weak) return;
        Records records;
        if (error) {
          weak->showErrorWithErrorObject(*error);
        } else if (statusOf(data) == 1) {
          for (const QJsonValue& v : data.object().value(QStringLiteral("data")).toArray()) {
            // An entry that is not an object is handed on as an empty one. Records are appended as
            // they come, which keeps the order of the reply.
            Record record = recordForReminder(v.toObject());
            if (!record.isEmpty()) records.push_back(record);
          }
        } else {
          weak->showErrorWithErrorObject(QVariant(statusOf(data)));
        }
        if (completion) completion(records);
      });
}

// The callback does not touch the model, so it needs no weak pointer, and the completion still
// runs if the model is gone by then.
void ReminderModel::deleteReminderListWithUUID(const QString& uuid,
                                               std::function<void(bool ok, const QString& message)> completion) {
  LoginManager& login = LoginManager::instance();
  api::SyncCalls::instance().deleteReminder(
      login.loginAccountName(), login.token(), uuid,
      [completion](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        // Without a completion the outcome is dropped, failures included; the delete request has
        // been sent all the same.
        if (!completion) return;
        if (error) {
          completion(false, deleteFailureText(error->code));
          return;
        }
        const qint64 status = statusOf(data);
        if (status == 1) {
          completion(true, QString());
          return;
        }
        // A refused delete shows the service's status in brackets, "(0)" when the reply was not an
        // object.
        completion(false, platform::stringWithFormat("%@ (%d)", foundation::localized(reminderrecord::kUnknownErrorKey),
                                                     status));
      });
}
