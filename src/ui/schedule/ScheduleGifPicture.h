#pragma once
// A scheduled GIF's picture, by the GIF service's key: its fixed-height rendition, fetched from
// the provider's media hosts only and kept in the chat rows' shared picture cache.
#include <QString>
#include <functional>

#include "ui/foundation/AnimatedPicture.h"

namespace schedulegif {

// `show` gets the picture, or null when none is to be had; on the GUI thread or a background one.
void loadRendition(const QString& gifKey, std::function<void(const foundation::AnimatedPicturePtr&)> show);

}  // namespace schedulegif
