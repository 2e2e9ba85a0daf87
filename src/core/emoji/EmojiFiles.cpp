#include "core/emoji/EmojiFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <mutex>

#include "core/foundation/Log.h"

namespace emoji {

bool EmojiFiles::isSafeName(const QString& name) {
  if (name.isEmpty() || name.size() > kMaxNameLength) return false;
  if (name.startsWith(QLatin1Char('.')) || name.contains(QStringLiteral(".."))) return false;
  for (const QChar c : name) {
    const ushort u = c.unicode();
    const bool ok =
        (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-' || u == '.';
    if (!ok) return false;
  }
  return true;
}

QString EmojiFiles::destinationForName(const QString& folder, const QString& name) {
  if (folder.isEmpty() || !isSafeName(name)) return {};
  const QString base = QDir::cleanPath(QDir(folder).absolutePath());
  const QString path = QDir::cleanPath(base + QLatin1Char('/') + name + QStringLiteral(".gif"));
  // The allow-list already keeps the name bare; this is the last word on where the file goes.
  if (QFileInfo(path).absolutePath() != base) return {};
  return path;
}

EmojiFiles::WriteResult EmojiFiles::writeNewFile(const QString& path, const QByteArray& data, QString* error) {
  if (QFileInfo::exists(path)) return WriteResult::AlreadyThere;
  // ".part" never ends in ".gif", so a leftover is never taken for an emoji.
  const QString temp = path + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".part");
  QFile file(temp);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(data) != data.size() || !file.flush()) {
    if (error) *error = file.errorString();
    file.close();
    QFile::remove(temp);
    return WriteResult::Failed;
  }
  file.close();
  // QFile::rename never replaces an existing file: a copy that arrived first stays.
  if (!QFile::rename(temp, path)) {
    const bool there = QFileInfo::exists(path);
    if (error) *error = QFile(temp).errorString();
    QFile::remove(temp);
    return there ? WriteResult::AlreadyThere : WriteResult::Failed;
  }
  return WriteResult::Written;
}

namespace {
std::mutex writerMutex;
std::function<void(const QString&)>& writer() {
  static std::function<void(const QString&)> w;
  return w;
}
}  // namespace

void EmojiConsole::write(const QString& line) {
  std::function<void(const QString&)> w;
  {
    std::lock_guard lock(writerMutex);
    w = writer();
  }
  if (w) {
    w(line);
    return;
  }
  DLogDebug("%@", line);
}

void EmojiConsole::setWriter(std::function<void(const QString&)> w) {
  std::lock_guard lock(writerMutex);
  writer() = std::move(w);
}

}  // namespace emoji
