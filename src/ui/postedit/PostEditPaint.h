#pragma once
// Painting steps the editor's painted attachments share. GUI thread only.
#include <QRectF>

class QPainter;

namespace posteditpaint {

// A round dark remove button with a white cross, as the file chips draw theirs.
void drawCloseButton(QPainter& painter, const QRectF& rect);
// The play mark over a video's picture, centred in `tile`, `side` wide.
void drawVideoMark(QPainter& painter, const QRectF& tile, int side);

}  // namespace posteditpaint
