#pragma once
// The style toolbox: colours from hex texts, avatar images, the date and time texts of the
// views, number and size texts, text measuring, named images and image operations.
// Everything is a class operation and runs on the calling thread (widgets on the GUI thread).
//
// Missing values: a nil date is an empty std::optional (an empty text comes back); a nil colour
// is an invalid QColor; a nil image is a null QImage; a nil path or name is a null QString.
// Dates are seconds since 1970. Sizes are in points (one point = one device-independent pixel).
//
// Where the code lives: colours, avatars, number and size texts, measuring in StyleUtil.cpp; date
// and time texts in StyleUtilDates.cpp; named images and image operations in StyleUtilImages.cpp.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QDateTime;
class QFontMetricsF;
class QLabel;
class QLocale;
class QPushButton;
class QTimeZone;
class QWidget;

class StyleUtil {
 public:
  // ---- Colours ------------------------------------------------------------------------------
  // 6 hex digits (opaque) or 8 digits (alpha first), no "#"; the branded edition substitutes a
  // few colours first (checkConvertHex). Other lengths give an invalid QColor.
  static QColor colorWithHex(const QString& hex);
  // The given alpha (0 to 1); no substitution; the alpha digits of an 8-digit text are ignored.
  static QColor colorWithHex(const QString& hex, double alpha);
  // The branded edition's replacement of a hex text (the text itself elsewhere).
  static QString checkConvertHex(const QString& hex);

  static QColor getAvatarBGColorByAccountName(const QString& accountName);
  // Sum of the text's UTF-16 code units.
  static quint32 getTxtNum(const QString& text);
  // Avatar colour of n mod 7 (taken on the signed 32-bit value; r <= 0 gives colour 0).
  static QColor getAvatarBGColor(qint64 n);
  // Bubble colour of an integer 1 to 19; an invalid QColor for anything else or an invalid QVariant.
  static QColor getBubbleColorByNumber(const QVariant& number);
  // The 19 kanban tag colour texts.
  static QStringList getKanbanTagColorArray();
  // The application's two gradient colours, and the two under the pointer.
  static QList<QColor> getGradientColorArray();
  static QList<QColor> getGradientHoverColorArray();

  // ---- Avatar images ------------------------------------------------------------------------
  // The size filled with the colour, the text centred in white in the font.
  static QImage imageWithSize(const QSizeF& size, const QString& text, const QFont& font, const QColor& bgColor);
  // Colour from the account name; text the first unit of the search key, else "U".
  static QImage imageWithSize(const QSizeF& size, const QString& accountName, const QString& searchKey,
                              const QFont& font);
  // The same with the system font of 36 points.
  static QImage imageWithSize(const QSizeF& size, const QString& accountName, const QString& searchKey);
  // Colour from the group id's integer value; text the first two units of the group name, else "G".
  // (Named apart: its parameter types are those of the account-name form.)
  static QImage imageWithSizeGroupNameGroupID(const QSizeF& size, const QString& groupName, const QString& groupID,
                                              const QFont& font);
  static QImage imageWithSizeGroupNameGroupID(const QSizeF& size, const QString& groupName, const QString& groupID);
  // The widget as it draws itself, its whole bounds.
  static QImage getScreenshot(QWidget* view);

  // ---- Date and time texts (system locale and time zone) ------------------------------------
  static QString chatCellDateString(std::optional<double> date);
  static QString normalrizeDateString(std::optional<double> date);
  static QString pinDateString(std::optional<double> date);
  static QString announceDateString(std::optional<double> date);
  static QString getPostTimeStringByDate(std::optional<double> date);
  // True when getPostTimeStringByDate gives an age ("Just now", "%@ minutes ago" ...), not a date.
  static bool postTimeIsAge(std::optional<double> date);
  static QString getCardTimeStringByDate(std::optional<double> date);
  // Due date from milliseconds: empty below 1,000; "Overdue" before it when past.
  static QString getCardExpireDateStringFromNumber(qint64 milliseconds);
  // "00:00", "00:ss", "mm:ss" or "hh:mm:ss".
  static QString getTimeStringByDuration(qint64 seconds);
  // The system zone's current offset from GMT as a date modifier ("+08:00", "+05:30", "-03:30"),
  // exact to the minute so that local-day grouping in SQL matches the local calendar.
  static QString getSystemTimeZone();
  // Seconds since 1970 written "yyyy-MM-dd HH:mm 'GMT'Z".
  static QString getDateFromUnixFormat(double seconds);
  // Milliseconds since 1970 (whole seconds taken) written with a date pattern ("yyyy/MM/dd HH:mm",
  // the usual y M d E H h m s a Z letters and 'quoted' literals).
  static QString getDateFromUnixFormat(qint64 milliseconds, const QString& format);
  // 1 when the date is in the current week of the year, 2 in the next one, else 0.
  static int thisW(double date);

