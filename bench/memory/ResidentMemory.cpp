/*
 * Turns a process's /proc text into resident sizes in MiB and prints them. memoryOf takes the
 * total from residentMiB, then parses smaps into a list of mappings and sorts their resident sizes
 * into kinds in later passes over that list. The total and the mappings are read at different
 * moments, so in a running process the parts need not add up to it exactly.
 */
#include "ResidentMemory.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstdio>

namespace residentmemory {

namespace {

// glibc's heaps of its arenas other than the main one: at most this large, aligned to it.
constexpr quint64 kArenaHeap = 64ULL * 1024 * 1024;

}  // namespace

double residentMiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("VmRSS:")) continue;
    // simplified() reduces the tab and padding to single spaces, so the number is word 1: 204800
    // kB gives 200.0.
    const QList<QByteArray> parts = line.simplified().split(' ');
    return parts.value(1).toDouble() / 1024.0;  // kB
  }
  return -1;
}

// /proc/<pid>/smaps: the totals and the largest mappings (anonymous ones as "[anon]").
Memory memoryOf(qint64 pid) {
  Memory m;
  m.rss = residentMiB(pid);
  QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
  // On this path rss is kept, anonymous and file stay -1 and the kinds stay 0.
  if (!smaps.open(QIODevice::ReadOnly)) return m;
  struct Mapping {
    QString name;
    quint64 start = 0, end = 0;
    double rss = 0;  // MiB
  };
  QList<Mapping> mappings;
  for (const QByteArray& raw : smaps.readAll().split('\n')) {
    const QList<QByteArray> words = raw.simplified().split(' ');
    if (words.isEmpty() || words[0].isEmpty()) continue;
    // Field lines such as "Rss:" end their first word with a colon; an address range does not.
    if (words[0].contains('-') && !words[0].endsWith(':')) {
      // "start-end perms offset dev inode [path]"
      const QList<QByteArray> range = words[0].split('-');
      mappings.append({words.size() >= 6 ? QString::fromLocal8Bit(words.mid(5).join(' ')) : QStringLiteral("[anon]"),
                       range.value(0).toULongLong(nullptr, 16), range.value(1).toULongLong(nullptr, 16), 0});
      continue;
    }
    // Belongs to the range line last seen, so the order of the lines matters.
    if (words[0] == "Rss:" && !mappings.isEmpty()) mappings.last().rss = words.value(1).toDouble() / 1024.0;
  }
  // An arena's heap starts on its alignment; the parts it is split into lie within it.
  QSet<quint64> heapStarts;
  // Collected before the sorting below, which looks up each start rounded down to 64 MiB:
  // 0x7f1234021000 belongs to an arena if a mapping starts at 0x7f1234000000.
  for (const Mapping& mapping : std::as_const(mappings))
    if (mapping.name == QLatin1String("[anon]") && mapping.start % kArenaHeap == 0) heapStarts.insert(mapping.start);
  QHash<QString, double> byName;
  double anonymous = 0, file = 0;
  for (const Mapping& mapping : std::as_const(mappings)) {
    const bool heap = mapping.name.startsWith(QLatin1String("[heap]"));
    const QString name = heap ? QStringLiteral("[anon]") : mapping.name;
    byName[name] += mapping.rss;
    if (name.startsWith(QLatin1Char('/'))) {
      file += mapping.rss;
      continue;
    }
    anonymous += mapping.rss;
    // A stack of 8 MiB less a 4 KiB guard page is about 7.996 MiB. The arena test comes first, so
    // a piece of that size inside an arena is not counted as a stack.
    const double sizeMiB = (mapping.end - mapping.start) / (1024.0 * 1024.0);
    if (heap)
      m.mainArena += mapping.rss;
    else if (name == QLatin1String("[anon]") && heapStarts.contains(mapping.start - mapping.start % kArenaHeap))
      m.arenas += mapping.rss;
    else if (name == QLatin1String("[anon]") && sizeMiB > 7.9 && sizeMiB <= 8)
      m.stacks += mapping.rss;
    else
      m.otherAnonymous += mapping.rss;
  }
  m.anonymous = anonymous;
  m.file = file;
  // A hash has no fixed order, hence the sort before the cut to eight.
  for (auto it = byName.cbegin(); it != byName.cend(); ++it) m.largest.append({it.key(), it.value()});
  std::sort(m.largest.begin(), m.largest.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  m.largest = m.largest.mid(0, 8);
  return m;
}

void print(const char* what, const Memory& m) {
  std::printf("  %-40s %8.1f MiB (anonymous %.1f, files %.1f)\n", what, m.rss, m.anonymous, m.file);
  std::printf("      anonymous: main arena %.1f, other arenas %.1f, thread stacks %.1f, the rest %.1f MiB\n",
              m.mainArena, m.arenas, m.stacks, m.otherAnonymous);
  for (const auto& [name, mib] : m.largest) std::printf("      %8.1f MiB  %s\n", mib, qPrintable(name));
}

}  // namespace residentmemory
