/*
 * Makes the material for the media benchmark: it draws pictures, writes them where the account
 * keeps its media and stickers, and stores a room of messages that refer to them. writeMediaFiles
 * answers the assets, a MediaMix picks one for each message index, and writeMediaRoom turns that
 * pick into payload, status and message type for writeRoom. Messages refer to assets by position
 * in the vector, so the same vector in the same order has to be used for writing the room and for
 * checking it later. Pictures follow from a seed and messages from their index, so repeated runs
 * give the same content.
 */
#include "MediaConversation.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QUrl>

#include "../../tests/common/TestPictures.h"
#include "Conversation.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace bench {

namespace {

constexpr double kBaseTime = 1766100000.0;
// The sticker set the conversation's stickers come from.
constexpr qint64 kStickerSet = 990001;
// One message in twelve of each: 4 photos, 3 GIFs, 2 still and 2 Lottie stickers, 1 animated
// photo.
constexpr MediaKind kPattern[] = {MediaKind::Photo, MediaKind::Gif,           MediaKind::Sticker,
                                  MediaKind::Photo, MediaKind::LottieSticker, MediaKind::AnimatedPhoto,
                                  MediaKind::Photo, MediaKind::Gif,           MediaKind::Sticker,
                                  MediaKind::Photo, MediaKind::LottieSticker, MediaKind::Gif};
// Taken from the array, so a changed pattern also changes the round length that mediaAssetOf and
// mediaIsOwn count with.
constexpr int kPatternLength = static_cast<int>(std::size(kPattern));

// Shared by writing and reading back. Rows stored under another prefix come back as index -1.
const QString kUniquePrefix = QStringLiteral("media-");

// A photo-like picture: a sky gradient, soft discs and a scatter of small strokes, so the JPEG
// holds real detail to decode.
QImage drawPhoto(QSize size, int seed) {
  // The pixels start uninitialised; the gradient filled over the whole rectangle below gives each
  // of them a value.
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // A fixed seed gives the same picture on each run. The draws come from one sequence, so an extra
  // random call shifts everything drawn after it.
  QRandomGenerator random(static_cast<quint32>(seed * 7919 + 17));
  QLinearGradient sky(0, 0, size.width() * 0.3, size.height());
  sky.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 120, 240));
  sky.setColorAt(1, QColor::fromHsv((seed * 47 + 140) % 360, 200, 90));
  p.fillRect(image.rect(), sky);
  for (int i = 0; i < 9; ++i) {
    const QPointF centre(random.bounded(size.width()), random.bounded(size.height()));
    // For a width of 350 the radius runs from 20 to 135. The width must be at least 3, or the
    // bound passed to the generator becomes 0.
    const double radius = 20 + random.bounded(size.width() / 3);
    QRadialGradient disc(centre, radius);
    disc.setColorAt(0, QColor::fromHsv(random.bounded(360), 180, 255, 200));
    disc.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(disc);
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre, radius, radius);
  }
  for (int i = 0; i < 600; ++i) {
    p.setPen(QPen(QColor::fromHsv(random.bounded(360), random.bounded(256), random.bounded(256)), 1.5));
    const QPointF from(random.bounded(size.width()), random.bounded(size.height()));
    // Each end lies -6 to 6 points from the start in both directions. Strokes that run over the
    // edge are clipped by the painter.
    p.drawLine(from, from + QPointF(random.bounded(13) - 6, random.bounded(13) - 6));
  }
  return image;
}

