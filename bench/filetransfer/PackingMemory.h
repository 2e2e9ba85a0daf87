#pragma once
// What packing and unpacking a large file takes of the process's resident memory and what stays
// after it: ZipPacking's archive of the file in memory (the upload's bytes), the archive written
// to the upload file, the stored archive downloaded, and a received archive streamed into a file.
// Each from the level just before it (the allocator's free memory given back first), with its
// peak (sampled every 2 ms from another thread), the level once its bytes are let go, and the
// level after the allocator's free memory is given back (malloc_trim, as the program does at the
// next pause). The allocator is set as the program's main sets it.
#include <QString>
#include <functional>

namespace bench {

// Prints the table; `download` fetches the stored archive of the file through the program's
// storage download and lets its bytes go (true when it came). False, with `error`, when a step
// failed.
bool printPackingMemory(const QString& sourcePath, const QString& password, const std::function<bool()>& download,
                        QString& error);

}  // namespace bench
