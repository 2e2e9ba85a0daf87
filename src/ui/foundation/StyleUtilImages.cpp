/*
 * Makes and finds the images the interface shows: initials avatars, bundled icons with optional
 * tinting, file-type icons, widget grabs and resized copies. A named image goes from
 * getImageByName() to loadNamedImage() and, on its first request, to renderNamedImage(); two
 * static hashes, each behind its own mutex, keep the plain and the tinted results. The avatar
 * overloads all end in the one that takes a background colour. Most painting starts on a canvas
 * from blankImage(), and a step that can't produce a picture hands on a null QImage instead of
 * raising an error.
 */
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QWidget>
#include <cmath>

#include "core/foundation/AvatarInitials.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/StringUtil.h"
#include "ui/foundation/StyleUtil.h"

namespace {

const QString kBrandedImagePrefix = QStringLiteral("Tessal_");

// A transparent image of a size in points (rounded to whole pixels).
QImage blankImage(const QSizeF& size) {
  // Halves round away from zero, so a side of 10.5 becomes 11, while a side below 0.5 becomes 0
  // and leads to the null image.
  const QSize pixels(static_cast<int>(std::lround(size.width())), static_cast<int>(std::lround(size.height())));
  if (pixels.width() <= 0 || pixels.height() <= 0) return QImage();
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  // A QImage made from a size and a format starts with uninitialised pixels; the fill is what
  // makes it transparent.
  image.fill(Qt::transparent);
  return image;
}

QImage renderNamedImage(const QString& name);

// The image named in the bundle's resources, SVG first; null when there is none. The bundle's
// images never change while the program runs, so each is rendered once (message rows ask for the
// same few icons on every bind); QImage copies share their pixels.
QImage loadNamedImage(const QString& name) {
  if (name.isEmpty()) return QImage();
  static QMutex mutex;
  static QHash<QString, QImage> rendered;
  {
    QMutexLocker lock(&mutex);
    if (auto it = rendered.constFind(name); it != rendered.constEnd()) return *it;
  }
  // Rendering runs without the lock, so a slow image doesn't hold up other threads. Two threads
  // may both render a new name; the later insert then replaces an equal picture. Null results are
  // stored as well, which spares a missing name further resource lookups.
  QImage image = renderNamedImage(name);
  QMutexLocker lock(&mutex);
  rendered.insert(name, image);
  return image;
}

QImage renderNamedImage(const QString& name) {
  const QString svgPath = QStringLiteral(":/images/%1.svg").arg(name);
  if (QFile::exists(svgPath)) {
    QSvgRenderer renderer(svgPath);
    // An SVG that exists but can't be parsed ends the search here: the PNG is tried only when
    // there is no SVG file at all.
    if (!renderer.isValid()) return QImage();
    QImage image = blankImage(renderer.defaultSize());
    if (image.isNull()) return QImage();
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
  }
  const QString pngPath = QStringLiteral(":/images/%1.png").arg(name);
  if (QFile::exists(pngPath)) return QImage(pngPath);
  return QImage();
}

// The extension of a file name, lower-cased; the whole name when it has none.
QString extensionForMatching(const QString& fileName) {
  // Folders are cut off first so that a dot in a folder name doesn't count: "a.b/Report.PDF" gives
  // "pdf". With no dot, or with nothing after the last one as in "notes.", the argument itself is
  // lower-cased and returned.
  const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot >= 0 ? name.mid(dot + 1) : QString();
  return (extension.isEmpty() ? fileName : extension).toLower();
}

bool containsAny(const QString& text, std::initializer_list<const char*> words) {
  for (const char* word : words) {
    if (text.contains(QLatin1String(word))) return true;
  }
  return false;
}

QFont systemFontOfSize(int points) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // Set in pixels because blankImage() makes one pixel per point; a size in points would also
  // depend on the screen's DPI.
  font.setPixelSize(points);
  return font;
}

}  // namespace

