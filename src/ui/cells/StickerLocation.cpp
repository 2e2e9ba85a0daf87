/*
 * Builds the local file and the remote addresses of a sticker from its set id and sticker id, or
 * nothing when a check fails. The text form of make checks and converts the set id, then passes on
 * to the numeric form. That one needs a configured host, derives the type from the id, and tests
 * both the file path and the finished address before returning them.
 */
#include "ui/cells/StickerLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "platform/AppFolders.h"

namespace cells {

namespace {

// The deepest existing ancestor resolved through its links, with the rest appended.
QString resolvedPath(const QString& path) {
  QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  QString rest;
  while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
    const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0) return QDir::cleanPath(path);
    // The slash stays with the remainder. If /data/st links to /mnt/st and 5 does not exist,
    // /data/st/5/a.png leaves "/5/a.png" here and resolves to /mnt/st/5/a.png.
    rest = existing.mid(slash) + rest;
    existing = existing.left(slash);
  }
  // The canonical path is empty when it cannot be resolved; the unresolved ancestor is used then.
  const QString canonical = QFileInfo(existing).canonicalFilePath();
  return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

}  // namespace

bool StickerLocation::isStickerSetID(const QString& text) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
  if (!digits.match(text).hasMatch()) return false;
  // Eighteen digits fit in a qint64, so the conversion cannot overflow. This rejects "0" and
  // "000".
  return text.toLongLong() > 0;
}

bool StickerLocation::isStickerID(const QString& text) {
  static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
  return id.match(text).hasMatch();
}

int StickerLocation::stickerTypeOf(const QString& stickerID) {
  // The prefix match is case-sensitive; any other id is type 1.
  if (stickerID.startsWith(QLatin1String("st2_"))) return 2;
  if (stickerID.startsWith(QLatin1String("st3_"))) return 3;
  return 1;
}

QString StickerLocation::stickerFolder() {
  return QDir::cleanPath(platform::AppFolders::bundleSupport() + QLatin1Char('/') +
                         QString::fromLatin1(platform::AppFolders::kStickerFolder));
}

bool StickerLocation::isInsideStickerFolder(const QString& path) {
  if (path.isEmpty() || path.contains(QChar(0))) return false;
  // Both sides are resolved, so a sticker folder that is itself reached through a link still
  // matches its files.
  const QString root = resolvedPath(stickerFolder());
  const QString resolved = resolvedPath(path);
  // The added slash keeps a sibling such as "stickers2" from passing for "stickers"; the size test
  // asks for a name after it.
  return resolved.startsWith(root + QLatin1Char('/')) && resolved.size() > root.size() + 1;
}

std::optional<StickerLocation> StickerLocation::make(const QString& stickerSetID, const QString& stickerID) {
  if (!isStickerSetID(stickerSetID)) return std::nullopt;
  return make(stickerSetID.toLongLong(), stickerID);
}

std::optional<StickerLocation> StickerLocation::make(qint64 stickerSetID, const QString& stickerID) {
  if (stickerSetID <= 0 || !isStickerID(stickerID)) return std::nullopt;
  const QString host = api::DomainConfig::instance().awsS3ServerPeristenceDomain();
  if (host.isEmpty()) return std::nullopt;
  StickerLocation made;
  made.stickerSetID = stickerSetID;
  made.stickerID = stickerID;
  made.stickerType = stickerTypeOf(stickerID);
  const QString set = QString::number(stickerSetID);
  const QString file = stickerFolder() + QLatin1Char('/') + set + QLatin1Char('/') + stickerID + QStringLiteral(".png");
  // Checked ids are not enough here: a set folder that links elsewhere resolves outside the
  // sticker folder and is refused.
  if (!isInsideStickerFolder(file)) return std::nullopt;
  made.fileURL = QUrl::fromLocalFile(file);
  auto remote = [&](const char* extension) {
    // The deployment's service port, as every other address of the service.
    const QString path = QStringLiteral("/StickerProduct/%1/%2.%3").arg(set, stickerID, QLatin1String(extension));
    // Strict mode makes malformed text an invalid URL instead of repairing it, which the check
    // below relies on.
    return QUrl(api::url::httpsUrl(host, path), QUrl::StrictMode);
  };
  made.URL = remote("png");
  // The PNG address is made for each type; type 1 leaves the other two unset.
  if (made.stickerType == 2) made.lottieURL = remote("json");
  if (made.stickerType == 3) made.customGifURL = remote("gif");
  // A host text that is no host name (a path, user information) makes no address.
  if (!made.URL.isValid() || made.URL.host().isEmpty() || !made.URL.userInfo().isEmpty() ||
      made.URL.path() != QStringLiteral("/StickerProduct/%1/%2.png").arg(set, stickerID))
    return std::nullopt;
  return made;
}

}  // namespace cells
