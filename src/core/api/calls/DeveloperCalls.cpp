#include "core/api/calls/DeveloperCalls.h"

#include <QUuid>
#include <mutex>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/HttpHelper.h"
#include "core/api/LogMask.h"
#include "core/api/calls/CallSupport.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "platform/Deployment.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"

namespace api {

namespace {

const QString kNotifyPath = QStringLiteral("/AccountSystem/dunmar/sip_service/send_group_announce");
const QString kDefaultNotifyAccount = QStringLiteral("notify_server");

std::mutex& writerLock() {
  static std::mutex lock;
  return lock;
}

std::function<void(const QString&)>& consoleWriter() {
  static std::function<void(const QString&)> writer;
  return writer;
}

void writeConsole(const QString& line) {
  std::function<void(const QString&)> writer;
  {
    std::lock_guard<std::mutex> locker(writerLock());
    writer = consoleWriter();
  }
  if (writer) {
    writer(line);
    return;
  }
  DLogDebug("%@", line);
}

QString textOf(const QJsonValue& value) {
  if (value.isUndefined() || value.isNull()) return QString();
  if (value.isString()) return value.toString();
  if (value.isDouble()) return QString::number(value.toDouble(), 'g', 17);
  return logmask::json(value);
}

QString responseUrl(const HttpResponse& response) {
  return response.url.isValid() ? logmask::url(response.url.toString()) : QString();
}

AccountSysAPI& api() {
  return AccountSysAPI::instance();
}

}  // namespace

void DeveloperCalls::setConsoleWriter(std::function<void(const QString& line)> writer) {
  std::lock_guard<std::mutex> locker(writerLock());
  consoleWriter() = std::move(writer);
}

QString DeveloperCalls::apiTest_getUserName() {
  return LoginManager::instance().loginAccountName();
}

qint64 DeveloperCalls::apiTest_getUserId() {
  return LoginManager::instance().user_id();
}

QString DeveloperCalls::apiTest_getToken() {
  return LoginManager::instance().token();
}

DataCompletion DeveloperCalls::apiTest_getCompletion() {
  return [](const ReplyData& data, const HttpResponse& response, const std::optional<platform::Error>& error) {
    const QJsonValue status = data.isObject() ? data.object().value(QStringLiteral("status")) : QJsonValue();
    if (status.isDouble() && status.toDouble() == 1.0) return;
    writeConsole(platform::stringWithFormat("%@ URL:%@ status:%@ error:%@", kApiTestTraceTag, responseUrl(response),
                                            textOf(status), error ? error->description() : QString()));
  };
}

void DeveloperCalls::apiTest_startTest() {
  if (platform::DispatchQueue::main()->isCurrent()) {
    // One call of the test waits for its reply; the interface must not.
    platform::DispatchQueue::global()->async([this] { apiTest_startTest(); });
    return;
  }
  apiTest_TestCall();
  apiTest_testBoard();
  apiTest_TestRead();
  apiTest_TestMessage();
  apiTest_TestSticker();
  apiTest_TestPhone();
  apiTest_Normal();
}

void DeveloperCalls::apiTest_TestCall() {
  api().call_getIncomingCallWithUserName(
      apiTest_getUserName(), apiTest_getToken(), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), 0,
      [](const ReplyData&, const HttpResponse& response, const std::optional<platform::Error>& error) {
        if (!error) return;
        writeConsole(platform::stringWithFormat("%@ URL:%@ error:%@", kApiTestTraceTag, responseUrl(response),
                                                error->description()));
      });
}

void DeveloperCalls::apiTest_testBoard() {
  api().board_simpleGetAllKanban(apiTest_getUserId(), apiTest_getUserName(), apiTest_getToken(),
                                 apiTest_getCompletion());
  api().board_getDuedateCardsWithUserID(apiTest_getUserId(), apiTest_getUserName(), apiTest_getToken(),
                                        apiTest_getCompletion());
  api().board_getAllKanbanInfoWithUserID(apiTest_getUserId(), apiTest_getUserName(), apiTest_getToken(),
                                         apiTest_getCompletion());
}

void DeveloperCalls::apiTest_TestRead() {
  api().read_syncOtherDeviceRead(apiTest_getUserName(), apiTest_getToken(), apiTest_getUserId(),
                                 QDateTime::currentMSecsSinceEpoch(), apiTest_getCompletion());
  api().read_getPersonalRead(apiTest_getUserName(), apiTest_getToken(), apiTest_getUserId(), apiTest_getUserName(),
                             platform::stringWithFormat("user/%@/MessageBox", apiTest_getUserName()),
                             apiTest_getCompletion());
}

