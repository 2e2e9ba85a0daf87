#pragma once
// The store's sticker pictures: the shared image cache under the picture's address first, else
// the local file (read off the GUI thread), else a fetch of the address on the shared URL
// session. A fetched picture goes into the cache and, when no local copy exists yet, into the
// local file (written off the GUI thread, only inside the sticker folder). Callers keep a reload
// key and apply a picture only while the key still names it. GUI thread.
#include <QImage>
#include <QString>
#include <functional>

#include "core/stickers/Sticker.h"
#include "ui/foundation/AnimatedPicture.h"

namespace stickerstore {

// The key callers compare (the still picture's address text).
QString reloadKeyOf(const StickerPtr& sticker);
// The cached still picture, or a null image.
QImage cachedPicture(const StickerPtr& sticker);
// Loads the still picture; `done` runs on the GUI thread, with a null image when none came.
void loadPicture(const StickerPtr& sticker, std::function<void(const QImage& picture)> done);
// Loads the vector animation of a kind-2 sticker; `done` on the GUI thread, null on failure.
void loadAnimation(const StickerPtr& sticker,
                   std::function<void(const foundation::AnimatedPicturePtr& animation)> done);

}  // namespace stickerstore