// A round sticker face on a transparent ground.
QImage drawSticker(QSize size, int seed) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so the ground has to be cleared for the corners around
  // the face to be transparent.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The margin of 12 keeps the 4 wide outline inside the picture. A 180 pixel sticker gets a face
  // 156 across, with eyes of radius 13 across and 16.9 down.
  const QRectF face = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(12, 12, -12, -12);
  QRadialGradient fill(face.center() - QPointF(20, 25), face.width() * 0.7);
  fill.setColorAt(0, QColor::fromHsv((seed * 83 + 40) % 360, 90, 255));
  fill.setColorAt(1, QColor::fromHsv((seed * 83 + 40) % 360, 230, 200));
  p.setBrush(fill);
  p.setPen(QPen(QColor(60, 40, 30), 4));
  p.drawEllipse(face);
  p.setBrush(QColor(40, 30, 30));
  p.setPen(Qt::NoPen);
  const double eye = face.width() / 12;
  p.drawEllipse(QPointF(face.center().x() - face.width() / 5, face.center().y() - face.height() / 8), eye, eye * 1.3);
  p.drawEllipse(QPointF(face.center().x() + face.width() / 5, face.center().y() - face.height() / 8), eye, eye * 1.3);
  QPainterPath smile;
  smile.moveTo(face.center().x() - face.width() / 4, face.center().y() + face.height() / 8);
  // A quadratic curve reaches halfway from its ends to its control point. On a 156 high face the
  // ends lie 19.5 below the centre and the control point 60, so the smile is lowest at about 39.8.
  smile.quadTo(face.center().x(), face.center().y() + face.height() / 2.6, face.center().x() + face.width() / 4,
               face.center().y() + face.height() / 8);
  p.setPen(QPen(QColor(40, 30, 30), 5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(smile);
  return image;
}

// The hue turns by 90 degrees a frame, so neighbouring frames differ and the colours repeat after
// four. Seed 7 gives hues 67, 157, 247, 337 and then 67 again.
QList<QColor> gifColors(int frames, int seed) {
  QList<QColor> colors;
  for (int f = 0; f < frames; ++f) colors << QColor::fromHsv((seed * 61 + f * 90) % 360, 170, 230);
  return colors;
}

// An empty path is refused before the file is opened, and a short write counts as a failure.
// Truncating lets a later run replace the file of an earlier one.
bool writeFile(const QString& path, const QByteArray& bytes, QString& error) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    error = QStringLiteral("could not write %1").arg(path.isEmpty() ? QStringLiteral("(no path)") : path);
    return false;
  }
  return true;
}

// The format is passed in, so the kind of file written does not depend on the path's suffix.
bool saveImage(const QImage& image, const QString& path, const char* format, QString& error) {
  if (path.isEmpty() || !image.save(path, format, 85)) {
    error = QStringLiteral("could not write %1").arg(path.isEmpty() ? QStringLiteral("(no path)") : path);
    return false;
  }
  return true;
}

}  // namespace

// Field names and value types follow the asset's kind. Messages that show the same picture share
// its file name, while i gives photos keys of their own.
QJsonObject mediaPayload(int i, const MediaAsset& asset) {
  switch (asset.kind) {
    case MediaKind::Photo:
    case MediaKind::AnimatedPhoto: {
      QJsonObject payload{{QStringLiteral("thumb_key"), QStringLiteral("bench-thumb-%1").arg(i)},
                          {QStringLiteral("thumb_path"), asset.fileName},
                          {QStringLiteral("image_key"), QStringLiteral("bench-image-%1").arg(i)},
                          {QStringLiteral("image_path"), QString()},
                          {QStringLiteral("image_width"), asset.size.width()},
                          {QStringLiteral("image_height"), asset.size.height()}};
      // An animated photo is a photo row with two more fields: the still stays its thumbnail and
      // the GIF is named beside it.
      if (asset.kind == MediaKind::AnimatedPhoto) {
        payload.insert(QStringLiteral("gif_key"), QStringLiteral("bench-gif-%1").arg(i));
        payload.insert(QStringLiteral("gif_path"), asset.gifName);
      }
      return payload;
    }
    // The key is built from the file name and not from i, so messages showing the same GIF share
    // one key.
    case MediaKind::Gif:
      // The GIF look-up's answer stored with the row: its address and size.
      return {{QStringLiteral("gif_key"), QStringLiteral("bench-giphy-%1").arg(asset.fileName)},
              {QStringLiteral("gif_url"), gifAddress(asset).toString()},
              {QStringLiteral("gif_width"), asset.size.width()},
              {QStringLiteral("gif_height"), asset.size.height()}};
    case MediaKind::Sticker:
    case MediaKind::LottieSticker:
    case MediaKind::GifSticker:
      return {{QStringLiteral("stickerId"), asset.stickerId}, {QStringLiteral("productId"), asset.stickerSetId}};
  }
  // Each enumerator returns above. Leaving out a default case lets compilers that check switches
  // over enums point at a newly added kind.
  return {};
}

int mediaStatus(MediaKind kind, bool own) {
  // The condition groups as (Photo or AnimatedPhoto) ? 3 : 2, so an own photo gets 3 and any other
  // own row 2.
  if (own) return kind == MediaKind::Photo || kind == MediaKind::AnimatedPhoto ? 3 : 2;
  return isSticker(kind) ? 1 : 0;
}

// Built from the file name without its suffix: bench-gif-9.gif gives the path part
// bench-bench-gif-9. MediaScroll maps this same address back to the asset's file, so two GIF
// assets must not share a base name.
QUrl gifAddress(const MediaAsset& asset) {
  return QUrl(
      QStringLiteral("https://media.giphy.com/media/bench-%1/giphy.gif").arg(QFileInfo(asset.fileName).baseName()));
}

