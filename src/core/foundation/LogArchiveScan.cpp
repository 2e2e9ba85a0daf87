/*
 * Finds secrets in log files and zip archives by plain byte search. patternsFor first expands each
 * secret into the encoded forms it may appear in, and both later steps work from that list.
 * redactFolder replaces the matches in the files on disk through redactFile, while scanArchive
 * changes nothing and reports which kinds still occur in a zip's entries. Results name only the
 * kind of a secret, not its value.
 */
#include "core/foundation/LogArchiveScan.h"

#include <QDirIterator>
#include <QFile>
#include <QSaveFile>
#include <QSet>

#include <zip.h>
#include <algorithm>

namespace logscan {

namespace {

// The encoded characters that depend on `bytes` alone when they sit `shift` bytes into a longer
// value: the first characters also carry bits of what comes before, the last of what follows.
QByteArray base64Core(const QByteArray& bytes, int shift, QByteArray::Base64Options options) {
  // The zero bytes in front only move the value to its place in the three-byte groups. With 10
  // bytes at shift 1, first is 2 and end is 14, so 12 of the 15 characters remain.
  const QByteArray encoded = (QByteArray(shift, '\0') + bytes).toBase64(options | QByteArray::OmitTrailingEquals);
  const qsizetype first = (8 * shift + 5) / 6;
  const qsizetype end = (8 * (shift + bytes.size())) / 6;
  return end > first ? encoded.mid(first, end - first) : QByteArray();
}

// A key's Base64 body: PEM armour lines and white space dropped.
QByteArray keyBody(const QByteArray& text) {
  QByteArray body;
  for (const QByteArray& line : text.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith("-----")) continue;
    body += trimmed;
  }
  // trimmed() strips only the ends of a line, a carriage return included; blanks within it go
  // here.
  body.replace(' ', QByteArray());
  body.replace('\t', QByteArray());
  return body;
}

void addForms(const Secret& secret, QList<Pattern>& out) {
  const QByteArray plain = secret.value.toUtf8();
  QList<QByteArray> forms{plain};
  // JSON text may write "/" as "\/", which the plain form would not match.
  if (plain.contains('/')) forms.append(QByteArray(plain).replace("/", "\\/"));
  // Base64 turns three bytes into four characters, so shifts 0, 1 and 2 cover every position a
  // value can have inside a longer encoded text.
  for (int shift = 0; shift < 3; ++shift) {
    forms.append(base64Core(plain, shift, QByteArray::Base64Encoding));
    forms.append(base64Core(plain, shift, QByteArray::Base64UrlEncoding));
  }
  if (secret.keyMaterial) {
    forms.append(plain.toHex());
    forms.append(plain.toHex().toUpper());
    const QByteArray body = keyBody(plain);
    if (body != plain) forms.append(body);
    // Decoding is strict: a body that is not valid Base64 adds no decoded form instead of a
    // pattern made from damaged bytes.
    const auto decoded = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && !decoded.decoded.isEmpty()) {
      forms.append(decoded.decoded.toHex());
      forms.append(decoded.decoded.toHex().toUpper());
    }
  }
  for (const QByteArray& form : forms) {
    // The cut-down Base64 forms can be shorter than the secret, so the minimum is checked again
    // here, to keep short patterns from matching ordinary text.
    if (form.size() >= kMinimumSecretLength) out.append({secret.kind, form});
  }
}

void addKind(QStringList& kinds, const QString& kind) {
  if (!kinds.contains(kind)) kinds.append(kind);
}

}  // namespace

QList<Pattern> patternsFor(const QList<Secret>& secrets) {
  QList<Pattern> all;
  for (const Secret& secret : secrets) {
    if (secret.value.size() < kMinimumSecretLength) continue;
    addForms(secret, all);
  }
  // Longest first, so that a pattern inside a longer one never leaves the longer one's rest.
  std::stable_sort(all.begin(), all.end(),
                   [](const Pattern& a, const Pattern& b) { return a.bytes.size() > b.bytes.size(); });
  QList<Pattern> unique;
  QSet<QByteArray> seen;
  for (const Pattern& pattern : all) {
    // Both Base64 alphabets often give the same bytes. When two secrets share a form, the one
    // sorted first decides the reported kind.
    if (seen.contains(pattern.bytes)) continue;
    seen.insert(pattern.bytes);
    unique.append(pattern);
  }
  return unique;
}

// Returns the kinds found in the file, even when writing the result back fails. A file that cannot
// be opened gives an empty list, just like one without a match.
QStringList redactFile(const QString& path, const QList<Pattern>& patterns) {
  QStringList kinds;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return kinds;
  QByteArray bytes = file.readAll();
  file.close();
  for (const Pattern& pattern : patterns) {
    if (!bytes.contains(pattern.bytes)) continue;
    bytes.replace(pattern.bytes, kRedactionMarker);
    addKind(kinds, pattern.kind);
  }
  if (kinds.isEmpty()) return kinds;
  // QSaveFile writes to a temporary file and replaces the original only on commit(), so a failed
  // write leaves the log whole.
  QSaveFile out(path);
  // A file that cannot be rewritten keeps its secret: the archive scan withholds the archive then.
  if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()) out.commit();
  return kinds;
}

QStringList redactFolder(const QString& folder, const QList<Pattern>& patterns) {
  QStringList kinds;
  if (patterns.isEmpty()) return kinds;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    for (const QString& kind : redactFile(it.next(), patterns)) addKind(kinds, kind);
  }
  return kinds;
}

// An empty list of kinds means something only together with readable: the first entry that fails
// ends the scan, and the kinds then cover just the entries before it.
ScanResult scanArchive(const QString& zipPath, const QList<Pattern>& patterns) {
  ScanResult result;
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error);
  if (!archive) return result;
  bool readable = true;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; readable && i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size is checked before the buffer is allocated, so an entry declaring a huge size cannot
    // exhaust memory.
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        stat.size > static_cast<zip_uint64_t>(kMaximumEntryBytes)) {
      readable = false;
      break;
    }
    QByteArray data(static_cast<qsizetype>(stat.size), '\0');
    zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (!entry) {
      readable = false;
      break;
    }
    const zip_int64_t read = stat.size ? zip_fread(entry, data.data(), stat.size) : 0;
    zip_fclose(entry);
    // Catches both a short read and the -1 of a failed one; a partly read entry must not count as
    // searched.
    if (read != static_cast<zip_int64_t>(stat.size)) {
      readable = false;
      break;
    }
    for (const Pattern& pattern : patterns) {
      if (data.contains(pattern.bytes)) addKind(result.kinds, pattern.kind);
    }
  }
  // Closes the archive without writing anything back.
  zip_discard(archive);
  result.readable = readable;
  return result;
}

}  // namespace logscan

namespace logscan {

// Priority 101 constructs these strings before statics of default priority in other translation
// units, whose initializers can therefore already use them.
[[gnu::init_priority(101)]] const QString kKindToken = QStringLiteral("token");
[[gnu::init_priority(101)]] const QString kKindKey = QStringLiteral("key");
[[gnu::init_priority(101)]] const QString kKindPassPhrase = QStringLiteral("pass phrase");
[[gnu::init_priority(101)]] const QString kKindMessageText = QStringLiteral("message text");

}  // namespace logscan
