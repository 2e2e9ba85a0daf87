// DNMRSafeBoxServicer: paging the keep list. A reply first confirms (or refuses) the local key;
// its objects are then applied in order on the work queue: deletion markers remove rows, items
// already here are updated in place, the others go to the download queue. A page of fewer than
// 50 objects ends the run.
#include <QJsonArray>

#include "core/api/ApiTypes.h"
#include "core/api/HttpHelper.h"
#include "core/api/calls/SafeBoxCalls.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/safebox/DNMRSafeBoxServicer.h"
#include "core/safebox/DNMRSafeBoxServicerTexts.h"
#include "core/safebox/SafeBoxTexts.h"
#include "core/safebox/SafeBoxWire.h"
#include "core/session/LoginManager.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

namespace ss = safeboxservicer;
namespace st = safeboxtexts;

namespace {

bool checkAvailableType(int type) {
  return type == SafeBoxMessage::kKindText || type == SafeBoxMessage::kKindImage ||
         type == SafeBoxMessage::kKindVideo || type == SafeBoxMessage::kKindFile;
}

struct PageResult {
  QList<SafeBoxMessagePtr> removed;  // rows a type-70 marker deleted
  bool deleted = false;              // a marker deleted rows
  QList<qint64> doneIds;             // announced items found here and updated
  QList<SafeBoxMessagePtr> toDownload;
  QList<SafeBoxMessagePtr> uploaded;  // uploads of this computer whose answer never arrived
};

// Applies a deletion marker; false when the object is none.
bool checkDeleteSafeBoxMessage(const QVariantMap& object, database::Connection& db, PageResult& result) {
  const int type = records::intFrom(object, ss::kType).value_or(-1);
  if (type == ss::kMarkDeleted) {
    const QString objectId = records::textFrom(object, ss::kObjectId);
    if (objectId.isEmpty()) return true;
    if (const SafeBoxMessagePtr row = SafeBoxMessage::getMessagesWithKeepKey(objectId, db)) {
      DLogInfo(ss::kDeleteKeepLog, objectId, QString::number(type));
      result.removed << row->copy();
      row->deleteWithDB(db);
      result.deleted = true;
    }
    return true;
  }
  if (type == ss::kMarkDeletedBefore) {
    if (const auto serverTime = records::longLongFrom(object, ss::kServerTime)) {
      DLogInfo(ss::kDeleteBeforeLog, QString::number(*serverTime));
      SafeBoxMessage::deleteAllKeep(db, *serverTime);
      result.deleted = true;
    }
    return true;
  }
  return false;
}

// Carries the row's local file and thumbnail names into the server's media info.
QString mergedText(const SafeBoxMessage& row, const SafeBoxMessage& decoded) {
  QJsonObject info = decoded.mediaInfo();
  const QJsonObject local = row.mediaInfo();
  const QString pathKey = decoded.mediaInfo_key_path();
  if (!pathKey.isEmpty() && local.contains(pathKey)) info.insert(pathKey, local.value(pathKey));
  if (local.contains(st::kThumbPath)) info.insert(st::kThumbPath, local.value(st::kThumbPath));
  return MiscUtil::dictionaryToString(info);
}

void applyObject(const QVariantMap& object, const QString& key, const QString& account, database::Connection& db,
                 PageResult& result) {
  if (checkDeleteSafeBoxMessage(object, db, result)) return;
  if (!checkAvailableType(records::intFrom(object, ss::kType).value_or(-1))) return;
  const SafeBoxMessagePtr decoded = safeboxwire::createSafeBoxMessageWithApiKeepObj(object, key);
  if (!decoded->create_time_ms || decoded->text.isEmpty() || decoded->keep_key.isEmpty()) {
    DLogWarn(ss::kMissingServerDataLog, QString::number(decoded->keep_id.value_or(0)));
    return;
  }
  SafeBoxMessagePtr row = SafeBoxMessage::getMessagesWithKeepKey(decoded->keep_key, db);
  if (!row && decoded->keep_id) row = SafeBoxMessage::getMessagesWithKeepID(*decoded->keep_id, db);
  if (!row) {
    // An upload of this computer whose answer never arrived: taken as that answer, not downloaded.
    if (const SafeBoxMessagePtr mine = SafeBoxMessage::getUnUploadedMessageWithUploadKey(decoded->upload_key, db)) {
      DNMRSafeBoxServicer::refreshUploadedMessage(*mine, object, key, account);
      mine->keep_id = decoded->keep_id;
      if (!mine->updateWithDB(db)) return;
      if (decoded->keep_id) result.doneIds << *decoded->keep_id;
      result.uploaded << mine;
      return;
    }
    result.toDownload << decoded;
    return;
  }
  row->keep_id = decoded->keep_id;
  // A readable row is never overwritten by a payload this key cannot open.
  if (!decoded->decodeFailed) row->text = row->isUndecryptable() ? decoded->text : mergedText(*row, *decoded);
  row->create_time_ms = decoded->create_time_ms;
  if (row->updateWithDB(db) && decoded->keep_id) result.doneIds << *decoded->keep_id;
}

}  // namespace

