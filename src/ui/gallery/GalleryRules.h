#pragma once
// The gallery's rules that need no window: which records become items, which post files have
// pictures, the reaction entries of an item, and the names saved and opened files get.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/posts/PostFile.h"

class MessageProtocol;

namespace gallery {

// An album message (kind 9) gives its photos in album order, leaving out hidden ones; every other
// record is taken as it is.
QList<std::shared_ptr<MessageProtocol>> expandAlbums(const QList<std::shared_ptr<MessageProtocol>>& records);

// The files that show as pictures: image files, and videos with a thumbnail.
QList<posts::PostFilePtr> picturePostFiles(const QList<posts::PostFilePtr>& files);

// One reaction shown under a picture: its value as text, how many gave it, and whether it is the
// user's own.
struct ReactionEntry {
  QString type;
  qint64 count = 0;
  bool self = false;
  bool operator==(const ReactionEntry& other) const = default;
};
// The entries of a summary's "feedback_value" (counts by value): counts of 1 or more, ordered by
// value as text. `ownValue` is the value of the user's own reaction (read from the reactions the
// user owns; nullopt or 4: none); only that entry is marked as the user's.
QList<ReactionEntry> reactionEntries(const QJsonObject& feedbackValue, std::optional<int> ownValue);
// The value a quick reaction sends: the chosen one, or 4 (withdraw) when it is the user's own.
int reactionToSend(int chosen, std::optional<int> ownValue);

// A file name that may be used in a folder: a bare name with no path separator, no "..", no
// control character and not empty; nullopt otherwise.
std::optional<QString> safeFileName(const QString& name);
// The first free path for `name` in `folder`: the name itself, else "<base> (1).<ext>", ... .
// `exists` answers whether a path is taken.
QString freePath(const QString& folder, const QString& name, const std::function<bool(const QString&)>& exists);
// The name proposed for saving a message picture: the first 8 characters of the stored file's
// base name (the whole base name when shorter).
QString messagePictureSaveBase(const QString& storedPath);
// The chosen place of a message picture always ends in ".jpg" (added unless the name has it).
QString withJpgExtension(const QString& chosenPath);

// What an opened file of someone else is: its extension is ours, never taken from peer data.
enum class OpenKind { Picture, Gif, Video };
QString forcedExtension(OpenKind kind);
// True when the path already ends in the kind's extension.
bool hasForcedExtension(const QString& path, OpenKind kind);

}  // namespace gallery
