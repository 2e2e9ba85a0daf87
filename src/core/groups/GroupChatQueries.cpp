// GroupChat: lookups of single rows, the duplicate checks of receiving, the unread and unsent
// counts, and the lists of rows that background jobs still have to finish.
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "core/database/records/IdChunks.h"
#include "core/database/records/MessagePayload.h"
#include "core/database/records/MessageTable.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"
#include "platform/Format.h"

namespace {
using records::bindValue;

// Lookups.
const char kReadShownSQL[] = "SELECT * FROM GroupMessage WHERE id=? AND show=1";
const char kReadTridOwnerDeviceSQL[] = "SELECT * FROM GroupMessage WHERE tr_id=? AND owner = ? AND from_device = ?";
const char kReadTridDeviceSQL[] = "SELECT * FROM GroupMessage WHERE tr_id=? AND show=1 AND from_device = ?";
const char kReadTridTimeDeviceSQL[] =
    "SELECT * FROM GroupMessage WHERE tr_id=? AND show=1 AND time = ? AND from_device = ?";
const char kReadTridTrTimeOwnerSQL[] = "SELECT * FROM GroupMessage WHERE tr_id=? AND tr_time = ? AND owner = ?";
const char kReadGlobalIdSQL[] = "SELECT * FROM GroupMessage WHERE global_id = ?";
const char kReadGlobalIdShowSQL[] = "SELECT * FROM GroupMessage WHERE global_id = ? AND show = ?";

// Checks.
const char kMsgExistSQL[] = "SELECT id FROM GroupMessage WHERE tr_id=? AND owner=? AND tr_time=?";
const char kAnnounceExistSQL[] = "SELECT id FROM GroupMessage WHERE tr_id=? AND msg_type=?";

// Counts. The visibility fragments are fixed texts of this file, never outside input.
const char kUnreadAllSQL[] =
    "SELECT COUNT(*) FROM GroupMessage WHERE EXISTS(SELECT relation FROM GroupInfo WHERE GroupMessage.group_id = "
    "GroupInfo.id AND GroupInfo.relation=1) AND read_count=0 AND show=1 AND group_id IS NOT NULL AND owner!=?";
const char kUnreadAnonymousSQL[] =
    "SELECT COUNT(*) FROM GroupMessage WHERE EXISTS(SELECT relation FROM GroupInfo WHERE GroupMessage.group_id = "
    "GroupInfo.id AND type=1) AND read_count=0 AND show=1 AND group_id IS NOT NULL";
const char kUnreadByGroupSQL[] = "SELECT COUNT(*) FROM GroupMessage WHERE group_id=? AND read_count=0 AND (%@)";
const char kUnreadByGroupsSQL[] =
    "SELECT group_id, COUNT(*) FROM GroupMessage WHERE group_id IN %@ AND read_count=0 AND (%@) GROUP BY group_id";
const char kUnreadGroupByGroupSQL[] =
    "SELECT group_id, count(*) FROM GroupMessage WHERE read_count=0 AND (%@) GROUP BY group_id";
const char kShownFragment[] = "show=1";
const char kShownOrUndecodedFragment[] = "show=1 OR status=-2";
const char kExpiredGroupByGroupSQL[] =
    "SELECT GroupMessage.group_id, count(*), GroupInfo.type, GroupInfo.anonymous_name FROM GroupMessage INNER JOIN "
    "GroupInfo ON GroupMessage.group_id = GroupInfo.id WHERE ((owner=? AND GroupInfo.type = 0) OR (owner = "
    "GroupInfo.anonymous_name AND GroupInfo.type = 1)) AND from_device=? AND GroupMessage.show=1 AND "
    "GroupMessage.global_id IS NULL AND ( (GroupMessage.status = ? AND msg_type = ?) OR (GroupMessage.status = ? AND "
    "msg_type = ?) OR (GroupMessage.status = ? AND msg_type = ?) OR (GroupMessage.status = ? AND msg_type = ?) OR "
    "((GroupMessage.status < ? AND GroupMessage.status >= ?) AND msg_type = ?) OR ((GroupMessage.status < ? AND "
    "GroupMessage.status >= ?) AND msg_type = ?) OR (((GroupMessage.status < ? AND GroupMessage.status >= ?) OR "
    "GroupMessage.status = ?) AND msg_type = ?) OR (((GroupMessage.status < ? AND GroupMessage.status >= ?) OR "
    "GroupMessage.status = ?) AND msg_type = ?) ) AND time < ? GROUP BY GroupMessage.group_id";
const char kMentionSQL[] =
    "SELECT msg, owner FROM GroupMessage WHERE read_count=0 AND show=1 AND msg_type = 0 AND group_id=? AND owner <>?";
const char kMentionFormat[] = "@%@ ";

// Resend queues.
const char kUnPublishTextSQL[] =
    "SELECT * FROM GroupMessage WHERE status = 1 AND show=1 AND owner = ? AND msg_type = 0 AND from_uuid =? AND time "
    ">= ?";
const char kUnUploadPhotoSQL[] =
    "SELECT * FROM GroupMessage WHERE (status = 1 OR status = 0) AND show=1 AND owner = ? AND msg_type = 2 AND "
    "from_uuid = ? AND time >= ?";
const char kUnPublishPhotoSQL[] =
    "SELECT id FROM GroupMessage WHERE status = 2 AND show=1 AND owner = ? AND msg_type = 2 AND from_uuid =? AND time "
    ">= ?";
const char kUnUploadFileSQL[] =
    "SELECT * FROM GroupMessage WHERE status = 0 AND show=1 AND owner = ? AND msg_type = 8 AND from_device =1 AND time "
    ">= ?";
const char kUnPublishFileSQL[] =
    "SELECT id FROM GroupMessage WHERE status = 1 AND show=1 AND owner = ? AND msg_type = 8 AND from_device =1 AND "
    "time >= ?";
const char kUnUploadVideoSQL[] =
    "SELECT * FROM GroupMessage WHERE (status = 1 OR status = 2) AND show=1 AND owner = ? AND msg_type = 6 AND "
    "from_device =1 AND time >= ?";
const char kUnPublishVideoSQL[] =
    "SELECT id FROM GroupMessage WHERE status = 3 AND show=1 AND owner = ? AND msg_type = 6 AND from_device =1 AND "
    "time >= ?";
const char kUnPublishGifSQL[] =
    "SELECT * FROM GroupMessage WHERE status = ? AND show=1 AND owner = ? AND msg_type = 7 AND from_device =1 AND time "
    ">= ?";
const char kUnPublishStickerSQL[] =
    "SELECT * FROM GroupMessage WHERE status = ? AND show=1 AND owner = ? AND msg_type = ? AND from_device =1 AND time "
    ">= ?";
const char kUnPublishContactInfoSQL[] =
    "SELECT * FROM GroupMessage WHERE status = ? AND show = 1 AND owner = ? AND msg_type = ? AND from_device =1 AND "
    "time >= ?";
const char kUnPublishFeedbackSQL[] =
    "SELECT * FROM GroupMessage WHERE status = 1 AND show=1 AND owner = ? AND msg_type = ? AND from_device =1 AND time "
    ">= ?";

// Other selections.
const char kUnConvertedVideoSQL[] =
    "SELECT * FROM GroupMessage WHERE status = 0 AND show=1 AND owner = ? AND msg_type = 6 AND from_device =1";
const char kUnPublishDecodeFailSQL[] =
    "SELECT from_device, id, tr_id, tr_time, owner, group_id FROM GroupMessage WHERE status = 0 AND owner <> ? AND "
    "hash_type = ? AND msg_type = 0";
const char kUnDecodeSQL[] = "SELECT * FROM GroupMessage WHERE status = ?";
const char kUnDecodeGroupSQL[] = "SELECT * FROM GroupMessage WHERE group_id = ? AND status = ?";
const char kUnDownloadVoiceSQL[] = "SELECT * FROM GroupMessage WHERE status = ? AND show = 1 AND msg_type = 3";
const char kUnDownloadVoiceGroupSQL[] =
    "SELECT * FROM GroupMessage WHERE group_id = ? AND status = ? AND show = 1 AND msg_type = 3";
const char kDuedateOverTimeSQL[] =
    "SELECT * FROM GroupMessage WHERE duedate < ? AND show=1 AND msg_type<>? AND msg_type<>?";
const char kUnplayVoiceSQL[] =
    "SELECT * FROM GroupMessage WHERE group_id = ? AND show = 1 AND msg IS NOT NULL AND owner <> ? AND msg_type = 3 "
    "AND "
    "play_status = 0 AND server_time > ? ORDER BY IFNULL(server_time, time) DESC, time DESC";
constexpr int kStatusVoiceNotDownloaded = -1;
constexpr int kStatusGifPending = -1;
constexpr int kHashTypeDecodeFailReport = 4;
constexpr double kUnplayedVoiceSeconds = 86400;

QString loginAccountName() {
  return LoginManager::instance().loginAccountName();
}
double resendWindowStart() {
  return messagetable::networkNow() - GroupChat::kSendingGraceSeconds;
}

GroupChatPtr lookup(database::Connection& db, const char* sql, const QVariantList& values) {
  return messagestore::lookup<GroupChatPtr>(db, QString::fromLatin1(sql), values,
                                            [] { return std::make_shared<GroupChat>(); });
}

GroupChatPtr lookupInPool(const char* sql, const QVariantList& values) {
  return records::fromReadPool<GroupChatPtr>([&](database::Connection& db) { return lookup(db, sql, values); });
}

QList<GroupChatPtr> select(database::Connection& db, const char* sql, const QVariantList& values) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(sql), values);
  return records::readAll<GroupChat>(rs);
}

