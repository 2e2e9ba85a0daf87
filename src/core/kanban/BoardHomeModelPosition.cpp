// The position rule of moved lists and cards: the midpoint of the neighbours at the target index,
// half of the next before the first, -1 after the last, 65535 into an empty sequence.
#include "core/kanban/BoardHomeModel.h"

namespace {

constexpr double kAtTheEnd = -1;
constexpr double kIntoEmpty = 65535;

}  // namespace

double BoardHomeModel::positionForMove(const QList<std::optional<double>>& positions, qint64 index, bool card) {
  if (card && index == -1) return kAtTheEnd;
  const qint64 count = positions.size();
  const bool hasPrev = index >= 1 && count >= index;
  // Compared unsigned: a negative index has no next.
  const bool hasNext = static_cast<quint64>(index) < static_cast<quint64>(count);
  const double prev = hasPrev ? positions.at(index - 1).value_or(0) : 0;
  const double next = hasNext ? positions.at(index).value_or(0) : 0;
  if (hasPrev && hasNext) return (prev + next) * 0.5;
  if (hasPrev) return kAtTheEnd;
  if (hasNext) return (next + 0) * 0.5;
  return kIntoEmpty;
}
