#include "ui/settings/account/SettingAccountModel.h"

#include <QPointer>

#include "core/api/calls/ContactCalls.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/settings/SettingReply.h"

SettingAccountModel::SettingAccountModel(QObject* parent) : DNMRBaseModel(parent) {}

void SettingAccountModel::doSetName(const QString& name, std::function<void()> successCompletion) {
  save(true, name, std::move(successCompletion));
}

void SettingAccountModel::doSetBio(const QString& bio, std::function<void()> successCompletion) {
  save(false, bio, std::move(successCompletion));
}

void SettingAccountModel::save(bool isName, const QString& value, std::function<void()> successCompletion) {
  notifyDataLoading(true);
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  const QString account = LoginManager::instance().loginAccountName();
  const qint64 userId = prefs.getAccountID(account);
  const QString token = prefs.getTokenByAccountName(account);
  // A null text is left out of the body; the empty bio is sent as "".
  const QString nickName = isName ? value : QString();
  const QString bio = isName ? QString() : (value.isNull() ? QStringLiteral("") : value);
  QPointer<SettingAccountModel> self(this);
  api::ContactCalls::instance().updateUserProfileUserID(
      userId, token, nickName, bio,
      [self, isName, value, successCompletion](const api::ReplyData& data, const api::HttpResponse&,
                                               const std::optional<platform::Error>& error) {
        platform::DispatchQueue::main()->async([self, isName, value, successCompletion, data, error] {
          if (!self || !settingreply::accepted(*self, data, error)) return;
          if (isName)
            LoginManager::instance().setLoginDisplayName(value);
          else
            LoginManager::instance().setLoginStatusMessage(value);
          if (successCompletion) successCompletion();
          platform::NotificationCenter::defaultCenter().post(foundation::kReloadProfileNotification);
        });
      });
}
