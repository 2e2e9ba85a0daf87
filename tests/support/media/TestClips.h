#pragma once
// Short MP4 clips made with GStreamer's test sources (colour bars, a tone) for the media tests.
#include <QString>

namespace testclips {

struct Clip {
  int width = 320;
  int height = 240;
  double seconds = 1;
  bool withAudio = true;
  // Marks the video track as shown a quarter turn clockwise (the track matrix), as a phone held
  // upright records it.
  bool quarterTurned = false;
};

// Writes an H.264 (and AAC stereo, 44,100 Hz) MP4 at 30 frames a second to the path; false when
// it could not be written.
bool writeClip(const QString& path, const Clip& clip);

}  // namespace testclips