// New records that carry only their row id.
QList<GroupChatPtr> selectIds(database::Connection& db, const char* sql, const QVariantList& values) {
  QList<GroupChatPtr> rows;
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(sql), values);
  while (rs.next()) {
    auto record = std::make_shared<GroupChat>();
    record->setID(rs.longLongIntForColumn(QStringLiteral("id")));
    rows.append(std::move(record));
  }
  rs.close();
  return rows;
}

QString unreadVisibility() {
  return QString::fromLatin1(FeatureControl::instance().showNeedDecodeMsg() ? kShownOrUndecodedFragment
                                                                            : kShownFragment);
}

// The text a mention is looked for in: the payload's "msg" text, or its object as JSON text;
// the stored text itself when it is not a JSON object.
QString mentionText(const QString& stored) {
  const QJsonDocument document = MiscUtil::receiveJson(stored);
  if (!document.isObject()) return stored;
  const QJsonValue msg = document.object().value(QStringLiteral("msg"));
  if (msg.isString()) return msg.toString();
  if (msg.isObject()) return MiscUtil::dictionaryToString(msg.toObject());
  return stored;
}
}  // namespace

// --- Lookups ---

GroupChatPtr GroupChat::read(qint64 chatId) {
  return lookupInPool(kReadShownSQL, {chatId});
}

