#include "core/calendarevents/CalendarEventFile.h"

#include <libical/ical.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <ctime>

#include "core/calendarevents/EventKitConstants.h"
#include "platform/AppFolders.h"

namespace calendarevents {

namespace {

constexpr char kProductId[] = "-//Dunmar//Desktop calendar entry//EN";

icaltimetype utcTime(double seconds) {
  // Calendars keep whole seconds; a fraction is dropped, never rounded into the next second.
  return icaltime_from_timet_with_zone(static_cast<time_t>(std::floor(seconds)), 0, icaltimezone_get_utc_timezone());
}

platform::Error writeError(const QString& message) {
  return platform::Error(kErrorDomain, kWriteFailed, message);
}

}  // namespace

QByteArray iCalendarText(const EventFields& fields) {
  icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
  icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar, icalproperty_new_prodid(kProductId));
  icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
  const QByteArray uid = fields.uid.toUtf8();
  // A text value knows only one kind of line break.
  QString plainTitle = fields.title;
  plainTitle.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QByteArray title = plainTitle.toUtf8();
  icalcomponent_add_property(event, icalproperty_new_uid(uid.constData()));
  icalcomponent_add_property(event, icalproperty_new_dtstamp(utcTime(fields.stampDate)));
  icalcomponent_add_property(event, icalproperty_new_dtstart(utcTime(fields.startDate)));
  if (std::floor(fields.endDate) > std::floor(fields.startDate))
    icalcomponent_add_property(event, icalproperty_new_dtend(utcTime(fields.endDate)));
  // libical escapes commas, semicolons, back-slashes and line breaks of a text value.
  icalcomponent_add_property(event, icalproperty_new_summary(title.constData()));
  icalcomponent_add_component(calendar, event);
  char* text = icalcomponent_as_ical_string_r(calendar);
  QByteArray out(text ? text : "");
  icalmemory_free_buffer(text);
  icalcomponent_free(calendar);
  return out;
}

bool isEntryIdentifier(const QString& uid) {
  static const QRegularExpression bare(QStringLiteral("^[A-Za-z0-9-]{1,64}$"));
  return bare.match(uid).hasMatch();
}

QString entryFilePath(const QString& account, const QString& uid) {
  if (!platform::AppFolders::isAccountName(account) || !isEntryIdentifier(uid)) return {};
  return QDir(platform::AppFolders::bundleSupport())
      .filePath(account + QLatin1Char('/') + kEntryFolder + QLatin1Char('/') + uid + kEntryExtension);
}

std::optional<platform::Error> writeEntryFile(const QString& path, const QByteArray& text) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) return writeError(QStringLiteral("the calendar folder could not be made"));
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QFile file(path);
  // A new file only: an existing one (or a link in its place) is never written through.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    return writeError(file.errorString());
  const bool written = file.write(text) == text.size() && file.flush();
  file.close();
  if (!written || file.error() != QFileDevice::NoError) {
    QFile::remove(path);
    return writeError(QStringLiteral("the calendar file could not be written"));
  }
  return std::nullopt;
}

}  // namespace calendarevents
