// Avatar images, named images and file icons, resizing and cropping, thumbnail sizes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "TestSupport.h"
#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "ui/foundation/StyleUtil.h"

// Readable failure output for texts.

namespace {

// A new QImage has undefined pixels, so the fill is what makes it usable for comparison.
QImage filled(int w, int h, const QColor& color) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(color);
  return image;
}

// Bands of colour across the longer side: first quarter red, middle half blue, last quarter green.
QImage bands(int w, int h) {
  // Blue covers the whole image first; the two end bands are then painted over it. A square counts
  // as wide.
  QImage image = filled(w, h, Qt::blue);
  QPainter painter(&image);
  if (w >= h) {
    painter.fillRect(0, 0, w / 4, h, Qt::red);
    // Taking the rest of the width instead of w / 4 lets the band reach the edge: for w = 10 it
    // starts at 7 and is 3 wide, where w / 4 would leave the last column blue.
    painter.fillRect(w * 3 / 4, 0, w - w * 3 / 4, h, Qt::green);
  } else {
    painter.fillRect(0, 0, w, h / 4, Qt::red);
    painter.fillRect(0, h * 3 / 4, w, h - h * 3 / 4, Qt::green);
  }
  return image;
}

int whitePixelsNearCentre(const QImage& image) {
  int count = 0;
  // The middle half in both directions. For 64 x 64 that is 16 to 47, as QRect's bottom() and
  // right() are the last rows and columns inside, hence the <= in the loops.
  const QRect centre(image.width() / 4, image.height() / 4, image.width() / 2, image.height() / 2);
  for (int y = centre.top(); y <= centre.bottom(); ++y)
    for (int x = centre.left(); x <= centre.right(); ++x)
      if (image.pixelColor(x, y) == QColor(Qt::white)) ++count;
  return count;
}

// Goes through the application's own hex parser, so expected colours are read the same way as
// there.
QColor rgb(const char* hex) {
  return StyleUtil::colorWithHex(QString::fromLatin1(hex));
}

// Account and group avatars are compared with the basic call that names letter, font and colour
// outright. A whole-image match thus proves both the letters and the colour that were picked.
TEST(StyleUtilImagesTest, AvatarImages) {
  QFont font;
  font.setPixelSize(30);
  const QImage lettered = StyleUtil::imageWithSize(QSizeF(64, 64), QStringLiteral("A"), font, rgb("31AC73"));
  ASSERT_EQ(lettered.size(), QSize(64, 64));
  // Background in all four corners shows that the colour fills the whole square, with no rounding.
  for (QPoint corner : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 63), QPoint(63, 63)}) {
    EXPECT_EQ(lettered.pixelColor(corner), rgb("31AC73"));
  }
  // The low bound only asks that a letter was drawn, as the exact count depends on the font.
  EXPECT_GT(whitePixelsNearCentre(lettered), 10);
  // The letter is centred: white pixels balance around the middle column.
  int left = 0, right = 0;
  // The background has a grey value of about 120, well below 200, so only the letter's light
  // pixels are counted.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (qGray(lettered.pixel(x, y)) > 200) (x < 32 ? left : right)++;
  // A share between 0.35 and 0.65 passes, which leaves room for the shape of the glyph and for
  // smoothing.
  EXPECT_NEAR(double(left) / (left + right), 0.5, 0.15);

  // Account avatars: colour from the name, the first unit of the search key or "U".
  const QImage account = StyleUtil::imageWithSize(QSizeF(60, 60), QStringLiteral("a"), QStringLiteral("Zed"), font);
  // The first text, "a", decides the colour; the second supplies the letter.
  EXPECT_EQ(account.pixelColor(0, 0), rgb("5CCB15"));
  EXPECT_EQ(account, StyleUtil::imageWithSize(QSizeF(60, 60), QStringLiteral("Z"), font, rgb("5CCB15")));
  // Without a search key the letter is "U", while the colour still comes from the first text.
  EXPECT_EQ(StyleUtil::imageWithSize(QSizeF(60, 60), QStringLiteral("a"), QString(), font),
            StyleUtil::imageWithSize(QSizeF(60, 60), QStringLiteral("U"), font, rgb("5CCB15")));
  // This overload takes no font, so only size and visible lettering are checked.
  const QImage systemFont = StyleUtil::imageWithSize(QSizeF(80, 80), QStringLiteral("a"), QStringLiteral("Bo"));
  EXPECT_EQ(systemFont.size(), QSize(80, 80));
  EXPECT_GT(whitePixelsNearCentre(systemFont), 10);

  // Group avatars: colour from the id's number, the first two units of the name or "G".
  const QImage group =
      StyleUtil::imageWithSizeGroupNameGroupID(QSizeF(60, 60), QStringLiteral("Team"), QStringLiteral("8"), font);
  EXPECT_EQ(group, StyleUtil::imageWithSize(QSizeF(60, 60), QStringLiteral("Te"), font, rgb("E95376")));
  // A one-letter name is used as it is, and an id that is not a number still gets a colour.
  EXPECT_EQ(StyleUtil::imageWithSizeGroupNameGroupID(QSizeF(60, 60), QStringLiteral("T"), QStringLiteral("x"), font),
            StyleUtil::imageWithSize(QSizeF(60, 60), QStringLiteral("T"), font, rgb("4286F5")));
  // An empty name gives "G"; the colour still follows the id.
  EXPECT_EQ(StyleUtil::imageWithSizeGroupNameGroupID(QSizeF(60, 60), QString(), QStringLiteral("9"), font),
            StyleUtil::imageWithSize(QSizeF(60, 60), QStringLiteral("G"), font, rgb("FFC400")));
  EXPECT_FALSE(
      StyleUtil::imageWithSizeGroupNameGroupID(QSizeF(60, 60), QStringLiteral("Team"), QStringLiteral("8")).isNull());

  QWidget row;
  auto* layout = new QGridLayout(&row);
  for (const QImage& image : {lettered, account, group, systemFont}) {
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(image));
    // count() is read before the label is added, so the labels land in columns 0, 1, 2 and 3. The
    // layout is installed on the row, which thereby owns and deletes them.
    layout->addWidget(label, 0, layout->count());
  }
  // The row is not shown, so its size has to be set from its layout before the snapshot.
  row.adjustSize();
  EXPECT_FALSE(testsupport::saveSnapshot(&row, QStringLiteral("StyleUtil-avatars")).isNull());
  QLabel single;
  single.setPixmap(QPixmap::fromImage(account));
  single.adjustSize();
  EXPECT_FALSE(testsupport::saveSnapshot(&single, QStringLiteral("StyleUtil-avatarAccount")).isNull());
}

