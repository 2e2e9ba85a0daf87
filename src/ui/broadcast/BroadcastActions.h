#pragma once
// What the broadcast chat view does with its rows: clicks on cells, the message menu and its
// rules, copy, delete for me, resend, saving and downloading, the file row's label and the 0.5 s
// refresh tick. GUI thread only; records are read and written off it and
// what comes back holds the view weakly.
//
// BroadcastActions.cpp       picture and file icon clicks, the tick
// BroadcastActionsMenu.cpp   the message menu, its rules, copy
// BroadcastActionsOps.cpp    delete for me, resend, saving, photo downloads
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "core/foundation/TextKeys.h"
#include "core/groups/BroadcastChat.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatCellClicks.h"

class BroadcastIMViewController;
class IMTableCellView;
class IMMessageTextItem;
class QAction;
class QMenu;

namespace broadcastactions {

// Reason the contact window is opened with from a contact card.
inline constexpr int kContactInfoReasonCard = 4;
// Send status of a failed video or file; a video at 0 is not converted and uploaded yet.
inline constexpr int kFailedStatus = 404;
// Interface-text keys.
inline const QString& kCopyKey = foundation::textkey::kCopy;
extern const QString kResendKey;
extern const QString kDownloadKey;
extern const QString kDeleteForMeKey;
inline const QString& kTimeoutKey = foundation::textkey::kTimeout;

// The transfers the clicks and saves start, and the conversion question; tests record them.
struct Calls {
  // downLoadPhoto, downLoadVideo, freeDiskSpace and openFile are used (no cancels here).
  chatcells::Transfers transfers;
  std::function<bool(const BroadcastChatPtr& record)> checkChatIsConverting;
};
// Empty fields keep the defaults; an empty struct restores them all.
void setCallsForTesting(Calls calls);
const Calls& calls();

}  // namespace broadcastactions

class BroadcastActions {
 public:
  explicit BroadcastActions(BroadcastIMViewController& view);
  ~BroadcastActions();
  BroadcastActions(const BroadcastActions&) = delete;
  BroadcastActions& operator=(const BroadcastActions&) = delete;

  // ---- Cell and item reports (BroadcastActions.cpp) ----
  // (The bubble, right clicks, texts and the file row's label are the chat base's.)
  void tableViewDidClickImageByCell(IMTableCellView* cell);
  // Every 0.5 s while shown.
  void refreshTimer();
  // "D_NOTIFICATION_SHOW_GALLERY" with [the list, the view].
  void onGalleryButton();

  // ---- The message menu (BroadcastActionsMenu.cpp) ----
  // Builds the menu for the row and pops it up at the mouse pointer; `cell` shows the row (or
  // null) and gets the download's progress.
  void createMenuAndShowByUImodel(const IMMessageUIModelPtr& row, IMTableCellView* cell, const QString& selectText);
  // The menu's items in order, owned by `owner`.
  QList<QAction*> createMenuItems(const IMMessageUIModelPtr& row, IMTableCellView* cell, const QString& selectText,
                                  QObject* owner);
  // The menu shown last (null once it closed).
  QMenu* menuForTesting() const;
  // A broadcast row is never forwarded, edited or quoted.
  bool checkModelCanForward(const IMMessageUIModel&) const { return false; }
  bool checkModelCanEdit(const IMMessageUIModel&) const { return false; }
  bool checkModelCanQuote(const IMMessageUIModel&) const { return false; }
  bool checkModelCanCopy(const IMMessageUIModel& row) const;
  bool checkModelCanResend(const IMMessageUIModel& row) const;
  bool checkModelCanDownload(const IMMessageUIModel& row) const;
  // Clears the clipboard and puts the text on it; nothing for an empty text.
  static void copyMessage(const QString& text);

  // ---- Row operations (BroadcastActionsOps.cpp) ----
  // Hides the row's record on this device and takes the row out; a photo's gallery reloads.
  void deleteMessageByRow(int row);
  // Sends the row's record again at the end of the list with a new time.
  void resendMessageByRow(int row);
  void deleteMessage(const IMMessageUIModelPtr& row);
  void resendMessage(const IMMessageUIModelPtr& row);
  // A file row's saved copy shown in the file manager.
  void openFolderByRow(int row);
  // The "item_msg_download" action: the row's file, video or photo saved where the user picks.
  void saveAsFileByRow(int row, IMTableCellView* cell);
  // The full picture of a photo row: its local path, or an empty one (none), on the GUI thread
  // while the view lives. The cell shows its progress indicator meanwhile.
  void downloadOriImage(const IMMessageUIModelPtr& row, IMTableCellView* cell,
                        std::function<void(const QString& path)> completion);

 private:
  IMMessageUIModelPtr rowOf(IMTableCellView* cell, int* index = nullptr) const;
  int indexOf(const IMMessageUIModelPtr& row) const;
  void clickPhoto(IMTableCellView* cell, const IMMessageUIModelPtr& row);
  void photoDownloaded(const BroadcastChatPtr& record, const QString& path, qint64 state);
  void saveAsFile(const IMMessageUIModelPtr& row, IMTableCellView* cell);

  BroadcastIMViewController& view_;
  QPointer<QMenu> menu_;
  // Records whose resend has started and not yet shown its new row: a second choice waits.
  QSet<qint64> resending_;
};
