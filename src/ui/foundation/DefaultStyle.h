#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Constants of the newer views: duration presets, named colours, the font ladder that follows
// the in-app font size, the quick-reaction emoji lists and the kanban colour index table.
// Everything is read-only; cached colours are made once (thread-safe) and may be read from any
// thread. Fonts and images are QFont/QImage values and carry no widget state.
class DefaultStyle {
 public:
  DefaultStyle() = default;  // holds nothing; every value is a class value

  // Duration presets in whole seconds (menus of self-destruct, reminders, schedules).
  static constexpr qint64 INTERVAL_FOREVER = 1261440000;  // 40 years of 365 days
  static constexpr qint64 INTERVAL_ZERO = 0;
  static constexpr qint64 INTERVAL_3_SEC = 3;
  static constexpr qint64 INTERVAL_5_SEC = 5;
  static constexpr qint64 INTERVAL_10_SEC = 10;
  static constexpr qint64 INTERVAL_30_SEC = 30;
  static constexpr qint64 INTERVAL_1_MIN = 60;
  static constexpr qint64 INTERVAL_5_MIN = 300;
  static constexpr qint64 INTERVAL_10_MIN = 600;
  static constexpr qint64 INTERVAL_15_MIN = 900;
  static constexpr qint64 INTERVAL_30_MIN = 1800;
  static constexpr qint64 INTERVAL_1_HR = 3600;
  static constexpr qint64 INTERVAL_2_HR = 7200;
  static constexpr qint64 INTERVAL_3_HR = 10800;
  static constexpr qint64 INTERVAL_6_HR = 21600;
  static constexpr qint64 INTERVAL_12_HR = 43200;
  static constexpr qint64 INTERVAL_1_DAY = 86400;
  static constexpr qint64 INTERVAL_2_DAY = 172800;
  static constexpr qint64 INTERVAL_3_DAY = 259200;
  static constexpr qint64 INTERVAL_5_DAY = 432000;
  static constexpr qint64 INTERVAL_7_DAY = 604800;
  static constexpr qint64 INTERVAL_1_WEEK = INTERVAL_7_DAY;
  static constexpr qint64 INTERVAL_15_DAY = 1296000;
  static constexpr qint64 INTERVAL_30_DAY = 2592000;
  static constexpr qint64 INTERVAL_DEFAULT = INTERVAL_FOREVER;
  static constexpr qint64 INTERVAL_CUSTOM = -1;

  // Text colours (made on every call): palette::mainText() and palette::secondaryText().
  static QColor mainColor();
  static QColor subColor();

  // Cached colours of palette roles (ui/foundation/Palette.h).
  static QColor greenTextColor();     // DNMR_HEX_ACCENT_TEXT, never substituted by the branded edition
  static QColor brightYellowColor();  // DNMR_HEX_SEARCH_MATCH
  static QColor paleGrayColor();      // DNMR_HEX_WINDOW_BACKGROUND
  static QColor silverGrayColor();    // DNMR_HEX_SEPARATOR
  static QColor paleBlueGrayColor();  // DNMR_HEX_SELECTED_BACKGROUND

  // Bubble and kanban card palette, positions 1 to 19 (cached).
  static QColor bubbleColorRed1();     // 1  "FFA1A1"
  static QColor bubbleColorRed2();     // 2  "FEC194"
  static QColor bubbleColorPink1();    // 3  "FF5898"
  static QColor bubbleColorPink2();    // 4  "FFB1CF"
  static QColor bubbleColorOrange();   // 5  "FF9900"
  static QColor bubbleColorYellow1();  // 6  "FFDE33"
  static QColor bubbleColorYellow2();  // 7  "FFC700"
  static QColor bubbleColorGreen1();   // 8  "C9FF33"
  static QColor bubbleColorGreen2();   // 9  "9EFF00"
  static QColor bubbleColorGreen3();   // 10 "9FFF80"
  static QColor bubbleColorGreen4();   // 11 "00D780"
  static QColor bubbleColorBlue1();    // 12 "34B7FF"
  static QColor bubbleColorBlue2();    // 13 "63DFFE"
  static QColor bubbleColorBlue3();    // 14 "BFC9FF"
  static QColor bubbleColorBlue4();    // 15 "B4CDFF"
  static QColor bubbleColorPurple1();  // 16 "D6CCFF"
  static QColor bubbleColorPurple2();  // 17 "9A80FF"
  static QColor bubbleColorBrown();    // 18 "FF8934"
  static QColor coverColor19();        // 19 "ECEFFF"

  // Kanban colour index (0 to 18) -> palette position (1 to 19). An index outside 0..18 is a
  // caller error; it answers the position of index 0 (19) so lookups stay in range.
  static int getKanbanCardColorIndex(int colorIndex);
  // The 19 palette colours in position order (position 1 first).
  static QList<QColor> getKanbanCardColorArray();

  // Quick reactions: code text -> image name, the image names in order, the codes in order.
  static const QMap<QString, QString>& emojiListDict();
  static const QStringList& emojiListArr();
  static const QList<int>& emojiTable();

  // The application's font at a pixel size (one point = one device-independent pixel).
  static QFont systemFont(int pixelSize, bool bold = false);

  // Font ladder: the system font of the base size, or, with useInAppSettingFont, of the in-app
  // font size (InAppSettingManager::getAppFontSize(), default 17) plus the rung's offset.
  // Sizes are pixel sizes (one point = one device-independent pixel).
  static QFont navTitleFont24(QFont::Weight weight, bool useInAppSettingFont);      // 24 / +7
  static QFont balanceTitleFont36(QFont::Weight weight, bool useInAppSettingFont);  // 36 / +19
  static QFont navSubTitleFont20(QFont::Weight weight, bool useInAppSettingFont);   // 20 / +3
  static QFont font18(QFont::Weight weight, bool useInAppSettingFont);              // 18 / +1
  static QFont titleFont17(QFont::Weight weight, bool useInAppSettingFont);         // 17 / 0
  static QFont titleFont16(QFont::Weight weight, bool useInAppSettingFont);         // 16 / -1
  static QFont font16(QFont::Weight weight, bool useInAppSettingFont);              // = titleFont16
  static QFont bodyFont15(QFont::Weight weight, bool useInAppSettingFont);          // 15 / -2
  static QFont bodyFont14(QFont::Weight weight, bool useInAppSettingFont);          // 14 / -3
  // The font with the colour emoji font after its own families, so emoji the text font lacks
  // are drawn in colour (the application font and every ladder font carry it).
  static QFont withEmojiFallback(QFont font);
  static QFont subFont13(QFont::Weight weight, bool useInAppSettingFont);     // 13 / -4
  static QFont subFont12(QFont::Weight weight, bool useInAppSettingFont);     // 12 / -5
  static QFont detailFont10(QFont::Weight weight, bool useInAppSettingFont);  // 10 / -7
  static QFont detailFont11(QFont::Weight weight, bool useInAppSettingFont);  // = detailFont10

  // A Gaussian-blurred copy (default radius 10) on a canvas grown by the blur's spread on
  // every side; a null QImage when the source is null.
  static QImage getBlurredImage(const QImage& image);
};