namespace foundation {

// The tests look for substrings, so "docx" takes the doc icon and "xlsx" the xls one, and the
// first match wins. A name without an extension is matched as a whole: "record" gets the rec icon.
QString fileIconName(const QString& fileName) {
  const QString ext = extensionForMatching(fileName);
  if (ext.contains(QLatin1String("doc"))) return QStringLiteral("image_file_doc");
  if (ext.contains(QLatin1String("pdf"))) return QStringLiteral("image_file_pdf");
  if (ext.contains(QLatin1String("ppt"))) return QStringLiteral("image_file_ppt");
  if (containsAny(ext, {"rec", "mp3", "m4a"})) return QStringLiteral("image_file_rec");
  if (ext.contains(QLatin1String("xls"))) return QStringLiteral("image_file_xls");
  if (ext.contains(QLatin1String("zip"))) return QStringLiteral("image_file_zip");
  if (ext.contains(QLatin1String("txt"))) return QStringLiteral("image_file_txt");
  if (containsAny(ext, {"mp4", "mov", "m4p", "m4v", "3gp"})) return QStringLiteral("image_file_video");
  return QStringLiteral("image_file_file");
}

}  // namespace foundation

// ---- Avatar images ----------------------------------------------------------------------------

QImage StyleUtil::imageWithSize(const QSizeF& size, const QString& text, const QFont& font, const QColor& bgColor) {
  QImage image = blankImage(size);
  // QPainter can't paint on a null image, so a size that rounds to nothing returns before the
  // painter is made.
  if (image.isNull()) return image;
  // Drawn directly rather than through a laid-out label, so it also works off the GUI thread.
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.fillRect(image.rect(), bgColor);
  painter.setPen(Qt::white);
  painter.setFont(font);
  painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter | Qt::TextSingleLine, text);
  return image;
}

// The letters come from searchKey and the colour from accountName alone, so a changed searchKey
// alters the initials and leaves the colour. "U" stands in when searchKey has no value.
QImage StyleUtil::imageWithSize(const QSizeF& size, const QString& accountName, const QString& searchKey,
                                const QFont& font) {
  const QString text = foundation::hasValue(searchKey) ? foundation::personInitials(searchKey) : QStringLiteral("U");
  return imageWithSize(size, text, font, getAvatarBGColorByAccountName(accountName));
}

// The font stays at 36 pixels whatever the size; a caller with a much smaller or larger avatar
// passes its own font.
QImage StyleUtil::imageWithSize(const QSizeF& size, const QString& accountName, const QString& searchKey) {
  return imageWithSize(size, accountName, searchKey, systemFontOfSize(36));
}

QImage StyleUtil::imageWithSizeGroupNameGroupID(const QSizeF& size, const QString& groupName, const QString& groupID,
                                                const QFont& font) {
  const QString text = foundation::hasValue(groupName) ? foundation::groupInitials(groupName) : QStringLiteral("G");
  // The id's leading integer, as a number reader takes it ("12ab" -> 12, "x" -> 0).
  static const QRegularExpression leadingInteger(QStringLiteral("^\\s*([+-]?\\d+)"));
  const QRegularExpressionMatch match = leadingInteger.match(groupID);
  // At most 19 characters, a sign included, are converted, as the largest qint64 has 19 digits; a
  // longer id counts by its beginning. A 19-digit number above 9223372036854775807 doesn't
  // convert, and toLongLong() then returns 0.
  const qint64 id = match.hasMatch() ? match.captured(1).left(19).toLongLong() : 0;
  return imageWithSize(size, text, font, getAvatarBGColor(id));
}

QImage StyleUtil::imageWithSizeGroupNameGroupID(const QSizeF& size, const QString& groupName, const QString& groupID) {
  return imageWithSizeGroupNameGroupID(size, groupName, groupID, systemFontOfSize(36));
}

