// CardCopyModel: making, the account values, the kanban list, publishing it, the title rule, the
// default titles and the title cache.
#include "core/kanban/CardCopyModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include "core/api/ApiTypes.h"
#include "core/api/calls/BoardCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"

namespace {

const QString kDefaultTitleKey = QStringLiteral("Kanban");
const QString kDataKey = QStringLiteral("data");
constexpr qint64 kStatusSuccess = 1;

// The whole part must be a number: "34" gives 34, while "34a" and an empty part give none.
std::optional<qint64> roomPart(const QString& part) {
  bool ok = false;
  const qint64 value = part.toLongLong(&ok);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

CardCopyModel::Ptr CardCopyModel::create() {
  auto* model = new CardCopyModel();
  if (QCoreApplication* app = QCoreApplication::instance(); app && model->thread() != app->thread())
    model->moveToThread(app->thread());
  // Work on the model's queue or a reply handler may hold the last reference for a moment, so the
  // release can happen off the model's thread. The deletion is then posted to that thread, and
  // done directly when no application exists.
  return Ptr(model, [](CardCopyModel* m) {
    if (QThread::currentThread() == m->thread() || !QCoreApplication::instance())
      delete m;
    else
      m->deleteLater();
  });
}

CardCopyModel::CardCopyModel() : queue_(platform::DispatchQueue::create(QString::fromLatin1(kQueueLabel))) {}

CardCopyModel::~CardCopyModel() = default;

// ---------------------------------------------------------------- Account values

QString CardCopyModel::userName() const {
  // The account values are read on the model's queue as well as by callers elsewhere, so each
  // getter returns a copy made under the lock.
  std::lock_guard lock(accountMutex_);
  return userName_;
}

void CardCopyModel::setUserName(const QString& userName) {
  std::lock_guard lock(accountMutex_);
  userName_ = userName;
}

QString CardCopyModel::token() const {
  std::lock_guard lock(accountMutex_);
  return token_;
}

void CardCopyModel::setToken(const QString& token) {
  std::lock_guard lock(accountMutex_);
  token_ = token;
}

std::optional<qint64> CardCopyModel::user_id() const {
  std::lock_guard lock(accountMutex_);
  return userId_;
}

void CardCopyModel::setUser_id(std::optional<qint64> userId) {
  std::lock_guard lock(accountMutex_);
  userId_ = userId;
}

std::optional<CardCopyModel::Credentials> CardCopyModel::credentials() const {
  // One lock covers the three values, so a setter running at the same time cannot change one of
  // them halfway through the copy.
  std::lock_guard lock(accountMutex_);
  if (!userId_ || *userId_ <= 0 || token_.isEmpty() || userName_.isEmpty()) return std::nullopt;
  // The model's account must still be the signed-in one. Reply handlers call this again, which
  // drops a reply that arrives after the account has changed.
  if (LoginManager::instance().loginAccountName() != userName_) return std::nullopt;
  return Credentials{*userId_, userName_, token_};
}

// ---------------------------------------------------------------- The list

void CardCopyModel::setKanbanListUpdate(KanbanListUpdate update) {
  kanbanListUpdate_ = std::move(update);
}

void CardCopyModel::getKanbanList() {
  bool idle = false;
  // Tests and sets the flag in one step: of two calls at once only one sends a request, and a call
  // made while a list is loading does nothing.
  if (!gettingData_.compare_exchange_strong(idle, true)) return;
  const std::optional<Credentials> account = credentials();
  if (!account) {
    // No request, so no reply would ever clear the flag.
    gettingData_ = false;
    DLogInfo("getKanbanList: no signed-in account with a user id and token; nothing asked");
    return;
  }
  notifyDataLoading(true);
  std::weak_ptr<CardCopyModel> weak = weak_from_this();
  api::BoardCalls::instance().board_simpleGetAllKanban(
      QVariant(account->userId), account->userName, account->token,
      [weak](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const auto self = weak.lock();
        if (!self) return;
        // The reply is worked through on the model's own queue, because reading titles goes to the
        // database and the title cache on disk. The weak pointer is captured again so that waiting
        // work does not keep the model alive.
        self->queue_->async([weak, data, failed = error.has_value()] {
          const auto model = weak.lock();
          if (!model) return;
          const QJsonValue list = data.object().value(kDataKey);
          if (!failed && api::replyStatus(data.json) == kStatusSuccess && list.isArray() && model->credentials())
            model->handleDataArray(list.toArray());
          else
            DLogInfo("getKanbanList: the kanban list was not given; the list stays");
          // Reached after success and failure alike. A return before this point on a living model
          // would block later getKanbanList calls for good.
          model->gettingData_ = false;
          model->notifyDataLoading(false);
        });
      });
}

void CardCopyModel::handleDataArray(const QJsonArray& array) {
  KanbanList list;
  // Runs parallel to `list`: entry i tells whether kanban i shows only the default title, so both
  // must be appended together.
  QList<bool> defaultTitled;
  QStringList unnamed;
  for (const QJsonValue& value : array) {
    if (!value.isObject()) continue;
    const KanbanDataPtr kanban = KanbanData::initWithData(value.toObject());
    if (!kanban) continue;
    const bool isDefault = getKanbanDisplayTitle(*kanban);
    list << kanban;
    defaultTitled << isDefault;
    // Each room is asked for once, even when several kanbans belong to it; kanbans without a room
    // id keep the default title.
    if (isDefault && !kanban->roomId.isEmpty() && !unnamed.contains(kanban->roomId)) unnamed << kanban->roomId;
  }
  if (!unnamed.isEmpty()) getKanbanTitleFromRoomIDS(unnamed);
  std::weak_ptr<CardCopyModel> weak = weak_from_this();
  // The GUI thread gets the records through shared pointers, so after this hand-over the queue
  // must not change them any more.
  platform::DispatchQueue::main()->async([weak, list, defaultTitled] {
    if (const auto self = weak.lock()) self->publish(list, defaultTitled);
  });
}

void CardCopyModel::publish(const KanbanList& list, const QList<bool>& defaultTitled) {
  // Both lists are replaced together, since applyTitles matches them by index.
  kanbanList_ = list;
  defaultTitled_ = defaultTitled;
  notifyListUpdate();
}

void CardCopyModel::notifyListUpdate() {
  if (!kanbanListUpdate_) return;
  const KanbanListUpdate update = kanbanListUpdate_;  // the callback may install another one
  // The callback gets its own list, so a publish it sets off cannot change what it is walking
  // through; the kanban records themselves are shared.
  update(KanbanList(kanbanList_));
}

// ---------------------------------------------------------------- Titles

bool CardCopyModel::getKanbanDisplayTitle(KanbanData& kanban) {
  // Sources are tried in order: the kanban's own title, the group or contact of its room, the
  // title cache, then the localised default. The result is true only for the default, which is
  // what makes handleDataArray ask the service for a name; a cached title is therefore not asked
  // for again.
  std::optional<QString> title;
  const QString& roomId = kanban.roomId;
  if (!kanban.title.isEmpty()) {
    title = kanban.title;
  } else if (!roomId.isEmpty()) {
    const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(userName());
    // A room id without a hyphen is read as a group id; one with hyphens is a list of user ids.
    if (!roomId.contains(QLatin1Char('-'))) {
      GroupInfoPtr group;
      if (const std::optional<qint64> groupId = roomPart(roomId); groupId && pool)
        pool->inDatabase([&](database::Connection& db) { group = GroupInfo::readByGroupID(groupId, db); });
      if (group) title = group->searchKey();
    } else {
      const std::optional<qint64> own = user_id();
      bool userInRoom = false;
      QList<qint64> others;
      // For room "12-34" and own id 12, userInRoom becomes true and `others` holds 34. Parts that
      // are not numbers are skipped.
      for (const QString& part : roomId.split(QLatin1Char('-'))) {
        const std::optional<qint64> id = roomPart(part);
        if (!id) continue;
        if (own && *id == *own)
          userInRoom = true;
        else
          others << *id;
      }
      ContactPtr first;
      if (pool && !others.isEmpty()) {
        pool->inDatabase([&](database::Connection& db) {
          // The first id with a contact row wins, in the order of the room id; later ones are not
          // read.
          for (const qint64 id : others) {
            if (ContactPtr contact = Contact::readByUserID(id, db)) {
              first = contact;
              break;
            }
          }
        });
      }
      // A room of two others names nobody the user talks to: it keeps the default title.
      if (userInRoom && first) title = first->searchKey();
    }
  }
  if (!title) {
    const kanban::TitleCache& cache = titleCache();
    if (const auto entry = cache.constFind(roomId);
        !roomId.isEmpty() && entry != cache.constEnd() && !entry->title.isEmpty())
      title = entry->title;
  }
  kanban.displayTitle = title.value_or(foundation::localized(kDefaultTitleKey));
  return !title.has_value();
}

void CardCopyModel::getKanbanTitleFromRoomIDS(const QStringList& roomIds) {
  if (roomIds.isEmpty()) return;
  const std::optional<Credentials> account = credentials();
  if (!account) return;
  std::weak_ptr<CardCopyModel> weak = weak_from_this();
  api::BoardCalls::instance().board_getKanbanDefaultNameWithUserID(
      QVariant(account->userId), account->userName, account->token, roomIds,
      [weak](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const auto self = weak.lock();
        // A failure is silent: the kanbans are already shown, or about to be, under their default
        // titles.
        if (!self || error) return;
        self->queue_->async([weak, data] {
          const auto model = weak.lock();
          // The account is checked again because handleDefaultTitles writes to the title file of
          // the account named by userName().
          if (!model || !model->credentials()) return;
          const QJsonValue titles = data.object().value(kDataKey);
          if (api::replyStatus(data.json) != kStatusSuccess || !titles.isArray() || titles.toArray().isEmpty()) return;
          model->handleDefaultTitles(titles.toArray());
        });
      });
}

void CardCopyModel::handleDefaultTitles(const QJsonArray& titles) {
  // The kanban list model of the account writes the same file: start from what is there now.
  titleCache_ = kanban::storeDefaultTitles(userName(), titles);
  titleCacheUpdateDone();
}

void CardCopyModel::titleCacheUpdateDone() {
  // The published kanbans are the GUI thread's: the new titles are applied there, after the
  // publish this reply followed.
  std::weak_ptr<CardCopyModel> weak = weak_from_this();
  // The cache goes along as a copy, so the GUI thread does not read titleCache_ while the queue
  // replaces it.
  platform::DispatchQueue::main()->async([weak, cache = titleCache()] {
    if (const auto self = weak.lock()) self->applyTitles(cache);
  });
}

void CardCopyModel::applyTitles(const kanban::TitleCache& cache) {
  bool changed = false;
  // Both bounds are checked because the two lists are separate containers that are matched only by
  // index.
  for (qsizetype i = 0; i < kanbanList_.size() && i < defaultTitled_.size(); ++i) {
    const KanbanDataPtr& kanban = kanbanList_.at(i);
    if (!defaultTitled_.at(i) || !kanban) continue;
    const auto entry = cache.constFind(kanban->roomId);
    // A title equal to the shown one is skipped, so a reply that brings nothing new does not
    // trigger a list update.
    if (entry == cache.constEnd() || entry->title.isEmpty() || entry->title == kanban->displayTitle) continue;
    kanban->displayTitle = entry->title;
    // The kanban now has a real name; clearing the flag keeps later title replies from replacing
    // it.
    defaultTitled_[i] = false;
    changed = true;
  }
  if (changed) notifyListUpdate();
}

kanban::TitleCache& CardCopyModel::titleCache() {
  // Read from disk on first use and then kept; handleDefaultTitles replaces it with the stored
  // result when new titles arrive.
  if (!titleCache_) titleCache_ = getCacheFromDisk();
  return *titleCache_;
}

kanban::TitleCache CardCopyModel::getCacheFromDisk() const {
  return kanban::readTitleCache(userName());
}
