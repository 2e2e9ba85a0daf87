#pragma once
// The GStreamer side of media reading: one-time initialisation, what a media file holds
// (discoverer), and one decoded frame as a picture. Only local files are read.
#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

#include <gst/gst.h>

namespace gstmedia {

// Initialises GStreamer once per process (any thread); false, logged once, when it cannot be.
bool ensureInitialised();

// A new element of the factory; null, with the element's name logged, when its plugin is not
// installed or does not load.
GstElement* makeElement(const char* factoryName);
// The media type of a pad's stream ("video/x-raw", "audio/x-raw", ...); empty when unknown.
QString capsName(GstPad* pad);
// The "file://" URI GStreamer reads a local file by.
QByteArray uriOf(const QUrl& url);

struct MediaInfo {
  bool readable = false;  // the file was read as media
  bool hasVideo = false;  // a moving-picture stream (a still picture does not count)
  bool hasAudio = false;
  QSize videoSize;         // the first video stream's stored size
  QString orientation;     // its "image-orientation" tag ("rotate-90" ...), empty when none
  qint64 durationNs = -1;  // none when negative
};

// Reads what the file holds; `readable` stays false for anything but a readable local file.
MediaInfo probe(const QUrl& url);

// True for the orientations that turn the picture by a quarter (sides swapped).
bool swapsSides(const QString& orientation);
// Only rotate-90 and rotate-270: a quarter turn without a mirror.
bool isQuarterTurn(const QString& orientation);

// The first video stream's frame at `positionNs`, orientation applied; null when none is read.
QImage frameAt(const QUrl& url, qint64 positionNs);

}  // namespace gstmedia
