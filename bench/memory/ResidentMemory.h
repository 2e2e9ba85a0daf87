#pragma once
// A process's resident memory as /proc reads it: VmRSS, its anonymous and file-backed parts, the
// anonymous part by the mapping's kind, and the largest mappings. Shared by the memory benchmarks.
#include <QList>
#include <QPair>
#include <QString>

namespace residentmemory {

struct Memory {
  double rss = -1, anonymous = -1, file = -1;  // MiB
  QList<QPair<QString, double>> largest;       // mappings by resident size, MiB
  // Resident anonymous memory by the mapping's kind: the main arena's "[heap]", the allocator's
  // other arenas (by their alignment), thread stacks (by their 8 MiB) and the rest (blocks
  // mapped on their own, Qt's and the libraries' own mappings).
  double mainArena = 0, arenas = 0, stacks = 0, otherAnonymous = 0;
};

// VmRSS of /proc/<pid>/status in MiB; -1 when the process is gone.
double residentMiB(qint64 pid);

// /proc/<pid>/smaps: the totals and the largest mappings (anonymous ones as "[anon]").
Memory memoryOf(qint64 pid);

// The totals on one line under `what`, the anonymous part's kinds and the largest mappings below.
void print(const char* what, const Memory& m);

}  // namespace residentmemory
