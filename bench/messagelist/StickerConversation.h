#pragma once
// The sticker room of the message list benchmark's media case: a room with its own contact whose
// messages are animated stickers only (Lottie "st2_" and GIF "st3_" stickers of one downloaded
// set, their files in the set's folder), so every screen of it is moving pictures. Its newest and
// its oldest message each show a Lottie sticker of their own, no other row shows, so that the
// frames rendered for that one row can be counted.
#include <QString>
#include <vector>

#include "MediaConversation.h"

namespace bench {

// Draws the stickers (a still PNG of each beside its Lottie JSON or GIF) into the sticker set's
// folder, checks that each one reads back as the animation written, and answers them; empty,
// with `error`, on failure.
std::vector<MediaAsset> writeStickerFiles(QString& error);

// The room's mix over `assets` (the answer of writeStickerFiles, which outlives it) for a room of
// `messages` messages.
MediaMix stickerMix(const std::vector<MediaAsset>& assets, int messages);

// The assets only the newest and only the oldest message show; -1 when missing.
int newestWatchAsset(const std::vector<MediaAsset>& assets);
int oldestWatchAsset(const std::vector<MediaAsset>& assets);

// Writes the room (ids above every id in use) in the keyed account file at `path`.
bool writeStickerConversation(const QString& path, const QByteArray& passPhrase, const QString& account, int messages,
                              const std::vector<MediaAsset>& assets, MediaConversation& conversation, QString& error);

}  // namespace bench
