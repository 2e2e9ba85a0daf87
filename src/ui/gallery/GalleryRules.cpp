/*
 * Holds the gallery's decisions as functions without shared state: each result depends on the
 * arguments, and freePath learns about the disk only through its `exists` callback. Records and
 * post files are filtered into what can be shown, reaction counts become sorted entries, and file
 * names are checked, numbered or given an extension.
 */
#include "ui/gallery/GalleryRules.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/database/records/Chat.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "platform/Numbers.h"
#include "ui/gallery/GalleryKeys.h"

namespace gallery {

namespace {

constexpr int kSaveBaseLength = 8;

// False means the record is not of this type and `out` is untouched, so the caller can try the
// next type. An album whose photos are all hidden still gives true and adds nothing.
template <typename Record>
bool appendAlbum(const std::shared_ptr<MessageProtocol>& record, QList<std::shared_ptr<MessageProtocol>>& out) {
  const auto album = std::dynamic_pointer_cast<Record>(record);
  if (!album) return false;
  for (const auto& media : album->medias)
    if (media && media->messageType != foundation::kTypeHidden) out.append(media);
  return true;
}

}  // namespace

QList<std::shared_ptr<MessageProtocol>> expandAlbums(const QList<std::shared_ptr<MessageProtocol>>& records) {
  QList<std::shared_ptr<MessageProtocol>> out;
  for (const auto& record : records) {
    if (!record) continue;
    // An album of neither record type falls through and is kept as a single item.
    if (record->messageType == foundation::kTypeAlbum &&
        (appendAlbum<Chat>(record, out) || appendAlbum<GroupChat>(record, out)))
      continue;
    out.append(record);
  }
  return out;
}

QList<posts::PostFilePtr> picturePostFiles(const QList<posts::PostFilePtr>& files) {
  QList<posts::PostFilePtr> out;
  for (const auto& file : files) {
    if (!file) continue;
    if (file->isImageFile() || (file->isVideoFile() && !file->thumbObjectID.isEmpty())) out.append(file);
  }
  return out;
}

// Counts may come as text or as numbers; one that cannot be read becomes 0 and is dropped. With
// {"2": "3", "1": 0, "10": 5} and own value 2 the result is "10" with 5, then "2" with 3 marked as
// own.
QList<ReactionEntry> reactionEntries(const QJsonObject& feedbackValue, std::optional<int> ownValue) {
  QList<ReactionEntry> entries;
  const bool hasOwn = ownValue && *ownValue != kWithdrawReaction;
  for (auto it = feedbackValue.begin(); it != feedbackValue.end(); ++it) {
    const QJsonValue value = it.value();
    const qint64 count =
        value.isString() ? value.toString().toLongLong() : platform::checkedInt64(value.toDouble()).value_or(0);
    if (count < 1) continue;
    entries.append({it.key(), count, hasOwn && it.key() == QString::number(*ownValue)});
  }
  std::sort(entries.begin(), entries.end(),
            [](const ReactionEntry& a, const ReactionEntry& b) { return a.type < b.type; });
  return entries;
}

// With own value 2, choosing 2 sends 4 and choosing 1 sends 1.
int reactionToSend(int chosen, std::optional<int> ownValue) {
  return ownValue && *ownValue == chosen ? kWithdrawReaction : chosen;
}

std::optional<QString> safeFileName(const QString& name) {
  // ".." is refused anywhere in the name, so "a..b" fails too.
  if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String(".."))) return std::nullopt;
  for (const QChar c : name) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) return std::nullopt;
  }
  return name;
}

// Ends only when `exists` reports a free path. If "a.tar.gz" is taken, the number goes before the
// last extension: "a.tar (1).gz".
QString freePath(const QString& folder, const QString& name, const std::function<bool(const QString&)>& exists) {
  const QDir dir(folder);
  QString candidate = dir.filePath(name);
  if (!exists(candidate)) return candidate;
  const QFileInfo info(name);
  // A name such as ".jpg" has no base, so the whole name serves as one and the number follows it:
  // ".jpg (1)".
  const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
  const QString suffix =
      info.completeBaseName().isEmpty() || info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  for (int n = 1;; ++n) {
    candidate = dir.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
    if (!exists(candidate)) return candidate;
  }
}

QString messagePictureSaveBase(const QString& storedPath) {
  return QFileInfo(storedPath).fileName().left(kSaveBaseLength);
}

QString withJpgExtension(const QString& chosenPath) {
  const QString suffix = QStringLiteral(".jpg");
  // The length test catches a bare ".jpg", which becomes ".jpg.jpg"; "a.JPG" stays and "a.png"
  // becomes "a.png.jpg".
  if (chosenPath.endsWith(suffix, Qt::CaseInsensitive) && QFileInfo(chosenPath).fileName().size() > suffix.size())
    return chosenPath;
  return chosenPath + suffix;
}

QString forcedExtension(OpenKind kind) {
  switch (kind) {
    case OpenKind::Gif:
      return QStringLiteral("gif");
    case OpenKind::Video:
      return QStringLiteral("mp4");
    case OpenKind::Picture:
      break;
  }
  return QStringLiteral("jpg");
}

bool hasForcedExtension(const QString& path, OpenKind kind) {
  // Only the part after the last dot counts, so "a.gif.txt" does not pass as a Gif.
  return QFileInfo(path).suffix().compare(forcedExtension(kind), Qt::CaseInsensitive) == 0;
}

}  // namespace gallery