GroupChatPtr GroupChat::read(qint64 chatId, database::Connection& db) {
  GroupChatPtr record = lookup(db, kReadShownSQL, {chatId});
  if (record) record->ownContact = Contact::readByAccountName(record->sender, db);
  return record;
}

GroupChatPtr GroupChat::readTrid(qint64 trId, int fromDevice, const QString& sender) {
  return lookupInPool(kReadTridOwnerDeviceSQL, {trId, bindValue(sender), fromDevice});
}

GroupChatPtr GroupChat::readTrid(qint64 trId, int fromDevice) {
  return lookupInPool(kReadTridDeviceSQL, {trId, fromDevice});
}

GroupChatPtr GroupChat::readTrid(qint64 trId, int fromDevice, double time) {
  return lookupInPool(kReadTridTimeDeviceSQL, {trId, time, fromDevice});
}

GroupChatPtr GroupChat::readTrid(qint64 trId, double trTime, const QString& sender) {
  return lookupInPool(kReadTridTrTimeOwnerSQL, {trId, trTime, bindValue(sender)});
}

GroupChatPtr GroupChat::readTrid(qint64 trId, double trTime, const QString& sender, database::Connection& db) {
  return lookup(db, kReadTridTrTimeOwnerSQL, {trId, trTime, bindValue(sender)});
}

