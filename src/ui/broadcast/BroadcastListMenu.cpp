// The broadcast list's setting menu, its edit window, clearing its messages and deleting it.
#include "ui/broadcast/BroadcastListMenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <mutex>

#include "core/api/calls/TagCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/TagContact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/cells/RichText.h"
#include "ui/chat/ChatMessageMenuItems.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace broadcastlist {

namespace {

// The function-local static is built on first use, so a caller running during static start-up
// still gets a valid mutex. It guards the slot below, which is set on one thread and read on a
// worker queue.
std::mutex& callMutex() {
  static std::mutex mutex;
  return mutex;
}

// Returns a reference into shared state: hold callMutex() for as long as the reference is used. An
// empty function here means the service call is used.
DeleteTagCall& callSlot() {
  static DeleteTagCall call;
  return call;
}

void sendDeleteTag(const QString& userID, const QString& token, qint64 tagID, api::DataCompletion completion) {
  DeleteTagCall call;
  {
    // The call is copied under the lock and run after its release. A completion that runs at once
    // and sets a new call would otherwise lock the same mutex twice and hang.
    std::lock_guard lock(callMutex());
    call = callSlot();
  }
  if (call) return call(userID, token, tagID, std::move(completion));
  api::TagCalls::instance().deleteTagWithUserID(userID, token, tagID, std::move(completion));
}

}  // namespace

// A delete that has already copied its call keeps the old one; only later deletes see the new one.
void setDeleteTagCallForTesting(DeleteTagCall call) {
  std::lock_guard lock(callMutex());
  callSlot() = std::move(call);
}

QString deleteErrorText(const api::ReplyData& data, const api::HttpResponse& response,
                        const std::optional<platform::Error>& error) {
  // A reply that is no object gives a null value and a missing key an undefined one. Both fail the
  // number and text tests below, so the choice falls through to the error or the HTTP status.
  const QJsonValue status = data.isObject() ? data.object().value(QStringLiteral("status")) : QJsonValue();
  QString shown;
  // {"status": 403} gives "Error:403" and {"status": "denied"} gives "Error:denied", even when a
  // request error came along. With no usable status, error code -1001 gives "Error:-1001".
  if (status.isDouble())
    shown = QString::number(status.toInteger());
  else if (status.isString())
    shown = status.toString();
  else if (error)
    shown = QString::number(error->code);
  else if (response.isValid())
    shown = QString::number(response.statusCode);
  else
    shown = QStringLiteral("-");
  return QStringLiteral("Error:") + shown;
}

}  // namespace broadcastlist

namespace {

void unset(const char* hook) {
  DLogDebug("broadcast view: %s is not available", hook);
}

// Whether the session a request went out in is still the current one: the same account, signed
// in without a logout since.
struct Session {
  QString account;
  // Tells two sign-ins of one account apart: with 3 stored at the request and 4 read at the
  // answer, the session counts as ended although the name matches.
  quint64 additions = 0;
  static Session current() {
    LoginManager& login = LoginManager::instance();
    const QString account = login.loginAccountName();
    return {account, login.inAppAccountAdditions(account)};
  }
  // A session captured with no account signed in is never current, so its answer is dropped too.
  bool stillCurrent() const {
    LoginManager& login = LoginManager::instance();
    return !account.isEmpty() && !login.needLogout() && login.loginAccountName() == account &&
           login.inAppAccountAdditions(account) == additions;
  }
};

}  // namespace

BroadcastListMenu::BroadcastListMenu(BroadcastIMViewController& view) : view_(view) {}

BroadcastListMenu::~BroadcastListMenu() {
  // The QPointer is null once the window has been destroyed elsewhere, so it is not deleted twice.
  if (editTagWindow_) delete editTagWindow_.data();
}

QMenu* BroadcastListMenu::settingMenuForTesting() const {
  return menu_;
}

CustomTittleWindowController* BroadcastListMenu::editTagWindow() const {
  return editTagWindow_;
}

// ---- The setting menu ----

