#pragma once
// Pictures of painted rows that come after the row was bound: asked by photo key from the
// registered provider, and shown only while the row still shows the record they were asked for
// (a table reuses its rows). GUI thread only.
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

namespace rowavatar {

// The picture of `photoKey` from `provider`, when there is one and the key names a picture
// (`usable`); one that comes later goes to `late` of the cell while the cell lives.
template <class Cell, class Provider>
QImage request(const Provider& provider, bool usable, const QString& photoKey, const std::weak_ptr<Cell*>& cell,
               const QString& expectedKey, void (Cell::*late)(const QString&, const QImage&)) {
  if (!provider || !usable) return QImage();
  return provider(photoKey, [cell, expectedKey, late](const QImage& image) {
    if (const std::shared_ptr<Cell*> alive = cell.lock()) ((*alive)->*late)(expectedKey, image);
  });
}

// A late picture: `show` runs when the row still shows `expectedKey` (its key is `currentKey`);
// `heard` is told either way. A null picture is dropped.
inline void arrive(const QImage& image, const QString& currentKey, const QString& expectedKey,
                   const std::function<void(const QString& key, bool applied)>& heard,
                   const std::function<void()>& show) {
  if (image.isNull()) return;
  const bool applied = currentKey == expectedKey;
  if (applied) show();
  if (heard) heard(expectedKey, applied);
}

}  // namespace rowavatar
