#pragma once
// The records of the global search's shown message rows. An answer keeps message ids only; the
// rows on screen ask for their records here, which reads them off the GUI thread a few at a time
// and keeps at most kLimit of them (the least recently read go first). A new answer marks the kept
// records stale: they are still shown while they are read again. GUI thread only.
#include <QHash>
#include <QList>
#include <functional>
#include <memory>
#include <utility>

class MessageProtocol;

namespace globalsearch {

class ShownMessages {
 public:
  // Far more than a pane of rows holds, and far less than an answer of a common word.
  static constexpr qsizetype kLimit = 200;
  using Record = std::shared_ptr<MessageProtocol>;

  // `arrived` runs on the GUI thread when asked-for records have come in (to paint the rows).
  explicit ShownMessages(std::function<void()> arrived);
  ~ShownMessages();
  ShownMessages(const ShownMessages&) = delete;
  ShownMessages& operator=(const ShownMessages&) = delete;

  // The kept record of a message (group: of a group); null while it is read, or when the message
  // is gone. A message not kept, or kept stale, is read (the read starts after the current event).
  Record find(bool group, qint64 id);
  // `done` with the message's record (null when it is gone): at once when it is kept and fresh,
  // else once it has been read.
  void with(bool group, qint64 id, std::function<void(const Record&)> done);
  // A new answer: every kept record is read again when next asked for.
  void markStale();
  // No answer any more: every kept record goes, and reads under way or waited for are dropped.
  void clear();
  // Records kept, fresh or stale.
  qsizetype size() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace globalsearch