void BroadcastListMenu::onHeadViewSettingButton() {
  auto* menu = new chatmenu::PopupMenu(&view_);
  // popup() returns while the menu is still open, so the menu frees itself on closing. That also
  // sets menu_ back to null.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (QAction* item : createSettingMenuItems(menu)) menu->addAction(item);
  menu_ = menu;
  menu->popup(QCursor::pos());
}

QList<QAction*> BroadcastListMenu::createSettingMenuItems(QObject* owner) {
  QPointer<BroadcastIMViewController> weakView(&view_);
  using Action = void (BroadcastListMenu::*)();
  // `make` captures by reference because it runs only inside this function. The inner handler
  // outlives it, so it holds copies and reaches the menu object through the view, only while that
  // view exists.
  const auto make = [&](const QString& key, Action action) {
    return chatmenu::item(key, {}, owner, &view_, [weakView, action](QAction*) {
      if (weakView) (weakView->listMenu().*action)();
    });
  };
  return {make(broadcastlist::kEditKey, &BroadcastListMenu::onEditTag),
          make(broadcastlist::kDeleteAllChatsKey, &BroadcastListMenu::onDeleteHistory),
          make(broadcastlist::kDeleteTagKey, &BroadcastListMenu::onDeleteTag)};
}

void BroadcastListMenu::onEditTag() {
  showEditTagWindow();
}

// ---- The edit window ----

void BroadcastListMenu::showEditTagWindow() {
  const BroadcastIMViewController::Later& later = BroadcastIMViewController::later();
  if (!editTagWindow_) {
    // Without a page maker no window is created, and the next request tries again.
    if (!later.makeEditTagPage) return unset("makeEditTagPage");
    QPointer<BroadcastIMViewController> weakView(&view_);
    QWidget* page = later.makeEditTagPage(view_, view_.roomInfo_, [weakView] {
      // The page closed its window itself: the next request makes a new one.
      if (!weakView) return;
      // The page calls this from its own code while its window still holds it, so the window's
      // deletion waits for the event loop. The pointer is cleared at once, or a request in between
      // would show the window about to go.
      if (CustomTittleWindowController* window = weakView->listMenu().editTagWindow_) window->deleteLater();
      weakView->listMenu().editTagWindow_ = nullptr;
    });
    if (!page) return;
    auto* window = new CustomTittleWindowController(foundation::localized(broadcastlist::kEditKey), &view_);
    window->setContentViewController(page);
    QObject::connect(window, &CustomTittleWindowController::didCloseWindow, &view_,
                     &BroadcastIMViewController::didCloseWindow);
    editTagWindow_ = window;
  }
  // Runs for a new window as well as a kept one, so a reopened page does not show old values.
  if (later.reloadEditTagPage)
    later.reloadEditTagPage(view_, editTagWindow_->contentViewController());
  else
    unset("reloadEditTagPage");
  editTagWindow_->show();
  editTagWindow_->raise();
  editTagWindow_->activateWindow();
}

void BroadcastListMenu::closeEditTagWindow() {
  if (editTagWindow_) editTagWindow_->close();
}

// ---- Delete all chats ----

void BroadcastListMenu::onDeleteHistory() {
  // The worker keeps its own TagPtr and does not touch the view, which may close before the
  // clearing ends.
  const TagPtr tag = view_.roomInfo_;
  if (!tag) return;
  // The rows go at once; the list reads its (now empty) page again once the messages are hidden.
  view_.messages.clear();
  view_.reloadMessageTable();
  QPointer<BroadcastIMViewController> weakView(&view_);
  platform::DispatchQueue::global()->async([weakView, tag] {
    tag->clearChat();
    // Queued only after clearChat() returns; loading earlier could bring the old messages back
    // into the table.
    platform::DispatchQueue::main()->async([weakView] {
      if (weakView) weakView->loadData();
    });
  });
}

// ---- Delete the list ----

