// The posts side list of a chat view: the panel opened and closed, its first page loaded with the
// room's pending notes off the GUI thread, and the panel's delegate calls.
#include "ui/chat/ChatPostList.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QMenu>
#include <QScreen>

#include "core/api/calls/PostCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/PostRead.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/session/LoginManager.h"
#include "core/settings/InAppSettingManager.h"
#include "core/shell/FeatureControl.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/BaseMessageViewControllerDelegate.h"
#include "ui/shell/WindowPlace.h"

namespace {

QString text(const QString& key) {
  return BundleEx::localizedStringForKey(key);
}

// The posts of a successful page; newness decided for those of others on the read pool.
chatposts::Loaded loadedFrom(const QJsonObject& reply, const QString& ownName, const QString& account) {
  chatposts::Loaded loaded;
  const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account);
  // Taken once, in seconds, so that the posts of a page are judged against the same moment.
  const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  for (const QJsonValue& entry : reply.value(QStringLiteral("notes")).toArray()) {
    posts::PostPtr post = posts::Post::initWithJSONDic(entry.toObject());
    if (!post) continue;
    // Posts by the user's own name skip the lookup and do not count towards anyNew.
    if (post->creatorName != ownName) {
      PostReadPtr read;
      // Without a pool, or without a stored read, the post is judged with no read time.
      if (pool)
        pool->inDatabase([&](database::Connection& db) { read = PostRead::readPostReadByNoteID(post->noteID, db); });
      post->isNewPost = chatposts::isNewPost(post->createTime, read ? read->readTime : std::nullopt, now);
      loaded.anyNew = loaded.anyNew || post->isNewPost;
    }
    loaded.posts.append(post);
  }
  return loaded;
}

}  // namespace

ChatPostList::ChatPostList(BaseMessageViewController& view, Kind kind)
    : QObject(&view), view_(view), kind_(std::move(kind)) {
  // The filter waits for the view's first show, when the window can be fitted to an open panel.
  // The view is this object's parent and deletes it.
  view_.installEventFilter(this);
  if (kind_.makePanel) setPanel(kind_.makePanel(*this, &view_));
}

ChatPostList::~ChatPostList() = default;

void ChatPostList::setPanel(Panel panel) {
  panel_ = std::move(panel);
  // A panel set while the list is open shows at once; otherwise it stays hidden until
  // showPostListView().
  if (panel_.widget) panel_.widget->setVisible(shown_);
}

// ---- The panel ----

void ChatPostList::showPostListView(bool resizingWindow) {
  // The window grows only when the list was closed: opening it twice widens nothing twice.
  const bool opening = !shown_;
  // Set before the fit is queued, because fitWindowToPanel() gives up when the list is not shown.
  shown_ = true;
  // Without the callback the button stays enabled.
  if (panel_.setDisableAddButton) panel_.setDisableAddButton(kind_.addButtonDisabled && kind_.addButtonDisabled());
  if (panel_.widget) panel_.widget->show();
  if (opening && resizingWindow) resizeWindow(true);
  // Built while already showing (loaded by its first show): the fit cannot wait for that show.
  if (!resizingWindow && !fitted_ && view_.isVisible()) {
    // Marked when queued, not when done, so that a show event arriving in between does not queue a
    // second fit.
    fitted_ = true;
    QMetaObject::invokeMethod(this, &ChatPostList::fitWindowToPanel, Qt::QueuedConnection);
  }
  if (kind_.layout) kind_.layout();
  if (kind_.pinReload) kind_.pinReload();
}

void ChatPostList::hidePostListView(bool resizingWindow) {
  // Kept before the flag is cleared: hiding a list that is already closed must not narrow the
  // window again.
  const bool closing = shown_;
  shown_ = false;
  if (panel_.widget) panel_.widget->hide();
  if (closing && resizingWindow) resizeWindow(false);
  if (kind_.layout) kind_.layout();
  if (kind_.pinReload) kind_.pinReload();
}

void ChatPostList::togglePostListFromHeader() {
  // The stored setting picks the direction, not shown_. If the two differ and the list is already
  // open, showing it again does not widen the window.
  const bool wasShown = InAppSettingManager::showPostList();
  InAppSettingManager::setShowPostList(!wasShown);
  if (wasShown) {
    hidePostListView();
  } else {
    showPostListView();
  }
}

void ChatPostList::resizeWindow(bool opening) {
  // A view not in a shown window has no window to widen yet.
  if (!view_.isVisible()) return;
  QWidget* window = view_.window();
  const QRect frame = window->geometry();
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no screen to ask, the limit is set from the frame itself, a panel's width beyond its
  // right side.
  const int screenWidth = screen ? screen->geometry().width() : frame.right() + chatposts::kPanelWidth;
  window->setGeometry(opening ? chatposts::frameWithPanel(frame, screenWidth) : chatposts::frameWithoutPanel(frame));
  window->update();
}

