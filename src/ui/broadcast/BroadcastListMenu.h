#pragma once
// The broadcast list from the chat view's header: its setting menu (edit, delete all chats,
// delete the list), the list's edit window, clearing its messages on this device and deleting
// the list on the service and then here. GUI thread only; the service and the database are
// reached off the GUI thread.
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "core/api/ApiTypes.h"
#include "core/rooms/Tag.h"

class BroadcastIMViewController;
class CustomTittleWindowController;
class QAction;
class QMenu;

namespace broadcastlist {

// Interface-text keys.
extern const QString kEditKey;
extern const QString kDeleteAllChatsKey;
extern const QString kDeleteTagKey;
extern const QString kConfirmDeleteTagKey;
// Answers of the service's tag delete that remove the tag here: deleted, and not known there.
inline constexpr qint64 kStatusDeleted = 1;
inline constexpr qint64 kStatusNoSuchTag = 800;

// The service's tag delete (user id, token, tag id); the completion may run on any thread.
// Tests record it; an empty one restores the service call.
using DeleteTagCall =
    std::function<void(const QString& userID, const QString& token, qint64 tagID, api::DataCompletion completion)>;
void setDeleteTagCallForTesting(DeleteTagCall call);

// The alert text of a refused or failed delete: "Error:" and the reply's "status" as it came
// (a number or a text); without one, the request's error code, else the HTTP status, else "-".
QString deleteErrorText(const api::ReplyData& data, const api::HttpResponse& response,
                        const std::optional<platform::Error>& error);

}  // namespace broadcastlist

class BroadcastListMenu {
 public:
  explicit BroadcastListMenu(BroadcastIMViewController& view);
  ~BroadcastListMenu();
  BroadcastListMenu(const BroadcastListMenu&) = delete;
  BroadcastListMenu& operator=(const BroadcastListMenu&) = delete;

  // The setting menu at the mouse pointer.
  void onHeadViewSettingButton();
  QList<QAction*> createSettingMenuItems(QObject* owner);
  QMenu* settingMenuForTesting() const;
  void onEditTag();
  // The list's messages hidden on this device, then the list loads again (empty).
  void onDeleteHistory();
  // Asks, then deletes the list on the service.
  void onDeleteTag();

  // Made on first use, shown (refreshed) on every request; kept until its page closes it.
  void showEditTagWindow();
  // Closes the window; it stays the list's edit window.
  void closeEditTagWindow();
  CustomTittleWindowController* editTagWindow() const;

  // The service call and its answer, handled on the GUI thread: the list removed here on status 1
  // or 800, else the error alert. An answer after the account logged out or changed is dropped.
  void deleteTag(const TagPtr& tag);
  // The Tag row and its TagContact rows in one job of `account`'s write queue, then the tag-data
  // flag and "D_NOTIFICATION_TAG_NAME_UPDATEVIEW". Runs off the GUI thread; returns at once.
  static void localDBDeleteTag(const TagPtr& tag, const QString& account);

 private:
  BroadcastIMViewController& view_;
  QPointer<QMenu> menu_;
  QPointer<CustomTittleWindowController> editTagWindow_;
};
