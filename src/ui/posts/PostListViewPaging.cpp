// Paging, merging, the creators' contacts and the admin test of the room post list.
#include <QJsonArray>
#include <QScrollBar>
#include <algorithm>

#include "core/api/ApiTypes.h"
#include "core/api/calls/PostCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/DatabaseQueue.h"
#include "core/posts/PostPayload.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/posts/PostBaseViewController.h"
#include "ui/posts/PostListTableView.h"
#include "ui/posts/PostListView.h"

namespace {

constexpr qint64 kPositionAdmin = 9;
constexpr qint64 kPositionCreator = 10;
constexpr qint64 kPositionOwner = 11;

qint64 integerValue(const QJsonValue& value) {
  if (value.isDouble()) return value.toInteger();
  if (value.isString()) return value.toString().toLongLong();
  return 0;
}

}  // namespace

QString PostListView::createRoomIDString() const {
  return PostBaseViewController::roomIDStringFor(usageType, roomInfo, contact);
}

// ---- Paging ----

void PostListView::scrolled() {
  QScrollBar* bar = tableView_->verticalScrollBar();
  // Scrolled (origin above 0) and the end shown.
  if (bar->value() <= 0 || bar->value() < bar->maximum()) return;
  if (optionMode_ || !haveMorePost_ || loadingMore_) return;
  loadMoreData();
}

void PostListView::loadMoreData() {
  if (loadingMore_) return;
  const QString roomID = createRoomIDString();
  LoginManager& login = LoginManager::instance();
  const qint64 userId = login.user_id();
  if (roomID.isEmpty() || userId < 0) return;
  loadingMore_ = true;
  const std::optional<qint64> cursor = getMinNoteIDFromPostList();
  QPointer<PostListView> weak(this);
  const quint64 generation = listGeneration_;
  api::PostCalls::instance().getPostListWithUserID(
      QString::number(userId), login.token(), queryType_, roomID, QStringLiteral("0"),
      cursor ? QString::number(*cursor) : QString(),
      [weak, generation](const api::ReplyData& data, const api::HttpResponse&,
                         const std::optional<platform::Error>& error) {
        const bool ok = !error && api::replyStatus(data.json) == 1;
        const QJsonArray notes = ok ? data.object().value(QStringLiteral("notes")).toArray() : QJsonArray();
        platform::DispatchQueue::main()->async([weak, generation, ok, notes] {
          if (!weak) return;
          PostListView& list = *weak;
          // A list reset meanwhile starts afresh: this page belongs to the old one.
          if (generation != list.listGeneration_) return;
          list.loadingMore_ = false;
          if (!ok) return;
          QList<posts::PostPtr> posts;
          for (const QJsonValue& note : notes)
            if (const posts::PostPtr post = posts::Post::initWithJSONDic(note.toObject())) posts << post;
          if (notes.size() < kPageSize) list.haveMorePost_ = false;
          if (posts.isEmpty()) return;
          list.postList_ = list.mergePostList(posts);
          for (const posts::PostPtr& post : std::as_const(posts)) list.readAdminRights(post->roomID);
          list.reloadTable();
        });
      });
}

std::optional<qint64> PostListView::getMinNoteIDFromPostList() const {
  std::optional<qint64> smallest;
  for (const Row& row : postList_) {
    const auto* post = std::get_if<posts::PostPtr>(&row);
    if (!post || !*post || !(*post)->noteID) continue;
    if (!smallest || *(*post)->noteID < *smallest) smallest = (*post)->noteID;
  }
  return smallest;
}

QList<PostListView::Row> PostListView::mergePostList(const QList<posts::PostPtr>& added) const {
  QList<filetransfer::CreatingNotePtr> notes;
  QList<posts::PostPtr> posts;
  QSet<qint64> listed;
  for (const Row& row : postList_) {
    if (const auto* note = std::get_if<filetransfer::CreatingNotePtr>(&row)) {
      notes << *note;
    } else if (const posts::PostPtr& post = std::get<posts::PostPtr>(row)) {
      posts << post;
      if (post->noteID) listed.insert(*post->noteID);
    }
  }
  for (const posts::PostPtr& post : added) {
    if (!post) continue;
    if (post->noteID && listed.contains(*post->noteID)) continue;
    if (post->noteID) listed.insert(*post->noteID);
    posts << post;
  }
  return rowsWith(notes, posts);
}