bool ChatPostList::eventFilter(QObject* watched, QEvent* event) {
  // The fit happens once in this object's life; later shows leave the window as the user sized it.
  if (watched == &view_ && event->type() == QEvent::Show && !fitted_) {
    fitted_ = true;
    // After the show the window's layout has given the view its width.
    QMetaObject::invokeMethod(this, &ChatPostList::fitWindowToPanel, Qt::QueuedConnection);
  }
  // The event is only observed; the view still has to receive its own show event.
  return QObject::eventFilter(watched, event);
}

void ChatPostList::fitWindowToPanel() {
  // Asked again because the call was queued: the list or the view may have been hidden since.
  if (!shown_ || !view_.isVisible()) return;
  QWidget* window = view_.window();
  // A frame the window came back with is the one the user left it at.
  if (window->property(shell::kStoredFrameProperty).toBool()) return;
  const QRect frame = window->geometry();
  const QScreen* screen = window->screen();
  // QRect::right() is left + width - 1, so a screen 1920 wide at x 0 has right() 1919 and its edge
  // at 1920. For a screen further right the sum includes its offset, as the window's frame does.
  const int screenWidth = screen ? screen->geometry().right() + 1 : frame.right() + 1;
  const QRect fitted = chatposts::frameFittingPanel(frame, view_.width(), screenWidth);
  if (fitted != frame) window->setGeometry(fitted);
}

// ---- Loading ----

void ChatPostList::loadPostData() {
  if (kind_.postsOff && kind_.postsOff()) return;
  const Room room = kind_.room ? kind_.room() : Room{};
  // The panel is told its room even when the id is still empty; only the loading below needs an
  // id.
  if (panel_.setRoom) panel_.setRoom(room, kind_.panelUsage);
  // The acting identity and its role may be known only now (the view opens the list before it
  // has them): who may add is asked again.
  if (shown_ && panel_.setDisableAddButton)
    panel_.setDisableAddButton(kind_.addButtonDisabled && kind_.addButtonDisabled());
  if (room.roomId.isEmpty()) return;
  // Each load takes a new number, and an answer carrying an older one is dropped. Quick changes of
  // type therefore end with the posts of the last one.
  const quint64 generation = ++loadGeneration_;
  LoginManager& login = LoginManager::instance();
  const QString account = login.loginAccountName();
  const QString userId = QString::number(login.user_id());
  const QString token = login.token();
  // Posts under this name count as the user's own in loadedFrom() and are not marked new. The
  // database is still chosen by the login account.
  const QString ownName = view_.senderId.isEmpty() ? account : view_.senderId;
  const QString type = postListType_;
  const QString roomId = room.roomId;
  QPointer<ChatPostList> weakSelf(this);
  // The copies above are all the worker uses. Naming a member in this lambda would capture the
  // bare this pointer, which may be gone when the reply comes.
  platform::DispatchQueue::global()->async([=] {
    // The pending notes are read even when the page fails; they show only with a page.
    std::optional<QList<filetransfer::CreatingNotePtr>> notes;
    // With no database queue the notes stay unset, which differs from a list that was read and
    // found empty.
    if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
      queue->inDatabase([&](database::Connection& db) { notes = chatposts::readCreatingNotes(db, roomId, type); });
    api::PostCalls::instance().getPostListWithUserID(
        userId, token, type, roomId, QStringLiteral("0"), QString(),
        [=](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
          std::optional<chatposts::Loaded> loaded;
          // Only a reply without an error and with status 1 counts as a page; otherwise loaded
          // stays unset and the panel keeps what it shows.
          if (!error && api::replyStatus(data.json) == 1) {
            loaded = loadedFrom(data.object(), ownName, account);
            loaded->notes = notes;
          }
          // The reply is handed to the GUI thread, where the weak pointer and the load number can
          // be checked without a race against the view's deletion.
          platform::DispatchQueue::main()->async([weakSelf, generation, loaded] {
            if (!weakSelf || generation != weakSelf->loadGeneration_) return;
            // Counts failed loads too, but not those a newer load replaced.
            ++weakSelf->loadsApplied_;
            if (loaded) weakSelf->applyLoaded(*loaded);
          });
        });
  });
}

void ChatPostList::applyLoaded(const chatposts::Loaded& loaded) {
  const QString account = LoginManager::instance().loginAccountName();
  // The cast gives null when there is no servicer or it is of another class. The cache is then
  // skipped and the panel still gets its posts.
  const auto servicer = std::dynamic_pointer_cast<DNMRPostServicer>(
      DNMRIMSystem::defaultIMSystem().getPostServicerWithAccountName(account));
  if (servicer)
    for (const posts::PostPtr& post : loaded.posts) servicer->setPostToCache(post);
  if (panel_.setPostList) panel_.setPostList(loaded);
  // Replaced by each applied page, so a page without new posts clears the mark left by an earlier
  // one.
  haveNewPost_ = loaded.anyNew;
  if (kind_.setHaveNewPost) kind_.setHaveNewPost(haveNewPost_);
}

