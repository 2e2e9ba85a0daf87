#pragma once
// The model of a kanban's activity panel: pages of the kanban's log, newest first, merged into one
// list (an entry already listed is replaced in place, so showing the panel again refreshes the
// first page and keeps older pages), and the read mark of the log.
//
// Threads: operations are called on the GUI thread. Replies are worked where they arrive: entries
// are built, filtered to the kanban's kinds, their authors' contacts read from the account's
// database and their texts rendered (some texts read the database too); only the finished items
// cross to the GUI thread, where `dataSource` alone changes and `updateLog` is called. A reply that
// comes after the model is gone is dropped.
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "core/kanban/BoardActivityLog.h"
#include "core/kanban/KanbanData.h"

// One shown entry with its text, rendered off the GUI thread.
struct BoardActivityItem {
  BoardActivityLogPtr log;
  QString text;  // the entry's displayPayload
};

class BoardActivityModel : public QObject {
  Q_OBJECT

 public:
  using UpdateLog = std::function<void(const QList<BoardActivityItem>& dataSource)>;

  // A page this long or longer may have older entries behind it.
  static constexpr int kLogPageSize = 50;
  // "readType" of the kanban log's read mark.
  static constexpr int kKanbanLogReadType = 1;

  explicit BoardActivityModel(QObject* parent = nullptr);
  ~BoardActivityModel() override;

  KanbanDataPtr kanbanData;
  std::optional<qint64> kanbanId;
  UpdateLog updateLog;

  // The entries shown, newest first.
  const QList<BoardActivityItem>& dataSource() const { return dataSource_; }
  // The last reply had 50 or more raw entries.
  bool haveMoreData() const { return haveMoreData_; }
  // A log request is in flight.
  bool loadingActivityData() const { return loadingActivityData_; }

  // The first page ("queryLogId" 0); nothing without a kanban id or while a request is in flight.
  void getBaseLog();
  // The page older than the oldest shown entry; only after a full page, one request at a time.
  void loadMoreLog();
  // Builds, filters and merges the entry objects, then publishes the list on the GUI thread.
  void handleLogs(const QJsonArray& logs);
  // Marks the kanban's log as read on the service; the answer is not used.
  void setReadLog();

  // The time of a row: "HH:mm" for an entry of today, else the relative day word (yesterday,
  // tomorrow) or the short date, then the time. Words and dates follow the in-app language.
  static QString timeText(qint64 createTimeMs, const QDateTime& now);

 private:
  void requestPage(qint64 queryLogId);
  // Off the GUI thread: the shown entries of a reply, with their contacts and texts.
  static QList<BoardActivityItem> buildItems(const QJsonArray& logs, qint64 readLogTime);
  void merge(const QList<BoardActivityItem>& items);

  QList<BoardActivityItem> dataSource_;
  bool haveMoreData_ = false;
  bool loadingActivityData_ = false;
};
