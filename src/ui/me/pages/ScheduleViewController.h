#pragma once
// The schedule page of the Me window: a month calendar whose days with scheduled messages carry
// a dot, the chosen day as "yyyy/MM/dd" with a refresh button, and that day's scheduled messages
// as one room card per chat (the chat with the latest-created schedule first). From a card the
// user opens a message's picture, video, voice note or file, reads a long text in a window of
// its own, goes to the chat of a message already sent, or deletes the schedule.
//
// Everything that reads the database, a file or the network runs through `Services`, whose
// completions may come on any queue; they are taken back to the GUI thread here and dropped
// once the page is gone. Files: ScheduleViewController.cpp (rows, menu, windows; the frame is MeDayPage),
// ScheduleViewControllerFiles.cpp (opening attachments), ScheduleViewControllerServices.cpp
// (the services over the schedule model and the stores). GUI thread only.
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/contacts/EditRemarkViewController.h"
#include "ui/me/pages/MeDayPage.h"
#include "ui/me/rows/ReminderListCellDelegate.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

class BVScheduleModel;
class MessageProtocol;
class ReminderListTableCellView;

namespace filetransfer {
class StorageDownload;
}

class ScheduleViewController : public MeDayPage {
  Q_OBJECT

 public:
  using StoredMessage = std::shared_ptr<MessageProtocol>;

  struct Services {
    // Days (seconds since 1970, local midnights) of the month holding `date` with schedules;
    // empty on failure.
    std::function<void(double date, std::function<void(QList<double>)> done)> monthOverview;
    // The day's scheduled messages in the service's order; empty on failure.
    std::function<void(double date, std::function<void(Records)> done)> dayList;
    // Deletes the task; `done(true)` on success.
    std::function<void(const QString& uuid, std::function<void(bool)> done)> deleteTask;
    // The stored message of a sent entry (null when none).
    std::function<void(const Record& record, std::function<void(StoredMessage)> done)> chatObject;
    // The room of a stored message, as the main window takes it ("room"): a ChatRoomPtr or a
    // GroupInfoPtr; null when it cannot be found.
    std::function<void(const StoredMessage& message, std::function<void(QVariant room)> done)> roomOf;
    // The chat's picture (a null image: none).
    std::function<void(const Record& first, const QSize& size, std::function<void(QImage)> done)> avatar;
    // A sent entry's stored file, downloaded when missing (a null path: none to be had).
    std::function<void(const Record& record, std::function<void(QString path)> done)> sentMediaPath;
    // Opens a file for the user; the chat views' opener (programs are shown in their folder,
    // never run) when not given.
    std::function<void(const QString& path)> openFile;
  };

  explicit ScheduleViewController(QWidget* parent = nullptr);
  ~ScheduleViewController() override;

  // Replaces the services (tests); made from the page's own model otherwise.
  void setServices(Services services) { services_ = std::move(services); }
  BVScheduleModel* model() const { return model_; }

  // The month's dots, then the day list.
  void getMonthOverView() override;
  void getData() override;

  // ReminderListCellDelegate of the cards.
  void detailActionByObject(const merows::RowObject& object, const QPoint& globalPos);
  void expandText(const QString& text);
  void openFilesByObject(const merows::RowObject& object);
  // The entry menu's actions.
  void onGoToChatroomWithData(const StoredMessage& message);
  void onDeleteWithData(const QString& uuid);
  void openFile(const Record& record);

  ResizableCustomTittleWindowController* textViewWindowController() const { return textViewWindowController_; }
  EditRemarkViewController* textViewViewController() const { return textViewViewController_; }
  // The row height of a room at the list's width.
  double rowHeight(int row, double width) const;

  // The unsent files' store (made on first use).
  filetransfer::StorageDownload& storage();

 private:
  Services defaultServices();
  bool bindRoom(ReminderListTableCellView& cell, int row);
  void loadAvatar(const BVMeChatroomUIModel::Ptr& room);
  void showEntryMenu(const Record& record, const StoredMessage& message, const QPoint& globalPos);
  void openLocalOrFetch(const Record& record, const QString& local);
  void fetchAndOpen(const Record& record, const QString& key, qint64 cap, const QString& path);
  void open(const QString& path);

  BVScheduleModel* model_ = nullptr;
  Services services_;
  QPointer<ResizableCustomTittleWindowController> textViewWindowController_;
  QPointer<EditRemarkViewController> textViewViewController_;
  std::unique_ptr<filetransfer::StorageDownload> storage_;
};