void DNMRSafeBoxServicer::getKeepList(bool unused, bool showNeedPassword) {
  onMain([unused, showNeedPassword](DNMRSafeBoxServicer& self) {
    if (self.afterKeepID_) {
      self.getKeepListAfterKeepID(*self.afterKeepID_, unused, showNeedPassword);
      return;
    }
    // A run under way pages on by itself.
    if (self.isGettingKeepList_) return;
    // The position is read off the GUI thread; a run starts from it.
    const QString account = self.userName();
    auto last = std::make_shared<std::optional<qint64>>();
    self.offMain(
        [account, last] {
          if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account))
            pool->inDatabase([last](database::Connection& db) {
              if (const SafeBoxMessagePtr row = SafeBoxMessage::getLastKeepIDWithDB(db)) *last = row->keep_id;
            });
        },
        [last, unused, showNeedPassword](DNMRSafeBoxServicer& s) {
          if (!s.afterKeepID_) s.afterKeepID_ = last->value_or(0);
          s.getKeepListAfterKeepID(*s.afterKeepID_, unused, showNeedPassword);
        });
  });
}

void DNMRSafeBoxServicer::getKeepListAfterKeepID(qint64 keepId, bool, bool showNeedPassword) {
  onMain([keepId, showNeedPassword](DNMRSafeBoxServicer& self) {
    if (!self.keyRead_) {
      self.showNeedPasswordAtStart_ = self.showNeedPasswordAtStart_ || showNeedPassword;
      return;
    }
    if (self.isGettingKeepList_) {
      // A run is under way: the lower position is taken once it ends.
      if (!self.pendingAfterKeepID_ || keepId < *self.pendingAfterKeepID_) self.pendingAfterKeepID_ = keepId;
      self.pendingShowNeedPassword_ = self.pendingShowNeedPassword_ || showNeedPassword;
      return;
    }
    self.isGettingKeepList_ = true;
    const std::weak_ptr<DNMRSafeBoxServicer> weak = self.weak_from_this();
    const quint64 epoch = self.epoch_;
    api::SafeBoxCalls::instance().getKeepListWithUserID(
        self.userIdText(), self.token(), keepId,
        [weak, epoch, showNeedPassword](const api::ReplyData& data, const api::HttpResponse& response,
                                        const std::optional<platform::Error>& error) {
          platform::DispatchQueue::main()->async([weak, epoch, showNeedPassword, data, response, error] {
            const Ptr s = weak.lock();
            if (s && s->epoch_ == epoch) s->onKeepList(data, response, error, showNeedPassword);
          });
        });
  });
}

void DNMRSafeBoxServicer::endKeepListRun() {
  isGettingKeepList_ = false;
  if (!pendingAfterKeepID_) return;
  const qint64 after = *pendingAfterKeepID_;
  const bool show = pendingShowNeedPassword_;
  pendingAfterKeepID_.reset();
  pendingShowNeedPassword_ = false;
  getKeepListAfterKeepID(after, false, show);
}

