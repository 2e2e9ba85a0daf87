// DNMRIMRetainMessageServicer: paging the personal remote controls, their dispatch by type code and
// the last id per account.
#include <QJsonArray>
#include <QJsonDocument>
#include <QVariantMap>
#include <cmath>

#include "core/api/calls/AccountCalls.h"
#include "core/engine/SyncDeleteArea.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/retained/RemoteControlSupport.h"
#include "core/retained/RetainServicerSupport.h"
#include "core/rooms/Announce.h"
#include "core/services/ContactServerSync.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"

using namespace retained;

namespace {

const QString kStatusKey = QStringLiteral("status");
const QString kLastIdKey = QStringLiteral("lastId");
const QString kRemoteControlsKey = QStringLiteral("remote_controls");
const QString kFailedIdKey = QStringLiteral("id");
const QString kFailedTypeKey = QStringLiteral("type");
const QString kFailedReasonKey = QStringLiteral("reason");

struct ActionsHolder {
  std::mutex mutex;
  DNMRIMRetainMessageServicer::RemoteControlActions actions;
};

ActionsHolder& actionsHolder() {
  static ActionsHolder holder;
  return holder;
}

DNMRIMRetainMessageServicer::RemoteControlActions actions() {
  auto& holder = actionsHolder();
  std::lock_guard lock(holder.mutex);
  return holder.actions;
}

// Records for one account are written one at a time, so that two overlapping pages keep both.
std::mutex& failedListMutex() {
  static std::mutex mutex;
  return mutex;
}

// The parsed "content" object; empty when it does not parse into one.
std::optional<QJsonObject> contentObject(const AnnouncePtr& announce) {
  const QJsonDocument document = MiscUtil::receiveJson(announce->content);
  if (!document.isObject()) return std::nullopt;
  return document.object();
}

bool isExpired(const Announce& announce) {
  if (announce.endDateType != 1 || !announce.endDate) return false;
  return *announce.endDate < platform::NetworkClock::sharedNetworkClock().networkDate();
}

void postForAccount(const QString& name, const char* userInfoKey, const QString& account) {
  platform::NotificationCenter::defaultCenter().post(name, QVariant(),
                                                     QVariantMap{{QString::fromLatin1(userInfoKey), account}});
}

// Types 5, 8 and 81 act only when the record is later than the last contact-list fetch.
bool laterThanContactList(const Announce& announce, const QString& account) {
  const qint64 updateTime = AccountPreferenceManager::instance().getContactListUpdateByAccountName(account);
  return announce.time && *announce.time > static_cast<double>(updateTime);
}

}  // namespace

namespace retained::remote {

std::optional<QJsonObject> content(const AnnouncePtr& announce) {
  return contentObject(announce);
}

std::optional<qint64> idIn(const QJsonObject& content, const QString& key) {
  const QJsonValue value = content.value(key);
  if (value.isDouble()) {
    const double number = value.toDouble();
    if (number != std::trunc(number)) return std::nullopt;
    return foundation::integerExistForKey(content, key);
  }
  if (!value.isString()) return std::nullopt;
  bool ok = false;
  const qint64 id = value.toString().trimmed().toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return id;
}

// What became of one record: nothing to say, or why it is passed as failed.
struct Outcome {
  std::optional<QString> failure;
};

Outcome handled() {
  return {};
}

Outcome failed(const char* reason) {
  return Outcome{QString::fromLatin1(reason)};
}

Outcome dispatch(DNMRIMRetainMessageServicer& servicer, const AnnouncePtr& announce);

}  // namespace retained::remote

void DNMRIMRetainMessageServicer::setRemoteControlActions(RemoteControlActions remoteActions) {
  auto& holder = actionsHolder();
  std::lock_guard lock(holder.mutex);
  holder.actions = std::move(remoteActions);
}

