// The context menu, deleting and the confirmation of the room post list.
#include <QMenu>

#include "core/api/ApiTypes.h"
#include "core/api/calls/PostCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/posts/PostPayload.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/posts/PostListView.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"
#include "ui/shell/WindowPresent.h"

namespace {

constexpr qint64 kStatusDeletedAlready = 800;
constexpr qint64 kStatusNoPermission = 31;
constexpr qint64 kErrorNoNetwork = -1009;

bool isOwnPost(const posts::Post& post) {
  const QString own = LoginManager::instance().loginAccountName();
  return !own.isEmpty() && post.creatorName == own;
}

QString deleteTitle(const posts::Post& post) {
  return foundation::localized(post.isAlbum() ? PostListView::kDeleteAlbumKey : PostListView::kDeleteKey);
}

// The text told for a failed delete; null for a success.
QString deleteFailure(const std::optional<platform::Error>& error, qint64 status) {
  const QString unknown = foundation::localized(foundation::textkey::kUnknownError);
  if (error) {
    if (error->code == kErrorNoNetwork) return foundation::localized(foundation::textkey::kNoNetwork);
    if (error->code == -599 || error->code == -1001 || error->code == -1005)
      return foundation::localized(foundation::textkey::kTimeout);
    return foundation::shownFormat("%@ (%ld)", unknown, error->code);
  }
  if (status == 1 || status == kStatusDeletedAlready) return QString();
  if (status == kStatusNoPermission) return foundation::localized(PostListView::kNoPermissionKey);
  return foundation::shownFormat("%@ (%d)", unknown, status);
}

}  // namespace

void PostListView::showAlert(const QString& text) {
  platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, QVariant(),
                                                     QVariantMap{{QStringLiteral("msg"), text}});
}

// ---- Context menu ----

QMenu* PostListView::contextMenuForRow(int row) {
  if (optionMode_ || row < 0 || row >= postList_.size()) return nullptr;
  const auto* held = std::get_if<posts::PostPtr>(&postList_.at(row));
  if (!held || !*held) return nullptr;
  const posts::PostPtr post = *held;
  // Only what the user may do: edit and delete their own posts and albums; a group's admins,
  // creator and owner delete the others'. Nothing is offered that the service would refuse.
  const bool own = isOwnPost(*post);
  const bool admin = !own && isAdmin(post);
  if (!own && !admin) return nullptr;
  auto* menu = new QMenu(this);
  if (own) {
    QAction* edit = menu->addAction(foundation::localized(kEditKey));
    connect(edit, &QAction::triggered, this, [this, post] { onPostEditMenuItem(post); });
  }
  QAction* remove = menu->addAction(deleteTitle(*post));
  connect(remove, &QAction::triggered, this, [this, post] { onPostDeleteMenuItem(post); });
  return menu;
}

void PostListView::onPostEditMenuItem(const posts::PostPtr& post) {
  if (post) Q_EMIT postListViewDidClickEditPost(post);
}

void PostListView::onAlbumSelectMenuItem(const posts::PostPtr& post) {
  if (post) Q_EMIT postListViewDidClickChooseAlbum(post);
}

void PostListView::onPostDeleteMenuItem(const posts::PostPtr& post) {
  if (!post) return;
  const QString message = foundation::localized(post->isAlbum() ? kDeleteAlbumConfirmKey : kDeletePostConfirmKey);
  QPointer<PostListView> weak(this);
  showConfirm(message, true, [weak, post](int index) {
    if (weak && index == 0) weak->doDeletePost(post);
  });
}

// ---- Deleting ----

void PostListView::doDeletePost(const posts::PostPtr& post) {
  if (!post || !post->noteID) return;
  LoginManager& login = LoginManager::instance();
  const qint64 userId = login.user_id();
  if (userId < 0) return;
  const bool own = isOwnPost(*post);
  const std::optional<qint64> groupId = posts::PostPayload::groupIdOfRoomID(post->roomID);
  if (!own && !(isAdmin(post) && groupId)) return;
  QPointer<PostListView> weak(this);
  auto done = [weak](const api::ReplyData& data, const api::HttpResponse&,
                     const std::optional<platform::Error>& error) {
    const QString failure = deleteFailure(error, api::replyStatus(data.json));
    platform::DispatchQueue::main()->async([weak, failure] {
      if (!weak) return;
      if (failure.isNull()) {
        // Empties this list; the chat windows refill it.
        platform::NotificationCenter::defaultCenter().post(foundation::kPostCreateOrUpdateNotification);
      } else {
        showAlert(failure);
      }
    });
  };
  const QString user = QString::number(userId);
  const QString note = QString::number(*post->noteID);
  if (own)
    api::PostCalls::instance().deletePostWithUserID(user, login.token(), note, done);
  else
    api::PostCalls::instance().deletePostByGroupAdminWithUserID(user, login.token(), QString::number(*groupId), note,
                                                                done);
}

// ---- Confirmation ----

void PostListView::showConfirm(const QString& message, bool isDeleteType, std::function<void(int index)> callback) {
  if (alertWindowController_) return;
  auto* window = new PopupAlertWindowController;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowModality(Qt::ApplicationModal);
  PopupAlertViewController* alert = window->contentViewController();
  alert->setType(isDeleteType ? PopupAlertViewController::kAlertTypeDelete : PopupAlertViewController::kAlertTypeYesNo);
  alert->setAlertMsg(message);
  QPointer<PostListView> weak(this);
  alert->setOnButtonTouchUpInside(
      [weak, callback = std::move(callback)](PopupAlertViewController* content, qint32 index) {
        QWidget* alertWindow = content->window();
        alertWindow->close();
        if (!weak) return;
        if (weak->alertWindowController_ == alertWindow) weak->alertWindowController_ = nullptr;
        if (callback) callback(index);
      });
  alertWindowController_ = window;
  windowpresent::present(window, this, windowpresent::Place::Centre);
}