GroupChatPtr GroupChat::readByGlobalID(qint64 globalId, std::optional<int> show) {
  return records::fromReadPool<GroupChatPtr>(
      [&](database::Connection& db) { return readByGlobalID(globalId, show, db); });
}

GroupChatPtr GroupChat::readByGlobalID(qint64 globalId, std::optional<int> show, database::Connection& db) {
  if (show) return lookup(db, kReadGlobalIdShowSQL, {globalId, *show != 0 ? 1 : 0});
  return lookup(db, kReadGlobalIdSQL, {globalId});
}

// --- Checks ---

bool GroupChat::checkMsgExist(double trTime, qint64 trId, const QString& owner) {
  return records::fromReadPool<bool>([&](database::Connection& db) { return checkMsgExist(trTime, trId, owner, db); },
                                     false);
}

bool GroupChat::checkMsgExist(double trTime, qint64 trId, const QString& owner, database::Connection& db) {
  return messagestore::exists(db, QString::fromLatin1(kMsgExistSQL), {trId, bindValue(owner), trTime});
}

bool GroupChat::checkAnnounceExistTrid(qint64 trId, database::Connection& db) {
  return messagestore::exists(db, QString::fromLatin1(kAnnounceExistSQL), {trId, kTypeAnnouncement});
}

bool GroupChat::checkReceiverListStr(const QString& receiverList, const QString& accountName) {
  if (receiverList.isNull()) return false;
  if (receiverList == QLatin1String("*")) return true;
  return receiverList.split(QLatin1Char(',')).contains(accountName);
}

// --- Counts ---

int GroupChat::unreadMessagesWithDB(database::Connection& db) {
  return messagetable::countOf(db, QString::fromLatin1(kUnreadAllSQL), {bindValue(loginAccountName())});
}

int GroupChat::unreadAnonymousMessagesWithDB(database::Connection& db) {
  return messagetable::countOf(db, QString::fromLatin1(kUnreadAnonymousSQL), {});
}

int GroupChat::unreadMessagesByGroup(int groupId) {
  return records::fromReadPool<int>([groupId](database::Connection& db) { return unreadMessagesByGroup(groupId, db); },
                                    -1);
}

int GroupChat::unreadMessagesByGroup(int groupId, database::Connection& db) {
  return messagetable::countOf(db, platform::stringWithFormat(kUnreadByGroupSQL, unreadVisibility()), {groupId});
}

QHash<qint64, int> GroupChat::unreadMessagesByGroups(const QList<qint64>& groupIds, database::Connection& db) {
  return messagetable::countsByIds(
      db, platform::stringWithFormat(kUnreadByGroupsSQL, records::idChunkMarks(), unreadVisibility()), groupIds);
}

QMap<QString, int> GroupChat::unreadMessagesGroupByGroupIDWithDataBase(database::Connection& db) {
  QMap<QString, int> counts =
      messagetable::countsByRoom(db, platform::stringWithFormat(kUnreadGroupByGroupSQL, unreadVisibility()), {});
  const QMap<QString, int> items = AlbumMedia::unreadMessagesGroupByRoomID(true, db);
  for (auto it = items.cbegin(); it != items.cend(); ++it) counts[it.key()] = counts.value(it.key()) + it.value();
  return counts;
}

