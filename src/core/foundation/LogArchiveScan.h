#pragma once
// Keeps the account's secrets out of the log archives that leave the machine. The log manager
// asks a provider (registered by the application, which knows the session) for the secrets,
// turns each into the byte patterns under which the program could have logged it, redacts the
// collected log files before they are zipped and scans every archive before it is uploaded.
//
// Patterns of one secret: its UTF-8 bytes, the same with "/" written as "\/" (JSON texts),
// Base64 in both alphabets at each of the three byte alignments (the part of the encoding that
// depends on the secret alone, so it is found inside a longer encoded value too), and for key
// material the hex digits in both cases, of the text and, for a Base64 or PEM key, of the key's
// bytes. Secrets shorter than kMinimumSecretLength characters are skipped: a pattern that short
// would match ordinary log text everywhere.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace logscan {

// The kinds named in log lines; a log line never names the secret itself.
extern const QString kKindToken;
extern const QString kKindKey;
extern const QString kKindPassPhrase;
extern const QString kKindMessageText;

inline constexpr int kMinimumSecretLength = 6;
// What a redacted occurrence reads as in the log files.
inline const QByteArray kRedactionMarker = QByteArrayLiteral("[redacted]");
// Archive entries larger than this are not read: such an archive counts as unreadable.
inline constexpr qint64 kMaximumEntryBytes = 64LL * 1024 * 1024;

inline const char* const kRedactedLog = "log files redacted before zipping: %@";
inline const char* const kWithheldLog = "log archive %@ withheld and deleted: it still holds %@";
inline const char* const kUnreadableLog = "log archive %@ withheld and deleted: it cannot be read back";

struct Secret {
  QString kind;
  QString value;
  // Keys are also looked for as hex digits.
  bool keyMaterial = false;
};

struct Pattern {
  QString kind;
  QByteArray bytes;
};

// Every pattern of the secrets, longest first, duplicates dropped.
QList<Pattern> patternsFor(const QList<Secret>& secrets);

// Replaces every occurrence of the patterns in the file with the marker, longest pattern first.
// The kinds that were found (empty when the file is unchanged); the file is written only when
// something was found.
QStringList redactFile(const QString& path, const QList<Pattern>& patterns);
// The same for every file under the folder; the kinds found in any of them.
QStringList redactFolder(const QString& folder, const QList<Pattern>& patterns);

struct ScanResult {
  bool readable = false;
  QStringList kinds;  // the kinds of secret still inside, each once
  bool clean() const { return readable && kinds.isEmpty(); }
};
// Reads every entry of the zip archive back and looks for the patterns.
ScanResult scanArchive(const QString& zipPath, const QList<Pattern>& patterns);

}  // namespace logscan
