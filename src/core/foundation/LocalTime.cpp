#include "core/foundation/LocalTime.h"

#include <QElapsedTimer>
#include <QTimeZone>
#include <atomic>
#include <cstdlib>
#include <string>

namespace {

// How often the system's zone setting is read again while TZ stays the same.
constexpr qint64 kSystemZoneCheckMs = 3000;
// Outside these instants (about 1900 to 2200) the C library's rules are taken as they are.
constexpr qint64 kEarliestMs = -2208988800000LL;
constexpr qint64 kLatestMs = 7258118400000LL;

std::atomic<quint64> forgotten{0};

struct ZoneRules {
  bool loaded = false;
  bool usable = false;  // false: the zone's rules disagree with the C library's; use those
  std::string tz;       // TZ when loaded
  QByteArray id;        // the system zone's id when loaded
  QTimeZone zone;
  quint64 generation = 0;
  QElapsedTimer checked;
};

std::string currentTz() {
  const char* tz = std::getenv("TZ");
  return tz ? std::string(tz) : std::string("\x01unset");
}

void load(ZoneRules& rules, std::string tz, quint64 generation) {
  rules.loaded = true;
  rules.tz = std::move(tz);
  rules.generation = generation;
  rules.id = QTimeZone::systemTimeZoneId();
  rules.zone = QTimeZone(rules.id);
  rules.checked.start();
  // A TZ rule Qt reads otherwise than the C library (or cannot read) keeps the C library's.
  const QDateTime now = QDateTime::currentDateTime();
  rules.usable = rules.zone.isValid() && rules.zone.offsetFromUtc(now) == now.offsetFromUtc();
}

ZoneRules& rulesNow() {
  thread_local ZoneRules rules;
  const quint64 generation = forgotten.load(std::memory_order_relaxed);
  std::string tz = currentTz();
  if (!rules.loaded || rules.generation != generation || rules.tz != tz) {
    load(rules, std::move(tz), generation);
  } else if (rules.checked.elapsed() >= kSystemZoneCheckMs) {
    rules.checked.start();
    if (QTimeZone::systemTimeZoneId() != rules.id) load(rules, std::move(tz), generation);
  }
  return rules;
}

}  // namespace

namespace foundation {

QDateTime localDateTime(qint64 msecsSinceEpoch) {
  if (msecsSinceEpoch >= kEarliestMs && msecsSinceEpoch <= kLatestMs) {
    const ZoneRules& rules = rulesNow();
    if (rules.usable) return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, rules.zone);
  }
  return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::LocalTime);
}

void forgetLocalTimeZone() {
  forgotten.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace foundation
