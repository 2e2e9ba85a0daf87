/*
 * Turns raw values (names, paths, JSON, seconds, byte counts, typed text) into the paths, texts,
 * differences and yes/no answers the program needs. The date differences all pass through
 * localDateTime and then compare calendar fields or unit starts, so the local time zone decides
 * the result. The timer and duration texts first bring a double into int range, then split it by
 * division and remainder. The JSON writers end in foundation::jsonText, and the character counters
 * walk grapheme boundaries. No call depends on an earlier one, but the file helpers do touch the
 * disk.
 */
#include "core/foundation/MiscUtil.h"

#include <sys/xattr.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QTextBoundaryFinder>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>

#include "core/foundation/BundleEx.h"
#include "core/foundation/JsonText.h"
#include "core/foundation/LocalTime.h"
#include "core/foundation/TextKeys.h"
#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

using platform::stringWithFormat;
namespace textkey = foundation::textkey;

namespace {

const char kEmailPattern[] = ".+@([A-Za-z0-9]+\\.)+[A-Za-z]{2}[A-Za-z]*";
const char kAccountNamePattern[] = "^[A-Za-z0-9.@_-]+$";
const char kBackupAttribute[] = "user.xdg.robots.backup";
const char kBackupExcluded[] = "false";
const char kBackupErrorFormat[] = "Error excluding %@ from backup %@";

constexpr int kTimerForever = 1261440000;  // 40 years of 365 days: never delete
// In seconds: 43200 is 12 hours, 86400 one day, 604800 seven days, 1296000 fifteen and 2592000
// thirty.
constexpr qint64 kTimerPresets[] = {-1, 0, 43200, 86400, 604800, 1296000, 2592000, kTimerForever};
constexpr int kMaxNameLength = 20;
constexpr int kMinNameLength = 4;

// Out-of-range and NaN values saturate instead of being undefined behaviour.
int toInt32(double value) {
  // NaN fails both comparisons below and would reach the cast, so it has to be caught first.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

QDateTime localDateTime(double secondsSince1970) {
  // Far beyond any real date; keeps the millisecond conversion defined.
  constexpr double kLimit = 1e14;
  // Infinities and NaN become 1970 itself; only finite values are clamped to the limit.
  const double secs = std::isfinite(secondsSince1970) ? std::clamp(secondsSince1970, -kLimit, kLimit) : 0.0;
  // Rounds down, not toward zero, so times before 1970 keep their order: -0.0005 s becomes -1 ms,
  // not 0.
  return foundation::localDateTime(static_cast<qint64>(std::floor(secs * 1000.0)));
}

// Start of the local second / minute holding the date, in ms since 1970. Taken by subtraction
// so that a repeated hour at a clock change does not move the start.
qint64 startOfSecondMs(const QDateTime& dt) {
  // The millisecond field is never negative, so this moves back in time before 1970 too: -500 ms
  // has the field 500 and starts at -1000.
  return dt.toMSecsSinceEpoch() - dt.time().msec();
}
qint64 startOfMinuteMs(const QDateTime& dt) {
  return dt.toMSecsSinceEpoch() - dt.time().second() * 1000 - dt.time().msec();
}

// a + b, as a path is extended by a component: one separator between them, none added for empty b.
QString appendPathComponent(const QString& base, const QString& component) {
  // An empty component returns the base untouched, with any trailing slash it had.
  if (component.isEmpty()) return base;
  // Slashes at the joint collapse to one: "/a/" and "/b" give "/a/b". The loop stops at length 1
  // so that the root "/" survives and is joined without a second slash.
  QString head = base;
  while (head.size() > 1 && head.endsWith(QLatin1Char('/'))) head.chop(1);
  QString tail = component;
  while (tail.startsWith(QLatin1Char('/'))) tail.remove(0, 1);
  if (head.isEmpty()) return tail;
  if (head == QLatin1String("/")) return head + tail;
  return head + QLatin1Char('/') + tail;
}

// Returns 0 on success, else the errno value, so each caller decides whether to report it. Flags
// of 0 let the call create the attribute or replace an existing one, and the stored value has no
// terminating zero byte.
int markExcludedFromBackup(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  if (::setxattr(native.constData(), kBackupAttribute, kBackupExcluded, std::strlen(kBackupExcluded), 0) == 0) {
    return 0;
  }
  return errno;
}

QString word(const QString& key) {
  return foundation::localized(key);
}

}  // namespace

// --- Files and folders ---

QString MiscUtil::bundleFile(const QString& fileName) {
  // Only the last dot separates the extension: "a.tar.gz" is looked up as "a.tar" with "gz". A
  // name without a dot is looked up with a null extension.
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return platform::Bundle::pathForResource(fileName, QString());
  return platform::Bundle::pathForResource(fileName.left(dot), fileName.mid(dot + 1));
}

QString MiscUtil::documentFile(const QString& name) {
  return appendPathComponent(platform::AppFolders::documents(), name);
}

QString MiscUtil::appSupFile(const QString& name) {
  return appendPathComponent(platform::AppFolders::appSupport(), name);
}

QString MiscUtil::cacheDirectory() {
  const QString path = platform::AppFolders::caches();
  if (!QFileInfo::exists(path)) QDir().mkdir(path);
  return path;
}

bool MiscUtil::copyFile(const QString& source, const QString& destination, bool override) {
  if (source.isEmpty() || destination.isEmpty()) return false;
  if (!QFileInfo(source).isFile()) return false;
  const QFileInfo target(destination);
  // exists() follows links and is false for a dangling one, so the link test is needed to count
  // that as an existing destination as well.
  if ((target.exists() || target.isSymLink()) && !override) return false;

  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  // Copy beside the destination first: the existing file is only replaced by a complete copy.
  QTemporaryFile out(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
  // The temporary file shares the destination's folder because a rename cannot cross file systems.
  // Any return before the rename lets the destructor delete the partial copy.
  if (!out.open()) return false;
  QByteArray buffer(64 * 1024, Qt::Uninitialized);
  for (;;) {
    const qint64 n = in.read(buffer.data(), buffer.size());
    // A negative count is a read error and must not be taken for the end of the file, which is 0;
    // otherwise a truncated copy would replace the destination.
    if (n < 0) return false;
    if (n == 0) break;
    if (out.write(buffer.constData(), n) != n) return false;
  }
  if (!out.flush()) return false;
  // QTemporaryFile creates its file for the owner only, so the source's permissions are put on it
  // before it takes the final name. A failure here does not fail the copy.
  out.setPermissions(in.permissions());
  out.close();
  // Closing returns nothing, so a failure at that point shows only in error().
  if (out.error() != QFileDevice::NoError) return false;

  std::error_code ec;
  // Replaces an existing destination in one step; where that is a symbolic link, the link itself
  // is replaced, not the file it points to. The error_code form reports failure without throwing.
  std::filesystem::rename(QFile::encodeName(out.fileName()).toStdString(),
                          QFile::encodeName(target.absoluteFilePath()).toStdString(), ec);
  if (ec) return false;
  // The file now belongs to the destination, so the destructor must no longer remove it.
  out.setAutoRemove(false);
  return true;
}

QString MiscUtil::getAppName() {
  return platform::Bundle::displayName();
}

quint64 MiscUtil::getFreeDiskspace() {
  // Going through cacheDirectory() tries to create the folder first, since a missing path has no
  // volume to ask about.
  const QStorageInfo volume(cacheDirectory());
  if (!volume.isValid() || !volume.isReady()) return 0;
  const qint64 available = volume.bytesAvailable();
  // A negative answer would turn into a huge number in the unsigned result, so it counts as 0.
  return available > 0 ? static_cast<quint64>(available) : 0;
}

bool MiscUtil::addSkipBackupAttributeToItemAtPath(const QString& path) {
  const int error = markExcludedFromBackup(path);
  if (error == 0) return true;
  // Only the last path component goes into the log line, not the whole path.
  const QString line =
      stringWithFormat(kBackupErrorFormat, QFileInfo(path).fileName(), QString::fromLocal8Bit(std::strerror(error)));
  qWarning("%s", qUtf8Printable(line));
  return false;
}

bool MiscUtil::addSkipBackupAttributeToItemAtURL(const QUrl& url) {
  // A URL that is not a local file has no path to mark and answers false; unlike the path form,
  // nothing is logged.
  if (!url.isLocalFile()) return false;
  return markExcludedFromBackup(url.toLocalFile()) == 0;
}

// --- JSON ---

QJsonDocument MiscUtil::receiveJson(const QString& text) {
  if (text.isNull()) return QJsonDocument();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !(document.isObject() || document.isArray())) {
    return QJsonDocument();
  }
  return document;
}

QJsonDocument MiscUtil::receiveJsonObject(const QString& text) {
  return receiveJson(text);
}

QString MiscUtil::dictionaryToString(const QJsonObject& object) {
  return foundation::jsonText(object);
}
QString MiscUtil::dictionaryToString(const QJsonArray& array) {
  return foundation::jsonText(array);
}

QString MiscUtil::dictionaryToString(const QJsonValue& value) {
  if (value.isObject()) return foundation::jsonText(value.toObject());
  if (value.isArray()) return foundation::jsonText(value.toArray());
  return QString();
}

QString MiscUtil::dictionaryToString(const QJsonDocument& document) {
  if (document.isObject()) return foundation::jsonText(document.object());
  if (document.isArray()) return foundation::jsonText(document.array());
  return QString();
}

QString MiscUtil::ObjToString(const QJsonObject& object) {
  return dictionaryToString(object);
}
QString MiscUtil::ObjToString(const QJsonArray& array) {
  return dictionaryToString(array);
}
QString MiscUtil::ObjToString(const QJsonValue& value) {
  return dictionaryToString(value);
}
QString MiscUtil::ObjToString(const QJsonDocument& document) {
  return dictionaryToString(document);
}

// --- Dates ---

qint64 MiscUtil::yearBetweenDate(double from, double to) {
  // Compares year numbers only: 31 December to 1 January is 1, and January to December of one year
  // is 0.
  return localDateTime(to).date().year() - localDateTime(from).date().year();
}

qint64 MiscUtil::daysBetweenDate(double from, double to) {
  // Counts calendar dates, not spans of 24 hours, so a day of 23 or 25 hours at a clock change
  // still counts as one.
  return localDateTime(from).date().daysTo(localDateTime(to).date());
}

qint64 MiscUtil::minBetweenDate(double from, double to) {
  // Both ends are cut to their minute before subtracting: 10:00:59 to 10:01:01 gives 1, though
  // only two seconds passed.
  return (startOfMinuteMs(localDateTime(to)) - startOfMinuteMs(localDateTime(from))) / 60000;
}

qint64 MiscUtil::secondsBetweenDate(double from, double to) {
  return (startOfSecondMs(localDateTime(to)) - startOfSecondMs(localDateTime(from))) / 1000;
}

QString MiscUtil::msStringFromDate(std::optional<double> date) {
  if (!date) return QString();
  return stringWithFormat("%.0f", *date * 1000.0);
}

std::optional<double> MiscUtil::dateFromMsObj(const QVariant& value) {
  const std::optional<qint64> ms = platform::checkedInt64(value);
  if (!ms) return std::nullopt;
  // Integer division drops the milliseconds toward zero: 1999 gives 1 and -1500 gives -1.
  return static_cast<double>(*ms / 1000);
}

// --- Texts ---

QString MiscUtil::countWithUnit(qint64 count, const QString& unitKey) {
  return stringWithFormat("%d %@", count, foundation::localizedPlural(unitKey, count));
}

QString MiscUtil::convertTimerStringByTimeInterval(double seconds) {
  const int n = toInt32(seconds);
  // Everything below a minute ends here, zero and negatives included; -1 alone stands for the
  // custom choice and shows a word instead of a count.
  if (n <= 59) {
    if (n == -1) return word(textkey::kCustom);
    return countWithUnit(n, textkey::kTimeUnitSecond);
  }
  // Leftover seconds are dropped: 90 shows one minute, 3599 shows 59.
  if (n <= 3599) return countWithUnit(n / 60, textkey::kTimeUnitMinute);
  // Has to come before the split into days, which would show this value as 14600 days.
  if (n == kTimerForever) return word(textkey::kDoNotDelete);

  // A remainder of 60 seconds or less never shows as a minute.
  int d = 0;
  int h = 0;
  int m = 0;
  // Exactly 86400 goes to the other branch and becomes 24 hours, which is turned into one day
  // further down. 90000 gives 1 day and a remainder of 3600, so 1 hour.
  if (n >= 86401) {
    d = n / 86400;
    const int r = n % 86400;
    if (r < 3600) {
      m = r >= 61 ? r / 60 : 0;
    } else {
      h = r / 3600;
      // 3660 leaves 60 and shows no minute, while 3661 leaves 61 and shows one.
      m = (r % 3600) >= 61 ? (r % 3600) / 60 : 0;
    }
  } else {
    h = n / 3600;
    m = (n % 3600) >= 61 ? (n % 3600) / 60 : 0;
  }

  const QString days = countWithUnit(d, textkey::kTimeUnitDay);
  const QString hours = countWithUnit(h, textkey::kTimeUnitHour);
  const QString minutes = countWithUnit(m, textkey::kTimeUnitMinute);
  if (d == 0) {
    if (m != 0) return hours + QLatin1Char(' ') + minutes;
    if (h == 24) return countWithUnit(1, textkey::kTimeUnitDay);
    return hours;
  }
  // With minutes present the hours are written even when zero: 86461 gives 1 day, 0 hours, 1
  // minute.
  if (m != 0) return days + QLatin1Char(' ') + hours + QLatin1Char(' ') + minutes;
  if (h != 0) return days + QLatin1Char(' ') + hours;
  // Reached only without hours and minutes, so 604800 reads as one week while 8 days stay days.
  if (d == 7) return countWithUnit(1, textkey::kTimeUnitWeek);
  return days;
}

bool MiscUtil::isTimerNotCustom(double seconds) {
  const std::optional<qint64> whole = platform::checkedInt64(seconds);
  if (!whole) return false;
  for (const qint64 preset : kTimerPresets) {
    if (*whole == preset) return true;
  }
  return false;
}

QString MiscUtil::secondsConvertToFormatString(qint64 seconds) {
  qint64 s = seconds;
  // The pieces are appended with no separator between them. 90061 yields 1 day, 1 hour, 1 minute
  // and 1 second; zero parts are left out, so 0 yields empty text.
  QString text(QLatin1String(""));
  if (s > 86399) {
    text += stringWithFormat("%d %@", s / 86400, word(textkey::kItemDay));
    s %= 86400;
  }
  if (s >= 3600) {
    text += stringWithFormat("%d %@", s / 3600, word(textkey::kItemHour));
    s %= 3600;
  }
  if (s >= 60) {
    // 60 to 119 seconds is one minute and takes the singular key; from 120 on the plural key is
    // used.
    if (s < 120) {
      text += stringWithFormat("%d %@", 1, word(textkey::kItemMinute));
    } else {
      text += stringWithFormat("%d %@", s / 60, word(textkey::kItemMinutes));
    }
    s %= 60;
  }
  if (s != 0) text += stringWithFormat("%d %@", s, word(textkey::kItemSecond));
  return text;
}

QString MiscUtil::secondToDurationString(double seconds) {
  if (seconds < 0) return QStringLiteral("0:00");
  // Fractions are cut, not rounded: 75.9 shows "1:15". From an hour on the minutes are dropped
  // too, so 7199 shows "1h".
  const int s = toInt32(seconds);
  if (s < 3600) return stringWithFormat("%d:%02d", s / 60, s % 60);
  return stringWithFormat("%dh", s / 3600);
}

QString MiscUtil::fileLenghtToSizeString(double bytes) {
  static const char* const kUnits[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
  constexpr int kLastUnit = static_cast<int>(std::size(kUnits)) - 1;
  double value = bytes;
  int unit = 0;
  // Beyond the last unit the number simply grows instead of running off the table.
  while (value > 1024 && unit < kLastUnit) {
    value /= 1024;
    ++unit;
  }
  // A whole number of bytes has no fraction to show: "42 bytes", "1 byte".
  if (unit == 0 && value == std::floor(value) && std::abs(value) < 1e15) {
    return stringWithFormat("%.0f %@", value, value == 1 ? "byte" : kUnits[0]);
  }
  return stringWithFormat("%4.2f %@", value, kUnits[unit]);
}

QString MiscUtil::removeNewLinesForLog(const QString& text) {
  if (text.isNull()) return text;
  QString out;
  out.reserve(text.size());
  for (QChar ch : text) {
    if (ch == QLatin1Char('\n')) ch = QLatin1Char(' ');
    // Runs after the line feed was replaced, so mixed runs shrink too: "a\n\n b" becomes "a b".
    // Tabs and carriage returns pass unchanged.
    if (ch == QLatin1Char(' ') && out.endsWith(QLatin1Char(' '))) continue;
    out += ch;
  }
  return out;
}

QString MiscUtil::cutString(const QString& text, qsizetype count) {
  if (text.size() > count) return text.left(count);
  return text;
}

// --- Checks ---

bool MiscUtil::stringIsValidEmail(const QString& text) {
  // Built per call: a shared expression is not safe to use from several queues at once.
  const QRegularExpression email(QRegularExpression::anchoredPattern(QLatin1String(kEmailPattern)));
  // The anchored pattern makes the whole text match, not just an address somewhere inside it.
  return email.match(text).hasMatch();
}

bool MiscUtil::accountNamePreCheck(const QString& name) {
  const QRegularExpression allowed(QLatin1String(kAccountNamePattern), QRegularExpression::CaseInsensitiveOption);
  // Negated because the pattern describes a good name; its "+" cannot match an empty one, which is
  // therefore reported as bad.
  return !allowed.match(name).hasMatch();
}

bool MiscUtil::accountNameLengthPreCheck(const QString& name) {
  return name.size() < kMinNameLength || name.size() > kMaxNameLength;
}

bool MiscUtil::subStringIsEmoji(const QString& character) {
  const qsizetype length = character.size();
  if (length == 0) return false;
  const char16_t u0 = character.at(0).unicode();
  // A high surrogate needs its partner to form a code point: D83D DE00 gives 0xF400 + 0x200 +
  // 0x10000 = 0x1F600, which is in range. Later units are ignored, so a joined sequence is judged
  // by its first code point.
  if (u0 >= 0xD800 && u0 <= 0xDBFF) {
    if (length < 2) return false;
    const char16_t u1 = character.at(1).unicode();
    const int c = (u0 - 0xD800) * 0x400 + (u1 - 0xDC00) + 0x10000;
    return c >= 0x1D000 && c <= 0x1F9C0;
  }
  if (length >= 2) {
    // A plain first unit counts by what follows it: the enclosing keycap, the emoji variation
    // selector, or the lead surrogate shared by the skin tone modifiers.
    const char16_t u1 = character.at(1).unicode();
    return u1 == 0x20E3 || u1 == 0xFE0F || u1 == 0xD83C;
  }
  // Single units are judged by these ranges alone, so symbols such as U+2122 and U+00A9 count even
  // without a variation selector.
  return (u0 >= 0x2100 && u0 <= 0x27FF) || u0 == 0x2934 || u0 == 0x2935 || (u0 >= 0x2B05 && u0 <= 0x2B07) ||
         u0 == 0x2B1B || u0 == 0x2B1C || u0 == 0x2B50 || u0 == 0x2B55 || u0 == 0x3030 || u0 == 0x303D ||
         (u0 >= 0x3297 && u0 <= 0x3299) || u0 == 0x00A9 || u0 == 0x00AE;
}

qsizetype MiscUtil::countEmojiCharacter(const QString& text) {
  qsizetype count = 0;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  // The finder answers -1 past the last boundary, which is not above start and ends the loop;
  // empty text therefore counts 0.
  for (qsizetype end = finder.toNextBoundary(); end > start; start = end, end = finder.toNextBoundary()) {
    if (subStringIsEmoji(text.mid(start, end - start))) ++count;
  }
  return count;
}

QString MiscUtil::leadingCharacters(const QString& text, qsizetype count) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype taken = 0;
  qsizetype end = 0;
  // end keeps the last real boundary, so a short text is returned whole and a cluster is never cut
  // in the middle. A count of 0 or less takes nothing.
  while (taken < count && finder.toNextBoundary() != -1) {
    end = finder.position();
    ++taken;
  }
  return text.left(end);
}

qsizetype MiscUtil::countCharacter(const QString& text) {
  qsizetype count = 0;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  // Each step spans one cluster: "e" followed by a combining accent is two UTF-16 units but counts
  // as 1.
  for (qsizetype end = finder.toNextBoundary(); end > start; start = end, end = finder.toNextBoundary()) ++count;
  return count;
}
