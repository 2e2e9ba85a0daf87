/*
 * Builds file names by filtering the id and the extension through an ASCII whitelist, then joining
 * them in one shared helper that both public name functions call with their own prefix format.
 */
#include "core/schedule/ScheduleFiles.h"

#include "platform/Format.h"

namespace schedulefiles {

namespace {

constexpr qsizetype kMaxExtension = 16;
constexpr qsizetype kMaxTaskId = 128;

bool isAsciiAlnum(QChar c) {
  return c.unicode() < 128 && c.isLetterOrNumber();
}

QString named(const char* format, const QString& taskId, const QString& extension) {
  const QString id = safeTaskId(taskId);
  // Tested after filtering, so an id such as "../" also ends here, with no name instead of a bare
  // prefix.
  if (id.isEmpty()) return QString();
  const QString ext = safeExtension(extension);
  const QString base = platform::stringWithFormat(format, id);
  return ext.isEmpty() ? base : base + QLatin1Char('.') + ext;
}

}  // namespace

QString safeExtension(const QString& extension) {
  QString kept;
  for (const QChar c : extension) {
    if (isAsciiAlnum(c)) kept.append(c);
    // The cap counts kept characters, not those read: "tar.gz" loses its dot and gives "targz".
    if (kept.size() == kMaxExtension) break;
  }
  return kept;
}

QString safeTaskId(const QString& taskId) {
  QString kept;
  for (const QChar c : taskId) {
    if (isAsciiAlnum(c) || c == QLatin1Char('-') || c == QLatin1Char('_')) kept.append(c);
    if (kept.size() == kMaxTaskId) break;
  }
  return kept;
}

QString copyName(const QString& taskId, const QString& extension) {
  return named("schedule-%@", taskId, extension);
}

QString thumbnailName(const QString& taskId, const QString& extension) {
  return named("schedule-thumb-%@", taskId, extension);
}

}  // namespace schedulefiles
