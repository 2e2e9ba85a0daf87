#pragma once
// Loads a room's whole history for the export, and writes an export file: the header at once,
// then one message per operation on the serial queue "WriteTextQueue", reporting progress and the
// end through callbacks on the thread of the operation.
//
// The file is written only at the chosen path (no temporary copy elsewhere). Every write and the
// close are checked: a failure stops the export, removes the incomplete file and reports a
// non-empty error text, so a truncated file is never reported as done.
#include <QFile>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/export/ChatHistoryDataModel.h"
#include "core/export/ExportOperationQueue.h"
#include "core/foundation/DNMRBaseModel.h"

class ExportChatHistoryViewModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  // The count of messages handled so far, 1 for the first, before that line is written.
  using ExportProgress = std::function<void(int)>;
  // The end of an export: an empty error text on success, and the file's path.
  using ExportEnd = std::function<void(const QString& error, const QString& filePath)>;

  explicit ExportChatHistoryViewModel(QObject* parent = nullptr);
  ~ExportChatHistoryViewModel() override;

  // The history loaded by loadChatHistory. Written by the loading thread before onRequestEnd.
  ChatHistoryList chatList() const;

  // Callbacks; set them before starting work.
  ExportProgress onExportProgress;
  ExportEnd onExportChatHistoryEnd;
  std::function<void()> onRequestEnd;

  // Reads the room's shown messages (a group's by its group id) and calls onRequestEnd. Runs on
  // the caller's thread; blocking (database reads).
  void loadChatHistory(bool isGroup, int roomId, std::optional<double> firstDate, std::optional<double> secondDate);

  // Starts writing the history to the file (a local path). Without a path nothing happens. The
  // header is written before it returns; the message lines follow on the queue.
  void exportChatHistory(const ChatHistoryList& history, const QString& roomName,
                         const std::optional<QString>& filePath);

  // The file of the export in progress (set when an export starts).
  const std::optional<QString>& exportFileURL() const { return exportFileURL_; }
  ExportOperationQueue& operationQueue();

  // The title line: "%@ %@'s Chat History" with the last message's day digits and the room name.
  static QString titleText(const ChatHistoryList& history, const QString& roomName);
  // The header: title line and period line, each ending with a line feed.
  static QString headerText(const ChatHistoryList& history, const QString& roomName);
  // Deletes the file at the path; traces "File deleted" or, with nothing deleted, "Error".
  static void removeExportFile(const QString& filePath);

  struct Run;  // one export's handle and day text, shared with its operations

 private:
  mutable std::mutex mutex_;
  ChatHistoryList chatList_;
  std::optional<QString> exportFileURL_;
  std::shared_ptr<Run> run_;
  std::unique_ptr<ExportOperationQueue> operationQueue_;
};