QMap<QString, int> GroupChat::expiredMessagesCountGroupByGroupId(const QString& accountName, database::Connection& db) {
  const QVariantList values = {bindValue(accountName),
                               1,
                               1,
                               kTypeText,
                               0,
                               kTypeContactCard,
                               -1,
                               kTypeGif,
                               0,
                               kTypeSticker,
                               3,
                               0,
                               kTypeImage,
                               2,
                               0,
                               kTypeVoice,
                               4,
                               0,
                               kStatusUploadCancelled,
                               kTypeVideo,
                               2,
                               0,
                               kStatusUploadCancelled,
                               kTypeFile,
                               resendWindowStart()};
  return messagetable::countsByRoom(db, QString::fromLatin1(kExpiredGroupByGroupSQL), values);
}

QString GroupChat::getMentionUserName(int groupId, const QString& accountName, const QString& displayName,
                                      database::Connection& db) {
  const QString mention = platform::stringWithFormat(kMentionFormat, displayName);
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kMentionSQL), {groupId, bindValue(accountName)});
  QString found;
  while (rs.next()) {
    const QString text = mentionText(rs.stringForColumn(QStringLiteral("msg")));
    if (!text.isEmpty() && text.contains(mention)) {
      found = rs.stringForColumn(QStringLiteral("owner"));
      break;
    }
  }
  rs.close();
  return found;
}

// --- Resend queues ---

QList<GroupChatPtr> GroupChat::unPublishToServerMessagesWithDB(database::Connection& db, const QString& owner,
                                                               const QString& uuID) {
  return select(db, kUnPublishTextSQL, {bindValue(owner), bindValue(uuID), resendWindowStart()});
}

QList<GroupChatPtr> GroupChat::unUploadPhotoToServerPhotoMessagesWithDB(database::Connection& db, const QString& owner,
                                                                        const QString& uuID) {
  return select(db, kUnUploadPhotoSQL, {bindValue(owner), bindValue(uuID), resendWindowStart()});
}

QList<GroupChatPtr> GroupChat::unPublishToServerPhotoMessagesWithDB(database::Connection& db, const QString& owner,
                                                                    const QString& uuID) {
  return selectIds(db, kUnPublishPhotoSQL, {bindValue(owner), bindValue(uuID), resendWindowStart()});
}

QList<GroupChatPtr> GroupChat::unUploadFileToServerFileMessagesWithDB(database::Connection& db, const QString& owner) {
  return select(db, kUnUploadFileSQL, {bindValue(owner), resendWindowStart()});
}

QList<GroupChatPtr> GroupChat::unPublishToServerFileMessagesWithDB(database::Connection& db, const QString& owner) {
  return selectIds(db, kUnPublishFileSQL, {bindValue(owner), resendWindowStart()});
}

QList<GroupChatPtr> GroupChat::unUploadToServerVideoMessagesWithDB(database::Connection& db, const QString& owner) {
  return select(db, kUnUploadVideoSQL, {bindValue(owner), resendWindowStart()});
}

QList<GroupChatPtr> GroupChat::unPublishToServerVideoMessagesWithDB(database::Connection& db, const QString& owner) {
  return selectIds(db, kUnPublishVideoSQL, {bindValue(owner), resendWindowStart()});
}

QList<GroupChatPtr> GroupChat::unPublishToServerGIFMessagesWithDB(database::Connection& db, const QString& owner) {
  return select(db, kUnPublishGifSQL, {kStatusGifPending, bindValue(owner), resendWindowStart()});
}

QList<GroupChatPtr> GroupChat::unPublishToServerStickerMessagesWithDB(database::Connection& db, const QString& owner) {
  return select(db, kUnPublishStickerSQL, {0, bindValue(owner), kTypeSticker, resendWindowStart()});
}

