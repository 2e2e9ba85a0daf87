#pragma once
// How far a received archive may unpack, by what it carries. A few kilobytes of archive can
// inflate to gigabytes, and voice notes are fetched unasked as they arrive (and again at every
// start while they wait), so the kinds fetched without the user asking get small caps. Every cap
// stays well above what a sender makes: photos and thumbnails are re-encoded to bounded JPEGs,
// videos to MP4 of at most about five minutes, GIF data goes out up to 10 MiB (larger becomes a
// still photo) and plain files up to 300 MiB.
#include <QtGlobal>

namespace filetransfer::archivecaps {

constexpr qint64 kMiB = qint64(1024) * 1024;

constexpr qint64 kThumbnail = 4 * kMiB;
constexpr qint64 kVoice = 32 * kMiB;
constexpr qint64 kGif = 32 * kMiB;
constexpr qint64 kImage = 64 * kMiB;
constexpr qint64 kVideo = 1024 * kMiB;
constexpr qint64 kFile = 1024 * kMiB;

// The largest GIF data and plain file the senders let through.
constexpr qint64 kLargestSentGif = 10485760;
constexpr qint64 kLargestSentFile = 314572800;
static_assert(kGif > kLargestSentGif && kFile > kLargestSentFile);

}  // namespace filetransfer::archivecaps
