#pragma once
// The media conversation of the message list benchmark: a second room with its own contact in
// the benchmark's account, holding photos (some animated), GIF rows and stickers (still and
// Lottie) stored as the receive path leaves them once their files are in, and the picture files
// themselves in the account's media folder and the sticker folder, so nothing is downloaded.
#include <QByteArray>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <functional>
#include <vector>

#include "Conversation.h"

namespace bench {

enum class MediaKind { Photo, AnimatedPhoto, Gif, Sticker, LottieSticker, GifSticker };

// Sticker rows (kind 33), still or animated.
inline bool isSticker(MediaKind kind) {
  return kind == MediaKind::Sticker || kind == MediaKind::LottieSticker || kind == MediaKind::GifSticker;
}

// One picture the conversation shows; several messages show the same one.
struct MediaAsset {
  MediaKind kind = MediaKind::Photo;
  QSize size;          // pixels of the stored picture (a Lottie animation's canvas)
  QString fileName;    // the media folder's file name the payload holds (photos: the thumbnail)
  QString path;        // where the still (JPEG thumbnail, PNG sticker) or the GIF lies
  QString gifName;     // an animated photo's GIF in the media folder
  QString gifPath;     // ... or a GIF sticker's beside its still
  QString lottiePath;  // a Lottie sticker's JSON beside its still
  qint64 stickerSetId = 0;
  QString stickerId;
};

// Its contact, room, peer and number of messages, as the text conversation's.
using MediaConversation = Conversation;

// What a media room's messages show: message i's asset (-1: none) and the unique ids they are
// stored with, "<prefix><i>".
struct MediaMix {
  std::function<int(int i)> assetOf;
  QString uniquePrefix;
  QString uniqueId(int i) const { return uniquePrefix + QString::number(i); }
  // The message index back from a unique id; -1 for none of this room's.
  int indexOfUniqueId(const QString& uniqueId) const;
};

// The media room's mix: mediaAssetOf and mediaUniqueId (`assets` outlives it).
MediaMix mediaMix(const std::vector<MediaAsset>& assets);

// The address a GIF row's payload carries for a GIF asset: on the GIF provider's media host, as
// the look-up answers it; the benchmark serves it from the asset's file.
QUrl gifAddress(const MediaAsset& asset);

// The stored payload of a message showing the asset (i numbers its keys), as the receive path
// leaves it once the row is finished, and the finished row's status (received photos and GIFs 0,
// stickers 1; own rows as sent).
QJsonObject mediaPayload(int i, const MediaAsset& asset);
int mediaStatus(MediaKind kind, bool own);

// The message kind stored for an asset: 2 image, 7 GIF, 33 sticker.
int storedMessageType(MediaKind kind);

// Which asset message i shows, and whether it is the account's own (a third are).
int mediaAssetOf(int i, const std::vector<MediaAsset>& assets);
bool mediaIsOwn(int i);
// The unique id message i is stored with, and the message index back from one (-1: none of ours).
QString mediaUniqueId(int i);
int mediaIndexOfUniqueId(const QString& uniqueId);

// Draws the pictures and writes them where the account keeps its media and stickers (the same
// names on every run, so a kept account finds them); answers the assets, empty with `error` set
// when a file could not be written.
std::vector<MediaAsset> writeMediaFiles(const QString& account, QString& error);

// Writes `messages` media messages into a new room with a new contact (ids above every id in
// use) in the keyed account file at `path`; answers false with the reason in `error`.
bool writeMediaConversation(const QString& path, const QByteArray& passPhrase, const QString& account, int messages,
                            const std::vector<MediaAsset>& assets, MediaConversation& conversation, QString& error);

// The same for any mix, the room's contact named `peer` and shown as `displayName`.
bool writeMediaRoom(const QString& path, const QByteArray& passPhrase, const QString& account, int messages,
                    const std::vector<MediaAsset>& assets, const MediaMix& mix, const QString& peer,
                    const QString& displayName, MediaConversation& conversation, QString& error);

}  // namespace bench
