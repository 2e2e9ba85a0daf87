#include "core/kanban/CardData.h"

#include <QJsonValue>

#include "core/database/records/RecordSupport.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/kanban/CardContentCipher.h"
#include "core/kanban/KanbanData.h"
#include "core/kanban/KanbanJson.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

// Builds one record per object element of the value when it is a list.
template <typename Ptr, typename Make>
QList<Ptr> listOf(const QJsonObject& data, const QString& key, Make make) {
  QList<Ptr> list;
  const QJsonValue value = data.value(key);
  if (!value.isArray()) return list;
  const QJsonArray array = value.toArray();
  list.reserve(array.size());
  for (const QJsonValue& element : array) list.append(make(element.toObject()));
  return list;
}

struct Assignee {
  QString userName;
  qint64 userId = 0;
  QString customId;
};

// The entry's values as counted: a text name, a numeric id, the custom id as text (a number as
// its decimal text); nothing when the name is empty or the id missing.
std::optional<Assignee> assigneeOf(const QJsonValue& entry) {
  const QJsonObject object = entry.toObject();
  Assignee assignee;
  assignee.userName = kanban::json::text(object, "userName");
  // Only a JSON number counts as the id here, not a text of digits.
  const QJsonValue idValue = object.value(QStringLiteral("userId"));
  const std::optional<qint64> userId = idValue.isDouble() ? kanban::json::integer(object, "userId") : std::nullopt;
  if (assignee.userName.isEmpty() || !userId) return std::nullopt;
  assignee.userId = *userId;
  assignee.customId = foundation::stringExistForKey(object, QStringLiteral("customId"));
  return assignee;
}

// The signed-in account as an assignee: made in memory, never stored.
ContactPtr ownContact(const QString& loginName, const Assignee& assignee) {
  auto contact = std::make_shared<Contact>();
  contact->customID = assignee.customId;
  contact->accountName = loginName;
  const QString displayName = LoginManager::instance().loginDisplayName();
  contact->displayName = displayName;
  contact->setSearchKey(displayName);
  const qint64 ownId = LoginManager::instance().user_id();
  if (ownId >= 0) contact->userId = ownId;
  contact->photoKey = AccountPreferenceManager::instance().getPhotoKeyByAccountName(loginName);
  contact->setID(-1);
  return contact;
}

// Another assignee: added as a non-friend contact when unknown, then read back.
ContactPtr storedContact(const Assignee& assignee, database::Connection& db) {
  // The same name checks as the kanban's viewers pass before a row is made for them.
  if (!BoardViewerData::acceptsUserName(assignee.userName)) return nullptr;
  Contact::autoAddContact(assignee.userName, assignee.userId, assignee.customId, db);
  return Contact::readByAccountName(assignee.userName, db);
}

QList<ContactPtr> resolveAssignees(const QJsonArray& delegates) {
  const QString loginName = LoginManager::instance().loginAccountName();
  QList<std::optional<Assignee>> entries;
  bool needsDatabase = false;
  for (const QJsonValue& entry : delegates) {
    entries.append(assigneeOf(entry));
    if (entries.last() && entries.last()->userName != loginName) needsDatabase = true;
  }
  // One visit of the queue for all of the card's other assignees, in their order.
  QList<ContactPtr> stored(entries.size());
  if (needsDatabase) {
    records::inWriteQueue([&](database::Connection& db) {
      for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i] && entries[i]->userName != loginName) stored[i] = storedContact(*entries[i], db);
    });
  }
  QList<ContactPtr> contacts;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    if (!entries[i]) continue;
    const ContactPtr contact = entries[i]->userName == loginName ? ownContact(loginName, *entries[i]) : stored[i];
    if (contact) contacts.append(contact);
  }
  return contacts;
}

}  // namespace

CardDataPtr CardData::initWithData(const QJsonObject& data) {
  auto card = std::make_shared<CardData>();
  card->cardId = kanban::json::integer(data, "cardId");
  card->boardId = kanban::json::integer(data, "boardId");
  card->roomId = kanban::json::text(data, "roomId");
  card->title = kanban::json::text(data, "title");
  card->color = kanban::json::integer(data, "color");
  card->position = kanban::json::number(data, "position");
  card->expire = kanban::json::integer(data, "expire");
  card->creatorId = kanban::json::integer(data, "creatorId");
  card->creatorName = kanban::json::text(data, "creatorName");
  card->createTime = kanban::json::integer(data, "createTime");
  card->delegates = data.value(QStringLiteral("delegates")).toArray();
  card->archiveTime = kanban::json::integer(data, "archiveTime");
  card->lastLogTime = kanban::json::integer(data, "lastLogTime");
  if (card->delegates.isEmpty()) card->delegates = data.value(QStringLiteral("delegate")).toArray();
  card->delegateContacts = resolveAssignees(card->delegates);
  card->isArchive = kanban::json::integer(data, "isArchive");
  card->replys = listOf<CardReplyPtr>(data, QStringLiteral("reply"), CardReply::initWithData);
  card->cardFiles = listOf<CardFileDataPtr>(data, QStringLiteral("files"), CardFileData::initWithJSONDic);
  card->modifyTime = kanban::json::integer(data, "modifyTime");
  card->payload = kanban::json::text(data, "payload");
  card->tags = listOf<BoardTagPtr>(data, QStringLiteral("tags"), BoardTag::initWithData);
  card->checkList = listOf<CardTodoPtr>(data, QStringLiteral("checklist"), CardTodo::initWithData);
  if (const QJsonValue counts = data.value(QStringLiteral("checklistCount")); counts.isObject()) {
    card->checklistCount = kanban::json::integer(counts.toObject(), "total");
    card->checklistFinishedCount = kanban::json::integer(counts.toObject(), "checked");
  }
  // A number is taken as its decimal text, the form the service otherwise sends.
  card->coverObjectID = foundation::stringExistForKey(data, QStringLiteral("coverObject"));
  return card;
}

bool CardData::isEqual(const CardData& other) const {
  if (this == &other) return true;
  return cardId && other.cardId && *cardId == *other.cardId;
}

std::optional<int> CardData::coverColor() const {
  if (coverObjectID.isEmpty() || coverObjectID.size() > 2) return std::nullopt;
  bool ok = false;
  const int number = coverObjectID.toInt(&ok);
  if (!ok || number == 0) return std::nullopt;
  return number;
}

QString CardData::coverPictureID() const {
  return coverObjectID.size() >= 3 ? coverObjectID : QString();
}

QString CardData::displayPayload() {
  if (!cachedDisplayPayload.isEmpty()) return cachedDisplayPayload;
  const QString text = CardContentCipher::decodePayload(payload, roomId);
  if (!text.isNull()) cachedDisplayPayload = text;
  return text;
}