void DeveloperCalls::apiTest_TestMessage() {
  api().message_getMessage(apiTest_getUserName(), apiTest_getToken(), apiTest_getUserId(),
                           platform::stringWithFormat("user/%@/MessageBox", apiTest_getUserName()), 0, QString(),
                           apiTest_getCompletion());
  api().message_haveNewMessage(apiTest_getUserName(), apiTest_getToken(), apiTest_getUserId(), 100000, std::nullopt,
                               apiTest_getCompletion());
}

void DeveloperCalls::apiTest_TestSticker() {
  api().sticker_getStickershop(apiTest_getUserName(), apiTest_getToken(), apiTest_getUserId(), QStringLiteral("0"),
                               apiTest_getCompletion());
  api().sticker_getMineSticker(apiTest_getUserName(), apiTest_getToken(), apiTest_getUserId(), apiTest_getCompletion());
}

void DeveloperCalls::apiTest_TestPhone() {
  api().getBindingPhoneWithAccountName(apiTest_getUserName(), apiTest_getToken(), apiTest_getCompletion());
}

void DeveloperCalls::apiTest_Normal() {
  api().getDefaultKey(apiTest_getUserName(), apiTest_getUserId(), apiTest_getToken(), apiTest_getCompletion());
  api().getUserContactsFromServerAccountName(apiTest_getUserName(), apiTest_getToken(), apiTest_getCompletion());
  api().getPersonalRemoteControl(apiTest_getUserName(), apiTest_getToken(), QStringLiteral("0"),
                                 apiTest_getCompletion());
  api().getProfileByName(apiTest_getUserName(), apiTest_getToken(), apiTest_getCompletion());
  api().batchGetProfileByName(QString::number(apiTest_getUserId()), LoginManager::instance().loginAccountName(),
                              apiTest_getToken(), {apiTest_getUserName()}, apiTest_getCompletion());
  api().getRecommendFriend(QString::number(apiTest_getUserId()), apiTest_getToken(), apiTest_getCompletion());
}

void DeveloperCalls::apiTest_Keep() {
  api().getKeepListWithUserID(QString::number(apiTest_getUserId()), apiTest_getToken(), 0, apiTest_getCompletion());
  api().getTagDetailWithUserID(QString::number(apiTest_getUserId()), apiTest_getToken(), std::nullopt, QString(),
                               apiTest_getCompletion());
}

void DeveloperCalls::sipServicer_sendSipServiceMessageToGroup(const QVariant& groupId, const QString& message,
                                                              DataCompletion completion) {
  const QString host = platform::Deployment::stringForKey(QStringLiteral("notifyServerHost"));
  const QString password = platform::Deployment::stringForKey(QStringLiteral("notifyAccountPassword"));
  QString account = platform::Deployment::stringForKey(QStringLiteral("notifyAccountName"));
  if (account.isEmpty()) account = kDefaultNotifyAccount;
  if (host.isEmpty() || password.isEmpty()) {
    DLogWarn("group alert: the notify server or its account password is not configured");
    if (completion) {
      const platform::Error error(kNotifyNotConfiguredDomain, -1,
                                  QStringLiteral("The notify server is not configured for this deployment."));
      platform::DispatchQueue::main()->async([completion, error] { completion({}, {}, error); });
    }
    return;
  }
  const QVariantMap body{{QStringLiteral("user_name"), account},
                         {QStringLiteral("password"), password},
                         {QStringLiteral("chatroom_id"), groupId},
                         {QStringLiteral("content"), message},
                         {QStringLiteral("subject"), QStringLiteral("Mac Alert")},
                         {QStringLiteral("push"), 1},
                         {QStringLiteral("attaches"), QVariantList()}};
  auto task =
      HttpHelper::createDataTaskWithMethod(kHttpPost, url::httpsUrl(host, kNotifyPath), HeaderMap(), body, kContentJson,
                                           kReplyJson, kLogAlways, calls::onMainQueue(std::move(completion)));
  task->resume();
}

}  // namespace api

namespace api {

[[gnu::init_priority(101)]] const QString kApiTestTraceTag = QStringLiteral("D_API_TEST_TRACE");
[[gnu::init_priority(101)]] const QString kNotifyNotConfiguredDomain = QStringLiteral("DNMRNotifyServerNotConfigured");

}  // namespace api