  // ---- Sizes and numbers --------------------------------------------------------------------
  static qreal getMaxThumbImageWidth() { return 350; }
  static qreal getMaxThumbImageHeight() { return 250; }
  static qreal getMinThumbImageWidth() { return 50; }
  static qreal getMinThumbImageHeight() { return 50; }
  // Display size of a thumbnail within the bounds above.
  static QSizeF caculateDisplayNeedSize(const QSizeF& size);
  // The same for an image's size; a zero size for a null image.
  static QSizeF caculateThumbImageNeedSize(const QImage& image);
  // The size text of MiscUtil::fileLenghtToSizeString ("42 bytes", "1.50 KB").
  static QString getfileSizeString(qint64 bytes);
  // Ceiling of ascent + descent + leading.
  static qreal fontLineHeight(const QFont& font);
  // The used rectangle of the text wrapped at the width (unlimited height), and its height.
  static QRectF rectForStringDrawing(const QString& text, const QFont& font, qreal width);
  static qreal heightForStringDrawing(const QString& text, const QFont& font, qreal width);
  // Height of the text (emoji included) in a font of the same family and size, wrapped at the width.
  static qreal heightStringWithEmojis(const QString& text, const QFont& font, qreal width);
  static int convertFontSizeFromPixel(int pixels);
  static double pixelToPoints(double pixels);
  // Currency style without symbol, grouped by 3, decimal separator always shown.
  static QString getCurrencyStyleString(double value);
  // Grouped by the given size, at most 2 fraction digits.
  static QString getGroupingStyleStringWithValue(double value, int groupingSize);

  // ---- Images and files ---------------------------------------------------------------------
  // Named image from ":/images/<name>.svg" (or .png); in the branded edition "Tessal_<name>"
  // first. With a valid colour: a single-colour silhouette keeping the alpha. Null for a null name.
  static QImage getImageByName(const QString& name, const QColor& maskedColor = QColor());
  // The named image (in the colour, as above) scaled proportionally into a square of `side`;
  // null when there is no such image.
  static QPixmap getPixmapByName(const QString& name, int side, const QColor& maskedColor = QColor());
  // The silhouette of the image in the colour; the image itself when either is missing.
  static QImage getImageByImage(const QImage& image, const QColor& maskedColor);
  static QImage getFileIcon2FromFileName(const QString& fileName);
  // "File", "Photo" or an empty text.
  static QString getSearchedFileTypeByFileName(const QString& fileName);
  // A new image of the size with the image drawn into it; the given image is left unchanged.
  // A null image gives a null image.
  static QImage imageResize(const QImage& image, const QSizeF& newSize);
  // Fitted into the maximum, never enlarged.
  static QImage getResizeImageAspectFit(const QImage& image, const QSizeF& maxSize);
  // Scaled so that its shorter side matches the size.
  static QImage getResizeImageScaleCenter(const QImage& image, const QSizeF& size);
  // A centred crop of the image scaled into the size.
  static QImage cropItemImage(const QImage& image, const QSizeF& size);
  // The Documents folder joined with the key's bare file name; a null QString when the key has
  // no usable name (empty, "." or "..").
  static QString getImagePathWithWallPaperKey(const QString& key);
  // Centred title in the colour and font on a background of the colour with 8-point corners.
  static void setButtonTitle(const QString& title, const QColor& textColor, const QColor& bgColor, const QFont& font,
                             QPushButton* button);
  // The label's text at the pixel size, bold or not, in the hex colour.
  static void styleLabel(QLabel* label, int pixelSize, const QString& hex, bool bold = false);
  // The label's text in the hex colour, its font as it is.
  static void setLabelTextColor(QLabel* label, const QString& hex);
  static bool isTessalorneApp();
};

namespace foundation {
// The offset of a zone at a moment, written as a date modifier ("+05:30", "-03:30", "+00:00").
QString timeZoneOffsetText(const QTimeZone& zone, const QDateTime& at);
// A date pattern (y M d E H h m s a Z and 'quoted' text) applied in a locale.
QString formatDatePattern(const QDateTime& dateTime, const QString& pattern, const QLocale& locale);
// The icon image name chosen by a file name's extension ("image_file_doc" ...).
QString fileIconName(const QString& fileName);
}  // namespace foundation
