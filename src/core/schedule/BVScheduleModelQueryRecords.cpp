// The schedule model's display records: a service entry's conversation, content, date line and
// repetition text, and the stored row of a message the service has sent.
#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>

#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/schedule/BVMeDetailMessageUIModel.h"
#include "core/schedule/BVScheduleModel.h"
#include "core/schedule/ScheduleEntry.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Numbers.h"

namespace {

// Accepts a number in either JSON form, since the fields read with it may be numbers or texts: 12
// and "12" both give 12, while "1.5", true and null give none.
std::optional<qint64> numberOf(const QJsonValue& v) {
  if (v.isDouble()) return platform::checkedInt64(v.toDouble());
  if (v.isString()) {
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok);
    if (ok) return n;
  }
  return std::nullopt;
}

// What the stored row of a sent photo or video holds in its text.
std::optional<scheduleentry::StoredMedia> storedMediaOf(const std::shared_ptr<MessageProtocol>& row) {
  if (!row) return std::nullopt;
  // Text that is not a JSON object parses to an empty one, so the result then has empty paths and
  // no gif key. fillContent takes an empty thumbnail path as a file still to be fetched.
  const QJsonObject text = QJsonDocument::fromJson(row->text().toUtf8()).object();
  scheduleentry::StoredMedia media;
  media.thumbPath = text.value(QStringLiteral("thumb_path")).toString();
  media.gifPath = text.value(QStringLiteral("gif_path")).toString();
  media.hasGifKey = text.contains(QStringLiteral("gif_key"));
  return media;
}

// Starts the stored row's thumbnail download; its paths reach the record afterwards.
void fetchRowThumbnail(BVScheduleModel* model, const BVScheduleModel::RecordPtr& record,
                       const scheduleentry::Pending& pending) {
  // Does nothing without a stored row or a download service; the record then simply keeps no
  // thumbnail. The callbacks hold the record by shared pointer, so it outlives a list that drops
  // it, but hold the model only weakly.
  const auto row = model->getChatObject(record);
  const auto servicer = std::dynamic_pointer_cast<filetransfer::DNMRIMDownloadFileServicer>(
      DNMRIMSystem::defaultIMSystem().getDownloadFileServicerWithAccountName(
          LoginManager::instance().loginAccountName()));
  if (!row || !servicer) return;
  QPointer<BVScheduleModel> weak(model);
  servicer->downLoadThumbPhotoByMessageModel(
      row, [weak, record, pending](const std::optional<QByteArray>&, int state, const QString&) {
        if (state != 1) return;
        // The row holds its new paths now; read off the GUI thread, applied on it, where the lists
        // read their records.
        platform::DispatchQueue::global()->async([weak, record, pending] {
          if (!weak) return;
          // The row is read again because the paths are taken from what is stored after the
          // download, not from the row object handed to the servicer.
          const auto stored = storedMediaOf(weak->getChatObject(record));
          if (!stored) return;
          platform::DispatchQueue::main()->async(
              [record, pending, stored] { scheduleentry::applyStoredPaths(*record, pending, *stored); });
        });
      });
}

}  // namespace

// Returns null when the entry has no message object, its topic names neither a group nor another
// user, or the user's room can't be had; callers skip such entries. The order of the steps
// matters: isGroup and globalId must be set before setupUIModel, which looks up the stored row by
// them, and isRepeat before the date line and pendingUntil, which choose by it.
BVScheduleModel::RecordPtr BVScheduleModel::createMeDetailMessage(const QJsonObject& entry) {
  const QJsonValue messageValue = entry.value(QStringLiteral("message"));
  if (!messageValue.isObject()) return nullptr;
  const QJsonObject message = messageValue.toObject();
  const QString login = LoginManager::instance().loginAccountName();
  const scheduleentry::Topic topic =
      scheduleentry::parseTopic(message.value(QStringLiteral("topic")).toString(), login);
  auto record = std::make_shared<BVMeDetailMessageUIModel>();
  if (topic.kind == scheduleentry::Topic::Kind::Group) {
    record->chatRoomKey = QString::number(topic.groupId);
    record->isGroup = true;
    // A group not stored locally still gives a record, only without name and photo, whereas a user
    // without a contact gives none.
    if (const auto group = GroupInfo::readByGroupID(topic.groupId)) {
      record->photoKey = group->photoKey;
      record->displayName = group->groupName;
    }
  } else if (topic.kind == scheduleentry::Topic::Kind::User) {
    const auto queue = DataBaseManager::instance().getDBQueue();
    if (!queue) return nullptr;
    ChatRoomPtr room;
    // Contact and room are made in one block on the same connection, the contact first. The room
    // is handed out by reference and read right afterwards, so this relies on inDatabase finishing
    // the block before it returns.
    queue->inDatabase([&](database::Connection& db) {
      Contact::autoAddContact(topic.accountName, std::nullopt, db);
      room = ChatRoom::getOrCreateChatRoomByAccountName(topic.accountName, 0, db);
    });
    if (!room || !room->ownContact) return nullptr;
    record->chatRoomKey = room->ownContact->accountName;
    record->photoKey = room->ownContact->photoKey;
    record->displayName = room->ownContact->searchKey();
  } else {
    return nullptr;
  }
  record->globalId = numberOf(entry.value(QStringLiteral("globalId")));
  record->uuid = entry.value(QStringLiteral("id")).toVariant().toString();
  const QJsonValue createTime = entry.value(QStringLiteral("createTime"));
  if (createTime.isDouble()) record->sortNumber = createTime.toDouble();
  // Only the number 1 or the text "1" marks a repetition; a missing field compares unequal to 1
  // and counts as a single sending.
  record->isRepeat = numberOf(entry.value(QStringLiteral("isRepeat"))) == 1;
  // A global id means the service has already sent the message. The same test decides in
  // setupUIModel whether a stored row is looked for.
  record->bRead = record->globalId.has_value();
  // The payload is JSON held as text inside the message. If it can't be parsed the object is
  // empty: fillContent then sets the kind to -1 and no content, but the record is still listed
  // with its conversation and date.
  const QJsonObject payload =
      QJsonDocument::fromJson(message.value(QStringLiteral("payload")).toString().toUtf8()).object();
  setupUIModel(record, payload);
  setupUIModelSubString(record, entry);
  if (record->isRepeat) setupUIModelRepeatString(record, entry);
  record->pendingUntil = scheduleentry::pendingUntil(*record, entry);
  return record;
}