TEST(StyleUtilImagesTest, Screenshot) {
  QWidget view;
  view.resize(30, 20);
  // Fills the widget with the palette's Window colour, which gives the screenshot a known colour.
  view.setAutoFillBackground(true);
  QPalette palette = view.palette();
  palette.setColor(QPalette::Window, QColor(10, 20, 30));
  view.setPalette(palette);
  const QImage shot = StyleUtil::getScreenshot(&view);
  // Compared in logical units: on a display with ratio 2 the image may hold 60 x 40 pixels and
  // still stand for 30 x 20.
  ASSERT_EQ(shot.deviceIndependentSize(), QSizeF(30, 20));
  EXPECT_EQ(shot.pixelColor(5, 5), QColor(10, 20, 30));
  EXPECT_TRUE(StyleUtil::getScreenshot(nullptr).isNull());
}

// Two answers come from one file name: the icon, and the type used in search. Documents are
// searched as "File" and pictures as "Photo"; sound, video and unknown names give an empty type.
TEST(StyleUtilImagesTest, FileIconNames) {
  // Case is ignored and part of the extension is enough: "DOCX" contains "doc". In
  // "folder.docs/plain" the text after the last dot is "docs/plain", which matches as well.
  const struct {
    const char* file;
    const char* icon;
    const char* searched;
  } cases[] = {
      {"Report.DOCX", "image_file_doc", "File"},
      {"a.doc", "image_file_doc", "File"},
      {"b.pdf", "image_file_pdf", "File"},
      {"slides.pptx", "image_file_ppt", "File"},
      {"voice.rec", "image_file_rec", ""},
      {"song.MP3", "image_file_rec", ""},
      {"memo.m4a", "image_file_rec", ""},
      {"sheet.xlsx", "image_file_xls", "File"},
      {"pack.zip", "image_file_zip", "File"},
      {"notes.txt", "image_file_txt", "File"},
      {"clip.mp4", "image_file_video", ""},
      {"clip.MOV", "image_file_video", ""},
      {"clip.3gp", "image_file_video", ""},
      {"photo.JPEG", "image_file_file", "Photo"},
      {"photo.png", "image_file_file", "Photo"},
      {"archive.tar.gz", "image_file_file", ""},
      // Without an extension the whole name is matched.
      {"recording_notes", "image_file_rec", ""},
      {"mydocs", "image_file_doc", "File"},
      {"README", "image_file_file", ""},
      {"folder.docs/plain", "image_file_doc", "File"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(foundation::fileIconName(QString::fromUtf8(c.file)), QString::fromLatin1(c.icon)) << c.file;
    EXPECT_EQ(StyleUtil::getSearchedFileTypeByFileName(QString::fromUtf8(c.file)), QString::fromLatin1(c.searched))
        << c.file;
  }
  // Empty but not null, which the comparison with "" above would not tell apart.
  EXPECT_FALSE(StyleUtil::getSearchedFileTypeByFileName(QStringLiteral("x.bin")).isNull());
}

// The nine icon names must load and lead to nine different pictures.
TEST(StyleUtilImagesTest, FileIconImages) {
  const QStringList names = {"doc", "pdf", "ppt", "rec", "xls", "zip", "txt", "video", "file"};
  QWidget sheet;
  auto* layout = new QGridLayout(&sheet);
  QList<QImage> seen;
  for (const QString& name : names) {
    const QImage icon = StyleUtil::getImageByName(QStringLiteral("image_file_") + name);
    ASSERT_FALSE(icon.isNull()) << name.toStdString();
    // Catches two names that lead to the same picture, which a null check would miss.
    EXPECT_FALSE(seen.contains(icon)) << name.toStdString();
    seen << icon;
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(icon));
    layout->addWidget(label, 0, layout->count());
  }
  // The way through a file name must end at the same picture as the icon name itself. The second
  // case covers the fallback icon.
  EXPECT_EQ(StyleUtil::getFileIcon2FromFileName(QStringLiteral("Report.DOCX")),
            StyleUtil::getImageByName(QStringLiteral("image_file_doc")));
  EXPECT_EQ(StyleUtil::getFileIcon2FromFileName(QStringLiteral("README")),
            StyleUtil::getImageByName(QStringLiteral("image_file_file")));
  sheet.adjustSize();
  EXPECT_FALSE(testsupport::saveSnapshot(&sheet, QStringLiteral("StyleUtil-fileIcons")).isNull());

  EXPECT_TRUE(StyleUtil::getImageByName(QString()).isNull());
  EXPECT_TRUE(StyleUtil::getImageByName(QStringLiteral("no_such_image")).isNull());
}