QImage StyleUtil::getScreenshot(QWidget* view) {
  if (!view) return QImage();
  // grab() has the widget and its children paint themselves instead of reading the screen, so
  // windows lying over it don't appear. Like other widget calls it belongs on the GUI thread.
  return view->grab(view->rect()).toImage();
}

// ---- Named images and file icons --------------------------------------------------------------

QImage StyleUtil::getImageByName(const QString& name, const QColor& maskedColor) {
  if (name.isNull()) return QImage();
  QImage image;
  // The prefixed picture is tried first and the plain one fills in, so a branded set may be
  // partial: "logo" looks for "Tessal_logo" and then for "logo".
  if (isTessalorneApp()) image = loadNamedImage(kBrandedImagePrefix + name);
  if (image.isNull()) image = loadNamedImage(name);
  if (image.isNull() || !maskedColor.isValid()) return image;
  // Tinted copies are kept too: a row's status icons ask for the same name and colour each time.
  static QMutex mutex;
  static QHash<QPair<QString, QRgb>, QImage> tinted;
  // The key holds the name without its prefix, so the table relies on isTessalorneApp() giving the
  // same answer for the whole run. The colour's alpha is part of the key too.
  const QPair<QString, QRgb> key(name, maskedColor.rgba());
  {
    QMutexLocker lock(&mutex);
    if (auto it = tinted.constFind(key); it != tinted.constEnd()) return *it;
  }
  QImage result = getImageByImage(image, maskedColor);
  QMutexLocker lock(&mutex);
  // The whole table goes at once when it reaches 512 entries. Images handed out earlier stay
  // valid, since each QImage holds its own reference to the shared pixels.
  if (tinted.size() >= 512) tinted.clear();  // colours come from settings; a bound keeps it small
  tinted.insert(key, result);
  return result;
}

QPixmap StyleUtil::getPixmapByName(const QString& name, int side, const QColor& maskedColor) {
  const QImage image = getImageByName(name, maskedColor);
  if (image.isNull()) return QPixmap();
  // The longer side becomes side and the other follows: 48 x 24 with a side of 24 gives 24 x 12.
  // Smaller images are enlarged in the same way.
  return QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QImage StyleUtil::getImageByImage(const QImage& image, const QColor& maskedColor) {
  if (image.isNull() || !maskedColor.isValid()) return image;
  // Tinting works on a converted copy: QPainter can't paint on indexed formats, and the caller's
  // image has to stay as it was.
  QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&tinted);
  // SourceIn keeps the picture's alpha and replaces its colours, so only the shape survives: a
  // half-transparent pixel filled with opaque red becomes half-transparent red. An icon without
  // transparency would turn into a solid rectangle.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(tinted.rect(), maskedColor);
  painter.end();
  return tinted;
}

QImage StyleUtil::getFileIcon2FromFileName(const QString& fileName) {
  return getImageByName(foundation::fileIconName(fileName));
}

QString StyleUtil::getSearchedFileTypeByFileName(const QString& fileName) {
  // Matched by substring as in fileIconName(), so "xlsx" counts as a File. "jpeg" needs its own
  // entry because it doesn't contain "jpg". Audio and video extensions such as "mp3" match neither
  // list.
  const QString ext = extensionForMatching(fileName);
  if (containsAny(ext, {"txt", "zip", "xls", "ppt", "pdf", "doc"})) return QStringLiteral("File");
  if (containsAny(ext, {"jpg", "gif", "png", "jpeg", "bmp"})) return QStringLiteral("Photo");
  return QString(QLatin1String(""));
}

QString StyleUtil::getImagePathWithWallPaperKey(const QString& key) {
  // The key names a file inside Documents: only its last path component is used.
  const QString name = key.mid(key.lastIndexOf(QLatin1Char('/')) + 1);
  static const QRegularExpression onlyDots(QStringLiteral("^\\.*$"));
  // The pattern also matches an empty name, as left by a key ending in a slash ("walls/"), besides
  // "." and "..", which name folders and not files.
  if (onlyDots.match(name).hasMatch()) return QString();
  return MiscUtil::documentFile(name);
}

