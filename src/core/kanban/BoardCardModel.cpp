#include "core/kanban/BoardCardModel.h"

#include <QHash>

#include "core/api/calls/BoardCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/groups/GroupInfo.h"
#include "core/kanban/BoardCardModelSupport.h"
#include "core/kanban/CardItems.h"
#include "core/rooms/ChatRoom.h"
#include "core/settings/AccountPreferenceManager.h"

using boardcard::Login;
using boardcard::onMain;

namespace {

// The parts of a one-to-one room id as numbers; a part that is no number reads as 0.
QList<qint64> roomParts(const QString& roomId) {
  QList<qint64> parts;
  for (const QString& part : roomId.split(QLatin1Char('-'))) parts << part.toLongLong();
  return parts;
}

std::optional<qint64> groupIdOf(const QString& roomId) {
  bool ok = false;
  const qint64 id = roomId.toLongLong(&ok);
  return ok ? std::optional<qint64>(id) : std::nullopt;
}

// The signed-in account as a contact made in memory, never stored.
ContactPtr ownContact(const Login& login) {
  auto own = std::make_shared<Contact>();
  own->accountName = login.accountName;
  own->displayName = login.displayName;
  own->setSearchKey(login.displayName);
  own->userId = login.userId;
  return own;
}

// Adds the account as a non-friend contact when unknown and reads it back, inside the account's
// database queue; null when it cannot be read.
ContactPtr addAndRead(const QString& name, std::optional<qint64> userId, const QString& customId, bool withCustomId) {
  ContactPtr found;
  // Names from the service become contact rows only when they are account names.
  if (!BoardViewerData::acceptsUserName(name)) return found;
  const auto queue = DataBaseManager::instance().getDBQueue();
  if (!queue) return found;
  queue->inDatabase([&](database::Connection& db) {
    if (withCustomId)
      Contact::autoAddContact(name, userId, customId, db);
    else
      Contact::autoAddContact(name, userId, db);
    found = Contact::readByAccountName(name, db);
  });
  return found;
}

// The assignees of the detail reply as contacts: the signed-in account made in memory with its
// photo key, every other entry added and read back.
QList<ContactPtr> delegateContactsOf(const QJsonObject& data, const Login& login) {
  QJsonValue list = data.value(QStringLiteral("delegates"));
  if (!list.isArray() || list.toArray().isEmpty()) list = data.value(QStringLiteral("delegate"));
  QList<ContactPtr> contacts;
  for (const QJsonValue& value : list.toArray()) {
    const QJsonObject entry = value.toObject();
    const QJsonValue name = entry.value(QStringLiteral("userName"));
    const QJsonValue userId = entry.value(QStringLiteral("userId"));
    if (!name.isString() || !userId.isDouble()) continue;
    const QJsonValue custom = entry.value(QStringLiteral("customId"));
    const QString customId = custom.isString()   ? custom.toString()
                             : custom.isDouble() ? QString::number(custom.toInteger())
                                                 : QString();
    if (name.toString() == login.accountName) {
      ContactPtr own = ownContact(login);
      own->photoKey = AccountPreferenceManager::instance().getPhotoKeyByAccountName(login.accountName);
      contacts << own;
      continue;
    }
    if (ContactPtr contact = addAndRead(name.toString(), userId.toInteger(), customId, !customId.isEmpty()))
      contacts << contact;
  }
  return contacts;
}

}  // namespace

BoardCardModel::BoardCardModel(QObject* parent) : DNMRBaseModel(parent) {}

BoardCardModel::~BoardCardModel() = default;

void BoardCardModel::setCard(const CardDataPtr& newCard) {
  if (newCard == card) return;
  dataSource.clear();
  dataSourceEpoch_ = 0;
  card = newCard;
}

// ---------------------------------------------------------------- Kanban

void BoardCardModel::getKanbanInfoWithRoomId(const QString& roomId) {
  if (loadingData) return;
  const Login login = boardcard::login();
  if (!login.complete || roomId.isEmpty()) return;
  notifyDataLoading(true);
  QPointer<BoardCardModel> weak(this);
  api::BoardCalls::instance().board_getKanbanInfoWithUserID(
      login.userIdValue(), login.accountName, login.token, roomId,
      [weak](const api::ReplyData& reply, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        // The kanban and its title are built here: both read the database.
        KanbanDataPtr built;
        const QJsonValue data = reply.object().value(QStringLiteral("data"));
        if (boardcard::succeeded(reply, error) && data.isObject()) {
          built = KanbanData::initWithData(data.toObject());
          if (built) getKanbanDisplayTitle(*built);
        }
        onMain(weak, [built](BoardCardModel& model) {
          model.notifyDataLoading(false);
          if (!built) return;
          model.kanban = built;
          if (model.updateKanbanData) model.updateKanbanData(built);
        });
      });
}

void BoardCardModel::getKanbanDisplayTitle(KanbanData& kanban) {
  KanbanData::fillDisplayTitle(kanban, KanbanData::TitleRule::Card);
}

// ---------------------------------------------------------------- Card detail

