#pragma once
// A room's scheduled messages in two tabs, "To Be Sent" and "Sent", as painted rows
// (ScheduleMessageCellView). From a row's "more" menu the user cancels a pending schedule, deletes
// a sent message (for everyone when the box stays ticked) with its schedule record, or deletes
// only the record; a row's photo, video, voice note or file opens in the default application,
// fetched first when there is no local copy.
//
// The owner gives the room's operations (the schedule model's list and delete, the stored row's
// hiding and files) as `Services`; their completions may come on any queue and are taken back to
// the GUI thread here, and dropped when this controller is gone. GUI thread only.
#include <QImage>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/schedule/BVMeDetailMessageUIModel.h"
#include "ui/foundation/PaintedMovies.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BVGradientView;
class CursorButton;
class ScheduleMessageTableView;

namespace foundation {
class AnimatedPicture;
}
namespace filetransfer {
class StorageDownload;
}

class ScheduleMessageListViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  using Record = BVMeDetailMessageUIModel::Ptr;
  using Records = std::vector<Record>;

  struct Services {
    // The room's list ("after" 1 pending, -1 sent): the list, or none when the model declines.
    std::function<void(qint64 after, std::function<void(std::optional<Records>)> done)> loadList;
    // Deletes the schedule task; `done` is called only on success.
    std::function<void(const QString& uuid, std::function<void()> done)> deleteTask;
    // Hides the sent message locally and, with `forEveryone`, deletes it at the peers.
    std::function<void(const Record& record, bool forEveryone)> deleteMessage;
    // The local file of a sent row's photo, video or file, downloaded when needed (a null path:
    // none to be had).
    std::function<void(const Record& record, std::function<void(QString path)> done)> sentMediaPath;
    // A sent photo's or video's thumbnail (a null image: none to be had).
    std::function<void(const Record& record, std::function<void(QImage image)> done)> sentThumbnail;
    // Hands a file's (or, for a file that would run a program, its folder's) URL to the desktop;
    // QDesktopServices when not given.
    std::function<void(const QUrl& url)> openUrl;
  };

  explicit ScheduleMessageListViewController(QWidget* parent = nullptr);
  ~ScheduleMessageListViewController() override;

  void setServices(Services services) { services_ = std::move(services); }
  // Called after a schedule was cancelled or its record deleted.
  void setScheduleMessageBedelete(std::function<void(const Record&)> block) {
    scheduleMessageBedelete_ = std::move(block);
  }
  // The pending list; shown unless the "Sent" tab holds a sent list.
  void setMsgArray(const Records& records);

  const Records& msgArray() const { return msgArray_; }
  const std::optional<Records>& sentMsgArray() const { return sentMsgArray_; }
  const Records& dataSource() const { return dataSource_; }
  bool showSent() const { return showSent_; }
  ScheduleMessageTableView* tableView() const { return tableView_; }
  CursorButton* toBeSendButton() const { return toBeSendButton_; }
  CursorButton* sentButton() const { return sentButton_; }
  // The open "more" menu and "Delete messages" confirm (null when none).
  QMenu* moreMenu() const { return moreMenu_; }
  CustomTittleWindowController* deleteMessageConfirmWindowController() const { return confirmWindow_; }

  void onToBeSentButton();
  void onSentButton();
  // The row's "more" menu at the global point; its items carry the row's record.
  void scheduleMessageCellMoreBtnAction(int row, const QPoint& globalPos);
  void scheduleMessageCellOpenFileBtnAction(int row);
  void onDeleteMessage(const Record& record);
  void onDeleteSchedule(const Record& record);
  void openFile(const Record& record);

  // The picture a row paints and whether it is the lost-picture placeholder.
  QImage imageFor(const Record& record, bool* placeholder);

  // A row's picture: a GIF's plays from `movie`, shown as `still` until it does.
  struct Picture {
    QImage still;
    std::shared_ptr<foundation::AnimatedPicture> movie;
  };

  // The model's error texts (the owner hands them here): the overlay goes, the alert shows.
  using DNMRAlertBaseViewController::showAlert;
  void showAlert(const QString& message) override;

  // The pending files' store (made on first use).
  filetransfer::StorageDownload& storage();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildView();
  void refreshScheduleMessageForSent(bool sent);
  void deleteMessageConfirmed(const Record& record, bool forEveryone);
  void closeConfirm();
  QImage shownFrame(const QString& id);
  void repaintRows();
  void loadThumbnail(const Record& record);
  void loadUncachedThumbnail(const Record& record, const QString& cache);
  void showThumbnail(const QString& id, const Picture& picture);
  void loadSticker(const Record& record);
  void loadGif(const Record& record, const QString& gifKey);
  void fetchAndOpen(const Record& record, const QString& key, qint64 cap, const QString& path);
  void open(const QString& path);
  void reload();

  Services services_;
  std::function<void(const Record&)> scheduleMessageBedelete_;
  Records msgArray_;
  std::optional<Records> sentMsgArray_;
  Records dataSource_;
  bool showSent_ = false;
  ScheduleMessageTableView* tableView_ = nullptr;
  CursorButton* toBeSendButton_ = nullptr;
  CursorButton* sentButton_ = nullptr;
  BVGradientView* toBeSendUnderLineView_ = nullptr;
  BVGradientView* sentUnderLineView_ = nullptr;
  QPointer<QMenu> moreMenu_;
  QPointer<CustomTittleWindowController> confirmWindow_;
  std::function<void(bool)> deleteMessageConfirmBlock_;
  // Pictures by task id, and the rows whose picture is being fetched or is the placeholder.
  QMap<QString, Picture> images_;
  // GIFs play while painted.
  foundation::PaintedMovies movies_{this, [this] { repaintRows(); }};
  QSet<QString> loading_;
  QSet<QString> placeholders_;
  std::unique_ptr<filetransfer::StorageDownload> storage_;
};