QList<GroupChatPtr> GroupChat::unPublishToServerContactInfoMessagesWithDB(database::Connection& db,
                                                                          const QString& owner) {
  return select(db, kUnPublishContactInfoSQL, {0, bindValue(owner), kTypeContactCard, resendWindowStart()});
}

QList<GroupChatPtr> GroupChat::unPublishToServerFeedbackMessagesWithDB(database::Connection& db, const QString& owner) {
  return select(db, kUnPublishFeedbackSQL, {bindValue(owner), foundation::kTypeReaction, resendWindowStart()});
}

// --- Other selections ---

QList<GroupChatPtr> GroupChat::unConvertedToMp4VideoMessages() {
  const QString owner = loginAccountName();
  return records::fromReadPool<QList<GroupChatPtr>>(
      [&](database::Connection& db) { return select(db, kUnConvertedVideoSQL, {bindValue(owner)}); });
}

QList<GroupChatPtr> GroupChat::unPublishDecodeFailToServerMessages() {
  const QString owner = loginAccountName();
  return records::fromReadPool<QList<GroupChatPtr>>([&](database::Connection& db) {
    QList<GroupChatPtr> rows;
    database::ResultSet rs =
        db.executeQuery(QString::fromLatin1(kUnPublishDecodeFailSQL), {bindValue(owner), kHashTypeDecodeFailReport});
    while (rs.next()) {
      auto record = std::make_shared<GroupChat>();
      record->fromDevice = rs.intForColumn(QStringLiteral("from_device"));
      record->setID(rs.longLongIntForColumn(QStringLiteral("id")));
      record->tr_id = rs.longLongIntForColumn(QStringLiteral("tr_id"));
      record->tr_time = messagestore::dateColumn(rs, QStringLiteral("tr_time"));
      record->sender = rs.stringForColumn(QStringLiteral("owner"));
      record->setGroupID(rs.intForColumn(QStringLiteral("group_id")));
      rows.append(std::move(record));
    }
    rs.close();
    return rows;
  });
}

QList<GroupChatPtr> GroupChat::unDecodeMessagesWithDB(database::Connection& db) {
  return messagetable::withoutRemovedKinds(select(db, kUnDecodeSQL, {foundation::kSendStatusNotDecoded}));
}

QList<GroupChatPtr> GroupChat::unDecodeMessagesWithGroup(int groupId, database::Connection& db) {
  return messagetable::withoutRemovedKinds(select(db, kUnDecodeGroupSQL, {groupId, foundation::kSendStatusNotDecoded}));
}

QList<GroupChatPtr> GroupChat::unDownloadVoiceMessagesWithDB(database::Connection& db) {
  return select(db, kUnDownloadVoiceSQL, {kStatusVoiceNotDownloaded});
}

QList<GroupChatPtr> GroupChat::unDownloadVoiceMessagesByGroupID(int groupId, database::Connection& db) {
  return select(db, kUnDownloadVoiceGroupSQL, {groupId, kStatusVoiceNotDownloaded});
}

QList<GroupChatPtr> GroupChat::listDuedateOverTimeMessages(double date, database::Connection& db) {
  QList<GroupChatPtr> rows = select(db, kDuedateOverTimeSQL, {date, kTypeRemovedByTimer, kTypeHidden});
  messagetable::attachAlbumPhotos(db, rows);
  return rows;
}

QList<GroupChatPtr> GroupChat::listUnplayVoiceMessage(int groupId) {
  const QString owner = loginAccountName();
  const double since = messagetable::networkNow() - kUnplayedVoiceSeconds;
  return records::fromReadPool<QList<GroupChatPtr>>([&](database::Connection& db) {
    return select(db, kUnplayVoiceSQL, {groupId, bindValue(owner), since});
  });
}