// ---- Creator contacts ----

ContactPtr PostListView::getContact(const QString& accountName, std::optional<qint64> creatorID) {
  if (accountName.isNull()) return nullptr;
  if (const ContactPtr cached = contactCache_.value(accountName)) return cached;
  LoginManager& login = LoginManager::instance();
  const QString own = login.loginAccountName();
  auto remember = [this](const QString& name, const ContactPtr& found) {
    contactCache_.insert(name, found);
    contactOrder_.removeAll(name);
    contactOrder_ << name;
    while (contactOrder_.size() > kContactCacheLimit) contactCache_.remove(contactOrder_.takeFirst());
  };
  if (!own.isEmpty() && accountName == own) {
    auto self = std::make_shared<Contact>();
    self->accountName = own;
    self->displayName = login.loginDisplayName();
    self->setSearchKey(login.loginDisplayName());
    self->photoKey = login.loginPhotoKey();
    self->userId = login.user_id();
    remember(own, self);
    return self;
  }
  if (contactLookups_.contains(accountName) || own.isEmpty()) return nullptr;
  contactLookups_.insert(accountName);
  // The lookup may add the creator as a contact: it runs in the account's database queue, off
  // the GUI thread.
  QPointer<PostListView> weak(this);
  platform::DispatchQueue::global()->async([weak, accountName, creatorID, own] {
    ContactPtr found;
    if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(own)) {
      queue->inDatabase([&](database::Connection& db) {
        Contact::autoAddContact(accountName, creatorID, db);
        found = Contact::readByAccountName(accountName, db);
      });
    }
    platform::DispatchQueue::main()->async([weak, accountName, found, own] {
      if (!weak) return;
      weak->contactLookups_.remove(accountName);
      if (!found || LoginManager::instance().loginAccountName() != own) return;
      weak->contactCache_.insert(accountName, found);
      weak->contactOrder_.removeAll(accountName);
      weak->contactOrder_ << accountName;
      while (weak->contactOrder_.size() > kContactCacheLimit)
        weak->contactCache_.remove(weak->contactOrder_.takeFirst());
      weak->repaintPostsOf(accountName);
    });
  });
  return nullptr;
}

// ---- Admin rights ----

bool PostListView::isAdmin(const posts::PostPtr& post) {
  if (!post) return false;
  const std::optional<qint64> groupId = posts::PostPayload::groupIdOfRoomID(post->roomID);
  if (!groupId || *groupId == 0 || *groupId == 1) return false;
  readAdminRights(post->roomID);
  return adminByRoom_.value(post->roomID, false);
}

void PostListView::readAdminRights(const QString& roomID, bool again) {
  const std::optional<qint64> groupId = posts::PostPayload::groupIdOfRoomID(roomID);
  if (!groupId || *groupId == 0 || *groupId == 1) return;
  // A known answer stays in use until the new one arrives.
  if ((!again && adminByRoom_.contains(roomID)) || adminReads_.contains(roomID)) return;
  adminReads_.insert(roomID);
  const QString own = LoginManager::instance().loginAccountName();
  QPointer<PostListView> weak(this);
  // The group record comes from the read-only pool, off the GUI thread.
  platform::DispatchQueue::global()->async([weak, roomID, groupId, own] {
    bool admin = false;
    if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(own)) {
      GroupInfoPtr group;
      pool->inDatabase([&](database::Connection& db) { group = GroupInfo::readByGroupID(groupId, db); });
      if (group) {
        const QString name = group->type.value_or(0) == 1 ? group->anonymous_name : own;
        const qint64 position = name.isEmpty() ? 0 : integerValue(group->memberPositionWithUserName(name));
        admin = position == kPositionAdmin || position == kPositionCreator || position == kPositionOwner;
      }
    }
    platform::DispatchQueue::main()->async([weak, roomID, admin] {
      if (!weak) return;
      weak->adminReads_.remove(roomID);
      weak->adminByRoom_.insert(roomID, admin);
    });
  });
}