void ChatPostList::onPostCreateOrEdit() {
  loadPostData();
}

void ChatPostList::onCreatingNoteComplete(const QVariant& object) {
  // Only a text naming this room counts.
  if (object.typeId() != QMetaType::QString) return;
  const Room room = kind_.room ? kind_.room() : Room{};
  // An empty id is refused first; otherwise an empty text would match a view that has no room yet.
  if (room.roomId.isEmpty() || object.toString() != room.roomId) return;
  loadPostData();
}

// ---- The panel's delegate ----

void ChatPostList::postListViewBackButtonDidClick() {
  // The setting is changed along with the panel, so the next togglePostListFromHeader() opens the
  // list.
  InAppSettingManager::setShowPostList(false);
  hidePostListView();
}

void ChatPostList::postListViewAddButtonDidClick() {
  // A refusal ends here, before a menu is made.
  if (kind_.addRefused && kind_.addRefused()) return;
  auto* menu = new QMenu(&view_);
  // The menu deletes itself when it closes, since popup() returns at once and leaves no later
  // point here to free it.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<ChatPostList> weakSelf(this);
  // The choice comes after this method has returned, so the action holds the list weakly.
  menu->addAction(text(chatposts::kCreatePostKey), this, [weakSelf] {
    if (weakSelf) weakSelf->onCreatePostButton();
  });
  if (FeatureControl::instance().supportAlbum()) {
    menu->addAction(text(chatposts::kCreateAlbumKey), this, [weakSelf] {
      if (weakSelf) weakSelf->onCreateAlbumButton();
    });
  }
  addMenu_ = menu;
  menu->popup(QCursor::pos());
}

void ChatPostList::postListViewDidClickPostCell(const posts::PostPtr& post) {
  // Nothing happens without a delegate or with a null post. The variant holds a posts::PostPtr,
  // the type a receiver has to ask it for.
  if (auto* delegate = view_.delegate(); delegate && post) delegate->didPostOpen(QVariant::fromValue(post), &view_);
}

void ChatPostList::postListViewDidClickEditPost(const posts::PostPtr& post) {
  if (auto* delegate = view_.delegate(); delegate && post) delegate->didPostEdit(QVariant::fromValue(post), &view_);
}

void ChatPostList::postListViewDidClickChooseAlbum(const posts::PostPtr& post) {
  if (auto* delegate = view_.delegate(); delegate && post) delegate->didChooseAlbum(QVariant::fromValue(post), &view_);
}

void ChatPostList::postListViewDidChangeType(const QString& type) {
  // Kept in the member, so later reloads, such as after a post is edited, stay on the chosen type.
  // A reply still on its way for the previous type is dropped by its load number.
  postListType_ = type;
  loadPostData();
}

void ChatPostList::postListViewDidClickCreatingNoteCell(qint64 localNoteId) {
  const QString account = LoginManager::instance().loginAccountName();
  QPointer<ChatPostList> weakSelf(this);
  // The delete runs off the GUI thread with its own copies of the account and the note id.
  platform::DispatchQueue::global()->async([account, localNoteId, weakSelf] {
    bool removed = false;
    if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
      queue->inDatabase([&](database::Connection& db) { removed = chatposts::deleteCreatingNote(db, localNoteId); });
    // No database queue and a failed delete both end here. The list is reloaded either way, so it
    // shows the pending notes the database still holds.
    if (!removed) DLogWarn("%s pending note %lld not removed", "posts", localNoteId);
    platform::DispatchQueue::main()->async([weakSelf] {
      if (weakSelf) weakSelf->loadPostData();
    });
  });
}

void ChatPostList::onCreatePostButton() {
  createNote(kind_.postUsage);
}

void ChatPostList::onCreateAlbumButton() {
  createNote(kind_.albumUsage);
}

void ChatPostList::createNote(int usage) {
  auto* delegate = view_.delegate();
  if (!delegate) return;
  // The room is asked for at the moment of the click. Without the callback the delegate gets an
  // empty room, as the id is not checked here.
  const Room room = kind_.room ? kind_.room() : Room{};
  delegate->onCreateNote(room.contact, room.roomInfo, room.roomId, usage, QString(), {}, {});
}

namespace chatposts {

// The priority has these strings built before static objects that have none, in other source files
// of the program too, so such objects can use them while starting up. 101 is the earliest value
// open to programs; lower ones are reserved for the implementation.
[[gnu::init_priority(101)]] const QString kTypeAll = QStringLiteral("all");
[[gnu::init_priority(101)]] const QString kTypePost = QStringLiteral("post");
[[gnu::init_priority(101)]] const QString kTypeAlbum = QStringLiteral("album");
[[gnu::init_priority(101)]] const QString kCreatePostKey = QStringLiteral("create a post");
[[gnu::init_priority(101)]] const QString kCreateAlbumKey = QStringLiteral("Create Album");
[[gnu::init_priority(101)]] const QString kOverLimitKey = QStringLiteral("Over Limit");

}  // namespace chatposts
