#pragma once
// The message search index put back to an upgraded file's state (every stored message waiting in
// its backlog), so that the list and group cases can run again while the program's indexer
// builds it in its batches on the write queue.
#include <QString>

namespace bench {

// Drops the index's entries and marks every row of both message tables as backlog, then kicks
// the account's indexer and waits until its first batch has been written. False, with
// `problem`, when a step failed.
bool restartSearchBacklog(const QString& account, QString& problem);
// Rows of both tables still waiting for their entries (-1 when it cannot be read).
qint64 searchBacklogLeft(const QString& account);

}  // namespace bench
