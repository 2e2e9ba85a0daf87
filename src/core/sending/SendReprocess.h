#pragma once
// The pass after a reconnect or a restart, alike for one-to-one and group rows: the unfinished
// rows of every kind go on in the order they were sent, not kind by kind, and a row whose files
// are still to be uploaded keeps its place, so the messages sent after it wait for its upload.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class MessageProtocol;

namespace reprocess {

using RowPtr = std::shared_ptr<MessageProtocol>;

// One row of the pass and what is done with it.
struct Step {
  RowPtr row;
  std::function<void()> action;
  bool uploads = false;  // its files are uploaded before it is published
};

class Steps {
 public:
  // Adds each row of a list with its action.
  template <class Row, class Action>
  void add(const QList<std::shared_ptr<Row>>& rows, bool uploads, const Action& action) {
    for (const auto& row : rows)
      if (row) steps_.push_back({row, [row, action] { action(row); }, uploads});
  }
  // In the order of the rows' times (rows of one time keep the order they were added in): every
  // uploading row's place is held with the account's web servicer first, then each row is logged
  // with `logLine` and its action runs.
  void drive(const QString& account, const std::function<void(const MessageProtocol& row)>& logLine);

 private:
  std::vector<Step> steps_;
};

}  // namespace reprocess