// Runs with a replaced configuration and restores the compiled one at the end.
TEST(StyleUtilImagesTest, BrandedEditionFallsBackToPlainName) {
  QFile compiled(QStringLiteral(":/config/bundle.json"));
  ASSERT_TRUE(compiled.open(QIODevice::ReadOnly));
  // Starts from the compiled configuration and changes two entries, so the other settings keep
  // their values.
  QJsonObject config = QJsonDocument::fromJson(compiled.readAll()).object();
  config.insert(QStringLiteral("LANGUAGE_SET"), QStringLiteral("Tessalorne"));
  config.insert(QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.dunmar.tessalorne"));
  const QString path = testsupport::freshDir(QStringLiteral("bundle")) + QStringLiteral("/bundle.json");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QJsonDocument(config).toJson());
  // Closing writes the buffered data out; the override below reads the file by its path.
  file.close();
  // Loaded before the override, so it is the icon of the plain edition.
  const QImage plain = StyleUtil::getImageByName(QStringLiteral("image_file_pdf"));
  ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(path));
  EXPECT_TRUE(StyleUtil::isTessalorneApp());
  // No branded variant of this icon exists, so the plain one is used.
  EXPECT_EQ(StyleUtil::getImageByName(QStringLiteral("image_file_pdf")), plain);
  // An empty path brings back the compiled configuration. Without this step, later tests in the
  // process would run as the branded edition.
  platform::Bundle::overrideConfigurationFile(QString());
  EXPECT_FALSE(StyleUtil::isTessalorneApp());
}

