/*
 * Turns a service reply into a kanban record, decides what the signed-in user is to it, and works
 * out the title and contacts to show. initWithData parses first and derives userType last, because
 * that step needs roomId and the viewers already filled in. fillDisplayTitle works on such a
 * finished record: it tries the room's group or people in the local database, then the title
 * cache, and otherwise keeps the localized default. Group look-ups share readRoomGroup, which asks
 * for the signed-in account's database on every call, so the answer depends on who is signed in at
 * that moment.
 */
#include "core/kanban/KanbanData.h"

#include <QJsonArray>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/kanban/KanbanJson.h"
#include "core/kanban/KanbanTitleCache.h"
#include "core/session/LoginManager.h"

namespace {

namespace json = kanban::json;

constexpr const char* kDefaultTitleKey = "Kanban";

// The room's group id: a group room id is its decimal group id.
std::optional<qint64> groupIdOfRoom(const QString& roomId) {
  bool ok = false;
  const qint64 id = roomId.toLongLong(&ok);
  // The whole text has to be a number: "42" gives 42, while "12-34" and an empty id give none.
  return ok ? std::optional<qint64>(id) : std::nullopt;
}

// The user ids of a one-to-one room id, in order; parts that are no number are left out.
QList<qint64> userIdsOfRoom(const QString& roomId) {
  QList<qint64> ids;
  if (roomId.isEmpty()) return ids;
  // "12-34" gives 12 and 34 in that order, and "12-x" gives only 12. The order matters because
  // fillDisplayTitle names the room after the first person found.
  for (const QString& part : roomId.split(QLatin1Char('-'))) {
    bool ok = false;
    const qint64 id = part.toLongLong(&ok);
    if (ok) ids.append(id);
  }
  return ids;
}

// The group of a group room in the signed-in account's database, or none.
GroupInfoPtr readRoomGroup(const QString& roomId) {
  const std::optional<qint64> groupId = groupIdOfRoom(roomId);
  const QString account = LoginManager::instance().loginAccountName();
  if (!groupId || account.isEmpty()) return nullptr;
  const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account);
  if (!pool) return nullptr;
  GroupInfoPtr group;
  // The callback fills the local variable by reference, so group is read only after inDatabase has
  // returned.
  pool->inDatabase([&](database::Connection& db) { group = GroupInfo::readByGroupID(groupId, db); });
  return group;
}

BoardDataPtr boardFromData(const QJsonObject& data) {
  auto board = std::make_shared<BoardData>();
  board->boardId = json::integer(data, "boardId");
  board->position = json::number(data, "position");
  board->title = json::text(data, "title");
  board->cardCount = json::integer(data, "cardCount");
  return board;
}

bool containsContact(const QList<ContactPtr>& contacts, const Contact& contact) {
  for (const ContactPtr& listed : contacts)
    if (listed && listed->isEqual(contact)) return true;
  return false;
}

}  // namespace

KanbanDataPtr KanbanData::initWithData(const QJsonObject& data) {
  auto kanban = std::make_shared<KanbanData>();
  kanban->kanbanId = json::integer(data, "kanbanId");
  kanban->background = json::integer(data, "background");
  kanban->roomId = json::text(data, "roomId");
  kanban->coverObject = json::text(data, "coverObject");
  kanban->isGroup = !kanban->roomId.isNull() && !kanban->roomId.contains(QLatin1Char('-'));
  kanban->cardCount = json::integer(data, "cardCount");
  kanban->expireCardCount = json::integer(data, "expireCardCount");
  kanban->lastLogTime = json::integer(data, "lastLogTime");
  kanban->storedReadLogTime = json::integer(data, "readLogTime");
  kanban->storedReadTime = json::integer(data, "readTime");
  kanban->favorite = json::flag(data, "favorite");
  kanban->title = json::text(data, "title");

  const QJsonValue boards = data.value(QStringLiteral("board"));
  if (boards.isArray()) {
    for (const QJsonValue& entry : boards.toArray())
      if (entry.isObject()) kanban->board.append(boardFromData(entry.toObject()));
  }
  const QJsonValue viewers = data.value(QStringLiteral("viewer"));
  if (viewers.isArray()) {
    for (const QJsonValue& entry : viewers.toArray())
      if (entry.isObject()) kanban->viewer.append(BoardViewerData::initWithData(entry.toObject()));
  }

  const qint64 me = LoginManager::instance().user_id();
  if (kanban->isGroup) {
    // Finding the group in the account's own database is what counts as membership here; the reply
    // itself is not asked.
    if (readRoomGroup(kanban->roomId)) kanban->userType = 1;
  } else if (userIdsOfRoom(kanban->roomId).contains(me)) {
    kanban->userType = 1;
  }
  // Viewers are consulted only when the room gave no membership, so a member who is also listed as
  // a viewer stays 1. The first entry with the user's id decides.
  if (kanban->userType == 0) {
    for (const BoardViewerDataPtr& viewer : std::as_const(kanban->viewer)) {
      if (viewer->userId && *viewer->userId == me) {
        kanban->userType = viewer->editAuth ? 2 : 3;
        break;
      }
    }
  }
  return kanban;
}

