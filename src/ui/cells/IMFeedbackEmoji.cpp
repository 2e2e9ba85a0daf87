/*
 * Holds the registered emoji catalogue, maps reaction types to image names, and turns those names
 * into pictures. A type becomes a name through one of two switches, the name becomes an emoji
 * through a fixed table, and the emoji is drawn with the colour font into the image cache shared
 * by the views. Lookups by name try that cache first, then the application's images, and at last a
 * file read off the GUI thread. The catalogue slot, the cache and the list of waiting callbacks
 * are used without locks, so they belong to the GUI thread.
 */
#include "ui/cells/IMFeedbackEmoji.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPointer>

#include "platform/AppFolders.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/AnimatedImage.h"
#include "ui/foundation/ImageView.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/foundation/StyleUtil.h"

namespace cells {

namespace {

EmojiCatalogue& catalogueSlot() {
  static EmojiCatalogue catalogue;
  return catalogue;
}

// The fixed reaction images and the emoji each stands for. The cyan heart is recent; a font
// without it draws the blue heart instead.
struct FixedEmoji {
  const char* name;
  char32_t character;
  char32_t fallback;
};
// The names must match those returned by the two type switches below letter for letter, since
// lookup is by exact comparison. Picker and small bar have their own names for one reaction: type
// 3 is emoji_cyanheart in one and heart_200px in the other, and both give the same emoji. A
// fallback of 0 means there is none.
constexpr FixedEmoji kFixedEmoji[] = {
    {"emoji_ok_hand", 0x1F44C, 0},
    {"emoji_downcast_face_with_sweat", 0x1F613, 0},
    {"emoji_cyanheart", 0x1FA75, 0x1F499},
    {"emoji_face_with_tears_of_joy", 0x1F602, 0},
    {"emoji_smiling_face_with_heart_eyes", 0x1F60D, 0},
    {"emoji_face_with_symbols_on_mouth", 0x1F92C, 0},
    {"ok_hand_200px", 0x1F44C, 0},
    {"sweat_200px", 0x1F613, 0},
    {"heart_200px", 0x1FA75, 0x1F499},
    {"unbelievable", 0x1F602, 0},
    {"crazyLove", 0x1F60D, 0},
    {"anger", 0x1F92C, 0},
    {"cheer", 0x1F973, 0},
    {"shock", 0x1F631, 0},
    {"sadness", 0x1F622, 0},
    {"cool", 0x1F60E, 0},
};

QFont emojiFont(int pixels) {
  QFont font(QStringLiteral("Noto Color Emoji"));
  font.setPixelSize(pixels);
  return font;
}

const FixedEmoji* fixedEmoji(const QString& name) {
  for (const FixedEmoji& entry : kFixedEmoji) {
    if (name == QLatin1String(entry.name)) return &entry;
  }
  return nullptr;
}

// A name that can only be a plain file name inside the emoji folder.
bool isPlainName(const QString& name) {
  // The name is pasted into a resource path and a file path, so separators of either kind are
  // refused. The test for two dots is broad: "a..b" is refused too.
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return false;
  if (name.contains(QChar(0)) || name.contains(QStringLiteral(".."))) return false;
  return true;
}

// Callbacks waiting for a file, by picture name. A key that is present means a read is under way,
// even when its list is empty.
QHash<QString, QList<std::function<void(const QImage&)>>>& pendingReads() {
  static QHash<QString, QList<std::function<void(const QImage&)>>> pending;
  return pending;
}

}  // namespace

void setEmojiCatalogue(EmojiCatalogue catalogue) {
  catalogueSlot() = std::move(catalogue);
  emojiCatalogueChanged();
}

EmojiCatalogueNotifier& emojiCatalogueNotifier() {
  static EmojiCatalogueNotifier* notifier = new EmojiCatalogueNotifier;  // lives as long as the process
  return *notifier;
}

// The signal is emitted from the main queue and not inside this call, so the caller may be on
// another thread and listeners run on the GUI thread.
void emojiCatalogueChanged() {
  platform::DispatchQueue::main()->async([] { Q_EMIT emojiCatalogueNotifier().changed(); });
}
const EmojiCatalogue& emojiCatalogue() {
  return catalogueSlot();
}

QString pickerImageNameForType(int type) {
  switch (type) {
    case 1:
      return QStringLiteral("emoji_ok_hand");
    case 2:
      return QStringLiteral("emoji_downcast_face_with_sweat");
    case 3:
      return QStringLiteral("emoji_cyanheart");
    case 5:
      return QStringLiteral("emoji_face_with_tears_of_joy");
    case 6:
      return QStringLiteral("emoji_smiling_face_with_heart_eyes");
    case 7:
      return QStringLiteral("emoji_face_with_symbols_on_mouth");
    default:
      return QStringLiteral("");
  }
}

// Covers types 8 to 11 as well, which the picker's table lacks. Type 4 withdraws a reaction and so
// has no image in either.
QString smallBarImageNameForType(int type) {
  switch (type) {
    case 1:
      return QStringLiteral("ok_hand_200px");
    case 2:
      return QStringLiteral("sweat_200px");
    case 3:
      return QStringLiteral("heart_200px");
    case 5:
      return QStringLiteral("unbelievable");
    case 6:
      return QStringLiteral("crazyLove");
    case 7:
      return QStringLiteral("anger");
    case 8:
      return QStringLiteral("cheer");
    case 9:
      return QStringLiteral("shock");
    case 10:
      return QStringLiteral("sadness");
    case 11:
      return QStringLiteral("cool");
    default:
      return QStringLiteral("");
  }
}

QString emojiCharacterForImageName(const QString& name) {
  const FixedEmoji* entry = fixedEmoji(name);
  if (!entry) return {};
  char32_t character = entry->character;
  // The font is asked only for entries with a fallback; for type 3's heart, a font lacking 0x1FA75
  // yields 0x1F499.
  if (entry->fallback && !QFontMetricsF(emojiFont(32)).inFontUcs4(character)) character = entry->fallback;
  return QString::fromUcs4(&character, 1);
}

QImage renderReactionEmoji(const QString& name, int pixels) {
  const QString character = emojiCharacterForImageName(name);
  if (character.isNull() || pixels <= 0) return {};
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised memory, so it must be cleared before the glyph is drawn over
  // it.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The colour glyphs are bitmaps: drawn a little smaller than the square so nothing is cut.
  painter.setFont(emojiFont(qRound(pixels * 0.78)));
  painter.drawText(QRectF(0, 0, pixels, pixels), Qt::AlignCenter, character);
  return image;
}

void registerReactionEmojiImages() {
  static bool done = false;
  if (done) return;
  // Set before the loop, so the pictures are drawn and stored in one pass per process however many
  // pickers are built.
  done = true;
  for (const FixedEmoji& entry : kFixedEmoji) {
    const QString name = QLatin1String(entry.name);
    // Drawn large: every view scales it down to its own size.
    foundation::ImageView::imageCache().setObject(foundation::AnimatedImage::fromImage(renderReactionEmoji(name, 96)),
                                                  name);
  }
}

// When the picture is returned at once, `arrived` is dropped without being called; it is kept only
// if the emoji folder has to be read. Callers must therefore use the returned image as well as the
// callback.
QImage reactionPictureNamed(const QString& name, std::function<void(const QImage&)> arrived) {
  if (!isPlainName(name)) return {};
  auto& cache = foundation::ImageView::imageCache();
  if (foundation::AnimatedImagePtr cached = cache.objectForKey(name)) return cached->firstFrame();
  if (const QString gif = QStringLiteral(":/images/") + name + QStringLiteral(".gif"); QFile::exists(gif)) {
    foundation::AnimatedImagePtr image = foundation::AnimatedImage::fromFile(gif);
    cache.setObject(image, name);
    return image->firstFrame();
  }
  const QImage still = StyleUtil::getImageByName(name);
  if (!still.isNull()) {
    cache.setObject(foundation::AnimatedImage::fromImage(still), name);
    return still;
  }
  auto& pending = pendingReads();
  // Must be asked before the lines below, because they create the key. Two views asking for the
  // same name thus share one read: the first starts it, the second only adds its callback.
  const bool reading = pending.contains(name);
  if (arrived)
    pending[name].append(std::move(arrived));
  else
    pending[name];
  if (reading) return {};
  const QString path =
      QDir(platform::AppFolders::bundleSupport() + QStringLiteral("/Emoji")).filePath(name + QStringLiteral(".gif"));
  foundation::runOffGuiThread([path] { return foundation::AnimatedImage::fromFile(path); },
                              [name](const foundation::AnimatedImagePtr& image) {
                                foundation::ImageView::imageCache().setObject(image, name);
                                // The picture is cached and the list taken out of the table before
                                // the callbacks run, so a callback may itself ask for pictures
                                // without changing the list being walked.
                                const auto waiters = pendingReads().take(name);
                                for (const auto& waiter : waiters) waiter(image->firstFrame());
                              });
  return {};
}

}  // namespace cells
