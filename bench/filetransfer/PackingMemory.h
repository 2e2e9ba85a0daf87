#pragma once
// What packing and unpacking a large file takes of the process's resident memory and what stays
// after it: ZipPacking's archive of the file in memory (the upload's bytes), the archive written to
// the upload file, and a received archive streamed into a file, each from the level just before
// it (the allocator's free memory given back first), with its peak (sampled every 2 ms from another thread), the level
// once its bytes are let go, and the level after the allocator's free memory is given back (malloc_trim, as the program
// does at the next pause). The allocator is set as the program's main sets it.
#include <QString>

namespace bench {

// Prints the table; false, with `error`, when packing or unpacking failed.
bool printPackingMemory(const QString& sourcePath, const QString& password, QString& error);

}  // namespace bench