void BoardCardModel::getCardDetailWithKanbanId(std::optional<qint64> kanbanId, std::optional<qint64> cardId,
                                               const QString& roomId, bool scrollToComment) {
  Q_UNUSED(roomId)  // the card's room is the kanban's
  const Login login = boardcard::login();
  // The call sends nothing without these and would never answer: refuse before going busy.
  if (!cardId || !kanbanId || !login.complete) return;
  notifyDataLoading(true);
  const quint64 epoch = ++detailEpoch_;
  std::optional<KanbanLists> lists;
  if (kanban) {
    lists.emplace();
    lists->roomId = kanban->roomId;
    for (const BoardDataPtr& board : kanban->board)
      if (board && board->boardId) lists->titles.append({*board->boardId, board->title});
  }
  QPointer<BoardCardModel> weak(this);
  api::BoardCalls::instance().board_getCardDetailWithUserID(
      login.userIdValue(), login.accountName, login.token, kanbanId, cardId,
      [weak, epoch, lists, scrollToComment](const api::ReplyData& reply, const api::HttpResponse&,
                                            const std::optional<platform::Error>& error) {
        const qint64 status = error ? 0 : api::replyStatus(reply.json);
        CardDataPtr prepared;
        const QJsonValue data = reply.object().value(QStringLiteral("data"));
        // A success without a card object names no card: the one shown stays.
        if (status == 1 && data.isObject()) prepared = handleData(data.toObject(), lists);
        onMain(weak, [prepared, status, epoch, scrollToComment](BoardCardModel& model) {
          if (prepared)
            model.publishCard(prepared, scrollToComment, epoch);
          else if (status == boardcard::kCardNotFoundStatus && model.cardNotFound)
            model.cardNotFound();
          model.notifyDataLoading(false);
        });
      });
}

CardDataPtr BoardCardModel::handleData(const QJsonObject& data, const std::optional<KanbanLists>& lists) {
  const Login login = boardcard::login();
  CardDataPtr prepared = CardData::initWithData(data);
  if (!prepared) return prepared;
  prepared->delegateContacts = delegateContactsOf(data, login);
  prepared->boardTitle = QString();
  if (lists) {
    for (const auto& [boardId, title] : lists->titles) {
      if (boardId == prepared->boardId) {
        prepared->boardTitle = title;
        break;
      }
    }
    prepared->roomId = lists->roomId;
  }
  // One add-and-read per other author, however many comments they wrote.
  QHash<QString, ContactPtr> authors;
  for (const CardReplyPtr& reply : prepared->replys) {
    if (!reply) continue;
    if (reply->creatorName == login.accountName) {
      reply->isSelfReply = true;
    } else if (authors.contains(reply->creatorName)) {
      reply->contact = authors.value(reply->creatorName);
    } else if (reply->creatorId && !reply->creatorName.isEmpty()) {
      reply->contact = addAndRead(reply->creatorName, reply->creatorId, QString(), false);
      if (reply->contact) authors.insert(reply->creatorName, reply->contact);
    }
  }
  return prepared;
}

void BoardCardModel::publishCard(const CardDataPtr& prepared, bool scrollToComment, quint64 detailEpoch) {
  // An activity page asked after this detail may already be here: it belongs to this load.
  const bool keepLog = card && card->cardId && card->cardId == prepared->cardId && dataSourceEpoch_ >= detailEpoch;
  if (keepLog) {
    card = prepared;
  } else {
    setCard(prepared);
    // No page asked since this detail was asked (one was skipped while an older one ran, or none
    // came): ask again, or the emptied list would stay empty.
    if (logEpochSent_ < detailEpoch) getBaseLog();
  }
  if (updateCardDetail) updateCardDetail(prepared, scrollToComment);
}

// ---------------------------------------------------------------- Members and user ids

QList<ContactPtr> BoardCardModel::getMemberArrayByRoomID(const QString& roomId) const {
  const Login login = boardcard::login();
  QList<ContactPtr> members;
  if (roomId.contains(QLatin1Char('-'))) {
    ContactPtr own = ownContact(login);
    own->setID(-1);
    members << own;
    for (qint64 part : roomParts(roomId)) {
      if (part == login.userId) continue;
      if (const ContactPtr other = Contact::readByUserID(part)) {
        if (const ChatRoomPtr room = ChatRoom::readByContactID(other->contactId(), 0); room && room->ownContact)
          members << room->ownContact;
      }
      break;
    }
  } else if (const GroupInfoPtr group = GroupInfo::readByGroupID(groupIdOf(roomId))) {
    for (const ContactPtr& member : group->getMemberUsers())
      if (member && member->userId) members << member;
    for (qsizetype i = 0; i < members.size(); ++i) {
      if (members[i]->accountName == login.accountName) {
        members.move(i, 0);
        break;
      }
    }
  }
  if (kanban) {
    for (const BoardViewerDataPtr& viewer : kanban->viewer)
      if (viewer && viewer->userId)
        if (const ContactPtr contact = Contact::readByUserID(viewer->userId)) members << contact;
  }
  return members;
}

QList<qint64> BoardCardModel::getUserIDArrayFromDelegates(const QJsonArray& delegates) {
  QList<qint64> ids;
  for (const QJsonValue& entry : delegates) {
    const QJsonValue id = entry.toObject().value(QStringLiteral("userId"));
    if (id.isDouble()) ids << id.toInteger();
  }
  return ids;
}

std::optional<QList<qint64>> BoardCardModel::getUserIDArrayFromDelegatesContact(
    const std::optional<QList<ContactPtr>>& contacts) {
  if (!contacts) return std::nullopt;
  QList<qint64> ids;
  for (const ContactPtr& contact : *contacts)
    if (contact && contact->userId) ids << *contact->userId;
  return ids;
}
