#pragma once
// Image operations of the newer views: tinting and PNG output.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

namespace foundation {

// A copy whose whole rectangle is filled with the colour in source-atop mode (the colour laid
// over the opaque parts); the image itself when it cannot be copied (a null image).
QImage tinted(const QImage& image, const QColor& color);

// The image as PNG data; a null QByteArray when the image is null or cannot be encoded.
QByteArray pngRepresentation(const QImage& image);

// Writes pngRepresentation() to the file, atomically (through a save file) unless told not to.
// Nothing is written when there is no PNG data. A failed write is logged; answers whether the
// file now holds the PNG.
bool writePNG(const QImage& image, const QString& filePath, bool atomically = true);

}  // namespace foundation