// Tinting replaces the colour and keeps the opacity. The image has three zones: columns 0 to 4
// opaque, 5 to 7 half transparent, 8 and 9 empty.
TEST(StyleUtilImagesTest, MaskedColour) {
  QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.fillRect(0, 0, 5, 10, QColor(0, 0, 255));
  painter.fillRect(5, 0, 3, 10, QColor(0, 255, 0, 128));
  // Ends the painting before the image is read and passed on.
  painter.end();

  const QImage tinted = StyleUtil::getImageByImage(image, QColor(255, 0, 0));
  EXPECT_EQ(tinted.pixelColor(1, 1), QColor(255, 0, 0));
  const QColor half = tinted.pixelColor(6, 1);
  // The format stores colours multiplied by their alpha, so reading back a half-transparent pixel
  // can be off by a rounding step.
  EXPECT_NEAR(half.alpha(), 128, 1);
  EXPECT_NEAR(half.red(), 255, 2);
  EXPECT_EQ(half.green(), 0);
  EXPECT_EQ(tinted.pixelColor(9, 9).alpha(), 0);
  EXPECT_EQ(image.pixelColor(1, 1), QColor(0, 0, 255));  // the original is untouched

  // An invalid colour means no tint, and the image comes back equal.
  EXPECT_EQ(StyleUtil::getImageByImage(image, QColor()), image);
  EXPECT_TRUE(StyleUtil::getImageByImage(QImage(), Qt::red).isNull());

  const QImage icon = StyleUtil::getImageByName(QStringLiteral("image_file_zip"), QColor(0, 0, 0));
  ASSERT_FALSE(icon.isNull());
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x) {
      const QColor c = icon.pixelColor(x, y);
      // Fully transparent pixels have no colour of their own, so they are left out of the check.
      if (c.alpha() > 0) {
        ASSERT_EQ(c.red() + c.green() + c.blue(), 0) << x << "," << y;
      }
    }
}

// Icons of labels and buttons: the named image in its colour, kept in proportion inside the square.
TEST(StyleUtilImagesTest, PixmapByNameFitsTheSquareInItsColour) {
  const QString name = QStringLiteral("image_file_zip");
  const QImage source = StyleUtil::getImageByName(name);
  ASSERT_FALSE(source.isNull());
  for (const int side : {12, 20, 96}) {
    const QPixmap pixmap = StyleUtil::getPixmapByName(name, side, QColor(255, 255, 255));
    ASSERT_FALSE(pixmap.isNull()) << side;
    // The longer side fills the square and the other follows: a 40 x 20 source at side 20 would
    // give 20 x 10.
    EXPECT_EQ(pixmap.size(), source.size().scaled(side, side, Qt::KeepAspectRatio)) << side;
    const QImage shown = pixmap.toImage();
    int visible = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const QColor c = shown.pixelColor(x, y);
        // Only opaque pixels are compared, since smoothed edges are partly transparent and may
        // read back slightly off.
        if (c.alpha() < 255) continue;
        ++visible;
        ASSERT_EQ(c, QColor(255, 255, 255)) << side << " at " << x << "," << y;
      }
    // Without this the loop could pass on a pixmap with no opaque pixel at all.
    EXPECT_GT(visible, 0) << side;
  }
  // Without a colour the image keeps its own.
  EXPECT_NE(StyleUtil::getPixmapByName(name, 20).toImage(),
            StyleUtil::getPixmapByName(name, 20, QColor(255, 255, 255)).toImage());
  EXPECT_TRUE(StyleUtil::getPixmapByName(QStringLiteral("no_such_image"), 20).isNull());
  // A colour does not change the outcome: no name gives no pixmap.
  EXPECT_TRUE(StyleUtil::getPixmapByName(QString(), 20, Qt::white).isNull());
}

TEST(StyleUtilImagesTest, ResizeLeavesTheGivenImageAlone) {
  const QImage source = bands(40, 20);
  // QImage shares its data until one side is written, so this copy keeps the old pixels if the
  // source changes.
  const QImage copy = source;
  // The size is taken literally, without keeping the proportion: 40 x 20 becomes 80 x 10.
  const QImage resized = StyleUtil::imageResize(source, QSizeF(80, 10));
  ASSERT_EQ(resized.size(), QSize(80, 10));
  EXPECT_EQ(source.size(), QSize(40, 20));
  EXPECT_EQ(source, copy);
  // After stretching, red covers columns 0 to 19, blue 20 to 59 and green 60 to 79. The probes
  // stay clear of the borders, where scaling may blend colours.
  EXPECT_EQ(resized.pixelColor(2, 5), QColor(Qt::red));
  EXPECT_EQ(resized.pixelColor(40, 5), QColor(Qt::blue));
  EXPECT_EQ(resized.pixelColor(78, 5), QColor(Qt::green));
  EXPECT_TRUE(StyleUtil::imageResize(QImage(), QSizeF(10, 10)).isNull());
}