void DNMRSafeBoxServicer::onKeepList(const api::ReplyData& data, const api::HttpResponse& response,
                                     const std::optional<platform::Error>& error, bool showNeedPassword) {
  // A Keep press that came while this run was under way waits as the pending run; a run that
  // ends in the key check makes that check for it too, or the press would show nothing.
  const bool asked = showNeedPassword || pendingShowNeedPassword_;
  if (response.statusCode != 200) {
    printLog(QString::fromLatin1(ss::kKeepListHttpLog));
    pendingAfterKeepID_.reset();
    pendingShowNeedPassword_ = false;
    isGettingKeepList_ = false;
    return;
  }
  const QJsonObject reply = data.object();
  if (error || !reply.value(ss::kStatus).isDouble()) {
    pendingAfterKeepID_.reset();
    pendingShowNeedPassword_ = false;
    isGettingKeepList_ = false;
    return;
  }
  awaitingKeyCheck_ = false;
  if (api::replyStatus(reply) != ss::kStatusStored) {
    pendingAfterKeepID_.reset();
    pendingShowNeedPassword_ = false;
    isGettingKeepList_ = false;
    checkAndShowEnterSafeBoxPassword(asked);
    return;
  }
  const QJsonValue hashValue = reply.value(ss::kHashId);
  if (!hashValue.isDouble()) {
    makeUnavailable();
    printLog(QString::fromLatin1(ss::kHashIdNotNumberLog));
    // The service names no key: when the user asked, the key check says why nothing opens (no
    // backup: the alert asking to turn syncing on).
    if (asked) checkAndShowEnterSafeBoxPassword(true);
    return;
  }
  const qint64 hashId = platform::checkedInt64(hashValue).value_or(-1);
  if (!safeboxKey_ || safeboxKey_->hashId != hashId) {
    if (!safeboxKey_) {
      printLog(QString::fromLatin1(ss::kLocalNoKeyLog));
    } else {
      printLog(platform::stringWithFormat(ss::kFoundNewKeyLog, QString::number(hashId),
                                          QString::number(safeboxKey_->hashId.value_or(0))));
    }
    makeUnavailable();
    wrongKey();
    checkAndShowEnterSafeBoxPassword(asked);
    return;
  }
  setIsAvailable(true);
  if (onSafeboxWindowShow_) onSafeboxWindowShow_();
  if (!safeboxKey_) {
    printLog(QString::fromLatin1(ss::kNoSafeboxKeyLog));
    endKeepListRun();
    return;
  }
  retryUndecryptable();

  const QJsonArray keeps = reply.value(ss::kKeep).toArray();
  QList<QVariantMap> objects;
  QList<qint64> announced;
  for (const QJsonValue& value : keeps) {
    const QVariantMap object = value.toObject().toVariantMap();
    objects << object;
    const auto keepId = records::longLongFrom(object, ss::kKeepId);
    if (keepId && *keepId > afterKeepID_.value_or(0)) afterKeepID_ = *keepId;
    const int type = records::intFrom(object, ss::kType).value_or(-1);
    if (keepId && checkAvailableType(type)) announced << *keepId;
  }
  saveMsgToUserDefault(announced);
  const QString key = safeboxKey_->key;
  const QString account = userName();
  const qsizetype count = keeps.size();
  auto result = std::make_shared<PageResult>();
  offMain(
      [objects, key, account, result] {
        const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
        if (!queue) return;
        for (const QVariantMap& object : objects)
          queue->inDatabase([&](database::Connection& db) { applyObject(object, key, account, db, *result); });
      },
      [result, count, showNeedPassword](DNMRSafeBoxServicer& self) {
        const QString login = LoginManager::instance().loginAccountName();
        for (const SafeBoxMessagePtr& row : result->removed)
          platform::NotificationCenter::defaultCenter().post(
              foundation::kKeepRemoveUploadNotification, {},
              {{st::kUserInfoMsg, QVariant::fromValue(row)}, {foundation::kNotifyAccountNameKey, login}});
        if (result->deleted) self.callReload();
        if (self.needUIUpdate())
          for (const SafeBoxMessagePtr& item : result->uploaded)
            platform::NotificationCenter::defaultCenter().post(foundation::kKeepUploadFinishNotification, {},
                                                               {{st::kUserInfoMsg, QVariant::fromValue(item)}});
        self.removeFromUserDefault(result->doneIds);
        for (const SafeBoxMessagePtr& item : result->toDownload) self.addDownloadJobWithMessage(item);
        if (count < kPageSize) {
          self.callReload();
          self.endKeepListRun();
          return;
        }
        self.isGettingKeepList_ = false;
        self.getKeepList(false, showNeedPassword);
      });
}

// Rows that did not decrypt under an earlier key are opened again once a key is confirmed.
void DNMRSafeBoxServicer::retryUndecryptable() {
  if (retriedUndecryptable_ || !safeboxKey_) return;
  retriedUndecryptable_ = true;
  const QString key = safeboxKey_->key;
  const QString account = userName();
  auto opened = std::make_shared<QList<SafeBoxMessagePtr>>();
  offMain(
      [key, account, opened] {
        const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
        if (!queue) return;
        queue->inDatabase([&](database::Connection& db) {
          for (const SafeBoxMessagePtr& row : SafeBoxMessage::loadSyncedMessageWithDB(db)) {
            if (!row->isUndecryptable() || !safeboxwire::retryDecode(*row, key)) continue;
            row->downloadStatus = SafeBoxMessage::kDownloadNone;
            if (row->updateWithDB(db)) *opened << row;
          }
        });
      },
      [opened](DNMRSafeBoxServicer& self) {
        for (const SafeBoxMessagePtr& row : *opened) self.addDownloadJobWithMessage(row);
        if (!opened->isEmpty()) self.callReload();
      });
}
