// Local times of instants with the zone's rules kept in memory: the same wall-clock time as the
// C library's conversion in every zone and around daylight-saving changes, and a new zone taken
// as soon as TZ names it.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <ctime>

#include "core/foundation/LocalTime.h"
#include "core/foundation/MiscUtil.h"

namespace {

// Sets TZ for one test and puts the former value back.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), saved_(qgetenv("TZ")) { set(zone); }
  ~ZoneScope() {
    if (had_) {
      qputenv("TZ", saved_);
    } else {
      qunsetenv("TZ");
    }
    tzset();
  }
  void set(const char* zone) {
    qputenv("TZ", zone);
    tzset();
  }

 private:
  bool had_;
  QByteArray saved_;
};

qint64 utcMs(int y, int mo, int d, int h, int mi) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toMSecsSinceEpoch();
}

TEST(LocalTimeTest, AgreesWithTheSystemsConversionInEveryZone) {
  struct Case {
    const char* zone;
    qint64 ms;
  };
  const Case cases[] = {
      {"Asia/Tokyo", utcMs(2026, 12, 31, 15, 30)},         // past local midnight
      {"Europe/Berlin", utcMs(2026, 3, 29, 0, 59)},        // a minute before summer time
      {"Europe/Berlin", utcMs(2026, 3, 29, 1, 0)},         // summer time begins
      {"Europe/Berlin", utcMs(2026, 10, 25, 0, 30)},       // the doubled hour, first pass
      {"Europe/Berlin", utcMs(2026, 10, 25, 1, 30)},       // the doubled hour, second pass
      {"America/New_York", utcMs(2027, 1, 1, 4, 59)},      // still the old year there
      {"America/New_York", utcMs(1970, 1, 1, 0, 0)},       // the epoch
      {"Australia/Lord_Howe", utcMs(2026, 4, 4, 15, 15)},  // a half-hour shift
      {"Asia/Kathmandu", utcMs(2026, 6, 1, 18, 14)},       // a quarter-hour offset
      {"UTC", utcMs(2026, 6, 1, 23, 59)},
  };
  for (const Case& c : cases) {
    ZoneScope zone(c.zone);
    const QDateTime expected = QDateTime::fromMSecsSinceEpoch(c.ms, Qt::LocalTime);
    const QDateTime got = foundation::localDateTime(c.ms);
    EXPECT_EQ(got.date(), expected.date()) << c.zone << " " << c.ms;
    EXPECT_EQ(got.time(), expected.time()) << c.zone << " " << c.ms;
    EXPECT_EQ(got.offsetFromUtc(), expected.offsetFromUtc()) << c.zone << " " << c.ms;
    EXPECT_EQ(got.toMSecsSinceEpoch(), c.ms) << c.zone;
  }
}

TEST(LocalTimeTest, ANewZoneIsTakenAtTheNextConversion) {
  const qint64 ms = utcMs(2026, 12, 31, 20, 0);
  ZoneScope zone("Asia/Tokyo");
  EXPECT_EQ(foundation::localDateTime(ms).date(), QDate(2027, 1, 1));
  EXPECT_EQ(foundation::localDateTime(ms).time(), QTime(5, 0));
  zone.set("America/New_York");
  EXPECT_EQ(foundation::localDateTime(ms).date(), QDate(2026, 12, 31));
  EXPECT_EQ(foundation::localDateTime(ms).time(), QTime(15, 0));
  // The day counts of the date labels follow the zone too: 14:00 and 16:00 UTC fall on one day
  // in New York and on two in Tokyo.
  const double first = utcMs(2026, 12, 31, 14, 0) / 1000.0;
  const double second = utcMs(2026, 12, 31, 16, 0) / 1000.0;
  EXPECT_EQ(MiscUtil::daysBetweenDate(first, second), 0);
  zone.set("Asia/Tokyo");
  EXPECT_EQ(MiscUtil::daysBetweenDate(first, second), 1);
}

TEST(LocalTimeTest, ARuleQtCannotReadFallsBackToTheSystems) {
  // A POSIX rule rather than a zone name: whatever Qt makes of it, the wall-clock time is the
  // C library's.
  ZoneScope zone("XYZ-3:30");
  const qint64 ms = utcMs(2026, 6, 1, 22, 0);
  const QDateTime expected = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
  EXPECT_EQ(foundation::localDateTime(ms).time(), expected.time());
  EXPECT_EQ(foundation::localDateTime(ms).date(), expected.date());
}

}  // namespace
