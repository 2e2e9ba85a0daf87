#pragma once
// What the reaction views take from the emoji catalogue, and the pictures of the fixed reactions.
//
// The catalogue (the downloadable animated emoji, kept by the emoji subsystem) is reached through
// a seam registered once at start on the GUI thread (`setEmojiCatalogue`); until it is set, or
// while it has nothing stored yet, the reaction bar waits and shows its badges when told that the
// catalogue changed.
//
// The fixed reactions of the picker and the small bar are drawn with the system's colour emoji
// font and put into the shared picture cache under their image names, so every image view that
// loads one of those names by name shows the font's emoji.
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace cells {

// One emoji of the catalogue as the reaction views use it; a null text or list is an absent
// field. `value` is the reaction type in decimal, `name` the base name of its GIF.
struct CatalogueEmoji {
  QString value;
  QString name;
  std::optional<QStringList> keywords;
};
using CatalogueEmojiList = QList<CatalogueEmoji>;

struct EmojiCatalogue {
  // The cached catalogue: the completion gets the list, or nullopt when none is cached yet.
  std::function<void(std::function<void(const std::optional<CatalogueEmojiList>&)>)> getEmojiJsonInfo;
  // The GIF name of the entry whose value equals the text exactly; "" when none.
  std::function<QString(const QString& value, const CatalogueEmojiList& resource)> findGIFNameWithValue;
};
// Setting it counts as a change.
void setEmojiCatalogue(EmojiCatalogue catalogue);
const EmojiCatalogue& emojiCatalogue();

// Tells of a catalogue that is now stored (a download landed); any thread, reported on the GUI thread.
class EmojiCatalogueNotifier : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void changed();
};
EmojiCatalogueNotifier& emojiCatalogueNotifier();
void emojiCatalogueChanged();

// The image names of the reaction types (the table the picker and the bars share).
// Picker strip: the animated image of types 1, 2, 3, 5, 6, 7; "" for the others.
QString pickerImageNameForType(int type);
// Small bar: the image of types 1 to 11 except 4; "" for the others.
QString smallBarImageNameForType(int type);

// The colour emoji the fixed reaction images stand for; a null text for other names.
QString emojiCharacterForImageName(const QString& name);
// The name's emoji drawn with the colour emoji font on a clear square `pixels` wide; a null
// image for a name that stands for no emoji.
QImage renderReactionEmoji(const QString& name, int pixels);
// Puts the font-drawn pictures of every fixed reaction name into the shared picture cache (once;
// later calls do nothing). GUI thread.
void registerReactionEmojiImages();

// A picture by name for painted views: the shared cache, the application's images, else the
// emoji folder's "<name>.gif" read off the GUI thread; `arrived` then runs once on the GUI thread
// (with a null image when nothing was found). Answers the picture known now, else a null image.
// Names with a folder part, "..", or a NUL are refused (null image, no read).
QImage reactionPictureNamed(const QString& name, std::function<void(const QImage&)> arrived);

}  // namespace cells
