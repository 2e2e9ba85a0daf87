#pragma once
// The local copies of a forwarded message's files, shared by the forward entry points and the
// forward builders of PersistentIMManager. A forward never names its source's files: deleting
// either row deletes the files its payload names.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "core/sending/PersistentIMManager.h"

namespace forwardfiles {

enum class Folder { Media, Keep };

// Makes a new bare file name from the source's bare name.
using NameMaker = std::function<QString(const QString& sourceName)>;

// The full path of the file a media info names under `key`, in the signed-in account's media (or
// safe-box) folder; null for a missing key or an empty name. Anything but a bare file name is
// refused and logged by its key only.
QString sourcePath(const QJsonObject& info, const QString& key, Folder folder);

// When the file named under `key` exists: a copy entry to a new name is added and the key takes
// the new name. Otherwise the key becomes the empty text, or stays as it is with keepWhenMissing.
void rewrite(QJsonObject& info, QList<PersistentIMManager::CopyEntry>& copies, const QString& key,
             const std::vector<Folder>& folders, const NameMaker& newName, bool keepWhenMissing = false);

// The forward marks of a forward source: "forward_from", and "forward_from_display_name" when the
// source is shown and its name is known. A source's own marks are replaced, never kept beside a
// new "forward_from"; a null source leaves the info as it is.
void setForwardSource(QJsonObject& info, const QString& forwardFrom);

}  // namespace forwardfiles
