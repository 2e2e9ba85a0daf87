/*
 * Mirrors the account's tags and memberships from the service into the local database. A launch or
 * a sync request calls syncTag, whose reply goes to localDBSyncTagWithTagInfos for one transaction
 * that marks, refreshes and sweeps. isSyncingTag_ admits one sync at a time, and each path that
 * ends one must clear it or no later sync could start. The state is checked when a reply arrives,
 * because termination does not cancel a request under way.
 */
#include "core/tags/DNMRTagServicer.h"

#include <QJsonObject>

#include "core/api/calls/TagCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/rooms/Tag.h"
#include "core/rooms/TagContact.h"
#include "core/tags/TagNames.h"
#include "platform/NotificationCenter.h"

using foundation::arrayExistForKey;
using foundation::integerExistForKey;
using foundation::stringExistForKey;

void DNMRTagServicer::install() {
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kTagServicer),
                                                          [] { return std::make_shared<DNMRTagServicer>(); });
}

DNMRTagServicer::Ptr DNMRTagServicer::forAccount(const QString& accountName) {
  // Null is also returned when the registered servicer is of another type, through the failed
  // cast.
  if (accountName.isEmpty()) return nullptr;
  return std::dynamic_pointer_cast<DNMRTagServicer>(
      DNMRIMSystem::defaultIMSystem().getTagServicerWithAccountName(accountName));
}

DNMRTagServicer::~DNMRTagServicer() {
  stopObserving();
  DLogDebug("TRACE_Servicer_Dealloc %s", "~DNMRTagServicer");
}

void DNMRTagServicer::launchSchedule() {
  // Set before the first sync, because a reply that finds the terminated state is dropped.
  state_.store(kStateLaunched);
  syncTag();
  // The observer holds a weak pointer, so registering does not keep the servicer alive.
  // weak_from_this needs an owner, here the shared pointer made by the factory.
  std::weak_ptr<DNMRTagServicer> weak = weak_from_this();
  const quint64 token = platform::NotificationCenter::defaultCenter().addObserver(
      tags::kRequestSyncNotification, QVariant(), nullptr, [weak](const platform::Notification&) {
        if (const auto self = weak.lock()) self->syncTag();
      });
  std::lock_guard lock(observerMutex_);
  observers_ << token;
}

void DNMRTagServicer::terminateSchedule() {
  // The state changes first, so a reply arriving while the observers are being removed is already
  // dropped.
  state_.store(kStateTerminated);
  stopObserving();
}

void DNMRTagServicer::stopObserving() {
  QList<quint64> tokens;
  {
    std::lock_guard lock(observerMutex_);
    // The tokens are taken out under the lock and removed outside it, so the notification center
    // is never called with the mutex held. A second call, such as the destructor's after
    // terminateSchedule, finds an empty list.
    tokens.swap(observers_);
  }
  for (const quint64 token : tokens) platform::NotificationCenter::defaultCenter().removeObserver(token);
}

void DNMRTagServicer::syncTag() {
  bool idle = false;
  // The exchange succeeds only from false to true; a request made during a running sync returns
  // here and is not queued.
  if (!isSyncingTag_.compare_exchange_strong(idle, true)) return;
  std::weak_ptr<DNMRTagServicer> weak = weak_from_this();
  api::TagCalls::instance().getTagDetailWithUserID(
      QString::number(user_id()), token(), std::nullopt, QString(),
      [weak](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const auto self = weak.lock();
        if (!self) return;
        if (self->state() == kStateTerminated) {
          // The account may be logged out and its database deleted: nothing may reach it now.
          DLogDebug("tag servicer of %@ terminated, reply dropped", self->userName());
          // Clears the flag directly instead of through endSync, so no finish notification is
          // posted for a terminated account.
          self->isSyncingTag_.store(false);
          return;
        }
        // Only status 1 carries data to store; other replies end the sync with the tables
        // untouched.
        if (error || api::replyStatus(data.json) != 1) {
          if (error) DLogError("getTagDetailWithUserID error %@ (%ld)", error->domain, static_cast<long>(error->code));
          self->endSync();
          return;
        }
        // A reply without its list is no empty list: it must not sweep every stored tag.
        const auto tagInfos = arrayExistForKey(data.object(), tags::key::kData);
        if (!tagInfos) {
          DLogWarn("%s: the reply has no %s; stored tags stay", "syncTag", "data");
          self->endSync();
          return;
        }
        self->localDBSyncTagWithTagInfos(*tagInfos);
      });
}