// Also the yardstick when a scrolled view is checked: both the row and its record must carry this
// number.
int storedMessageType(MediaKind kind) {
  switch (kind) {
    case MediaKind::Photo:
    case MediaKind::AnimatedPhoto:
      return 2;
    case MediaKind::Gif:
      return 7;
    case MediaKind::Sticker:
    case MediaKind::LottieSticker:
    case MediaKind::GifSticker:
      return 33;
  }
  return 0;
}

// Collects the positions of the assets of the wanted kind, then picks one by index, so the answer
// is a position in assets. With six photos, message 0 takes the first; message 12, the same place
// one round later, gives 12 * 5 + 1 = 61 and 61 % 6 = 1, the second. The index must not be
// negative.
int mediaAssetOf(int i, const std::vector<MediaAsset>& assets) {
  const MediaKind kind = kPattern[i % kPatternLength];
  std::vector<int> ofKind;
  for (size_t a = 0; a < assets.size(); ++a)
    if (assets[a].kind == kind) ofKind.push_back(static_cast<int>(a));
  // No asset of this kind was supplied. Callers have to test for -1 before indexing, and the test
  // also avoids a modulo by zero below.
  if (ofKind.empty()) return -1;
  // Neighbours of one kind show different pictures, and the picture of a place changes per round.
  return ofKind[static_cast<size_t>(i * 5 + i / kPatternLength) % ofKind.size()];
}

// The pattern's length of 12 is a multiple of 3, so without the added round number the same places
// would be the account's own in every round. With it, message 0 is the peer's (0 % 3 = 0) and
// message 12 the account's own (13 % 3 = 1).
bool mediaIsOwn(int i) {
  // Shifted each round of the pattern, so every kind is sometimes the account's own.
  return (i + i / kPatternLength) % 3 == 1;
}

QString mediaUniqueId(int i) {
  return kUniquePrefix + QString::number(i);
}

int mediaIndexOfUniqueId(const QString& uniqueId) {
  // The mix made here has no asset function; the look-up needs just the prefix.
  return MediaMix{{}, kUniquePrefix}.indexOfUniqueId(uniqueId);
}

// "media-17" gives 17. "media-" and "media-x" fail to parse, and "media--3" parses as -3 and is
// refused by the sign check; all three answer -1.
int MediaMix::indexOfUniqueId(const QString& uniqueId) const {
  if (!uniqueId.startsWith(uniquePrefix)) return -1;
  bool ok = false;
  const int i = uniqueId.mid(uniquePrefix.size()).toInt(&ok);
  return ok && i >= 0 ? i : -1;
}

MediaMix mediaMix(const std::vector<MediaAsset>& assets) {
  return {[&assets](int i) { return mediaAssetOf(i, assets); }, kUniquePrefix};
}

