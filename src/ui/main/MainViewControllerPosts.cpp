// The main window's post, album and add-to-album windows (MainPostWindows.h), and the chat
// views' and notifications' requests that reach them through the main view.
#include <QMetaType>
#include <mutex>

#include "core/api/calls/PostCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/main/MainPostWindows.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"

namespace {

const QString kPostType = QStringLiteral("post");
const QString kAlbumType = QString::fromLatin1(posts::Post::kAlbumType);
// userInfo key of "MainVCPopupPostDetailVC".
const QString kPostInfoKey = QStringLiteral("Post");

// Text keys of the windows' titles.
const QString kAddToAlbumKey = QStringLiteral("Add to album");
const QString kEditPostKey = QStringLiteral("Edit Post");
const QString kEditAlbumKey = QStringLiteral("Edit album");
const QString kEditMomentKey = QStringLiteral("Edit Moment");
const QString kCreateMomentKey = QStringLiteral("Create Moment");
const QString kCreatePostKey = QStringLiteral("Create Post");
const QString kCreateAlbumKey = QStringLiteral("Create Album");
const QString kMomentKey = QStringLiteral("Moment");
const QString kPostKey = QStringLiteral("Post");
const QString kAlbumKey = QStringLiteral("Album");

// The words "Post" and "Album" share their keys with the chat list's previews, whose texts are
// bracketed ("[Post]"); a title uses the bare word.
QString bareWord(const QString& key) {
  const QString text = foundation::localized(key);
  if (text.size() > 2 && text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
    return text.mid(1, text.size() - 2);
  return text;
}

QString bracketed(const QString& name, const QString& word) {
  return QStringLiteral("[%1] %2").arg(name, word);
}

std::mutex postWindowsMutex;
mainview::PostWindows& storedPostWindows() {
  static mainview::PostWindows windows;
  return windows;
}

// The name a post's room goes by: the group's name, or the search key of the one-to-one chat's
// other person; empty when the record is missing. Reads the account's read-only pool.
QString roomNameOf(const QString& roomID, qint64 ownUserId) {
  const std::shared_ptr<database::DatabasePool> pool = DataBaseManager::instance().getReadOnlyDBPool();
  if (!pool) return QString();
  QString name;
  if (!roomID.contains(QLatin1Char('-'))) {
    bool ok = false;
    const qint64 groupId = roomID.toLongLong(&ok);
    if (!ok) return QString();
    pool->inDatabase([&](database::Connection& db) {
      if (const GroupInfoPtr group = GroupInfo::readByGroupID(groupId, db)) name = group->groupName;
    });
    return name;
  }
  for (const QString& part : roomID.split(QLatin1Char('-'))) {
    bool ok = false;
    const qint64 id = part.toLongLong(&ok);
    if (!ok || id == ownUserId) continue;
    pool->inDatabase([&](database::Connection& db) {
      if (const ContactPtr contact = Contact::readByUserID(id, db)) name = contact->searchKey();
    });
    break;
  }
  return name;
}

std::optional<qint64> positiveOrNone(std::optional<qint64> id) {
  return id && *id > 0 ? id : std::nullopt;
}

}  // namespace

namespace mainview {

void setPostWindows(PostWindows windows) {
  std::lock_guard lock(postWindowsMutex);
  storedPostWindows() = std::move(windows);
}

PostWindows postWindows() {
  std::lock_guard lock(postWindowsMutex);
  return storedPostWindows();
}

posts::PostPtr postOfValue(const QVariant& value) {
  if (value.metaType() != QMetaType::fromType<posts::PostPtr>()) return nullptr;
  return value.value<posts::PostPtr>();
}

}  // namespace mainview

// ---- The main view's side ----

void MainViewController::registerPostObservers() {
  observe(foundation::kPopupCreatePublicPostNotification, [](MainViewController* self, const platform::Notification&) {
    self->postWindows_->popupCreatePublicPostVC();
  });
  observe(foundation::kPopupPostDetailNotification, [](MainViewController* self, const platform::Notification& n) {
    self->postWindows_->popupPostDetailVCByNotification(n.userInfo);
  });
}

void MainViewController::onCreateNote(const ContactPtr& contact, const QVariant& roomInfo, const QString& roomId,
                                      int usageType, const QString& preSetText, const QVariantList& presetMedias,
                                      const QVariantList& preSetFiles) {
  postWindows_->onCreateNote(contact, roomInfo, roomId, usageType, preSetText, presetMedias, preSetFiles);
}

void MainViewController::onAddToAlbum(const ContactPtr& contact, const QVariant& roomInfo, const QString& roomId,
                                      int /*usageType*/, const QVariantList& presetMedias) {
  postWindows_->onAddToAlbum(contact, roomInfo, roomId, presetMedias);
}

void MainViewController::didPostOpen(const QVariant& post, BaseMessageViewController* /*vc*/) {
  postWindows_->didPostOpen(mainview::postOfValue(post));
}

void MainViewController::didPostEdit(const QVariant& post, BaseMessageViewController* /*vc*/) {
  postWindows_->didPostEdit(mainview::postOfValue(post));
}

void MainViewController::didChooseAlbum(const QVariant& post, BaseMessageViewController* /*vc*/) {
  postWindows_->didChooseAlbum(mainview::postOfValue(post));
}

void MainViewController::goToEditPostWithPost(const QVariant& post) {
  postWindows_->goToEditPostWithPost(mainview::postOfValue(post));
}

// ---- Windows ----

MainPostWindows::MainPostWindows(MainViewController* main) : QObject(main), main_(main) {}

MainPostWindows::~MainPostWindows() {
  for (CustomTittleWindowController* window :
       {postCreateWindowViewController(), postDetailWindowViewController_.data(), albumAddWindowsController_.data()}) {
    if (!window) continue;
    window->disconnect(this);
    delete window;
  }
}

CustomTittleWindowController* MainPostWindows::postCreateWindowViewController() const {
  return postCreateWindowViewController_;
}

CustomTittleWindowController* MainPostWindows::makeWindow(bool resizable, const QString& title, QSize size,
                                                          std::optional<QSize> minimum, std::optional<QSize> maximum) {
  CustomTittleWindowController* window =
      resizable ? new ResizableCustomTittleWindowController(title) : new CustomTittleWindowController(title);
  // Closing forgets it (didCloseWindow); the object goes later, out of its own close handling.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  if (minimum) window->setMinimumSize(*minimum);
  if (maximum) window->setMaximumSize(*maximum);
  window->resize(size);
  connect(window, &CustomTittleWindowController::didCloseWindow, this, &MainPostWindows::didCloseWindow);
  return window;
}

void MainPostWindows::present(CustomTittleWindowController* window) {
  if (window) windowpresent::present(window, main_, windowpresent::Place::CentreWhenHidden);
}

void MainPostWindows::didCloseWindow(CustomTittleWindowController* windowController) {
  if (!windowController) return;
  if (windowController == postCreateWindowViewController()) {
    postCreateWindowViewController_ = nullptr;
    postCreateViewController_ = nullptr;
  } else if (windowController == postDetailWindowViewController_) {
    postDetailWindowViewController_ = nullptr;
    postDetailViewController_ = nullptr;
    albumViewController_ = nullptr;
  } else if (windowController == albumAddWindowsController_) {
    albumAddWindowsController_ = nullptr;
    albumAddViewController_ = nullptr;
  } else {
    return;
  }
  windowController->disconnect(this);
  // The window's content goes with it.
  windowController->deleteLater();
}

void MainPostWindows::closeAllPostWindows() {
  for (const QPointer<CustomTittleWindowController>& window :
       {QPointer<CustomTittleWindowController>(postCreateWindowViewController()), postDetailWindowViewController_,
        albumAddWindowsController_}) {
    if (!window) continue;
    window->closeWindow();
    // A window that is not on screen reports no closing: it is forgotten here.
    didCloseWindow(window);
  }
}

// ---- Requests of the chats ----

void MainPostWindows::onCreateNote(const ContactPtr& contact, const QVariant& roomInfo, const QString& roomId,
                                   int usageType, const QString& preSetText, const QVariantList& presetMedias,
                                   const QVariantList& preSetFiles) {
  LoginManager& login = LoginManager::instance();
  QPointer<MainPostWindows> self(this);
  // The reply is not read: the request only lets the service know, and a failure still opens.
  api::PostCalls::instance().getNoteStateWithAccountName(
      login.loginAccountName(), login.token(), roomId, QString(),
      [self, contact, roomInfo, usageType, preSetText, presetMedias, preSetFiles](
          const api::ReplyData&, const api::HttpResponse&, const std::optional<platform::Error>&) {
        platform::DispatchQueue::main()->async(
            [self, contact, roomInfo, usageType, preSetText, presetMedias, preSetFiles] {
              if (self)
                self->showPostCreate(contact, roomInfo, usageType, nullptr, preSetText, presetMedias, preSetFiles);
            });
      });
}

void MainPostWindows::onAddToAlbum(const ContactPtr& contact, const QVariant& roomInfo, const QString& roomId,
                                   const QVariantList& presetMedias) {
  if (!albumAddViewController_) {
    const auto make = mainview::postWindows().makeAlbumAdd;
    if (!make || !main_) {
      DLogInfo("add to album not available");
      return;
    }
    QWidget* chooser = make(main_, mainview::AlbumAddSetup{roomId, contact, roomInfo, presetMedias});
    if (!chooser) {
      DLogInfo("add to album not available");
      return;
    }
    albumAddViewController_ = chooser;
  }
  const bool made = !albumAddWindowsController_;
  if (made)
    albumAddWindowsController_ =
        makeWindow(false, foundation::localized(kAddToAlbumKey), kAlbumAddSize, std::nullopt, std::nullopt);
  if (albumAddWindowsController_->contentViewController() != albumAddViewController_)
    albumAddWindowsController_->setContentViewController(albumAddViewController_);
  // Without limits of its own the window would take the chooser's size hint: a new one is 416 x 591.
  if (made) albumAddWindowsController_->resize(kAlbumAddSize);
  present(albumAddWindowsController_);
}

void MainPostWindows::finishSelectAddAlbumWithRoomId(const QString& roomId, const ContactPtr& contact,
                                                     const QVariant& roomInfo, const posts::PostPtr& note,
                                                     const QVariantList& presetMedias) {
  const int usageType =
      roomId.contains(QLatin1Char('-')) ? mainview::kPostUsageChatAlbum : mainview::kPostUsageGroupAlbum;
  showPostCreate(contact, roomInfo, usageType, note, QString(), presetMedias, {});
  const QPointer<CustomTittleWindowController> chooserWindow = albumAddWindowsController_;
  if (chooserWindow) {
    chooserWindow->closeWindow();
    didCloseWindow(chooserWindow);
  }
  albumAddViewController_ = nullptr;
}

void MainPostWindows::didPostOpen(const posts::PostPtr& post) {
  if (post) showPostDetail(post);
}

void MainPostWindows::didPostEdit(const posts::PostPtr& post) {
  if (post) showPostCreate(nullptr, QVariant(), mainview::kPostUsageMoment, post, QString(), {}, {});
}

void MainPostWindows::didChooseAlbum(const posts::PostPtr& post) {
  if (!post || post->type != kAlbumType) return;
  const auto make = mainview::postWindows().makeAlbum;
  QWidget* album = make && main_ ? make(main_, post, 1) : nullptr;
  if (!album) {
    DLogInfo("album window not available");
    return;
  }
  if (!postDetailWindowViewController_)
    postDetailWindowViewController_ = makeWindow(true, bareWord(kAlbumKey), kPostSize, kPostSize, kPostMaxSize);
  if (albumViewController_ && postDetailWindowViewController_->contentViewController() != albumViewController_)
    delete albumViewController_.data();
  albumViewController_ = album;
  postDetailViewControllerHidden(false, kAlbumType);
}

// ---- Requests by notification ----

void MainPostWindows::popupCreatePublicPostVC() {
  showPostCreate(nullptr, QVariant(), mainview::kPostUsageMoment, nullptr, QString(), {}, {});
}

void MainPostWindows::popupPostDetailVCByNotification(const QVariantMap& userInfo) {
  if (const posts::PostPtr post = mainview::postOfValue(userInfo.value(kPostInfoKey))) showPostDetail(post);
}

void MainPostWindows::goToEditPostWithPost(const posts::PostPtr& post) {
  showPostCreate(nullptr, QVariant(), mainview::kPostUsageMoment, post, QString(), {}, {});
}

// ---- The editor ----

QString MainPostWindows::postCreateTitle(const QVariant& roomInfo, int usageType, const posts::PostPtr& editPost) {
  if (editPost) {
    if (usageType == mainview::kPostUsageMoment) return foundation::localized(kEditMomentKey);
    return foundation::localized(editPost->type == kPostType ? kEditPostKey : kEditAlbumKey);
  }
  switch (usageType) {
    case mainview::kPostUsageMoment:
      return foundation::localized(kCreateMomentKey);
    case mainview::kPostUsageChatPost:
    case mainview::kPostUsageChatAlbum:
      if (roomInfo.metaType() != QMetaType::fromType<ContactPtr>()) return QString();
      if (const ContactPtr contact = roomInfo.value<ContactPtr>())
        return bracketed(
            contact->searchKey(),
            foundation::localized(usageType == mainview::kPostUsageChatPost ? kCreatePostKey : kCreateAlbumKey));
      return QString();
    case mainview::kPostUsageGroupPost:
    case mainview::kPostUsageGroupAlbum:
      if (roomInfo.metaType() != QMetaType::fromType<GroupInfoPtr>()) return QString();
      if (const GroupInfoPtr group = roomInfo.value<GroupInfoPtr>())
        return bracketed(
            group->groupName,
            foundation::localized(usageType == mainview::kPostUsageGroupPost ? kCreatePostKey : kCreateAlbumKey));
      return QString();
    default:
      return QString();
  }
}

void MainPostWindows::showPostCreate(const ContactPtr& contact, const QVariant& roomInfo, int usageType,
                                     const posts::PostPtr& editPost, const QString& preSetText,
                                     const QVariantList& presetMedias, const QVariantList& preSetFiles) {
  const auto make = mainview::postWindows().makePostEdit;
  if (!make || !main_) {
    DLogInfo("post editor not available");
    return;
  }
  const mainview::PostEditSetup setup{contact,    roomInfo,     usageType,  editPost, !roomInfo.isValid(),
                                      preSetText, presetMedias, preSetFiles};
  // An editor in progress is replaced by the new one.
  QWidget* editor = make(main_, setup);
  if (!editor) {
    DLogInfo("post editor not available");
    return;
  }
  if (!postCreateWindowViewController_) {
    postCreateWindowViewController_ = static_cast<ResizableCustomTittleWindowController*>(
        makeWindow(true, postCreateTitle(roomInfo, usageType, editPost), kEditorSize, kEditorSize, kEditorMaxSize));
  }
  if (postCreateViewController_ &&
      postCreateWindowViewController_->contentViewController() != postCreateViewController_)
    delete postCreateViewController_.data();
  postCreateViewController_ = editor;
  postCreateViewControllerHidden(false);
}

void MainPostWindows::postCreateViewControllerHidden(bool hide) {
  CustomTittleWindowController* window = postCreateWindowViewController();
  if (!window) return;
  if (hide) {
    window->closeWindow();
    return;
  }
  // The window deletes the editor it showed before.
  if (postCreateViewController_ && window->contentViewController() != postCreateViewController_)
    window->setContentViewController(postCreateViewController_);
  present(window);
}

void MainPostWindows::postDidEdit(const posts::PostPtr& post) {
  const QPointer<CustomTittleWindowController> window = postCreateWindowViewController();
  if (window) {
    window->closeWindow();
    didCloseWindow(window);
  }
  postCreateViewController_ = nullptr;
  platform::NotificationCenter::defaultCenter().post(foundation::kPostCreateOrUpdateNotification);
  if (post) showPostDetail(post);
}

// ---- The post or album window ----

std::optional<QString> MainPostWindows::postDetailTitle(const QString& name, const QString& type) {
  if (name.isEmpty()) return bareWord(kPostKey);
  if (type == kPostType) return bracketed(name, bareWord(kPostKey));
  if (type == kAlbumType) return bracketed(name, bareWord(kAlbumKey));
  return std::nullopt;
}

void MainPostWindows::showPostDetail(const posts::PostPtr& post) {
  showPostDetail(post, std::nullopt, std::nullopt);
}

void MainPostWindows::showPostDetail(const posts::PostPtr& post, std::optional<qint64> midReplyId,
                                     std::optional<qint64> midSubReplyId) {
  if (!post || !main_) return;
  const mainview::PostWindows windows = mainview::postWindows();
  QWidget* content = nullptr;
  if (post->type == kAlbumType) {
    content = windows.makeAlbum ? windows.makeAlbum(main_, post, std::nullopt) : nullptr;
  } else if (post->type == kPostType) {
    content = windows.makeSinglePost
                  ? windows.makeSinglePost(main_, post, positiveOrNone(midReplyId), positiveOrNone(midSubReplyId))
                  : nullptr;
  }
  if ((post->type == kAlbumType || post->type == kPostType) && !content) {
    DLogInfo("post window not available");
    return;
  }
  if (!postDetailWindowViewController_)
    postDetailWindowViewController_ = makeWindow(true, bareWord(kPostKey), kPostSize, kPostSize, kPostMaxSize);
  updatePostDetailTitle(post);
  QPointer<QWidget>& slot = post->type == kAlbumType ? albumViewController_ : postDetailViewController_;
  if (content) {
    if (slot && postDetailWindowViewController_->contentViewController() != slot) delete slot.data();
    slot = content;
  }
  postDetailViewControllerHidden(false, post->type);
}

void MainPostWindows::updatePostDetailTitle(const posts::PostPtr& post) {
  const quint64 request = ++titleRequest_;
  if (post->isPublicPost()) {
    postDetailWindowViewController_->setTitleStr(bracketed(foundation::localized(kMomentKey), bareWord(kPostKey)));
    ++titleLookupsApplied_;
    return;
  }
  const QString roomID = post->roomID;
  const QString type = post->type;
  const qint64 ownUserId = LoginManager::instance().user_id();
  QPointer<MainPostWindows> self(this);
  // The records are read off the GUI thread; the title follows when the name is known.
  foundation::runOffGuiThread([roomID, ownUserId] { return roomNameOf(roomID, ownUserId); },
                              [self, request, type](const QString& name) {
                                if (!self || self->titleRequest_ != request) return;
                                ++self->titleLookupsApplied_;
                                if (!self->postDetailWindowViewController_) return;
                                if (const std::optional<QString> title = postDetailTitle(name, type))
                                  self->postDetailWindowViewController_->setTitleStr(*title);
                              });
}

void MainPostWindows::postDetailViewControllerHidden(bool hide, const QString& type) {
  CustomTittleWindowController* window = postDetailWindowViewController_;
  if (!window) return;
  if (hide) {
    window->closeWindow();
    return;
  }
  QWidget* content = type == kAlbumType  ? albumViewController_.data()
                     : type == kPostType ? postDetailViewController_.data()
                                         : nullptr;
  // The window deletes the content it showed before.
  if (content && window->contentViewController() != content) window->setContentViewController(content);
  present(window);
}

void MainPostWindows::postDetailViewControllerClickEditPost(const posts::PostPtr& post, QWidget* vc,
                                                            const ContactPtr& contact, const QVariant& roomInfo,
                                                            int usageType) {
  if (!post) return;
  if (vc) {
    QWidget* window = vc->window();
    if (auto* custom = qobject_cast<CustomTittleWindowController*>(window))
      custom->closeWindow();
    else if (window)
      window->close();
  }
  showPostCreate(contact, roomInfo, usageType, post, QString(), {}, {});
}
