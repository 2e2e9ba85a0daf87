/*
 * Copies a list of files into a folder one after another, picking for each a name the folder does
 * not hold yet and counting successes and failures.
 */
#include "ui/safebox/SafeboxItemSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/safebox/SafeBoxMessage.h"

namespace safeboxsave {

namespace {

constexpr int kMaxTries = 1000;

}  // namespace

QString freeTarget(const QString& folder, const QString& name) {
  QString safe = SafeBoxMessage::safeNamePart(name);
  if (safe.isEmpty() || safe == QLatin1String(".")) safe = QStringLiteral("file");
  const QDir dir(folder);
  // The number goes before the last dot: "a.tar.gz" becomes "a.tar (2).gz". A dot at position 0
  // starts no ending, so ".profile" becomes ".profile (2)".
  const int dot = safe.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot > 0 ? safe.left(dot) : safe;
  const QString ending = dot > 0 ? safe.mid(dot) : QString();
  for (int n = 1; n <= kMaxTries; ++n) {
    const QString candidate = n == 1 ? safe : QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ending);
    const QString path = dir.filePath(candidate);
    // A dangling link counts as taken too.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return path;
  }
  return {};
}

Result copyInto(const QList<Source>& sources, const QString& folder) {
  Result result;
  for (const Source& source : sources) {
    // The name is looked up right before its copy, so two sources with the same name see each
    // other: the second gets " (2)".
    const QString target = freeTarget(folder, source.name);
    // QFile::copy never replaces an existing file and removes what it wrote when it fails.
    if (!target.isEmpty() && QFile::copy(source.path, target))
      ++result.copied;
    else
      ++result.failed;
  }
  return result;
}

}  // namespace safeboxsave
