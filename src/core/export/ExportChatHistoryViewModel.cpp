/*
 * Loads a room's messages as export entries and writes such entries to a text file. An export
 * writes the header and opens the file for appending on the caller's thread, then queues one
 * operation per message and a last one that closes the file. The operations share a Run, which
 * holds the file, the callbacks, the current day and a failure flag. They must run in the order
 * they were added, since the day decides where headings go and the flag makes later operations
 * return at once.
 */
#include "core/export/ExportChatHistoryViewModel.h"

#include "core/database/records/Chat.h"
#include "core/export/ChatHistoryBuilder.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupChat.h"
#include "platform/Format.h"

namespace {

const QString kQueueName = QStringLiteral("WriteTextQueue");
const QString kHeaderError = QStringLiteral("Error");
const QString kHandleError = QStringLiteral("File handle error");

// The error text of a failed write or close: the system's reason, never empty.
QString failureText(const QFile& file) {
  const QString reason = file.errorString();
  // The end callback takes an empty text for success, so a failure without a system reason needs
  // this substitute.
  return reason.isEmpty() ? kHeaderError : reason;
}

// Writes all of the bytes; false on any short or failed write.
bool writeAll(QFile& file, const QByteArray& bytes) {
  // write() returns -1 on an error and may return a smaller count; neither equals the size.
  return file.write(bytes) == bytes.size();
}

}  // namespace

// One export: its open file, its messages' current day text and whether it has failed. Touched
// only by the export's own operations, which run one at a time.
struct ExportChatHistoryViewModel::Run {
  QString filePath;
  QFile fileHandle;
  QString currentDay;
  bool failed = false;
  ExportProgress onProgress;
  ExportEnd onEnd;

  // Stops the export: the incomplete file is removed and the failure reported.
  void fail(const QString& error) {
    // The flag stops the operations still queued, so the end is reported once. The file is closed
    // before removal because some systems refuse to delete an open file, and the callback comes
    // last, after the removal was tried.
    failed = true;
    fileHandle.close();
    QFile::remove(filePath);
    if (onEnd) onEnd(error, filePath);
  }
};

ExportChatHistoryViewModel::ExportChatHistoryViewModel(QObject* parent) : DNMRBaseModel(parent) {}

ExportChatHistoryViewModel::~ExportChatHistoryViewModel() {
  // Operations capture the Run and not this object, so one that is still running does not use the
  // view model's members.
  if (operationQueue_) operationQueue_->cancelAllOperations();
}

ChatHistoryList ExportChatHistoryViewModel::chatList() const {
  std::lock_guard lock(mutex_);
  return chatList_;
}

ExportOperationQueue& ExportChatHistoryViewModel::operationQueue() {
  if (!operationQueue_) operationQueue_ = std::make_unique<ExportOperationQueue>(kQueueName);
  return *operationQueue_;
}

void ExportChatHistoryViewModel::loadChatHistory(bool isGroup, int roomId, std::optional<double> firstDate,
                                                 std::optional<double> secondDate) {
  {
    // The lock covers the list changes and not the database read between them, so chatList() need
    // not wait for the read and returns an empty list meanwhile.
    std::lock_guard lock(mutex_);
    chatList_.clear();
  }
  const ChatHistoryList loaded =
      isGroup ? exporting::makeHistoryList(GroupChat::fetchAllChatHistoryWithRoomID(roomId, firstDate, secondDate))
              : exporting::makeHistoryList(Chat::fetchAllChatHistoryWithRoomID(roomId, firstDate, secondDate));
  {
    std::lock_guard lock(mutex_);
    chatList_.append(loaded);
  }
  // Called with the lock released, so the handler can call chatList(), which locks the same mutex.
  if (onRequestEnd) onRequestEnd();
}

QString ExportChatHistoryViewModel::titleText(const ChatHistoryList& history, const QString& roomName) {
  // The last entry gives the day, so the list is expected in time order: 2024/03/05 09:07 becomes
  // 20240305 in the title.
  QString day = history.isEmpty() ? QString() : exporting::dayText(history.last()->chatTime);
  day.remove(QLatin1Char('/'));
  return platform::stringWithFormat(foundation::localized(QStringLiteral("%@ %@'s Chat History")), day, roomName);
}

