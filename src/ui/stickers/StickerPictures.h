#pragma once
// Sticker picture loading, shared by the picker page, the store and the suggestion strip. A
// still picture comes from the memory image cache (under its local file's or its address's
// text), else from its local file, else from the sticker host; a fetched still is written to
// the sticker's local file once (PNG, renamed into place), so it is read from disk afterwards.
// Moving pictures (GIF, Lottie) come from the shared animated-picture cache, else from their
// address. File and network work runs off the GUI thread; `apply` runs on the GUI thread, only
// while `owner` exists and `wanted(key)` still answers true for the key of that load, so a cell
// reused for another sticker never shows a late picture of the previous one.
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "ui/cells/StickerLocation.h"
#include "ui/foundation/AnimatedPicture.h"

class Sticker;

namespace stickerpictures {

// The sticker's checked places (local file, still, animation and GIF addresses at the service's
// port), as the sticker bubbles find them; none for ids that fail the check.
std::optional<cells::StickerLocation> locationOf(const Sticker& sticker);

using Wanted = std::function<bool(const QString& key)>;

// The key a still load uses (the text of the sticker's still-picture address).
QString stillKey(const Sticker& sticker);

// The address of the sticker's animation: its vector animation (kind 2) or its GIF (kind 3).
QUrl movingURL(const Sticker& sticker);

// `apply` may run before this returns (a cache hit). `writeFile`: a fetched still is written to
// the sticker's local file.
void loadStill(const std::shared_ptr<Sticker>& sticker, QObject* owner, Wanted wanted,
               std::function<void(const QImage&)> apply, bool writeFile = true);

// A GIF (`lottie` false) or Lottie animation at `url`, looping forever; keyed by the url's text.
void loadMoving(const QUrl& url, bool lottie, QObject* owner, Wanted wanted,
                std::function<void(const foundation::AnimatedPicturePtr&)> apply);

}  // namespace stickerpictures
