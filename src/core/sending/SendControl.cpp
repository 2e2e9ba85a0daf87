/*
 * Builds the JSON of message deletions, stores a delete-for-all job, derives a status for a
 * cancelled transfer, and handles the wait and the failure report of controls that need
 * confirming. The envelope takes its deletions as a ready string and is stored together with its
 * topic.
 */
#include "core/sending/SendControl.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"

#include "core/database/records/MessageProtocol.h"
#include "core/database/records/UnFinishedControl.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/MessageApiRecords.h"
#include "core/foundation/Log.h"

namespace sendcontrol {

namespace {

using foundation::kWireDelete;

// A missing key and a value that is not a string both come back empty, so callers treat them
// alike.
QString textOf(const QJsonObject& info, const char* key) {
  return info.value(QLatin1String(key)).toString();
}

}  // namespace

// The first missing key decides, so the order of the tests matters: a video with video_path and
// thumb_key but no video_key gives 2, while one lacking thumb_key gives 1 even if video_key is
// there. Any other kind is judged by file_key alone, and a row without a readable dictionary gives
// 0.
int statusOfCancelled(const MessageProtocol& row) {
  const QJsonObject info = row.txtDict().value_or(QJsonObject());
  if (row.messageType == foundation::kTypeVideo) {
    if (textOf(info, "video_path").isEmpty()) return 0;
    if (textOf(info, "thumb_key").isEmpty()) return 1;
    if (textOf(info, "video_key").isEmpty()) return 2;
    return 3;
  }
  return textOf(info, "file_key").isEmpty() ? 0 : 1;
}

QJsonObject deleteElement(qint64 id, double timeSeconds, int msgFrom, const MessageProtocol& row) {
  QJsonObject element;
  element.insert(QStringLiteral("id"), id);
  element.insert(QStringLiteral("time"), MiscUtil::msStringFromDate(timeSeconds));
  element.insert(QStringLiteral("msg_from"), msgFrom);
  if (row.global_id) element.insert(QStringLiteral("global_id"), *row.global_id);
  // Goes in as a number, whereas "time" above stays a string; the key is left out when the row has
  // no server time.
  if (row.server_time)
    element.insert(QStringLiteral("server_time"), MiscUtil::msStringFromDate(*row.server_time).toLongLong());
  return element;
}

QJsonObject deleteForAllEnvelope(const QString& userId, const QString& deleteMsgs, const QString& receiver,
                                 bool isAdminDelete) {
  QJsonObject envelope;
  envelope.insert(QStringLiteral("type"), kWireDelete);
  envelope.insert(QStringLiteral("user_id"), userId);
  envelope.insert(QStringLiteral("delete_msgs"), deleteMsgs);
  envelope.insert(QStringLiteral("from"), 1);
  envelope.insert(QStringLiteral("receiver"), receiver);
  envelope.insert(QStringLiteral("send_time"),
                  MiscUtil::msStringFromDate(platform::NetworkClock::sharedNetworkClock().now()));
  envelope.insert(QStringLiteral("uuid"), LoginManager::instance().loginUUID());
  if (isAdminDelete) envelope.insert(QStringLiteral("isAdminDelete"), 1);
  return envelope;
}

std::shared_ptr<UnFinishedControl> storeDeleteForAllJob(const QJsonObject& envelope, const QString& topic,
                                                        const QString& account) {
  // Without a live servicer for the account the job is still created, through the static call that
  // is given the account by name.
  if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account))
    return web->syncDelete_addDeleteForAllJobWith(envelope, topic);
  return DNMRIMWebServicer::syncDelete_createDeleteForAllJob(envelope, topic, account);
}

std::chrono::milliseconds ConfirmWait::get() const {
  // A negative override means none is set, so 0 is a real override and gives no wait. An override
  // of 2.5 gives 2500 ms; otherwise the wait runs ten seconds past kExpirySeconds.
  const double wait = override_.load();
  const double seconds = wait >= 0 ? wait : DNMRWebApi_SendMessage_Input::kExpirySeconds + 10.0;
  return std::chrono::milliseconds(static_cast<qint64>(seconds * 1000.0));
}

void reportUnconfirmed(ControlOutcome& outcome, const char* what, qint64 chatId) {
  // An outcome already reported keeps its result, and nothing is logged for it.
  if (outcome.reported.load()) return;
  DLogWarn("%s of message %d not published: not confirmed by the service", what, chatId);
  outcome.report(false);
}

}  // namespace sendcontrol
