// Adding the contact of a profile: the invitation or a bot's direct add, and the service's
// captcha and hCaptcha retries.
#include <QJsonObject>
#include <QPointer>

#include "core/api/calls/ContactCalls.h"
#include "core/contacts/ContactChecks.h"
#include "core/contacts/EditContactModel.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

namespace {

constexpr qint64 kStatusOk = 1;
constexpr qint64 kStatusHCaptcha = 16;
constexpr qint64 kStatusCaptcha = 21;

}  // namespace

// Runs one attempt: loading goes on, the request starts on the global queue, and the reply is
// handled on the main queue. A captcha or hCaptcha answer leads back into this method with the
// same target and completion, so one add may take several attempts.
void EditContactModel::addContact(const QString& targetName, int targetType, qint64 reason, const QString& captchaId,
                                  const QString& captchaCode, const QString& hCaptchaToken,
                                  SuccessCompletion successCompletion) {
  if (targetName.isEmpty()) {
    // Nothing could be sent: the window is told at once instead of waiting.
    showError(foundation::localized(foundation::textkey::kUnknownError));
    return;
  }
  notifyDataLoading(true);
  // The model may be destroyed while the request runs; the closures hold this pointer and test it
  // before touching the model.
  QPointer<EditContactModel> weak(this);
  const auto handled = [weak, targetName, targetType, reason, success = successCompletion](
                           const api::ReplyData& data, const api::HttpResponse&,
                           const std::optional<platform::Error>& error) {
    // Taken out here because `data` is only a reference, while the block below runs later on
    // another queue.
    const QJsonObject reply = data.object();
    platform::DispatchQueue::main()->async([weak, targetName, targetType, reason, success, reply, error] {
      if (weak) weak->notifyDataLoading(false);
      const QJsonValue status = reply.value(QStringLiteral("status"));
      // A numeric status decides the outcome even when `error` is also set; the error is looked at
      // only without one.
      if (status.isDouble()) {
        const qint64 code = status.toInteger();
        if (code == kStatusOk) {
          // Told even when the window closed meanwhile: the profile elsewhere reloads.
          if (success) success();
          platform::NotificationCenter::defaultCenter().post(foundation::kReloadProfileNotification);
        } else if (code == kStatusHCaptcha) {
          // The completion travels inside this closure, so clearing the kept one below does not
          // lose it. The retry sends the token with null captcha values.
          contacthcaptcha::run([weak, targetName, targetType, reason, success](const QString& token) {
            if (weak) weak->addContact(targetName, targetType, reason, QString(), QString(), token, success);
          });
        } else if (code == kStatusCaptcha) {
          if (!weak) return;
          // Kept for reAddContactWithTargetName. The return below must stay, as the end of this
          // block would clear the completion before the captcha is answered.
          weak->addContactCallBack_ = success;
          weak->doAddContatCaptchaCheckWithTargetName(targetName, targetType, reason);
          return;
        } else if (weak) {
          weak->showErrorWithErrorObject(QVariant::fromValue(code));
        }
      } else if (weak) {
        // The service's own text comes first, then the transport error, then the general message.
        const QJsonValue message = reply.value(QStringLiteral("message"));
        if (message.isString())
          weak->showError(message.toString());
        else if (error)
          weak->showErrorWithErrorObject(*error);
        else
          weak->showError(foundation::localized(foundation::textkey::kUnknownError));
      }
      // Every outcome but the captcha one ends the wait, so waitingForAddCaptcha turns false.
      if (weak) weak->addContactCallBack_ = nullptr;
    });
  };
  // The login's values are read and the request started off the GUI thread.
  platform::DispatchQueue::global()->async(
      [targetName, targetType, reason, captchaId, captchaCode, hCaptchaToken, handled] {
        LoginManager& login = LoginManager::instance();
        // The direct add names the account by its numeric user id and takes a list of targets,
        // here just one; the invitation names it by account name and takes a single target.
        if (targetType == 0) {
          api::ContactCalls::instance().addContact(QString::number(login.user_id()), {targetName}, targetType,
                                                   login.token(), handled);
        } else {
          api::ContactCalls::instance().addContactByReason(login.loginAccountName(), targetName, login.token(),
                                                           static_cast<int>(reason), captchaId, captchaCode,
                                                           hCaptchaToken, handled);
        }
      });
}

void EditContactModel::reAddContactWithTargetName(const QString& targetName, int targetType, qint64 reason,
                                                  const QString& captchaId, const QString& captchaCode,
                                                  const QString& hCaptchaToken) {
  // The completion is passed as a copy, so it survives the member being cleared by the reply. If
  // the service asks for a captcha again, that copy is stored once more.
  addContact(targetName, targetType, reason, captchaId, captchaCode, hCaptchaToken, addContactCallBack_);
}

void EditContactModel::doAddContatCaptchaCheckWithTargetName(const QString& targetName, int targetType, qint64 reason) {
  QPointer<EditContactModel> weak(this);
  contactchecks::fetchCaptcha(*this,
                              [weak, targetName, targetType, reason](const QImage& image, const QString& captchaId) {
                                // The image arrives later: by then the model may be gone, or no
                                // window may have set the callback.
                                if (weak && weak->showAddContactVerifyCaptch)
                                  weak->showAddContactVerifyCaptch(image, targetName, reason, targetType, captchaId);
                              });
}
