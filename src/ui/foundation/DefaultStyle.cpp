/*
 * Supplies the fonts, colours, reaction lists and card colour positions that views share. The
 * ladder functions differ only in the two numbers they give ladderFont, which picks the size and
 * copies a base font already extended by withEmojiFallback. Palette colours come from accessors
 * generated by one macro. The reaction names are derived from the code table and the dictionary,
 * so those two must be changed together, and the card position table likewise depends on the order
 * of the colour array.
 */
#include "ui/foundation/DefaultStyle.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <array>
#include <optional>

#include "core/settings/InAppSettingManager.h"
#include "ui/foundation/ColorHex.h"
#include "ui/foundation/EmojiFamily.h"
#include "ui/foundation/ImageFilters.h"
#include "ui/foundation/Palette.h"

using foundation::colorFromHex;

namespace {

// Makes one rung of the font ladder. Each rung's offset is its base size minus 17, so at an in-app
// size of 17 both modes agree: 17 + 7 = 24 for navTitleFont24. The setting is read at every call;
// fonts already handed out keep their old size.
QFont ladderFont(QFont::Weight weight, bool useInAppSettingFont, int baseSize, int offset) {
  int size = useInAppSettingFont ? InAppSettingManager::getAppFontSize() + offset : baseSize;
  // A stored font size far below the offered ones must still give a drawable font.
  size = qMax(1, size);
  // Resolving the family list costs a font look-up: once, not at every row's layout.
  static const QFont base = DefaultStyle::withEmojiFallback(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  // The copy detaches when it is changed, so the shared base keeps its own size and weight.
  QFont font = base;
  font.setPixelSize(size);
  font.setWeight(weight);
  return font;
}

}  // namespace

// Returns the font with its family list extended and its other attributes untouched. The order is
// the resolved family if it was not listed, then the families asked for, then the emoji family.
QFont DefaultStyle::withEmojiFallback(QFont font) {
  // Without it the system's fallback may take a monochrome symbol font for emoji.
  static const QString kEmojiFamily = foundation::colourEmojiFamily();
  QStringList families = font.families();
  if (families.isEmpty()) families << font.family();
  // A font that already carries the emoji family comes back unchanged, so applying this twice is
  // harmless.
  if (families.contains(kEmojiFamily)) return font;
  // Resolving the family is a font look-up, and painting asks again for the same few fonts at
  // every frame: the last answers are kept per thread.
  struct Answer {
    QFont asked;
    QFont given;
  };
  thread_local std::array<std::optional<Answer>, 8> answers;
  thread_local size_t next = 0;
  for (const auto& answer : answers) {
    // QFont equality covers size and weight as well as family, so the same family at two sizes
    // takes two entries.
    if (answer && answer->asked == font) return answer->given;
  }
  // The key must be the font as it was passed in; after setFamilies below it would no longer match
  // the next request.
  const QFont asked = font;
  // A generic name ("Sans Serif") is no family of its own: listed before the emoji font it would
  // be skipped and the emoji font, which has digits and a space, would draw the text. The family
  // the name resolves to goes first.
  const QString resolved = QFontInfo(font).family();
  // If "Sans Serif" resolves to "DejaVu Sans", the list becomes "DejaVu Sans", "Sans Serif", then
  // the emoji family.
  if (!families.contains(resolved)) families.prepend(resolved);
  families << kEmojiFamily;
  font.setFamilies(families);
  answers[next] = Answer{asked, font};
  // Wraps round after eight entries, so a ninth distinct font replaces the oldest answer.
  next = (next + 1) % answers.size();
  return font;
}

QColor DefaultStyle::mainColor() {
  return palette::mainText();
}
QColor DefaultStyle::subColor() {
  return palette::secondaryText();
}

// Function-local statics: made once on first use, thread-safely, then read-only.
#define DNMR_CACHED_COLOR(name, hex)                               \
  QColor DefaultStyle::name() {                                    \
    static const QColor color = colorFromHex(QStringLiteral(hex)); \
    return color;                                                  \
  }

// Made without the branded edition's substitution, unlike palette::accentText().
DNMR_CACHED_COLOR(greenTextColor, DNMR_HEX_ACCENT_TEXT)
DNMR_CACHED_COLOR(brightYellowColor, DNMR_HEX_SEARCH_MATCH)
DNMR_CACHED_COLOR(paleGrayColor, DNMR_HEX_WINDOW_BACKGROUND)
DNMR_CACHED_COLOR(silverGrayColor, DNMR_HEX_SEPARATOR)
DNMR_CACHED_COLOR(paleBlueGrayColor, DNMR_HEX_SELECTED_BACKGROUND)

DNMR_CACHED_COLOR(bubbleColorRed1, "FFA1A1")
DNMR_CACHED_COLOR(bubbleColorRed2, "FEC194")
DNMR_CACHED_COLOR(bubbleColorPink1, "FF5898")
DNMR_CACHED_COLOR(bubbleColorPink2, "FFB1CF")
DNMR_CACHED_COLOR(bubbleColorOrange, "FF9900")
DNMR_CACHED_COLOR(bubbleColorYellow1, "FFDE33")
DNMR_CACHED_COLOR(bubbleColorYellow2, "FFC700")
DNMR_CACHED_COLOR(bubbleColorGreen1, "C9FF33")
DNMR_CACHED_COLOR(bubbleColorGreen2, "9EFF00")
DNMR_CACHED_COLOR(bubbleColorGreen3, "9FFF80")
DNMR_CACHED_COLOR(bubbleColorGreen4, "00D780")
DNMR_CACHED_COLOR(bubbleColorBlue1, "34B7FF")
DNMR_CACHED_COLOR(bubbleColorBlue2, "63DFFE")
DNMR_CACHED_COLOR(bubbleColorBlue3, "BFC9FF")
DNMR_CACHED_COLOR(bubbleColorBlue4, "B4CDFF")
DNMR_CACHED_COLOR(bubbleColorPurple1, "D6CCFF")
DNMR_CACHED_COLOR(bubbleColorPurple2, "9A80FF")
DNMR_CACHED_COLOR(bubbleColorBrown, "FF8934")
DNMR_CACHED_COLOR(coverColor19, "ECEFFF")

#undef DNMR_CACHED_COLOR

int DefaultStyle::getKanbanCardColorIndex(int colorIndex) {
  // Holds each position from 1 to 19 exactly once. Positions count from one while the list from
  // getKanbanCardColorArray counts from zero, so subtract one before a look-up: index 5 gives
  // position 16, which is list element 15, bubbleColorPurple1.
  static constexpr std::array<int, 19> kPositions{19, 14, 15, 13, 12, 16, 17, 11, 10, 9, 8, 6, 7, 5, 18, 2, 1, 4, 3};
  if (colorIndex < 0 || colorIndex >= static_cast<int>(kPositions.size())) {
    // Negative and too large indexes end here, so the array access below stays within bounds.
    return kPositions[0];
  }
  return kPositions[static_cast<size_t>(colorIndex)];
}

QList<QColor> DefaultStyle::getKanbanCardColorArray() {
  // The order is the position numbering that kPositions refers to; moving an entry changes the
  // colour of existing card indexes.
  return {bubbleColorRed1(),    bubbleColorRed2(),    bubbleColorPink1(),  bubbleColorPink2(),  bubbleColorOrange(),
          bubbleColorYellow1(), bubbleColorYellow2(), bubbleColorGreen1(), bubbleColorGreen2(), bubbleColorGreen3(),
          bubbleColorGreen4(),  bubbleColorBlue1(),   bubbleColorBlue2(),  bubbleColorBlue3(),  bubbleColorBlue4(),
          bubbleColorPurple1(), bubbleColorPurple2(), bubbleColorBrown(),  coverColor19()};
}

const QMap<QString, QString>& DefaultStyle::emojiListDict() {
  // The keys are decimal codes as text, and there is no "4". Each key needs its number in
  // emojiTable to appear in emojiListArr.
  static const QMap<QString, QString> dict{
      {QStringLiteral("1"), QStringLiteral("emoji_ok_hand")},
      {QStringLiteral("2"), QStringLiteral("emoji_downcast_face_with_sweat")},
      {QStringLiteral("3"), QStringLiteral("emoji_cyanheart")},
      {QStringLiteral("5"), QStringLiteral("emoji_face_with_tears_of_joy")},
      {QStringLiteral("6"), QStringLiteral("emoji_smiling_face_with_heart_eyes")},
      {QStringLiteral("7"), QStringLiteral("emoji_face_with_symbols_on_mouth")},
      {QStringLiteral("8"), QStringLiteral("emoji_partying_face")},
      {QStringLiteral("9"), QStringLiteral("emoji_face_screaming_in_fear")},
      {QStringLiteral("10"), QStringLiteral("emoji_loudly_crying_face")},
      {QStringLiteral("11"), QStringLiteral("emoji_smiling_face_with_sunglasses")},
  };
  return dict;
}

const QList<int>& DefaultStyle::emojiTable() {
  // Sets the order of the reactions, and skips 4 just as the dictionary does.
  static const QList<int> table{1, 2, 3, 5, 6, 7, 8, 9, 10, 11};
  return table;
}

const QStringList& DefaultStyle::emojiListArr() {
  // The image names in code order (QMap would sort "10" before "2").
  static const QStringList names = [] {
    QStringList list;
    for (const int code : emojiTable()) {
      // A code without a dictionary entry would add an empty string, because QMap::value returns a
      // default for a missing key. The names therefore stay aligned with emojiTable index by
      // index.
      list << emojiListDict().value(QString::number(code));
    }
    return list;
  }();
  return names;
}

QFont DefaultStyle::navTitleFont24(QFont::Weight weight, bool useInAppSettingFont) {
  return ladderFont(weight, useInAppSettingFont, 24, 7);
}
QFont DefaultStyle::balanceTitleFont36(QFont::Weight weight, bool useInAppSettingFont) {
  return ladderFont(weight, useInAppSettingFont, 36, 19);
}
QFont DefaultStyle::navSubTitleFont20(QFont::Weight weight, bool useInAppSettingFont) {
  return ladderFont(weight, useInAppSettingFont, 20, 3);
}
QFont DefaultStyle::systemFont(int pixelSize, bool bold) {
  // Starts from the application's font, not from the ladder's base, and ignores the in-app size.
  // Nothing clamps pixelSize here, so callers must pass a value above zero.
  QFont font = QGuiApplication::font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

QFont DefaultStyle::font18(QFont::Weight weight, bool useInAppSettingFont) {
  return ladderFont(weight, useInAppSettingFont, 18, 1);
}
QFont DefaultStyle::titleFont17(QFont::Weight weight, bool useInAppSettingFont) {
  return ladderFont(weight, useInAppSettingFont, 17, 0);
}
QFont DefaultStyle::titleFont16(QFont::Weight weight, bool useInAppSettingFont) {
  return ladderFont(weight, useInAppSettingFont, 16, -1);
}
QFont DefaultStyle::font16(QFont::Weight weight, bool useInAppSettingFont) {
  // Shares the titleFont16 rung, so a change to that rung changes both.
  return titleFont16(weight, useInAppSettingFont);
}
QFont DefaultStyle::bodyFont15(QFont::Weight weight, bool useInAppSettingFont) {
  return ladderFont(weight, useInAppSettingFont, 15, -2);
}
QFont DefaultStyle::bodyFont14(QFont::Weight weight, bool useInAppSettingFont) {
  return ladderFont(weight, useInAppSettingFont, 14, -3);
}
QFont DefaultStyle::subFont13(QFont::Weight weight, bool useInAppSettingFont) {
  return ladderFont(weight, useInAppSettingFont, 13, -4);
}
QFont DefaultStyle::subFont12(QFont::Weight weight, bool useInAppSettingFont) {
  return ladderFont(weight, useInAppSettingFont, 12, -5);
}
QFont DefaultStyle::detailFont10(QFont::Weight weight, bool useInAppSettingFont) {
  return ladderFont(weight, useInAppSettingFont, 10, -7);
}
QFont DefaultStyle::detailFont11(QFont::Weight weight, bool useInAppSettingFont) {
  // The 10-point rung on purpose, not 11 points.
  return detailFont10(weight, useInAppSettingFont);
}

QImage DefaultStyle::getBlurredImage(const QImage& image) {
  // A null source is answered at once and never reaches the blur.
  if (image.isNull()) {
    return QImage();
  }
  return foundation::gaussianBlur(image, foundation::kDefaultBlurRadius);
}
