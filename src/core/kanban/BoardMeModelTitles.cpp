// BoardMeModel: one item from a kanban object, the title of a kanban without one, the default
// titles the service gives and the account's title cache. All on the model's queue.
#include <QDateTime>

#include "core/api/ApiTypes.h"
#include "core/api/calls/BoardCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "core/kanban/BoardMeModel.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"

namespace {

const QString kDefaultTitleKey = QStringLiteral("Kanban");
const QString kDataKey = QStringLiteral("data");
constexpr qint64 kStatusSuccess = 1;
// A cached title this many calendar days old is shown and asked again.
constexpr qint64 kTitleCheckDays = 2;

double nowSeconds() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// The whole part must be a number that fits qint64. "34" gives 34, while "", "34a" or an
// overflowing number gives none, which keeps an unreadable id apart from a real 0.
std::optional<qint64> roomPart(const QString& part) {
  bool ok = false;
  const qint64 value = part.toLongLong(&ok);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

// Null comes from two places: an object KanbanData can't be made from, and a kanban whose title
// can't be resolved. Callers must leave such entries out, since published items need their data.
BoardMeCellItemPtr BoardMeModel::createCellItem(const QJsonObject& object) {
  const KanbanDataPtr data = KanbanData::initWithData(object);
  if (!data) return nullptr;
  auto item = std::make_shared<BoardMeCellItem>();
  item->data = data;
  item->setLastLogTimeNumber(data->lastLogTime);
  item->favorite = data->favorite;
  QString title = data->title;
  // Only an untitled kanban goes through the room lookup. One with its own title keeps checkName
  // false, so applyTitles never overwrites that title.
  if (title.isEmpty()) {
    const std::optional<QString> resolved = resolveRoomTitle(*data, item->checkName);
    if (!resolved) return nullptr;
    title = *resolved;
  }
  item->topString = title;
  // Both copies of the title must be set together: applyTitles compares only topString to decide
  // whether an item needs changing.
  data->displayTitle = title;
  if (data->background && *data->background != 0) {
    const QString name = BoardMeCellItem::backgroundImageName(*data->background);
    const BoardMeCellItem::DisplayServices services = BoardMeCellItem::displayServices();
    if (!name.isNull() && services.namedImage) item->bgImage = services.namedImage(name);
  }
  return item;
}

// Tries the local database first and falls back to cachedTitle. An id without "-" is looked up as
// a group, one with "-" is split into user ids. With own id 12, "12-34" takes the name of contact
// 34; "34-56" takes both names joined by "-", and needs both contacts to be found.
std::optional<QString> BoardMeModel::resolveRoomTitle(const KanbanData& kanban, bool& checkName) {
  const QString& roomId = kanban.roomId;
  if (roomId.isEmpty()) {
    DLogDebug("不合法的room id %@", roomId);
    return std::nullopt;
  }
  const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(accountName_);
  if (!roomId.contains(QLatin1Char('-'))) {
    GroupInfoPtr group;
    if (const std::optional<qint64> groupId = roomPart(roomId); groupId && pool)
      pool->inDatabase([&](database::Connection& db) { group = GroupInfo::readByGroupID(groupId, db); });
    if (group) return group->searchKey();
    // Reached when the group isn't in the database, but also when the id is not a number or there
    // is no database pool.
    return cachedTitle(roomId, checkName);
  }
  const qint64 own = LoginManager::instance().user_id();
  bool userInRoom = false;
  QList<qint64> others;
  // Parts that are not numbers are dropped, and the own id only sets the flag, so it can't supply
  // the title of the user's own room.
  for (const QString& part : roomId.split(QLatin1Char('-'))) {
    const std::optional<qint64> id = roomPart(part);
    if (id && *id == own)
      userInRoom = true;
    else if (id)
      others << *id;
  }
  // Contacts keep the order of the ids in the room id, and ids without a stored contact are
  // skipped. That order decides which name comes first in a joined title.
  QList<ContactPtr> contacts;
  if (pool && !others.isEmpty()) {
    pool->inDatabase([&](database::Connection& db) {
      for (const qint64 id : others)
        if (ContactPtr contact = Contact::readByUserID(id, db)) contacts << contact;
    });
  }
  if (userInRoom) {
    // The first contact found names the room, even if the room id lists more than one other user.
    if (!contacts.isEmpty()) return contacts.first()->searchKey();
    return cachedTitle(roomId, checkName);
  }
  // A kanban shared with the user from a room of two others.
  if (contacts.size() == 2)
    return platform::stringWithFormat("%@-%@", contacts.at(0)->searchKey(), contacts.at(1)->searchKey());
  return cachedTitle(roomId, checkName);
}

// Sets checkName but never clears it, so the caller must pass it in as false. A room without an
// entry gets the localized default title and is marked at once.
QString BoardMeModel::cachedTitle(const QString& roomId, bool& checkName) {
  const kanban::TitleCache& cache = titleCache();
  const auto entry = cache.constFind(roomId);
  if (entry == cache.constEnd()) {
    checkName = true;
    return foundation::localized(kDefaultTitleKey);
  }
  // An entry without a valid date counts as old. One dated the 1st is used unmarked on the 2nd (1
  // day); on the 3rd the count reaches 2 and it is marked, though its title is still shown.
  if (!entry->date.isValid() || MiscUtil::daysBetweenDate(static_cast<double>(entry->date.toMSecsSinceEpoch()) / 1000.0,
                                                          nowSeconds()) >= kTitleCheckDays)
    checkName = true;
  return entry->title;
}

void BoardMeModel::getKanbanTitleFromRoomIDS(const QStringList& roomIds) {
  if (roomIds.isEmpty()) return;
  const std::optional<Credentials> account = credentials();
  if (!account) return;
  std::weak_ptr<BoardMeModel> weak = weak_from_this();
  api::BoardCalls::instance().board_getKanbanDefaultNameWithUserID(
      QVariant(account->userId), account->userName, account->token, roomIds,
      [weak](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const auto self = weak.lock();
        if (!self || error) return;
        // The cache belongs to the model's queue, so the reply moves there before it is read. The
        // task captures the weak pointer again, so a waiting task doesn't keep the model alive.
        self->queue_->async([weak, data] {
          const auto model = weak.lock();
          // The account may have changed while the request was under way; without credentials for
          // this model's account the reply is dropped before the title cache is written.
          if (!model || !model->credentials()) return;
          const QJsonValue titles = data.object().value(kDataKey);
          if (api::replyStatus(data.json) != kStatusSuccess || !titles.isArray() || titles.toArray().isEmpty()) return;
          model->handleDefaultTitles(titles.toArray());
        });
      });
}

void BoardMeModel::handleDefaultTitles(const QJsonArray& titles) {
  // The card copy dialog keeps titles in the same file: start from what is there now.
  titleCache_ = kanban::storeDefaultTitles(accountName_, titles);
  titleCacheUpdateDone();
}

void BoardMeModel::titleCacheUpdateDone() {
  // The published items are the GUI thread's: the new titles are applied there.
  std::weak_ptr<BoardMeModel> weak = weak_from_this();
  // The capture copies the cache here, on the model's queue. The GUI thread then reads its own
  // copy, while titleCache_ may already be replaced by a later reply.
  platform::DispatchQueue::main()->async([weak, cache = titleCache()] {
    if (const auto self = weak.lock()) self->applyTitles(cache);
  });
}

void BoardMeModel::applyTitles(const kanban::TitleCache& cache) {
  // Before the first publish there is nothing to update. The titles still sit in titleCache_,
  // where the next items built will find them.
  if (!kanbanDatas_) return;
  bool changed = false;
  for (const BoardMeCellItemPtr& item : *kanbanDatas_) {
    // Only marked items take a service title. The mark stays set afterwards, so a later reply can
    // change the same item again.
    if (!item || !item->checkName || !item->data) continue;
    const auto entry = cache.constFind(item->data->roomId);
    if (entry == cache.constEnd() || entry->title == item->topString) continue;
    // The items are shared pointers and are changed in place; the list and its order stay, as
    // sorting doesn't depend on titles.
    item->topString = entry->title;
    item->data->displayTitle = entry->title;
    changed = true;
  }
  // One notification covers all changed items, and none is sent when each title was already the
  // one shown.
  if (changed) notifyBoardsUpdate(*kanbanDatas_);
}

// The file is read once, on first use; after that handleDefaultTitles replaces the copy in memory.
// The reference must not be kept across that replacement or used off the model's queue.
kanban::TitleCache& BoardMeModel::titleCache() {
  if (!titleCache_) titleCache_ = kanban::readTitleCache(accountName_);
  return *titleCache_;
}
