// The setting requests of EditContactModel: a contact's settings and the favourite mark.
#include <QJsonValue>
#include <QPointer>

#include "core/api/ApiTypes.h"
#include "core/api/calls/ContactCalls.h"
#include "core/contacts/EditContactModel.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

namespace {

using platform::DispatchQueue;

// The service's answer to a setting request, handled on the main queue.
api::DataCompletion settingReply(QPointer<EditContactModel> weak, EditContactModel::SuccessCompletion success) {
  // Builds the handler shared by both setting requests. An error ends it first, then status 1
  // counts as success, and what remains is shown as an error carrying the status.
  return [weak, success = std::move(success)](const api::ReplyData& data, const api::HttpResponse&,
                                              const std::optional<platform::Error>& error) {
    // Data and error are copied into the block, since the references end with the reply callback.
    DispatchQueue::main()->async([weak, success, data, error] {
      if (weak) weak->notifyDataLoading(false);
      if (error) {
        if (weak) weak->showErrorWithErrorObject(*error);
        return;
      }
      if (api::replyStatus(data.json) == 1) {
        // Not tied to `weak`: the change was accepted by the service, so the completion and the
        // reload notice are due even when the model is gone.
        if (success) success();
        platform::NotificationCenter::defaultCenter().post(foundation::kReloadProfileNotification);
        return;
      }
      // A reply without a status shows nothing.
      const QJsonValue status = data.isObject() ? data.object().value(QStringLiteral("status")) : QJsonValue();
      // The status goes on as a QJsonValue, undefined when the reply is no object or has no such
      // key.
      if (weak) weak->showErrorWithErrorObject(QVariant::fromValue(status));
    });
  };
}

// A request that cannot be sent: the loading the view may show ends with an error at once.
void failAtOnce(const QPointer<EditContactModel>& weak) {
  // Called from the background queue, so the model is tested and used only after the hop to the
  // main queue.
  DispatchQueue::main()->async([weak] {
    if (!weak) return;
    weak->notifyDataLoading(false);
    weak->showError(BundleEx::localizedStringForKey(foundation::textkey::kUnknownError));
  });
}

}  // namespace

void EditContactModel::editContactPersonSetting(const QString& accountName, const QString& displayName,
                                                const QString& remark, std::optional<bool> mute,
                                                std::optional<bool> block, std::optional<bool> favorite,
                                                SuccessCompletion successCompletion) {
  // Switched on before the hop to the background queue, so it comes before the switch-off that
  // settingReply or failAtOnce queues later.
  notifyDataLoading(true);
  QPointer<EditContactModel> weak(this);
  // The lambda is mutable so that the completion can be moved on into settingReply.
  DispatchQueue::global()->async([weak, accountName, displayName, remark, mute, block, favorite,
                                  success = std::move(successCompletion)]() mutable {
    LoginManager& login = LoginManager::instance();
    const QString userName = login.loginAccountName();
    const QString token = login.token();
    if (accountName.isEmpty() || userName.isEmpty() || token.isEmpty()) {
      DLogWarn("person setting: no target or no signed-in account");
      // The completion is dropped without being called; the caller learns of the failure only
      // through the model's loading and error reports.
      return failAtOnce(weak);
    }
    // Null texts and empty optionals are handed on unchanged, which keeps "not given" apart from
    // an empty text or false.
    api::ContactCalls::instance().editContactPersonSetting(userName, token, accountName, displayName, remark, mute,
                                                           block, favorite, settingReply(weak, std::move(success)));
  });
}

void EditContactModel::changeFavoriteContacts(const QList<ContactTarget>& targets, std::optional<bool> isFavorite,
                                              SuccessCompletion successCompletion) {
  notifyDataLoading(true);
  QPointer<EditContactModel> weak(this);
  // The targets are captured by value, so the caller may change or free its list at once.
  DispatchQueue::global()->async([weak, targets, isFavorite, success = std::move(successCompletion)]() mutable {
    LoginManager& login = LoginManager::instance();
    const qint64 userId = login.user_id();
    const QString token = login.token();
    // A flag of false is valid and removes the mark; only an empty optional fails here. A user id
    // of 0 passes, a negative one does not.
    if (targets.isEmpty() || !isFavorite || userId < 0 || token.isEmpty()) {
      DLogWarn("favourite: no targets, no flag or no signed-in account");
      return failAtOnce(weak);
    }
    QList<QVariantMap> dictionaries;
    // Keeps the order of the targets, and duplicates too: a person with id 42 becomes
    // {"contactType": "person", "targetId": 42}.
    for (const ContactTarget& target : targets) dictionaries.append(target.toDictionary());
    api::ContactCalls::instance().changeFavoriteContacts(dictionaries, isFavorite, userId, token,
                                                         settingReply(weak, std::move(success)));
  });
}
