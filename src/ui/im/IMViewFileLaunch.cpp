/*
 * Decides whether a file would run as a program by combining four kinds of evidence: permission
 * bits, file name, leading bytes and MIME type. One match is enough. openOrReveal() does this disk
 * work on a global queue and returns to the main queue with the verdict, which picks between the
 * file manager and the default application.
 */
#include "ui/im/IMViewFileLaunch.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include "core/foundation/Log.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/ChatMessageSave.h"

namespace imfilelaunch {

namespace {

bool runsByName(const QString& fileName) {
  static const char* const kSuffixes[] = {".desktop", ".sh", ".appimage", ".run", ".bin"};
  // Lower-casing first lets "Setup.AppImage" match ".appimage".
  const QString lower = fileName.toLower();
  for (const char* suffix : kSuffixes)
    if (lower.endsWith(QLatin1String(suffix))) return true;
  return false;
}

bool runsByMimeType(const QString& path) {
  static const char* const kTypes[] = {"application/x-executable", "application/x-sharedlib", "application/x-desktop",
                                       "application/x-shellscript", "application/vnd.appimage"};
  // By name and by content: a desktop entry saved under another name still runs when opened.
  const QMimeDatabase database;
  for (QMimeDatabase::MatchMode mode : {QMimeDatabase::MatchDefault, QMimeDatabase::MatchContent}) {
    const QMimeType type = database.mimeTypeForFile(path, mode);
    // inherits() also follows parent types, so a more specific type derived from a listed one
    // counts too.
    for (const char* name : kTypes)
      if (type.inherits(QLatin1String(name))) return true;
  }
  return false;
}

bool runsByContent(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(4);
  // The literal is split because E is a hex digit: written in one piece, "\x7fE" would be read as
  // a single escape. The length 4 covers 0x7f, E, L and F.
  return head.startsWith("#!") || head == QByteArray(
                                              "\x7f"
                                              "ELF",
                                              4);
}

bool hasExecutableBit(const QFileInfo& info) {
  return info.permissions() &
         (QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

}  // namespace

bool launchesProgram(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return false;
  // A link is judged by its own name and by what it points at.
  const QString target = info.canonicalFilePath().isEmpty() ? path : info.canonicalFilePath();
  const QFileInfo resolved(target);
  // The checks that read no file content come first, and the first match ends the chain. Both
  // names count: a link "notes.txt" to "run.sh" matches through its target, a link "run.sh" to
  // "notes.txt" through its own name.
  return hasExecutableBit(resolved) || runsByName(info.fileName()) || runsByName(resolved.fileName()) ||
         runsByContent(target) || runsByMimeType(target);
}

void openOrReveal(const QString& path) {
  if (path.isEmpty()) return;
  platform::DispatchQueue::global()->async([path] {
    if (!QFileInfo(path).isFile()) return;
    const bool runs = launchesProgram(path);
    platform::DispatchQueue::main()->async([path, runs] {
      const QUrl file = QUrl::fromLocalFile(path);
      if (runs) {
        DLogInfo("a received file that would run a program is shown in its folder instead");
        chatsave::revealFile(file);
        return;
      }
      QDesktopServices::openUrl(file);
    });
  });
}

}  // namespace imfilelaunch