// ---- Resizing and cropping --------------------------------------------------------------------

QImage StyleUtil::imageResize(const QImage& image, const QSizeF& newSize) {
  if (image.isNull()) {
    DLogWarn("Invalid Image");
    return QImage();
  }
  QImage resized = blankImage(newSize);
  if (resized.isNull()) return resized;
  QPainter painter(&resized);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Source mode writes the scaled pixels with their alpha as they are, without blending them into
  // the canvas. The picture is stretched to newSize, so keeping its proportions is the caller's
  // task.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QRectF(QPointF(0, 0), newSize), image);
  return resized;
}

QImage StyleUtil::getResizeImageAspectFit(const QImage& image, const QSizeF& maxSize) {
  if (image.isNull() || (maxSize.width() == 0 && maxSize.height() == 0)) return image;
  const QSizeF size = image.deviceIndependentSize();
  // The smaller ratio lets both sides fit: 400 x 300 into 200 x 200 gives 0.5 and 0.67, so 0.5 is
  // used and the result is 200 x 150. A factor of 1 or more returns the image untouched, so it is
  // never enlarged.
  const qreal factor = std::min(maxSize.width() / size.width(), maxSize.height() / size.height());
  if (factor >= 1) return image;
  const QSizeF fitted(size.width() * factor, size.height() * factor);
  QImage result = blankImage(fitted);
  if (result.isNull()) return result;
  QPainter painter(&result);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(QPointF(0, 0), fitted), image);
  return result;
}

QImage StyleUtil::getResizeImageScaleCenter(const QImage& image, const QSizeF& size) {
  if (image.isNull()) return imageResize(image, size);
  const QSizeF source = image.deviceIndependentSize();
  QSizeF newSize;
  // The image's own orientation picks the side to fit: landscape and square take the target
  // height, portrait the target width. Nothing is cropped, so the result can exceed size: 400 x
  // 200 into 100 x 100 comes out as 200 x 100.
  if (source.width() >= source.height()) {
    newSize = QSizeF(size.height() * source.width() / source.height(), size.height());
  } else {
    newSize = QSizeF(size.width(), size.width() * source.height() / source.width());
  }
  return imageResize(image, newSize);
}

QImage StyleUtil::cropItemImage(const QImage& image, const QSizeF& size) {
  if (image.isNull()) return QImage();
  const QSizeF source = image.deviceIndependentSize();
  const float widthRatio = static_cast<float>(size.width() / source.width());
  const float heightRatio = static_cast<float>(size.height() / source.height());
  qreal cropWidth = source.width();
  qreal cropHeight = source.height();
  // The larger ratio fills the target and the other direction loses its edges. For 400 x 200 into
  // 100 x 100 the ratios are 0.25 and 0.5, so cropWidth is 100 / 0.5 = 200 and the crop is the
  // middle 200 x 200, starting at x = 100.
  if (heightRatio >= widthRatio) {
    cropWidth = std::floor(size.width() / heightRatio);
  } else {
    cropHeight = std::floor(size.height() / widthRatio);
  }
  const QRectF crop(std::floor((source.width() - cropWidth) / 2), std::floor((source.height() - cropHeight) / 2),
                    cropWidth, cropHeight);
  QImage result = blankImage(size);
  if (result.isNull()) return result;
  QPainter painter(&result);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // The crop was worked out in points, but drawImage() takes its source rectangle in image pixels;
  // at a ratio of 2, x = 100 becomes 200.
  const qreal ratio = image.devicePixelRatio();
  painter.drawImage(QRectF(QPointF(0, 0), size), image,
                    QRectF(crop.x() * ratio, crop.y() * ratio, crop.width() * ratio, crop.height() * ratio));
  return result;
}