TEST(StyleUtilImagesTest, AspectFitAndScaleCenter) {
  const QImage wide = bands(200, 100);
  const QImage fitted = StyleUtil::getResizeImageAspectFit(wide, QSizeF(50, 50));
  // The smaller factor wins: min(50 / 200, 50 / 100) = 0.25 gives 50 x 25, which fits inside the
  // maximum.
  EXPECT_EQ(fitted.size(), QSize(50, 25));
  EXPECT_EQ(fitted.pixelColor(25, 12), QColor(Qt::blue));
  // Never enlarged, and no maximum keeps the image.
  EXPECT_EQ(StyleUtil::getResizeImageAspectFit(wide, QSizeF(400, 400)).cacheKey(), wide.cacheKey());
  // An equal cacheKey means the same shared data, so an image that already fits comes back without
  // being scaled or copied.
  EXPECT_EQ(StyleUtil::getResizeImageAspectFit(wide, QSizeF(200, 100)).cacheKey(), wide.cacheKey());
  EXPECT_EQ(StyleUtil::getResizeImageAspectFit(wide, QSizeF(0, 0)).cacheKey(), wide.cacheKey());
  EXPECT_TRUE(StyleUtil::getResizeImageAspectFit(QImage(), QSizeF(10, 10)).isNull());
  // For a tall image the height decides: 60 / 300 = 0.2 gives 20 x 60.
  EXPECT_EQ(StyleUtil::getResizeImageAspectFit(bands(100, 300), QSizeF(60, 60)).size(), QSize(20, 60));

  // Here the larger factor wins, so the result covers the target and may stick out on one side:
  // max(50 / 200, 50 / 100) = 0.5 gives 100 x 50. Nothing is cut off.
  EXPECT_EQ(StyleUtil::getResizeImageScaleCenter(wide, QSizeF(50, 50)).size(), QSize(100, 50));
  EXPECT_EQ(StyleUtil::getResizeImageScaleCenter(bands(100, 200), QSizeF(50, 50)).size(), QSize(50, 100));
  // Unlike the fitting call, this one enlarges: max(60 / 30, 90 / 30) = 3 gives 90 x 90.
  EXPECT_EQ(StyleUtil::getResizeImageScaleCenter(filled(30, 30, Qt::red), QSizeF(60, 90)).size(), QSize(90, 90));
  EXPECT_EQ(wide.size(), QSize(200, 100));
}

