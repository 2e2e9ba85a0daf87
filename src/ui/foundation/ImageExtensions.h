#pragma once
// Image operations of the newer views: tinting, PNG output and reading picture files.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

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

// The picture of a file turned upright by its orientation tag; a null image when the file is no
// picture or cannot be read. Blocks on the file: callers off the GUI thread where they can.
QImage readPictureFile(const QString& path);

// Decodes the picture off the GUI thread scaled to cover the target pixel size (aspect fill, so
// no more is decoded than the target shows), then hands it to done on the GUI thread (a null
// image when the bytes are no picture).
void decodeToFillLater(const QByteArray& bytes, const QSize& target, std::function<void(const QImage&)> done);

}  // namespace foundation
