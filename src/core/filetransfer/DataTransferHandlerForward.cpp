// Server-side forward of stored files: before forwarded messages are sent, the file service copies
// the files their payloads name.
#include <QJsonArray>
#include <QJsonObject>

#include "core/api/calls/FileServerCalls.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"

namespace filetransfer {

namespace {

const QString kV2Postfix = QStringLiteral("@v2");
constexpr qint64 kForwarded = 1;
constexpr qint64 kForwardFailed = 499;

// The texts joined with ","; null for an empty list.
QString joinWithCommas(const QStringList& texts) {
  if (texts.isEmpty()) return QString();
  QString joined = texts.first().isNull() ? QStringLiteral("") : texts.first();
  for (qsizetype i = 1; i < texts.size(); ++i) joined = platform::stringWithFormat("%@,%@", joined, texts.at(i));
  return joined;
}

}  // namespace

void DataTransferHandler::fileForward(const QStringList& keys, ForwardCompletion completion) {
  // Only files of the v2 store can be copied by the service; other keys are not forwarded.
  QStringList forwardList;
  for (const QString& key : keys) {
    if (key.endsWith(kV2Postfix)) forwardList.append(key.chopped(kV2Postfix.size()));
  }
  if (forwardList.isEmpty()) {
    if (completion) completion(kForwarded, std::nullopt);
    return;
  }
  fileForwardV2(forwardList, [completion](qint64 state, const std::optional<QJsonObject>& reply) {
    qint64 folded = state;
    if (folded == kForwarded && reply && !reply->value(QStringLiteral("failedList")).toArray().isEmpty())
      folded = kForwardFailed;
    if (completion) completion(folded == kForwarded ? kForwarded : kForwardFailed, reply);
  });
}

void DataTransferHandler::fileForwardV2(const QStringList& keys, ForwardCompletion completion) {
  LoginManager& login = LoginManager::instance();
  api::FileServerCalls::instance().file_forwardFile(
      login.loginAccountName(), login.token(), QString::number(login.user_id()), keys,
      [completion](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        if (!completion) return;
        const qint64 status = api::replyStatus(data.json);
        if (!error && status == kForwarded) {
          completion(kForwarded, data.object());
          return;
        }
        // A failed request whose body still says 1 must not read as a forward.
        completion(error && status == kForwarded ? error->code : status, std::nullopt);
      });
}

QString DataTransferHandler::forwardKeyStringFromKeys(const QStringList& keys) {
  return joinWithCommas(keys);
}

QString DataTransferHandler::forwardReceiverStringFromReceivers(const QStringList& receivers) {
  return joinWithCommas(receivers);
}

}  // namespace filetransfer