bool KanbanData::haveNewActivity() const {
  // A missing read time counts as 0, so a kanban never read is new as soon as lastLogTime is
  // positive. Equal times are not new: read at 500 with the last log at 500 gives false.
  return lastLogTime && readTime() < *lastLogTime;
}

bool KanbanData::haveNewLogActivity() const {
  return lastLogTime && readLogTime() < *lastLogTime;
}

bool KanbanData::kanbanCanEdit() const {
  if (userType != 1) return false;
  if (!isGroup) return true;
  const GroupInfoPtr group = readRoomGroup(roomId);
  if (!group) return true;
  // An absent ban_expired_time counts as 0, meaning no ban; a value above 0 blocks editing.
  return group->ban_expired_time.value_or(0) <= 0;
}

void KanbanData::fillDisplayTitle(KanbanData& kanban, TitleRule rule) {
  const QString defaultTitle = foundation::localized(QString::fromLatin1(kDefaultTitleKey));
  QString displayTitle = defaultTitle;
  QList<ContactPtr> mentions;
  LoginManager& login = LoginManager::instance();
  const QString account = login.loginAccountName();

  if (!kanban.roomId.contains(QLatin1Char('-'))) {
    if (const GroupInfoPtr group = readRoomGroup(kanban.roomId)) {
      // The kanban's own title wins over the group's searchKey, but either is used only once the
      // group has been found.
      displayTitle = kanban.title.isEmpty() ? group->searchKey() : kanban.title;
      for (const ContactPtr& member : group->getMemberUsers())
        if (member) mentions.append(member);
    }
  } else {
    const qint64 me = login.user_id();
    const auto pool =
        account.isEmpty() ? nullptr : DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account);
    QList<ContactPtr> peers;
    bool withMe = false;
    if (pool) {
      for (const qint64 userId : userIdsOfRoom(kanban.roomId)) {
        if (userId == me) {
          // The user's own id yields no peer and no mention; it is only remembered for the title
          // rule below.
          withMe = true;
          continue;
        }
        ContactPtr peer;
        pool->inDatabase([&](database::Connection& db) { peer = Contact::readByUserID(userId, db); });
        if (!peer) continue;
        peers.append(peer);
        mentions.append(peer);
      }
    }
    // For room "12-34" and user 12, the title falls back to the searchKey of 34. For user 56 both
    // people are peers: Board names the room after 12, while Card leaves the default in place.
    if (!peers.isEmpty() && (withMe || rule == TitleRule::Board))
      displayTitle = kanban.title.isEmpty() ? peers.first()->searchKey() : kanban.title;
  }

  for (const BoardViewerDataPtr& viewer : std::as_const(kanban.viewer)) {
    const ContactPtr& contact = viewer->contact;
    // A viewer who is already listed as a member or peer is not offered twice.
    if (!contact || containsContact(mentions, *contact)) continue;
    if (rule == TitleRule::Board && contact->accountName == account) continue;
    mentions.append(contact);
  }

  // The cache is the last resort, read only while the title still equals the default. A cached
  // entry with an empty title changes nothing.
  if (displayTitle == defaultTitle && !account.isEmpty()) {
    const kanban::TitleCache cache = kanban::readTitleCache(account);
    const auto cached = cache.constFind(kanban.roomId);
    if (cached != cache.constEnd() && !cached->title.isEmpty()) displayTitle = cached->title;
  }
  kanban.displayTitle = displayTitle;
  kanban.mentionUsers = mentions;
}