void BVScheduleModel::setupUIModel(const RecordPtr& record, const QJsonObject& payloadDict) {
  if (!record) return;
  // The callback is used only for encrypted content. Returning nullopt for an empty key or an
  // empty result makes decodeContent give up, so the record gets its kind but no text or keys.
  const auto content = scheduleentry::decodeContent(
      payloadDict, [](const QString& userId, const QString& text, const QString& key) -> std::optional<QString> {
        const QString aes = HashKey::getGroupAESByAccountName(userId);
        if (aes.isEmpty()) return std::nullopt;
        const QString plain = HashKey::decodeStr(text, key, aes);
        if (plain.isEmpty()) return std::nullopt;
        return plain;
      });
  // Left empty for an unsent message and for a sent one whose row is not found. In the second case
  // fillContent sets no thumbnail and asks for no download.
  std::optional<scheduleentry::StoredMedia> stored;
  if (record->globalId) stored = storedMediaOf(getChatObject(record));
  const scheduleentry::Pending pending = scheduleentry::fillContent(*record, payloadDict, content, stored);
  // fillContent only reports what is missing; the download starts here and fills the record later,
  // so the record is returned and can be shown before its thumbnail path is known.
  if (pending.thumbDownload) fetchRowThumbnail(this, record, pending);
}

// Takes the clock here and passes it on, so that scheduleentry::subString depends on its arguments
// for the present time.
void BVScheduleModel::setupUIModelSubString(const RecordPtr& record, const QJsonObject& dict) {
  if (record) record->subString = scheduleentry::subString(*record, dict, QDateTime::currentDateTime());
}

void BVScheduleModel::setupUIModelRepeatString(const RecordPtr& record, const QJsonObject& dict) {
  if (record) record->repeatString = scheduleentry::repeatString(dict);
}

// Finds the row of a sent message by global id, in the group or the single chat table according to
// isGroup. Null for an unsent record, without a database queue, or when no row matches.
std::shared_ptr<MessageProtocol> BVScheduleModel::getChatObject(const RecordPtr& record) {
  if (!record || !record->globalId) return nullptr;
  const auto queue = DataBaseManager::instance().getDBQueue();
  if (!queue) return nullptr;
  std::shared_ptr<MessageProtocol> row;
  // Copied before the block so that the database work does not read the record, which the GUI
  // thread may be changing.
  const qint64 globalId = *record->globalId;
  const bool group = record->isGroup;
  queue->inDatabase([&](database::Connection& db) {
    if (group)
      row = GroupChat::readByGlobalID(globalId, 1, db);
    else
      row = Chat::readByGlobalID(globalId, 1, db);
  });
  return row;
}

// Falls back to the account name when no contact is stored, so the loader always gets a name to
// draw from. The completion goes to the loader, not to the database step.
void BVScheduleModel::getAvatarImage(const QString& accountName, const QString& photoKey, const QSize& viewSize,
                                     std::function<void(const QImage& image)> completion) {
  // The name the initials are made of: the stored contact's (its retained-message name is the
  // same record's search key).
  // Read off the GUI thread; the loader is asked on the main queue, as its views are.
  platform::DispatchQueue::global()->async([accountName, photoKey, viewSize, completion] {
    const ContactPtr contact = Contact::readByAccountName(accountName);
    const QString displayName = contact ? contact->searchKey() : accountName;
    platform::DispatchQueue::main()->async([accountName, photoKey, viewSize, displayName, completion] {
      filetransfer::AvatarLoader::instance().getUserAvatarImage(accountName, photoKey, viewSize, displayName,
                                                                completion);
    });
  });
}

// The caller already has the group's name, so unlike getAvatarImage there is no database read and
// the loader is asked directly on the calling thread.
void BVScheduleModel::getGroupImage(qint64 groupId, const QString& photoKey, const QSize& viewSize,
                                    const QString& groupName, std::function<void(const QImage& image)> completion) {
  filetransfer::AvatarLoader::instance().getGroupImage(groupId, photoKey, viewSize, groupName, std::move(completion));
}