// Writes one group of files after another and stops at the first failure with an empty answer.
// Files written up to then stay on disk.
std::vector<MediaAsset> writeMediaFiles(const QString& account, QString& error) {
  std::vector<MediaAsset> assets;
  auto mediaPath = [&account](const QString& name) {
    return DNMRMediaFileManager::getFilePathByFileName(name, account);
  };
  // Runs on through all groups, so each picture gets its own colours and file names do not clash:
  // photos take 1 to 6, animated photos 7 and 8, GIFs 9 to 11, and stickers 12 to 16 for drawing
  // alone. Adding a picture to an early group renames the files of the later ones.
  int seed = 0;

  const QSize photoSizes[] = {{350, 250}, {250, 350}, {300, 300}, {350, 197}, {240, 320}, {320, 240}};
  for (const QSize size : photoSizes) {
    MediaAsset a;
    a.kind = MediaKind::Photo;
    a.size = size;
    a.fileName = QStringLiteral("bench-photo-%1.jpg").arg(++seed);
    a.path = mediaPath(a.fileName);
    if (!saveImage(drawPhoto(size, seed), a.path, "JPEG", error)) return {};
    assets.push_back(a);
  }
  struct Animated {
    QSize size;
    int frames;
    int delay;  // centiseconds
  };
  // 12 frames of 8 centiseconds and 16 of 6 both make a loop of 0.96 seconds.
  for (const Animated& m : {Animated{{200, 150}, 12, 8}, Animated{{150, 200}, 16, 6}}) {
    MediaAsset a;
    a.kind = MediaKind::AnimatedPhoto;
    a.size = m.size;
    a.fileName = QStringLiteral("bench-animated-%1.jpg").arg(++seed);
    a.path = mediaPath(a.fileName);
    // Uses the seed without raising it, so the still and its GIF share a number:
    // bench-animated-7.jpg and bench-animated-7.gif.
    a.gifName = QStringLiteral("bench-animated-%1.gif").arg(seed);
    a.gifPath = mediaPath(a.gifName);
    if (!saveImage(drawPhoto(m.size, seed), a.path, "JPEG", error) ||
        !writeFile(a.gifPath,
                   testpictures::makeGif(m.size.width(), m.size.height(), gifColors(m.frames, seed), m.delay), error))
      return {};
    assets.push_back(a);
  }
  for (const Animated& m : {Animated{{200, 150}, 10, 10}, Animated{{150, 200}, 16, 6}, Animated{{240, 180}, 20, 5}}) {
    MediaAsset a;
    a.kind = MediaKind::Gif;
    a.size = m.size;
    a.fileName = QStringLiteral("bench-gif-%1.gif").arg(++seed);
    a.path = mediaPath(a.fileName);
    if (!writeFile(a.path, testpictures::makeGif(m.size.width(), m.size.height(), gifColors(m.frames, seed), m.delay),
                   error))
      return {};
    assets.push_back(a);
  }
  const QSize stickerSize(180, 180);
  for (int s = 0; s < 3; ++s) {
    MediaAsset a;
    a.kind = MediaKind::Sticker;
    a.size = stickerSize;
    a.stickerSetId = kStickerSet;
    a.stickerId = QStringLiteral("bench_still_%1").arg(s + 1);
    a.path = DNMRMediaFileManager::getStickerPathByStickerSetID(QString::number(kStickerSet), a.stickerId);
    if (!saveImage(drawSticker(stickerSize, ++seed), a.path, "PNG", error)) return {};
    assets.push_back(a);
  }
  struct Lottie {
    int frames;
    int fps;
    QColor color;
  };
  // 60 and 90 frames at 30 a second play for 2 and 3 seconds. The frame count also goes into the
  // sticker id, so two entries with equal counts would write over each other's files.
  for (const Lottie& l : {Lottie{60, 30, QColor(230, 80, 60)}, Lottie{90, 30, QColor(60, 140, 230)}}) {
    MediaAsset a;
    a.kind = MediaKind::LottieSticker;
    a.size = stickerSize;
    a.stickerSetId = kStickerSet;
    // Animated stickers' ids begin "st2_".
    a.stickerId = QStringLiteral("st2_bench_%1").arg(l.frames);
    a.path = DNMRMediaFileManager::getStickerPathByStickerSetID(QString::number(kStickerSet), a.stickerId);
    // The JSON takes the still's path with its last four characters, the length of ".png",
    // replaced. An empty path stays empty, and saveImage then refuses it before the JSON is tried.
    a.lottiePath = a.path.isEmpty() ? QString() : a.path.chopped(4) + QStringLiteral(".json");
    if (!saveImage(drawSticker(stickerSize, ++seed), a.path, "PNG", error) ||
        !writeFile(a.lottiePath,
                   testpictures::makeLottie(stickerSize.width(), stickerSize.height(), l.frames, l.fps, l.color),
                   error))
      return {};
    assets.push_back(a);
  }
  return assets;
}

bool writeMediaConversation(const QString& path, const QByteArray& passPhrase, const QString& account, int messages,
                            const std::vector<MediaAsset>& assets, MediaConversation& conversation, QString& error) {
  return writeMediaRoom(path, passPhrase, account, messages, assets, mediaMix(assets), QStringLiteral("mediatalk"),
                        QStringLiteral("Media Talk"), conversation, error);
}

bool writeMediaRoom(const QString& path, const QByteArray& passPhrase, const QString& account, int messages,
                    const std::vector<MediaAsset>& assets, const MediaMix& mix, const QString& peer,
                    const QString& displayName, MediaConversation& conversation, QString& error) {
  // Resets the whole struct first, so the ids of an earlier room do not linger in it if writing
  // fails.
  conversation = {0, 0, peer, messages};
  RoomToWrite spec;
  spec.account = account;
  spec.peer = conversation.peer;
  spec.displayName = displayName;
  spec.messages = messages;
  spec.baseTime = kBaseTime;
  spec.secondsApart = 45.0;
  // Holds assets and mix by reference, which is enough as long as it is called while writeRoom
  // runs. The spec must not be kept beyond this function.
  spec.message = [&assets, &mix](int i) {
    const int a = mix.assetOf(i);
    // A message without an asset becomes a default RoomMessage. Going on with -1 would index the
    // vector far out of range once cast to size_t.
    if (a < 0) return RoomMessage{};
    const MediaAsset& asset = assets[static_cast<size_t>(a)];
    const bool own = mediaIsOwn(i);
    return RoomMessage{mediaStatus(asset.kind, own), mediaPayload(i, asset), own, storedMessageType(asset.kind),
                       mix.uniqueId(i)};
  };
  return writeRoom(path, passPhrase, spec, conversation.contactId, conversation.roomId, error);
}

}  // namespace bench