bool DNMRTagServicer::localDBSyncTagWithTagInfos(const QJsonArray& tagInfos) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(userName());
  bool stored = false;
  if (queue) {
    bool failed = false;
    const bool ran = queue->inTransaction([&](database::Connection& db, bool& rollback) {
      // Remembers the first failure for good: later successes cannot reset it, and the loops and
      // the sweep test it.
      const auto check = [&](bool ok) { failed = failed || !ok; };
      // Everything stored is first marked unsynced. Rows named in the reply are set back to
      // synced, so what is still marked at the end no longer exists at the service.
      check(Tag::setAllUnsyncWithDB(db));
      check(TagContact::setAllUnsyncWithDB(db));
      for (const QJsonValue& value : tagInfos) {
        if (failed) break;
        const QJsonObject info = value.toObject();
        const auto tagId = integerExistForKey(info, tags::key::kTagId);
        if (!tagId) {
          DLogWarn("%s: a tag without %s is left out", "localDBSyncTagWithTagInfos", "tagId");
          continue;
        }
        // A tag without a target list counts as having no members: it is stored with a count of 0,
        // and its old memberships stay unsynced and are swept.
        const QJsonArray targets = arrayExistForKey(info, tags::key::kTargets).value_or(QJsonArray());
        TagPtr tag = Tag::loadWithTagID(static_cast<int>(*tagId), db);
        const bool exists = tag != nullptr;
        if (!exists) {
          tag = std::make_shared<Tag>();
          tag->tag_id = static_cast<int>(*tagId);
        }
        tag->tag_name = stringExistForKey(info, tags::key::kTagName);
        tag->member_count = static_cast<int>(targets.size());
        tag->status = Tag::kStatusSynced;
        check(exists ? tag->updateWithDB(db) : tag->createWithDB(db));
        for (const QJsonValue& targetValue : targets) {
          if (failed) break;
          const QJsonObject target = targetValue.toObject();
          const auto id = integerExistForKey(target, tags::key::kId);
          const auto type = integerExistForKey(target, tags::key::kType);
          if (!id || !type) {
            DLogWarn("%s: a member without %s is left out", "localDBSyncTagWithTagInfos", "id or type");
            continue;
          }
          // A membership is identified by tag, id and type together, so a contact and a group with
          // the same id remain separate rows.
          TagContactPtr member =
              TagContact::loadWithTagID(static_cast<int>(*tagId), static_cast<int>(*id), static_cast<int>(*type), db);
          if (member) {
            // The stored name stays: only new memberships take the service's name.
            member->status = Tag::kStatusSynced;
            check(member->updateWithDB(db));
          } else {
            member = std::make_shared<TagContact>();
            member->tag_id = static_cast<int>(*tagId);
            member->user_name = stringExistForKey(target, tags::key::kUserName);
            member->user_id = static_cast<int>(*id);
            member->contact_type = static_cast<int>(*type);
            member->status = Tag::kStatusSynced;
            check(member->createWithDB(db));
          }
        }
      }
      // If the table held tags 1, 2 and 3 and the reply named 2 and 3, this deletes tag 1. After a
      // failure the marks are incomplete, so sweeping is skipped.
      if (!failed) check(Tag::deleteUnsyncWithDB(db));
      if (!failed) check(TagContact::deleteUnsyncWithDB(db));
      // Rolling back also undoes the unsynced marks, not just the rows written.
      rollback = failed;
    });
    stored = ran && !failed;
    if (failed) DLogError("tag sync of %@ failed; stored tags left as they were", userName());
  } else {
    DLogWarn("tag sync of %@: no database", userName());
  }
  // Reached with or without a database and after a failure, so waiting observers hear of the end
  // in each case.
  endSync();
  return stored;
}

void DNMRTagServicer::endSync() {
  // Cleared before the notification, so an observer that answers it by asking for another sync is
  // not turned away.
  isSyncingTag_.store(false);
  postNotificationSyncFinished();
}

void DNMRTagServicer::postNotificationSyncFinished() {
  platform::NotificationCenter::defaultCenter().post(tags::kSyncFinishNotification);
}
