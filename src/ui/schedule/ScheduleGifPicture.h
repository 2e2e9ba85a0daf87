#pragma once
// A scheduled GIF's picture, by the GIF service's key: its fixed-height rendition, fetched from
// the provider's media hosts only and kept in the chat rows' shared picture cache; and a scheduled
// message's thumbnail file decoded.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

#include "ui/foundation/AnimatedPicture.h"

namespace schedulegif {

// `show` gets the picture, or null when none is to be had; on the GUI thread or a background one.
void loadRendition(const QString& gifKey, std::function<void(const foundation::AnimatedPicturePtr&)> show);

// A thumbnail file's picture: its still (null when the data is no picture, or a side is over
// 4096 px: no thumbnail of ours) and, for a GIF of more than one frame, its animation.
struct Thumbnail {
  QImage still;
  foundation::AnimatedPicturePtr movie;
};
Thumbnail decodeThumbnail(const QByteArray& data, bool gif);

}  // namespace schedulegif