void DNMRIMRetainMessageServicer::remoteControl_fetchPersonalRemoteControl() {
  const QString account = userName();
  if (account.isEmpty()) return;
  qint64 lastId = AccountPreferenceManager::instance().getLastRemoteControlIDByAccountName(account);
  if (lastId == -1) lastId = 0;
  std::weak_ptr<DNMRIMRetainMessageServicer> weak = weak_from_this();
  api::AccountCalls::instance().getPersonalRemoteControl(
      account, token(), QString::number(lastId),
      [weak, lastId, account](const api::ReplyData& data, const api::HttpResponse&,
                              const std::optional<platform::Error>& error) {
        auto self = runningServicer(weak);
        if (!self) return;
        if (error) {
          // Tried again for as long as it fails and the servicer runs.
          std::weak_ptr<DNMRIMRetainMessageServicer> again = self;
          platform::DispatchQueue::main()->after(std::chrono::milliseconds(qint64(kRemoteControlRetrySeconds * 1000)),
                                                 [again] {
                                                   if (const auto servicer = runningServicer(again))
                                                     servicer->remoteControl_getPersonalRemoteControl();
                                                 });
          return;
        }
        // The page is the service's answer for the account that asked; it acts on nobody else.
        if (self->userName() != account) {
          DLogWarn("remote controls of %@ refused: the servicer now runs for %@", account, self->userName());
          return;
        }
        const QJsonObject reply = data.object();
        if (api::replyStatus(reply) != 1) return;
        const auto serverLastId = foundation::integerExistForKey(reply, kLastIdKey);
        if (!serverLastId) return;
        if (lastId == 0) {
          // No position yet: the history on the service is skipped, not replayed.
          AccountPreferenceManager::instance().setLastRemoteControlID(*serverLastId, account);
          return;
        }
        QList<AnnouncePtr> announces;
        for (const QJsonValue& value : foundation::arrayExistForKey(reply, kRemoteControlsKey).value_or(QJsonArray())) {
          if (value.isObject()) announces << Announce::initWithJSONDic(value.toObject());
        }
        if (announces.isEmpty()) return;
        self->remoteControlAnnounceAction(announces);
        // Only a page dispatched to its end moves on; a stop leaves the rest for the next fetch.
        const qint64 stored = AccountPreferenceManager::instance().getLastRemoteControlIDByAccountName(account);
        if (announces.size() >= kRemoteControlFullPage && stored == announces.last()->announceId.value_or(-1))
          self->remoteControl_getPersonalRemoteControl();
      });
}

QJsonArray DNMRIMRetainMessageServicer::failedRemoteControls() const {
  const QVariant stored = AccountPreferenceManager::instance().getAccountPreferenceByKey(
      QString::fromLatin1(kFailedRemoteControlsKey), userName());
  return QJsonArray::fromVariantList(stored.toList());
}

namespace {

// Appends the control to the account's failed list; false when it could not be stored.
bool recordFailed(const DNMRIMRetainMessageServicer& servicer, const Announce& announce, const QString& reason) {
  std::lock_guard lock(failedListMutex());
  QJsonArray list = servicer.failedRemoteControls();
  // Absent values are left out: the preference store takes no nulls.
  QJsonObject entry{{kFailedReasonKey, reason}};
  if (announce.announceId) entry.insert(kFailedIdKey, *announce.announceId);
  if (announce.type) entry.insert(kFailedTypeKey, *announce.type);
  list.append(entry);
  while (list.size() > DNMRIMRetainMessageServicer::kFailedRemoteControlsKept) list.removeFirst();
  return AccountPreferenceManager::instance().setAccountPreference(
      list.toVariantList(), QString::fromLatin1(DNMRIMRetainMessageServicer::kFailedRemoteControlsKey),
      servicer.userName());
}

}  // namespace

void DNMRIMRetainMessageServicer::remoteControlAnnounceAction(const QList<AnnouncePtr>& announces) {
  const QString account = userName();
  for (const AnnouncePtr& announce : announces) {
    if (!announce) continue;
    // Every record of the page comes from the service's queue for this account, fetched with its
    // token; "sender" is whatever the service names there and decides nothing.
    remote::Outcome outcome;
    // Ids 0 and -1 mean "no position yet" when stored: a record without a positive id is malformed
    // and leaves the position alone, or the next fetch would skip the backlog.
    const bool hasId = announce->announceId && *announce->announceId > 0;
    if (!hasId) {
      outcome = remote::failed("malformed");
    } else if (!isExpired(*announce)) {
      outcome = remote::dispatch(*this, announce);
    }
    const qint64 id = announce->announceId.value_or(-1);
    if (outcome.failure) {
      // The content stays out of the log: it may name people and messages.
      DLogWarn("remote control %lld of type %d skipped: %@", id, announce->type.value_or(-1), *outcome.failure);
      if (!recordFailed(*this, *announce, *outcome.failure)) {
        DLogError("remote control %lld could not be recorded as failed; the position stays", id);
        return;
      }
    }
    if (hasId) AccountPreferenceManager::instance().setLastRemoteControlID(id, account);
  }
}

