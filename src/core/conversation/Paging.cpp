/*
 * Splits paging into reading and applying. The read functions use only the reader and fill a
 * PageRecords; the take methods of Paging then set the end records and the have-more flags from
 * it. startRead gives each read a number and takeAnswer accepts only the latest, so an answer
 * overtaken by a newer read is refused.
 */
#include "core/conversation/Paging.h"

namespace conversation {

namespace {

bool holds(const Records& records, const MessageProtocol& record) {
  for (const RecordPtr& r : records)
    if (r && r->isEqual(record)) return true;
  return false;
}

}  // namespace

PageRecords readNewest(const RecordReader& reader) {
  PageRecords page;
  page.firstUnread = reader.firstUnread();
  // No records are read in this case, and takeNewest returns nothing for such a page and leaves
  // the state alone.
  if (page.firstUnread) return page;
  page.requested = reader.lastUnreadRowNum() + kPageSize;
  page.older = reader.newest(page.requested);
  return page;
}

PageRecords readAround(const RecordReader& reader, const RecordPtr& anchor) {
  PageRecords page;
  page.older = reader.around(anchor, kPageSize, 0);
  page.newer = reader.around(anchor, 0, kPageSize);
  // A short page means the newest end was reached, the same test by which takeAround later adds
  // the pending records.
  if (page.newer.size() < kPageSize) page.pending = reader.unfinished();
  return page;
}

PageRecords readBeyond(const RecordReader& reader, const RecordPtr& anchor, End end) {
  PageRecords page;
  const bool older = end == End::Older;
  Records records = reader.around(anchor, older ? kPageSize : 0, older ? 0 : kPageSize);
  // Here requested is the number of records that came, not the number asked for.
  page.requested = records.size();
  // Pending and failed own records show below the newest page.
  if (!older && page.requested > 0 && page.requested < kPageSize) page.pending = reader.unfinished();
  (older ? page.older : page.newer) = std::move(records);
  return page;
}

quint64 Paging::startRead() {
  // readsBeyond refuses while loadingMore is set, and the load it stood for is now outdated.
  loadingMore = false;
  return ++started_;
}

bool Paging::takeAnswer(quint64 generation) {
  if (generation != started_) return false;
  applied_ = generation;
  return true;
}

bool Paging::readsBeyond(End end) const {
  return (end == End::Older ? haveMoreOld : haveMoreNew) && !loadingMore;
}

Records Paging::takeNewest(const PageRecords& page) {
  if (page.firstUnread) return {};
  if (!page.older.isEmpty()) {
    first = page.older.first();
    last = page.older.last();
  }
  haveMoreNew = false;
  // Counted in records: records that make no row (a voice message without its file) must not
  // hide the older ones.
  haveMoreOld = page.older.size() >= page.requested;
  return page.older;
}

Records Paging::takeAround(const RecordPtr& target, const PageRecords& page) {
  Records records = page.older + page.newer;
  // The reader may not have returned the target itself; it is added so that the result holds it.
  if (target && !holds(records, *target)) records.append(target);
  haveMoreOld = page.older.size() >= kPageSize;
  haveMoreNew = page.newer.size() >= kPageSize;
  if (!records.isEmpty()) {
    first = records.first();
    last = records.last();
  }
  // Added after first and last are set, so a pending record never becomes an end to page from.
  if (!haveMoreNew) records += page.pending;
  return records;
}

Records Paging::takeBeyond(const RecordPtr& anchor, PageRecords& page, End end) {
  const bool older = end == End::Older;
  Records& records = older ? page.older : page.newer;
  bool& more = haveMore(end);
  // Measured before the anchor is taken out, as a full page may include it.
  more = records.size() >= kPageSize;
  if (records.isEmpty()) return {};
  (older ? first : last) = older ? records.first() : records.last();
  const std::optional<qint64> anchorId = anchor ? anchor->chatId() : std::nullopt;
  for (qsizetype i = 0; i < records.size(); ++i) {
    if (records[i] && records[i]->chatId() == anchorId) {
      records.removeAt(i);
      break;
    }
  }
  // Only the anchor came back, so nothing lies beyond it.
  if (records.isEmpty()) {
    more = false;
    return {};
  }
  if (!older && !haveMoreNew) records += page.pending;
  return records;
}

// After rows are dropped, the given record becomes that end, and the flag lets readsBeyond read
// there again.
void Paging::letGo(End end, const RecordPtr& anchor) {
  (end == End::Older ? first : last) = anchor;
  haveMore(end) = true;
}

}  // namespace conversation
