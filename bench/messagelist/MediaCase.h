#pragma once
// The media case of the message list benchmark: the media room (photos, GIFs, stickers) scrolled
// in a real one-to-one chat view by small steps at the frame clock's rate (MediaScroll.h), then
// the bare side over the same frames (BareMediaList.h); prints the figures. False, with
// `problem`, when a side failed.
#include <QString>
#include <vector>

#include "MediaConversation.h"
#include "MediaScroll.h"

namespace bench {

struct MediaCaseSettings {
  QString account;
  int width = 0;
  int height = 0;
  double step = 0;  // points scrolled a frame
  int memoryMark = 0;
};

bool runMediaCase(const MediaCaseSettings& settings, const MediaConversation& media,
                  const std::vector<MediaAsset>& assets, QString& problem);

// One side's line of figures: first screen, frame median and 99th percentile, rows, memory.
void printMediaSide(const char* name, const MediaRun& r, int memoryMark);

// With DNMR_BENCH_SCREENS set to a folder, the screen is saved there as "<name>-first-screen.png".
void saveFirstScreen(const QImage& screen, const QString& name);

}  // namespace bench