TEST(StyleUtilImagesTest, CentredCrop) {
  // A wide image cropped square keeps the middle (blue) band.
  const QImage wideCrop = StyleUtil::cropItemImage(bands(100, 50), QSizeF(50, 50));
  ASSERT_EQ(wideCrop.size(), QSize(50, 50));
  // The crop keeps columns 25 to 74, exactly the blue band. A crop even slightly off centre would
  // bring red or green into a corner.
  for (QPoint p : {QPoint(0, 0), QPoint(49, 0), QPoint(0, 49), QPoint(49, 49), QPoint(25, 25)}) {
    EXPECT_EQ(wideCrop.pixelColor(p), QColor(Qt::blue)) << p.x() << "," << p.y();
  }
  const QImage tallCrop = StyleUtil::cropItemImage(bands(50, 100), QSizeF(50, 50));
  ASSERT_EQ(tallCrop.size(), QSize(50, 50));
  // The same across the height: rows 25 to 74 remain.
  EXPECT_EQ(tallCrop.pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_EQ(tallCrop.pixelColor(49, 49), QColor(Qt::blue));

  // Enlarging: a 2:1 target from a square keeps the full width and the middle half of the height.
  QImage square = filled(40, 40, Qt::red);
  // The temporary painter ends with this statement, so the image is finished before it is cropped.
  // Rows 10 to 29 become blue.
  QPainter(&square).fillRect(0, 10, 40, 20, Qt::blue);
  // Scaling by 2 fills the width and would give 80 x 80; the middle 40 rows of that are source
  // rows 10 to 29, all blue.
  const QImage enlarged = StyleUtil::cropItemImage(square, QSizeF(80, 40));
  ASSERT_EQ(enlarged.size(), QSize(80, 40));
  EXPECT_EQ(enlarged.pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_EQ(enlarged.pixelColor(79, 39), QColor(Qt::blue));

  // The same aspect scales the whole image.
  const QImage whole = StyleUtil::cropItemImage(bands(100, 50), QSizeF(40, 20));
  // Red and green at the two ends show that nothing was cut.
  EXPECT_EQ(whole.pixelColor(1, 10), QColor(Qt::red));
  EXPECT_EQ(whole.pixelColor(38, 10), QColor(Qt::green));
  EXPECT_TRUE(StyleUtil::cropItemImage(QImage(), QSizeF(10, 10)).isNull());
}

TEST(StyleUtilImagesTest, ThumbnailDisplaySizes) {
  // Large sizes come down to 350 wide or 250 high. 100 x 1000 would become 25 x 250, and its width
  // is then raised to 50, giving up the proportion. When both sides are below 50, the longer one
  // grows to 50: 10 x 20 becomes 25 x 50. 40 x 60 stays, as one side is long enough.
  const struct {
    QSizeF in;
    QSizeF out;
  } cases[] = {
      {{700, 100}, {350, 50}}, {{100, 1000}, {50, 250}}, {{10, 20}, {25, 50}},     {{40, 60}, {40, 60}},
      {{0, 0}, {0, 0}},        {{350, 100}, {350, 100}}, {{300, 300}, {250, 250}}, {{1000, 800}, {350, 280}},
      {{20, 10}, {50, 25}},    {{49, 49}, {50, 50}},     {{3000, 10}, {350, 50}},
  };
  for (const auto& c : cases) {
    // 1000 x 800 is brought to 350 wide and stays 280 high, although 300 x 300 is reduced to 250.
    const QSizeF out = StyleUtil::caculateDisplayNeedSize(c.in);
    // The sizes are results of floating-point division, hence the small tolerance.
    EXPECT_NEAR(out.width(), c.out.width(), 1e-9) << c.in.width() << "x" << c.in.height();
    EXPECT_NEAR(out.height(), c.out.height(), 1e-9) << c.in.width() << "x" << c.in.height();
  }
  // The image variant must agree with the first row of the table; a null image counts as 0 x 0.
  EXPECT_EQ(StyleUtil::caculateThumbImageNeedSize(filled(700, 100, Qt::red)), QSizeF(350, 50));
  EXPECT_EQ(StyleUtil::caculateThumbImageNeedSize(QImage()), QSizeF(0, 0));
}

// A stored key is reduced to its last path component and placed in the documents folder, so
// folders named in the key have no effect.
TEST(StyleUtilImagesTest, WallpaperPathsStayInDocuments) {
  const QString documents = QDir(platform::AppFolders::documents()).absolutePath();
  auto inDocuments = [&documents](const char* name) {
    return documents + QStringLiteral("/") + QString::fromUtf8(name);
  };
  // cleanPath removes doubled slashes and dot parts, so the comparison does not depend on how the
  // path was joined.
  EXPECT_EQ(QDir::cleanPath(StyleUtil::getImagePathWithWallPaperKey(QStringLiteral("wall_1.png"))),
            inDocuments("wall_1.png"));
  EXPECT_EQ(QDir::cleanPath(StyleUtil::getImagePathWithWallPaperKey(QStringLiteral("../../etc/passwd"))),
            inDocuments("passwd"));
  EXPECT_EQ(QDir::cleanPath(StyleUtil::getImagePathWithWallPaperKey(QStringLiteral("/abs/dir/x.jpg"))),
            inDocuments("x.jpg"));
  // A leading dot alone does not make a name invalid.
  EXPECT_EQ(QDir::cleanPath(StyleUtil::getImagePathWithWallPaperKey(QStringLiteral(".hidden"))),
            inDocuments(".hidden"));
  // These keys end in an empty component or one made of dots alone, which names no file. The
  // result is a null path and not the folder itself.
  for (const char* bad : {"", ".", "..", "...", "a/..", "a/", "../"}) {
    EXPECT_TRUE(StyleUtil::getImagePathWithWallPaperKey(QString::fromUtf8(bad)).isNull()) << bad;
  }
  EXPECT_TRUE(StyleUtil::getImagePathWithWallPaperKey(QString()).isNull());
}

}  // namespace
