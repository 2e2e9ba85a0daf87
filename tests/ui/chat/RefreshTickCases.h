#pragma once
// The refresh tick of a shown chat view, per kind of conversation: it runs while the view is shown
// and goes when it hides. The one-to-one tick drives second countdowns, so it keeps its time; the
// group's only redraws the cells' timers and may be coalesced. The one-to-one and the group life
// tests each check their real view's tick against its kind's row.
#include <Qt>

namespace refreshtickcases {

struct Tick {
  int intervalMs;
  Qt::TimerType type;
};

inline constexpr Tick kOneToOne{500, Qt::PreciseTimer};
inline constexpr Tick kGroup{500, Qt::CoarseTimer};

}  // namespace refreshtickcases