QString ExportChatHistoryViewModel::headerText(const ChatHistoryList& history, const QString& roomName) {
  const QString first = history.isEmpty() ? QString() : history.first()->chatTime;
  const QString last = history.isEmpty() ? QString() : history.last()->chatTime;
  return titleText(history, roomName) + QLatin1Char('\n') + foundation::localized(QStringLiteral("Export period")) +
         QStringLiteral(": ") + first + QStringLiteral(" - ") + last + QLatin1Char('\n');
}

void ExportChatHistoryViewModel::removeExportFile(const QString& filePath) {
  const bool removed = QFile::exists(filePath) && QFile::remove(filePath);
  DLogDebug("%s", removed ? "File deleted" : "Error");
}

void ExportChatHistoryViewModel::exportChatHistory(const ChatHistoryList& history, const QString& roomName,
                                                   const std::optional<QString>& filePath) {
  // Callers always pass messages; an empty list would give a file without a period.
  if (history.isEmpty()) return;
  const QString header = headerText(history, roomName);
  // Returns without calling the end callback, as does an empty history, so a caller must not wait
  // for one in these cases.
  if (!filePath || filePath->isEmpty()) return;
  exportFileURL_ = *filePath;

  // The previous export's operations (a cancelled one) no longer run; its handle closes with it.
  auto run = std::make_shared<Run>();
  run->filePath = *filePath;
  // The callbacks are copied, so setting new ones later affects the next export and not this one.
  run->onProgress = onExportProgress;
  run->onEnd = onExportChatHistoryEnd;
  run_ = run;

  removeExportFile(*filePath);

  {
    QFile headerFile(*filePath);
    const QByteArray bytes = header.toUtf8();
    const bool written = headerFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) &&
                         writeAll(headerFile, bytes);
    headerFile.close();
    if (!written || headerFile.error() != QFileDevice::NoError) {
      QFile::remove(*filePath);
      // This failure is reported on the caller's thread before the method returns, unlike failures
      // in the queued operations.
      if (run->onEnd) run->onEnd(kHeaderError, *filePath);
      return;
    }
  }

  run->fileHandle.setFileName(*filePath);
  // Append keeps the header just written. Unbuffered passes each block to the system at once, so a
  // write error can show at the message that caused it.
  if (!run->fileHandle.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
    QFile::remove(*filePath);
    if (run->onEnd) run->onEnd(kHandleError, *filePath);
    return;
  }
  run->currentDay.clear();

  ExportOperationQueue& queue = operationQueue();
  for (qsizetype i = 0; i < history.size(); ++i) {
    queue.addOperation([run, index = int(i), message = history.at(i)] {
      if (run->failed) return;
      if (run->onProgress) run->onProgress(index + 1);
      const QString day = exporting::dayText(message->chatTime);
      QString block;
      // The day starts empty, so the first message writes a heading. Messages of 03/04, 03/04 and
      // 03/05 give headings before the first and the third.
      if (!run->currentDay.startsWith(day)) {
        run->currentDay = day;
        block = QLatin1Char('\n') + day + QLatin1Char('\n');
      }
      block += exporting::clockText(message->chatTime) + QLatin1Char(' ') + message->chatUserName +
               QStringLiteral(": ") + message->chatMessage + QLatin1Char('\n');
      // The error text is read as an argument, before fail() closes the file.
      if (!run->fileHandle.seek(run->fileHandle.size()) || !writeAll(run->fileHandle, block.toUtf8()))
        run->fail(failureText(run->fileHandle));
    });
  }
  // Added last, so on the serial queue it runs after every message. It alone reports success, and
  // only once the close has brought no error.
  queue.addOperation([run] {
    if (run->failed) return;
    run->fileHandle.close();
    if (run->fileHandle.error() != QFileDevice::NoError) {
      run->fail(failureText(run->fileHandle));
      return;
    }
    if (run->onEnd) run->onEnd(QStringLiteral(""), run->filePath);
  });
}
