#pragma once
// Local wall-clock time of an instant, for the many date labels of the message list. Qt's own
// local-time conversion goes through the C library, which reads the zone file again on every
// call; this keeps the system zone's rules in memory and loads them again when the zone changes
// (TZ at once, the system's zone setting within a few seconds). Safe on any thread.
#include <QDateTime>

namespace foundation {

// The local date and time of the instant, as QDateTime::fromMSecsSinceEpoch(ms) gives it.
QDateTime localDateTime(qint64 msecsSinceEpoch);
// Loads the zone's rules again at the next conversion on every thread (a zone change the
// program was told of).
void forgetLocalTimeZone();

}  // namespace foundation
