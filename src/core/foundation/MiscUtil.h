#pragma once
// Stateless toolbox every subsystem calls: where the program's files live, copying a file, keeping
// a file out of backups, JSON text to objects and back, calendar differences, millisecond dates,
// timer / duration / size texts and input checks. No state, no locks: callable from any queue.
//
// Dates are seconds since 1970 (double). "nil" results are a null QString, a null QJsonDocument
// or an empty std::optional, as noted per operation.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <optional>

class MiscUtil {
 public:
  // --- Files and folders ---

  // Path of a bundle resource given as "name.ext" (split at the last dot); null when missing.
  static QString bundleFile(const QString& fileName);
  // The Documents folder joined with a relative name.
  static QString documentFile(const QString& name);
  // The Application Support folder joined with a relative name.
  static QString appSupFile(const QString& name);
  // The Caches folder, created (without parents) when missing; a failure to create is ignored.
  static QString cacheDirectory();
  // Copies a file; true when the copy was made. The source is checked before anything else, and the
  // copy lands under a temporary name beside the destination and is then renamed over it, so a
  // failed copy never costs the existing destination. With override false an existing destination
  // answers false.
  static bool copyFile(const QString& source, const QString& destination, bool override);
  // The application's display name ("CFBundleDisplayName").
  static QString getAppName();
  // Free bytes of the volume holding the Caches folder; 0 when unreadable.
  static quint64 getFreeDiskspace();
  // Marks an existing item as excluded from backups (the extended attribute
  // "user.xdg.robots.backup" = "false"); true on success. The path form logs a failure.
  static bool addSkipBackupAttributeToItemAtPath(const QString& path);
  static bool addSkipBackupAttributeToItemAtURL(const QUrl& url);

  // --- JSON ---

  // The object or array of a JSON text; a null document when the text is null, does not parse or
  // its top level is neither an object nor an array. The two names behave the same.
  static QJsonDocument receiveJson(const QString& text);
  static QJsonDocument receiveJsonObject(const QString& text);
  // Compact JSON text (see JsonText.h); null when it cannot be written, for a null document and
  // for a value that is not an object or an array. The two names behave the same.
  static QString dictionaryToString(const QJsonObject& object);
  static QString dictionaryToString(const QJsonArray& array);
  static QString dictionaryToString(const QJsonValue& value);
  static QString dictionaryToString(const QJsonDocument& document);
  static QString ObjToString(const QJsonObject& object);
  static QString ObjToString(const QJsonArray& array);
  static QString ObjToString(const QJsonValue& value);
  static QString ObjToString(const QJsonDocument& document);

  // --- Dates (local calendar and time zone) ---

  // Whole units between the starts of the units holding each date; negative when from is later.
  static qint64 yearBetweenDate(double from, double to);
  static qint64 daysBetweenDate(double from, double to);
  static qint64 minBetweenDate(double from, double to);
  static qint64 secondsBetweenDate(double from, double to);
  // Milliseconds since 1970 written with "%.0f"; null for nil.
  static QString msStringFromDate(std::optional<double> date);
  // The date of a number or numeric text of milliseconds, truncated to whole seconds; nil for an
  // invalid variant or a value without a whole-number reading (platform::checkedInt64).
  static std::optional<double> dateFromMsObj(const QVariant& value);

  // --- Texts ---

  // "%d %@" with the count and the unit word in the plural form of that count.
  static QString countWithUnit(qint64 count, const QString& unitKey);
  // Display text of a self-destruct timer.
  static QString convertTimerStringByTimeInterval(double seconds);
  // True when the whole seconds are one of the timer presets.
  static bool isTimerNotCustom(double seconds);
  // Long duration text ("item_day", "item_hour", "item_minute(s)", "item_second" pieces).
  static QString secondsConvertToFormatString(qint64 seconds);
  // Media duration "m:ss" below an hour, "Nh" from an hour on, "0:00" when negative.
  static QString secondToDurationString(double seconds);
  // Size text "%4.2f %@" in KB, MB ... (a unit up at every value above 1024); a whole number of
  // bytes without decimals ("42 bytes", "1 byte"). Every size shown to the user is written so.
  static QString fileLenghtToSizeString(double bytes);
  // Line feeds to blanks and runs of blanks to one, before a text goes into a log line.
  static QString removeNewLinesForLog(const QString& text);
  // The first count UTF-16 units when the text is longer, else the text.
  static QString cutString(const QString& text, qsizetype count);
  // The first count user-perceived characters (grapheme clusters), else the whole text.
  static QString leadingCharacters(const QString& text, qsizetype count);

  // --- Checks ---

  static bool stringIsValidEmail(const QString& text);
  // Both answer true for a BAD name: a character outside letters, digits and ". @ _ -" (or an
  // empty name), or a length outside 4 to 20 UTF-16 units.
  static bool accountNamePreCheck(const QString& name);
  static bool accountNameLengthPreCheck(const QString& name);
  // Whether one user-perceived character counts as an emoji.
  static bool subStringIsEmoji(const QString& character);
  // Emoji among the user-perceived characters of a text.
  static qsizetype countEmojiCharacter(const QString& text);
  // User-perceived characters (grapheme clusters) of a text.
  static qsizetype countCharacter(const QString& text);
};