// Steps of the dispatch below that several types share.
namespace {

using Actions = DNMRIMRetainMessageServicer::RemoteControlActions;

// A refresh installed by a later subsystem; without one the record is logged (missingLog names
// the type) and still counts as handled.
remote::Outcome refreshAccount(const std::function<void(const QString&)>& refresh, const QString& account, int type,
                               const char* missingLog) {
  if (refresh) {
    refresh(account);
  } else {
    DLogInfo(missingLog, type);
  }
  return remote::handled();
}

// Types 5, 8 and 81: the contact list fetched again, for 8 and 81 with the cached names and
// avatar keys dropped.
void refreshContactList(DNMRIMRetainMessageServicer& servicer, const Announce& announce, const QString& account,
                        const char* log, bool dropNameCaches) {
  // A list fetched since holds the change, but names cached before it may not.
  const auto dropCaches = [](DNMRIMRetainMessageServicer& names) {
    names.removeDisplayNameAllCache();
    names.removePhotoKeyAllCache();
  };
  if (!laterThanContactList(announce, account)) {
    if (dropNameCaches) dropCaches(servicer);
    return;
  }
  DLogInfo(log);
  if (!dropNameCaches) {
    ContactServerSync::updateContactFromServer(account, servicer.token());
    return;
  }
  // Dropped again once the list is stored: a name asked for in between is cached from the rows
  // as they were before.
  std::weak_ptr<DNMRIMRetainMessageServicer> weak = servicer.weak_from_this();
  ContactServerSync::updateContactFromServer(account, servicer.token(), [weak, dropCaches] {
    if (const auto names = weak.lock()) dropCaches(*names);
  });
  dropCaches(servicer);
}

// Types 200 and 201: the record's content goes to the calls subsystem.
remote::Outcome handToCalls(const AnnouncePtr& announce, const std::function<void(const QJsonObject&)>& handle,
                            bool installed, int type) {
  const auto record = remote::content(announce);
  if (!record) return remote::failed("malformed");
  if (installed) {
    handle(*record);
  } else {
    DLogInfo("remote control %d: no call handling is installed", type);
  }
  return remote::handled();
}

}  // namespace

namespace retained::remote {

Outcome dispatch(DNMRIMRetainMessageServicer& servicer, const AnnouncePtr& announce) {
  const QString account = servicer.userName();
  const int type = announce->type.value_or(-1);
  const auto handled = [](bool ok) { return ok ? remote::handled() : remote::failed("malformed"); };
  const DNMRIMRetainMessageServicer::RemoteControlActions remoteActions = actions();
  switch (type) {
    case 10:
      return handled(servicer.processReceiveCreateGroupByRemoteControl(announce));
    case 90:
    case 91:
      return handled(servicer.processReceiveCreateAnonymousGroupByRemoteControl(announce));
    case 11:
      return handled(servicer.processReceiveInviteByRemoteControl(announce));
    case 51:
      servicer.groupTopic_syncGroup();
      return remote::handled();
    case 5:
      refreshContactList(servicer, *announce, account, "contact update by announce", false);
      return remote::handled();
    case 4:
    case 7:
    case 44:
      return refreshAccount(remoteActions.getUserProfile, account, type,
                            "remote control %d: no profile refresh is installed");
    case 48:
      return refreshAccount(remoteActions.getBindingPhone, account, type,
                            "remote control %d: no phone refresh is installed");
    case 22:
    case 17:
    case 12:
    case 92:
      return handled(servicer.processReceiveKickOrCloseByRemoteControl(announce));
    case 93:
      return handled(servicer.processReceiveAnonymousGroupKickOrCloseByRemoteControl(announce));
    case 8:
    case 81:
      DLogInfo("process contact displayname update announce id %d", static_cast<int>(announce->announceId.value_or(0)));
      refreshContactList(servicer, *announce, account, "contact displayName update by announce", true);
      return remote::handled();
    case 200:
      DLogInfo("Receive Miss Call RemoteControl");
      return handToCalls(
          announce, [&](const QJsonObject& record) { remoteActions.handleMissCallRemoteControl(record); },
          static_cast<bool>(remoteActions.handleMissCallRemoteControl), type);
    case 43:
      return handled(servicer.handleParserFailRemoteControl(announce));
    case 80:
      return handled(servicer.foundNewFriendRemoteControl(announce));
    case 201:
      return handToCalls(
          announce, [&](const QJsonObject& record) { remoteActions.handleNotFriendCallRemoteControl(record, account); },
          static_cast<bool>(remoteActions.handleNotFriendCallRemoteControl), type);
    case 120:
      postForAccount(foundation::kReceiveDeleteMsgRemoteControlNotification,
                     engine::SyncDeleteArea::kUserInfoUserNameKey, account);
      return remote::handled();
    case 121:
      postForAccount(foundation::kReceiveDeleteChatroomRemoteControlNotification,
                     engine::SyncDeleteArea::kUserInfoUserNameKey, account);
      return remote::handled();
    case 131:
      postForAccount(foundation::kCustomStickerUpdateNotification, kCustomStickerUserNameKey, account);
      return remote::handled();
    default:
      return remote::handled();
  }
}

}  // namespace retained::remote
