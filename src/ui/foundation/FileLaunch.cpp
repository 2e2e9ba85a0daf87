/*
 * Decides whether opening a file would run it, and opens the file or shows where it lies
 * accordingly. openOrReveal() runs the check on a background queue, then returns to the main queue
 * to call the callbacks or the desktop. The check combines permission bits, names, first bytes and
 * MIME types, and one match is enough to count as a program.
 */
#include "ui/foundation/FileLaunch.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include "core/foundation/Log.h"
#include "platform/DispatchQueue.h"

namespace filelaunch {

namespace {

// The name a desktop or another system would go by: without the bidirectional controls that
// only change how it is drawn, and without the trailing dots and blanks that Windows drops.
QString realName(const QString& fileName) {
  // The result is only for comparing, never for opening: "Run.EX", U+200E, "E. " becomes
  // "run.exe". Lower case is needed because the suffix table is compared exactly.
  QString name;
  name.reserve(fileName.size());
  for (const QChar c : fileName)
    if (!isBidiControl(c)) name += c;
  while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back().isSpace())) name.chop(1);
  return name.toLower();
}

// Only the end of the cleaned name counts, dot included: "a.SH" matches, "flash" and
// "notes.sh.txt" do not.
bool runsByName(const QString& fileName) {
  // Programs, scripts, installers and packages of Linux, Windows, Java, Android and Flatpak.
  static const char* const kSuffixes[] = {
      ".desktop", ".sh",  ".bash", ".appimage",   ".run",     ".bin",         ".exe", ".msi", ".msp", ".bat",
      ".cmd",     ".com", ".scr",  ".pif",        ".cpl",     ".ps1",         ".vbs", ".vbe", ".wsf", ".hta",
      ".lnk",     ".jar", ".jnlp", ".flatpakref", ".flatpak", ".flatpakrepo", ".deb", ".rpm", ".apk", ".snap"};
  const QString name = realName(fileName);
  for (const char* suffix : kSuffixes)
    if (name.endsWith(QLatin1String(suffix))) return true;
  return false;
}

bool runsByMimeType(const QString& path) {
  static const char* const kTypes[] = {"application/x-executable",
                                       "application/x-sharedlib",
                                       "application/x-desktop",
                                       "application/x-shellscript",
                                       "application/vnd.appimage",
                                       "application/x-iso9660-appimage",
                                       "application/x-ms-dos-executable",
                                       "application/x-msi",
                                       "application/java-archive",
                                       "application/x-java-jnlp-file",
                                       "application/vnd.flatpak",
                                       "application/vnd.flatpak.ref",
                                       "application/vnd.flatpak.repo",
                                       "application/vnd.debian.binary-package",
                                       "application/x-rpm",
                                       "application/vnd.android.package-archive",
                                       "application/vnd.snap"};
  // By name and by content: a desktop entry saved under another name still runs when opened.
  const QMimeDatabase database;
  // The default match takes the name into account, the content match ignores it, so a misleading
  // suffix cannot hide what the second pass recognises.
  for (QMimeDatabase::MatchMode mode : {QMimeDatabase::MatchDefault, QMimeDatabase::MatchContent}) {
    const QMimeType type = database.mimeTypeForFile(path, mode);
    // inherits() also accepts types derived from a listed one, so subtypes need no entry of their
    // own.
    for (const char* name : kTypes)
      if (type.inherits(QLatin1String(name))) return true;
  }
  return false;
}

bool runsByContent(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(4);
  // The literal is split because "\x7fE" would be read as one longer hex escape. A file shorter
  // than four bytes simply fails the ELF comparison, while "#!" needs only two.
  return head.startsWith("#!") || head == QByteArray(
                                              "\x7f"
                                              "ELF",
                                              4);
}

bool hasExecutableBit(const QFileInfo& info) {
  // One execute bit is enough, whether it belongs to the owner, the current user, the group or
  // others.
  return info.permissions() &
         (QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

}  // namespace

bool isBidiControl(QChar c) {
  const char16_t u = c.unicode();
  // In order: embeddings and overrides with their terminator, isolates with theirs, then the three
  // single marks. All lie below U+10000, so testing one UTF-16 unit at a time misses none.
  return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F || u == 0x061C;
}

bool launchesProgram(const QString& path) {
  const QFileInfo info(path);
  // exists() follows links, so a link whose target is gone answers false here.
  if (!info.exists()) return false;
  // A link is judged by its own name and by what it points at.
  const QString target = info.canonicalFilePath().isEmpty() ? path : info.canonicalFilePath();
  const QFileInfo resolved(target);
  // Cheapest tests first: the file is read only when bits and names have not decided. A link
  // "report.pdf" to "run.sh" is caught by the resolved name.
  return hasExecutableBit(resolved) || runsByName(info.fileName()) || runsByName(resolved.fileName()) ||
         runsByContent(target) || runsByMimeType(target);
}

// Returns before the check is done. The callbacks run later on the main queue, so whatever they
// capture must still be valid then.
void openOrReveal(const QString& path, std::function<void(const QUrl& file)> reveal, Opener open) {
  if (path.isEmpty()) return;
  platform::DispatchQueue::global()->async([path, reveal = std::move(reveal), open = std::move(open)] {
    // Also turns away folders, which exist but are not files.
    if (!QFileInfo(path).isFile()) return;
    const bool runs = launchesProgram(path);
    platform::DispatchQueue::main()->async([path, runs, reveal, open] {
      const auto hand = [&open](const QUrl& url) {
        if (open)
          open(url);
        else
          QDesktopServices::openUrl(url);
      };
      const QUrl file = QUrl::fromLocalFile(path);
      // For "/a/b/x.sh", reveal receives the file's own URL; without reveal, the folder "/a/b" is
      // opened instead.
      if (runs) {
        DLogInfo("a file that would run a program is shown in its folder instead");
        if (reveal)
          reveal(file);
        else
          hand(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
        return;
      }
      hand(file);
    });
  });
}

}  // namespace filelaunch
