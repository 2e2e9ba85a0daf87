/*
 * Loads three account switches from the service and sends changes back one at a time. A successful
 * load fills the values, sets loaded_ and calls reloadUserStatus; until then send drops every
 * change. The setters all go through send, which puts one value in the request and copies it into
 * the model only after the reply is accepted. Both replies move to the main queue before they
 * touch the model, and reach it through a QPointer because it may be gone by then.
 */
#include "ui/settings/privacy/SecurityAndPrivacyViewModel.h"

#include <QJsonObject>
#include <QPointer>

#include "core/api/calls/TagCalls.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Numbers.h"
#include "ui/settings/SettingReply.h"

namespace {

// A number of the reply; null or missing gives none.
std::optional<qint64> numberOf(const QJsonObject& data, const char* key) {
  // A missing key gives an undefined value, which is neither bool nor double, so it ends as none.
  // For example true gives 1, while the string "1" gives none.
  const QJsonValue value = data.value(QLatin1String(key));
  if (value.isBool()) return value.toBool() ? 1 : 0;
  if (!value.isDouble()) return std::nullopt;
  return platform::checkedInt64(value.toDouble());
}

}  // namespace

SecurityAndPrivacyViewModel::SecurityAndPrivacyViewModel(QObject* parent) : DNMRBaseModel(parent) {}

void SecurityAndPrivacyViewModel::getUserSettingFromServer() {
  notifyDataLoading(true);
  const QString account = LoginManager::instance().loginAccountName();
  const QString token = AccountPreferenceManager::instance().getTokenByAccountName(account);
  QPointer<SecurityAndPrivacyViewModel> self(this);
  api::TagCalls::instance().getUserSetting(
      account, token,
      [self](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        platform::DispatchQueue::main()->async([self, data, error] {
          if (!self) return;
          // Ends the loading state before the error check, so a failed load ends it too.
          self->notifyDataLoading(false);
          // A failed load leaves loaded_ and the values alone; after an earlier success, changes
          // can still be sent.
          if (error || api::replyStatus(data.json) != 1) return;
          const QJsonObject values = data.object().value(QStringLiteral("data")).toObject();
          // A key absent from a successful reply sets its value back to none.
          self->filterMessage = numberOf(values, "filterMessage");
          self->preventSearch = numberOf(values, "preventSearch");
          self->preventInviteChatroom = numberOf(values, "preventInviteChatroom");
          self->loaded_ = true;
          if (self->reloadUserStatus) self->reloadUserStatus();
        });
      });
}

void SecurityAndPrivacyViewModel::setUserFilterMessage(bool on) {
  send(Field::FilterMessage, on);
}

void SecurityAndPrivacyViewModel::setUserpreventSearch(bool on) {
  send(Field::PreventSearch, on);
}

void SecurityAndPrivacyViewModel::setUserpreventInviteChatroom(bool on) {
  // None counts as 0 here, so switching off an unset value returns without a request.
  if (on == (preventInviteChatroom.value_or(0) != 0)) return;
  send(Field::PreventInviteChatroom, on);
}

void SecurityAndPrivacyViewModel::send(Field field, bool value) {
  if (!loaded_) {
    DLogInfo("privacy setting not sent: the account's settings have not arrived");
    return;
  }
  notifyDataLoading(true);
  const QString account = LoginManager::instance().loginAccountName();
  const QString token = AccountPreferenceManager::instance().getTokenByAccountName(account);
  const qint64 number = value ? 1 : 0;
  // Only the changed field gets a number. PreventSearch with true passes none, 1, none.
  std::optional<qint64> filter, search, invite;
  if (field == Field::FilterMessage) filter = number;
  if (field == Field::PreventSearch) search = number;
  if (field == Field::PreventInviteChatroom) invite = number;
  QPointer<SecurityAndPrivacyViewModel> self(this);
  api::TagCalls::instance().setUserSetting(account, token, filter, search, invite,
                                           [self, field, number](const api::ReplyData& data, const api::HttpResponse&,
                                                                 const std::optional<platform::Error>& error) {
                                             platform::DispatchQueue::main()->async([self, field, number, data, error] {
                                               // When the reply is not accepted, the model keeps
                                               // its old value and reloadUserStatus is not called.
                                               if (!self || !settingreply::accepted(*self, data, error)) return;
                                               if (field == Field::FilterMessage) self->filterMessage = number;
                                               if (field == Field::PreventSearch) self->preventSearch = number;
                                               if (field == Field::PreventInviteChatroom)
                                                 self->preventInviteChatroom = number;
                                               if (self->reloadUserStatus) self->reloadUserStatus();
                                             });
                                           });
}
