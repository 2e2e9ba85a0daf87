// Typing frames and service calls carried over the user web socket.
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include "core/api/ApiUrl.h"
#include "core/api/HttpHelper.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/EngineNumbers.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"

namespace {

std::atomic<int> proxyTimeoutMs{BVSocketServicer::kProxyTimeoutMs};

qint64 wholeSeconds(double seconds) {
  return static_cast<qint64>(std::floor(seconds));
}

QString newUuid() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace

void BVSocketServicer::setProxyTimeoutForTesting(int milliseconds) {
  proxyTimeoutMs = milliseconds > 0 ? milliseconds : kProxyTimeoutMs;
}

void BVSocketServicer::publish(const QJsonObject& frame) {
  if (const auto socket = MQTTSocket())
    socket->publishData(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

// --- Typing ---

void BVSocketServicer::sendTypingMsgToUserID(std::optional<qint64> userId) {
  if (!userId) return;
  const QString key = QStringLiteral("personal#%1").arg(*userId);
  const double now = networkNow();
  {
    std::lock_guard lock(typingMutex_);
    const auto last = typingCache_.constFind(key);
    if (last != typingCache_.constEnd() && wholeSeconds(now) - wholeSeconds(*last) < kPersonTypingSeconds) return;
    typingCache_.insert(key, now);
  }
  publish({{"protocol", "ws"},
           {"path", "/user/typing"},
           {"body", QJsonObject{{"type", "user"}, {"target", *userId}}},
           {"action", "get"}});
}

void BVSocketServicer::sendTypingMsgToGroup(const std::shared_ptr<GroupInfo>& group) {
  if (!group || !group->groupId) return;
  const qint64 groupId = *group->groupId;
  const QString key = QStringLiteral("chatroom#%1").arg(groupId);
  const double now = networkNow();
  {
    std::lock_guard lock(typingMutex_);
    const auto last = typingCache_.constFind(key);
    if (last != typingCache_.constEnd() && wholeSeconds(now) - wholeSeconds(*last) < kGroupTypingSeconds) return;
    typingCache_.insert(key, now);
  }
  const QString type = group->type == 1 ? QStringLiteral("anonymous") : QStringLiteral("chatroom");
  publish({{"protocol", "ws"},
           {"path", "/user/typing"},
           {"body", QJsonObject{{"type", type}, {"target", groupId}}},
           {"action", "get"}});
}

// --- The HTTP tunnel ---

QString BVSocketServicer::getAction(int method) {
  switch (method) {
    case api::kHttpGet:
      return QStringLiteral("get");
    case api::kHttpPost:
      return QStringLiteral("post");
    case api::kHttpPut:
      return QStringLiteral("put");
    case api::kHttpDelete:
      return QStringLiteral("delete");
    default:
      return {};
  }
}

std::optional<BVSocketServicer::HTTPProxyCallBack> BVSocketServicer::ProxyTable::take(const QString& requestId) {
  std::lock_guard lock(mutex);
  const auto found = entries.find(requestId);
  if (found == entries.end()) return std::nullopt;
  HTTPProxyCallBack entry = found.value();
  entries.erase(found);
  return entry;
}

int BVSocketServicer::pendingProxyCountForTesting() const {
  std::lock_guard lock(httpProxyAck_->mutex);
  return httpProxyAck_->entries.size();
}

void BVSocketServicer::requestHTTPRequest(const QString& path, const QVariant& body, const api::HeaderMap& header,
                                          int method, api::DataCompletion completion) {
  const QString action = getAction(method);
  if (path.isEmpty() || action.isEmpty()) return;
  const QString requestId = newUuid();

  QString fullPath = path;
  bool queried = false;
  if (body.isValid() && (method == api::kHttpGet || method == api::kHttpDelete)) {
    const QString query = api::url::queryString(body.toMap());
    if (!query.isEmpty()) {
      fullPath += QLatin1Char('?') + query;
      queried = true;
    }
  }

  if (completion) {
    {
      std::lock_guard lock(httpProxyAck_->mutex);
      httpProxyAck_->entries.insert(requestId,
                                    {completion, systemNow() + proxyTimeoutMs / 1000.0, requestId, fullPath});
    }
    // The table, not the servicer, is held: a caller hears back even when the account stopped.
    const std::shared_ptr<ProxyTable> table = httpProxyAck_;
    platform::DispatchQueue::global()->after(std::chrono::milliseconds(proxyTimeoutMs.load()), [table, requestId] {
      if (const auto entry = table->take(requestId)) {
        doCallBack(entry->completion, {}, {},
                   platform::Error(QString::fromLatin1(kProxyTimeoutDomain), kProxyTimeoutCode,
                                   QStringLiteral("no reply through the web socket")));
      }
    });
  }

  QJsonObject headers;
  for (auto it = header.begin(); it != header.end(); ++it) headers.insert(it.key(), it.value());
  headers.insert(QStringLiteral("user_name"), userName());
  headers.insert(QStringLiteral("x-request-id"), api::HttpHelper::newRequestId());

  QJsonObject frame{
      {"requestId", requestId}, {"protocol", "http"}, {"path", fullPath}, {"headers", headers}, {"action", action}};
  if (body.isValid() && !queried) frame.insert(QStringLiteral("body"), QJsonValue::fromVariant(body));
  publish(frame);
}

void BVSocketServicer::handleProxyData(const QJsonObject& reply) {
  const QJsonValue requestId = reply.value(QStringLiteral("requestId"));
  const QJsonValue response = reply.value(QStringLiteral("response"));
  const QJsonValue path = reply.value(QStringLiteral("path"));
  const auto absent = [](const QJsonValue& value) { return value.isUndefined() || value.isNull(); };
  if (absent(requestId) || absent(response) || absent(path)) return;

  api::HttpResponse httpResponse;
  httpResponse.url = QUrl(path.toString());
  const QJsonObject answer = response.toObject();
  // A status that does not fit is no status (0, a failure), never its low bits.
  httpResponse.statusCode =
      engine::checkedInt32(answer.value(QStringLiteral("status")), engine::TextNumbers::Accept).value_or(0);
  const auto entry = httpProxyAck_->take(requestId.toString());
  if (!entry) return;  // late, or sent without completion
  const int status = httpResponse.statusCode;
  const QJsonValue data = answer.value(QStringLiteral("data"));
  if (status == 200 || status == 201) {
    if (data.isObject() || data.isArray()) {
      api::ReplyData replyData;
      replyData.json = data;
      doCallBack(entry->completion, replyData, httpResponse, std::nullopt);
    } else {
      doCallBack(entry->completion, {}, httpResponse,
                 platform::Error(QString::fromLatin1(kProxyFormatDomain), kProxyFormatCode,
                                 QStringLiteral("the tunnelled reply is not JSON structure")));
    }
    return;
  }
  doCallBack(entry->completion, {}, httpResponse,
             platform::Error(QString::fromLatin1(kProxyStatusDomain), status, QStringLiteral("tunnelled call failed")));
}

void BVSocketServicer::doCallBack(const api::DataCompletion& completion, const api::ReplyData& data,
                                  const api::HttpResponse& response, const std::optional<platform::Error>& error) {
  if (!completion) return;
  platform::DispatchQueue::global()->async([completion, data, response, error] { completion(data, response, error); });
}
