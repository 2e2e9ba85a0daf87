#pragma once
// The paging of one conversation's held run of records, without widgets: which records a read
// brings (the newest page, or only the first unread; the window around a record; the page beyond
// either held end), what the held ends and the more-to-read flags become once its answer is in,
// and the read generations that drop the answer of a read another one replaced.
#include <QList>
#include <memory>

#include "core/database/records/MessageProtocol.h"

namespace conversation {

using RecordPtr = std::shared_ptr<MessageProtocol>;
using Records = QList<RecordPtr>;

// Records per page.
constexpr int kPageSize = 25;

// The two ends of the held run: the oldest record held, and the newest.
enum class End { Older, Newer };

// What one kind of conversation reads its records with. Made on the GUI thread over a copy of the
// conversation; the reads run off the GUI thread.
class RecordReader {
 public:
  virtual ~RecordReader() = default;
  virtual RecordPtr firstUnread() const = 0;
  // The row number (the newest record is 1) of the oldest unread record; 0 when none is unread.
  virtual qint64 lastUnreadRowNum() const = 0;
  // The newest `count` records, oldest first, without the own ones still sending or failed.
  virtual Records newest(qint64 count) const = 0;
  // Up to `older` records before the anchor and `newer` after it, the anchor among them.
  virtual Records around(const RecordPtr& anchor, qint64 older, qint64 newer) const = 0;
  // The own records still being sent, then the failed ones.
  virtual Records unfinished() const = 0;
};

// The records a read brings back.
struct PageRecords {
  // The first unread record: the newest read then reads nothing else (the view jumps there).
  RecordPtr firstUnread;
  // Records asked for (the newest page), or read (a page beyond an end).
  qint64 requested = 0;
  Records older;
  Records newer;
  // The own unfinished records, shown below the newest.
  Records pending;
};

// The reads, run off the GUI thread.
// The first unread record, else the newest page: enough to reach the oldest unread row, and a page.
PageRecords readNewest(const RecordReader& reader);
// A page on either side of `anchor`, with the own unfinished records when the newer side ends.
PageRecords readAround(const RecordReader& reader, const RecordPtr& anchor);
// The page beyond `end`, read from `anchor` (that end's record); the own unfinished records too
// when the newer page is the last.
PageRecords readBeyond(const RecordReader& reader, const RecordPtr& anchor, End end);

// The paging state of one conversation: the held ends, whether more lies beyond each, the page
// read running, and the generations of the reads. GUI thread.
class Paging {
 public:
  bool haveMoreOld = false;
  bool haveMoreNew = false;
  // A page beyond an end is being read.
  bool loadingMore = false;
  // The oldest and newest held records the next pages read from.
  RecordPtr first;
  RecordPtr last;

  // A read starts: a read still running is dropped, a page beyond an end included. Its generation.
  quint64 startRead();
  // Whether the answer of read `generation` is to be applied (no later read started); when it is,
  // it counts as applied.
  bool takeAnswer(quint64 generation);
  // A read started and its answer is not applied yet.
  bool readPending() const { return applied_ != started_; }
  quint64 readsStarted() const { return started_; }

  // Reaching `end` reads the page beyond it: more lies there and no page read is running.
  bool readsBeyond(End end) const;
  // The record the page beyond `end` reads from; null when none is held.
  const RecordPtr& anchorAt(End end) const { return end == End::Older ? first : last; }
  bool& haveMore(End end) { return end == End::Older ? haveMoreOld : haveMoreNew; }

  // The newest page came: the records that are now the whole held run, both ends set from them
  // and nothing newer left. With only the first unread record nothing changes and nothing is held.
  Records takeNewest(const PageRecords& page);
  // The window around `target` came: the records that are now the whole held run, `target` among
  // them even when the read missed it, then the own unfinished records when the newest are in.
  Records takeAround(const RecordPtr& target, const PageRecords& page);
  // A page beyond `end`, read from `anchor`, came: the records to add at that end (the anchor,
  // held already, left out; the own unfinished records after the last newer page). The end's flag
  // follows the page's size and the end moves to the page's far record; none left: no more there.
  Records takeBeyond(const RecordPtr& anchor, PageRecords& page, End end);
  // The rows beyond `anchor` at `end` were let go: that end reads its pages from `anchor` again.
  void letGo(End end, const RecordPtr& anchor);

 private:
  quint64 started_ = 0;
  quint64 applied_ = 0;
};

}  // namespace conversation
