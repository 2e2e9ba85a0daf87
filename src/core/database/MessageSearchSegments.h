#pragma once
// The segments of a message search index (MessageSearchSchema.h) that a read probes. Each term of
// a match is looked up in every segment of every shard the read takes, and a shard's merges leave
// up to one segment a level; a shard that takes no new ids ("sealed": below the shard of the rows
// indexed last and above the backlog's) is gathered into one level so that the next merges make
// it one segment.
#include "core/database/Connection.h"
#include "core/database/MessageSearchSchema.h"

namespace searchindex {

// A sealed shard gathers once it holds this many segments: a change of one of its rows adds a
// small one, and each gathering writes the whole shard again.
inline constexpr qint64 kSealedSegments = 3;

// With no merge under way, puts the segments of one sealed shard of at least kSealedSegments at a
// level of their own above its highest, in their order (the newer of two entries of one id still
// wins), for the next merges to make one. Whether a shard was gathered; `ok` false when a
// statement failed. Inside the caller's transaction.
bool gatherSealedShard(database::Connection& db, const IndexedTable& table, bool& ok);

}  // namespace searchindex
