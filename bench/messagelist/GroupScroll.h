#pragma once
// The list side of the group case: the group opened in a real group chat view
// (GroupIMViewController, made as the opener makes it: the group row read, the view given it,
// loaded, shown on its own at the screen's size), timed until its newest page is applied and its
// first screen painted; then the last view opened scrolled towards older messages a screen a
// frame at the frame clock's rate, the view's own paging reading the older pages off the GUI
// thread when the top is reached, until the rows asked for have gone past. Every frame runs the
// GUI thread's due events and paints the table through its window; only that work is timed.
#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "GroupConversation.h"

class GroupIMViewController;

namespace bench {

struct GroupOpen {
  double applied = 0;  // seconds from the group row's read to the newest page applied
  double painted = 0;  // to the first screen painted: the whole open
};

struct GroupRun {
  std::vector<double> frames;
  int rows = 0;
  int scrolledPast = 0;
  double rssAtMark = 0;
  double rss = 0;
  int pagesApplied = 0;
  int framesAtTop = 0;  // frames that could not move: the table at its top, an older page not in
  // The ids of the view's rows at the end, oldest first: a run of consecutive messages, as the
  // view lets rows far below the screen go.
  std::vector<qint64> ids;
};

class GroupScroll {
 public:
  GroupScroll(QString account, int width, int height, int memoryMark, const std::vector<MediaAsset>& assets);
  ~GroupScroll();

  // One open on a fresh view (the former one closed and its work finished, untimed); nullopt,
  // with error(), when the page did not come or its rows are not the group's newest messages.
  std::optional<GroupOpen> openOnce(const GroupConversation& group);
  // The open view as painted last.
  QImage grab() const;
  // The table's visible size (the view less its header and input): a screen of rows.
  QSize visibleSize() const;
  // Scrolls the open view until `rowsToScroll` messages have gone past or the oldest one shows;
  // nullopt, with error(), when an older page did not come or the rows went wrong.
  std::optional<GroupRun> scroll(const GroupConversation& group, int rowsToScroll);
  void close();
  const QString& error() const { return error_; }

 private:
  // Which run of the group's messages the view holds: the newest, the oldest, or any.
  enum class Held { Newest, Oldest, Any };
  bool checkRows(const GroupConversation& group, Held held);
  // The group's messages from the row's message to the newest.
  int messagesFrom(const GroupConversation& group, int row) const;

  QString account_;
  int width_;
  int height_;
  int memoryMark_;
  std::vector<MediaAsset> assets_;
  std::unique_ptr<GroupIMViewController> view_;
  QString error_;
};

}  // namespace bench