void BroadcastListMenu::onDeleteTag() {
  RichTextRun question;
  question.text = foundation::localized(broadcastlist::kConfirmDeleteTagKey);
  QFont font;
  font.setPixelSize(16);
  question.font = font;
  question.color = palette::inkStrong();
  RichText message;
  message.runs = {question};
  QPointer<BroadcastIMViewController> weakView(&view_);
  view_.showConfirmUseAttributedString(message, [weakView](PopupAlertViewController*, qint32 index) {
    // Only button index 0 goes on to delete; the list is read from the view at this moment, not
    // when the question was shown.
    if (index != 0 || !weakView) return;
    weakView->listMenu().deleteTag(weakView->roomInfo_);
  });
}

void BroadcastListMenu::deleteTag(const TagPtr& tag) {
  // Also makes the dereference of tag_id further down valid.
  if (!tag || !tag->tag_id) return;
  // Taken before any thread change, so it describes the session in which the user confirmed.
  const Session session = Session::current();
  QPointer<BroadcastIMViewController> weakView(&view_);
  const auto answered = [weakView, tag, session](const api::ReplyData& data, const api::HttpResponse& response,
                                                 const std::optional<platform::Error>& error) {
    // The reply arrives by reference on whatever thread completes the call, so it is copied into
    // the job for the GUI thread.
    platform::DispatchQueue::main()->async([weakView, tag, session, data, response, error] {
      // An answer for an account that has gone opens no database.
      if (!session.stillCurrent()) {
        DLogInfo("delete tag: the answer came after the session ended");
        return;
      }
      const qint64 status = api::replyStatus(data.json);
      if (status == broadcastlist::kStatusDeleted || status == broadcastlist::kStatusNoSuchTag) {
        // Needs no view: the local rows go even if the chat view was closed while waiting. Only
        // the alert below depends on it.
        localDBDeleteTag(tag, session.account);
        return;
      }
      if (weakView) weakView->showAlert(broadcastlist::deleteErrorText(data, response, error));
    });
  };
  // The token is read from the keychain, off the GUI thread.
  platform::DispatchQueue::global()->async([tagId = qint64(*tag->tag_id), answered] {
    LoginManager& login = LoginManager::instance();
    broadcastlist::sendDeleteTag(QString::number(login.user_id()), login.token(), tagId, answered);
  });
}

void BroadcastListMenu::localDBDeleteTag(const TagPtr& tag, const QString& account) {
  if (!tag || !tag->tag_id) return;
  platform::DispatchQueue::global()->async([tag, account] {
    // Looked up by the account that asked, so a switch of account meanwhile cannot direct the
    // delete at another database.
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
    if (!queue) {
      DLogWarn("delete tag: no database for the account");
      return;
    }
    const int tagId = *tag->tag_id;
    bool deleted = false;
    queue->inDatabase([&](database::Connection& db) {
      deleted = tag->deleteWithDB(db);
      // The call stands left of && so that the contact rows are deleted even when the tag row
      // failed. The other way round, a false `deleted` would skip it.
      deleted = TagContact::deleteWithTagID(tagId, db) && deleted;
    });
    if (!deleted) DLogWarn("delete tag: the rows of tag %@ were not all deleted", tagId);
    // Set before the notification is queued, so its observers find the flag already raised. Both
    // steps follow a partial failure too.
    DataBaseManager::instance().setTagDataUpdate(true);
    platform::DispatchQueue::main()->async(
        [] { platform::NotificationCenter::defaultCenter().post(foundation::kTagNameUpdateNotification); });
  });
}

namespace broadcastlist {

// Priority 101 builds these keys before globals without a priority, so static initializers in
// other files can already use them.
[[gnu::init_priority(101)]] const QString kEditKey = QStringLiteral("btn_edit");
[[gnu::init_priority(101)]] const QString kDeleteAllChatsKey = QStringLiteral("Delete all chats");
[[gnu::init_priority(101)]] const QString kDeleteTagKey = QStringLiteral("Delete Tag");
[[gnu::init_priority(101)]] const QString kConfirmDeleteTagKey =
    QStringLiteral("Are you sure you want to delete this tag?");

}  // namespace broadcastlist
