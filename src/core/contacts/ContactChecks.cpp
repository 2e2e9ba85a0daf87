/*
 * Fetches and decodes captcha images, hands hCaptcha challenges to a registered runner, and turns
 * network error codes into texts. The runner sits in one process-wide slot behind a mutex, and run
 * has nothing to start until setRunner has filled it. fetchCaptcha asks the service, moves to the
 * main queue, and there either reports the failure or decodes the reply with captchaOf and passes
 * the result to `show`.
 */
#include "core/contacts/ContactChecks.h"

#include <QByteArray>
#include <QPointer>
#include <mutex>

#include "core/api/calls/ProfileCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DNMRBaseModel.h"
#include "core/foundation/Log.h"
#include "core/foundation/TextKeys.h"
#include "platform/DispatchQueue.h"

namespace contacthcaptcha {

namespace {

std::mutex& runnerMutex() {
  static std::mutex mutex;
  return mutex;
}

Runner& runnerSlot() {
  static Runner runner;
  return runner;
}

}  // namespace

void setRunner(Runner runner) {
  std::lock_guard lock(runnerMutex());
  runnerSlot() = std::move(runner);
}

bool run(Solved solved) {
  Runner runner;
  {
    // The runner is copied under the lock and called after it is released. Calling it with the
    // lock held would deadlock a runner that calls setRunner or run.
    std::lock_guard lock(runnerMutex());
    runner = runnerSlot();
  }
  if (!runner) {
    DLogDebug("the hCaptcha page is not available");
    return false;
  }
  runner(std::move(solved));
  return true;
}

}  // namespace contacthcaptcha

namespace contactchecks {

std::pair<QString, QImage> captchaOf(const QJsonObject& reply) {
  QJsonObject body = reply;
  // The nested object is used only when the top level has no "captchaId" string.
  if (!body.value(QStringLiteral("captchaId")).isString() && reply.value(QStringLiteral("data")).isObject())
    body = reply.value(QStringLiteral("data")).toObject();
  QString image = body.value(QStringLiteral("image")).toString();
  // Drops the prefix up to the comma: in "data:image/png;base64,iVBO" the comma is at index 21, so
  // the text from index 22 is kept. Plain base64 passes unchanged.
  if (const qsizetype comma = image.indexOf(QLatin1Char(',')); image.startsWith(QStringLiteral("data:")) && comma > 0)
    image = image.mid(comma + 1);
  // Bytes that are no readable picture give a null QImage, so `show` can receive one.
  return {body.value(QStringLiteral("captchaId")).toString(),
          QImage::fromData(QByteArray::fromBase64(image.toLatin1()))};
}

QString networkText(qint64 code) {
  if (code == -1009) return foundation::localized(foundation::textkey::kNoNetwork);
  if (code == -599 || code == -1001 || code == -1005) return foundation::localized(foundation::textkey::kTimeout);
  return QString();
}

void fetchCaptcha(DNMRBaseModel& model, std::function<void(const QImage& image, const QString& captchaId)> show) {
  model.notifyDataLoading(true);
  QPointer<DNMRBaseModel> weak(&model);
  api::ProfileCalls::instance().getCaptchaInfoCompletion(
      [weak, show](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const QJsonObject reply = data.object();
        platform::DispatchQueue::main()->async([weak, show, reply, error] {
          if (!weak) return;
          weak->notifyDataLoading(false);
          if (error) {
            // The kept completion stays: the next search or add replaces it.
            const QString unknown = foundation::localized(foundation::textkey::kUnknownError);
            const QJsonValue status = reply.value(QStringLiteral("status"));
            const QString network = networkText(error->code);
            // The reply's status comes first, even before a known network code.
            weak->showError(status.isDouble()  ? QStringLiteral("%1 (%2)").arg(unknown).arg(status.toInteger())
                            : network.isNull() ? QStringLiteral("%1 (%2)").arg(unknown).arg(error->code)
                                               : network);
            return;
          }
          // Named, not bound in a structured binding: clang 14 captures no binding in a lambda.
          const std::pair<QString, QImage> captcha = captchaOf(reply);
          const QString captchaId = captcha.first;
          const QImage image = captcha.second;
          // The model is checked again because it may be destroyed between the two turns.
          platform::DispatchQueue::main()->async([weak, show, captchaId, image] {
            if (weak) show(image, captchaId);
          });
        });
      });
}

}  // namespace contactchecks
