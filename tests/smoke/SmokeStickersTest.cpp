// Stickers in the real program. alice opens the sticker window from her chat's input bar, goes to
// the store with the picker's + button, downloads an animated set from its detail and sends one of
// its stickers from the picker; then one of her custom stickers from the picker's custom mode. bob,
// with her chat open, sees each sticker move in his chat. Alone, alice downloads a second set from
// the store's list, drags My Stickers into another order, quits and starts her client again: the
// store shows the order she left.
#include <QJsonArray>
#include <QJsonObject>

#include "SmokeSend.h"
#include "SmokeStickerWindow.h"
#include "core/foundation/PropertyList.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

// Places in the sticker window's content (the picker and the store are 441 x 440 and fill it).
// The picker: the + button at the right end of its top bar, the custom segment of the switch at
// its left end, the grid's first sticker, and the second tab of the strip (the history's tab
// stands first, then the sets, 42 points apart).
const QPoint kAddButton(415, 26);
const QPoint kCustomSegment(72, 26);
const QPoint kFirstSticker(55, 107);
const QPoint kSecondTab(87, 420);
// A place the sticker preview covers but the grid's first cell does not.
const QPoint kPreviewOnly(4, 200);
// The store: the back button, the My Stickers page button, the middle of a list's first row (its
// rows 64 high below the 44-point bar), a row's download button at its right end, and the detail
// panel's download and close buttons; a My Stickers row's drag handle stands where the download
// button does.
const QPoint kBackButton(26, 22);
const QPoint kMyStickersButton(280, 21);
constexpr int kRowHeight = 64;
const QPoint kFirstRow(200, 44 + kRowHeight / 2);
const QPoint kRowButton(405, 44 + kRowHeight / 2);
const QPoint kDetailDownload(200, 112);
const QPoint kDetailClose(397, 44);
// Where a store row's picture stands across: on the All page, and on My Stickers after the delete
// button.
constexpr int kAllPicture = 38;
constexpr int kMyPicture = 67;
// The part of a store list that shows its first two rows.
const QRect kTwoRows(0, 44, 441, 2 * kRowHeight);
// The shop's sets (the emulator's), in the All list's order: Cats, the default set; Dogs; Waves,
// Lottie animations of a purple dot that moves (their stills are blue squares).
constexpr qint64 kCats = 1;
constexpr qint64 kDogs = 2;
constexpr qint64 kWaves = 3;
constexpr int kWavesRow = 2;
constexpr int kDogsRow = 1;
const QColor kPurple(128, 61, 219);
// alice's custom sticker (the emulator's demo data): a disc of these colours in turn.
const QColor kDisc[] = {QColor(230, 30, 30), QColor(200, 30, 200), QColor(240, 200, 0)};

// Whether the colour is within 30 of the other in each channel.
bool near(const QColor& c, const QColor& colour) {
  return std::abs(c.red() - colour.red()) <= 30 && std::abs(c.green() - colour.green()) <= 30 &&
         std::abs(c.blue() - colour.blue()) <= 30;
}

// How many pixels of the area, on a grid of 2, are near the colour.
int pixelsOf(const QImage& screen, const QRect& area, const QColor& colour) {
  int count = 0;
  for (int y = area.top(); y < area.bottom(); y += 2)
    for (int x = area.left(); x < area.right(); x += 2)
      if (near(screen.pixelColor(x, y), colour)) ++count;
  return count;
}

class SmokeStickers : public smoke::StickerWindowTest {
 protected:
  // Waits until the store list's first rows show their pictures (the sets' coloured stills) at
  // `pictureX`; the screen then, or a null image when they do not show.
  QImage rowsShown(const QString& window, int rows, int pictureX, const QString& name = QString()) {
    QImage shot;
    const bool shown = testsupport::spinUntil(
        [&] {
          shot = quietShot(boxOf(window), name, 1000);
          for (int row = 0; row < rows; ++row)
            if (shot.pixelColor(in(window, QPoint(pictureX, 44 + row * kRowHeight + kRowHeight / 2))).hsvSaturation() <
                60)
              return false;
          return true;
        },
        30000);
    EXPECT_TRUE(shown) << rows << " rows of the store did not show their pictures (" << qPrintable(name) << ")";
    return shown ? shot : QImage();
  }
  // Sends the grid's first sticker: the pointer rests on it, the preview shows over it and a click
  // on the preview sends it. The preview is white and 160 points high from the grid's top, below
  // the first sticker's cell, where the grid's own ground is grey.
  void sendFirstSticker(const QString& window, const QString& name) {
    const QPoint previewOnly = in(window, kPreviewOnly);
    ASSERT_NE(screenshot(scratchShot()).pixel(previewOnly), qRgb(255, 255, 255)) << "a preview shows already";
    ASSERT_TRUE(desktop.pointTo(in(window, kFirstSticker) + QPoint(4, 4)));
    ASSERT_TRUE(desktop.pointTo(in(window, kFirstSticker)));
    ASSERT_TRUE(
        testsupport::spinUntil([&] { return screenshot(name).pixel(previewOnly) == qRgb(255, 255, 255); }, 30000))
        << "no preview showed over the sticker";
    ASSERT_TRUE(desktop.click(in(window, kFirstSticker)));
  }

  // The sets' ids in the order alice's client keeps her downloaded list, read from its file.
  QList<qint64> keptOrder() {
    for (const char* sub : {"CONFIG", "DATA", "CACHE"})
      qputenv(QByteArray("XDG_").append(sub).append("_HOME").constData(),
              (root + QLatin1Char('/') + QString::fromLatin1(sub).toLower()).toUtf8());
    const QJsonObject file = foundation::plist::readPropertyListFile(DNMRMediaFileManager::getDownlaodedStickerPath())
                                 .value_or(QJsonObject());
    QList<qint64> ids;
    for (const QJsonValue& set :
         file.value(QStringLiteral("alice")).toObject().value(QStringLiteral("products")).toArray())
      ids << set.toObject().value(QStringLiteral("productId")).toVariant().toLongLong();
    return ids;
  }
  // Waits until alice's client keeps the list in that order; false when it does not.
  bool keptOrderIs(const QList<qint64>& wanted, int timeoutMs = 30000) {
    return testsupport::spinUntil([&] { return keptOrder() == wanted; }, timeoutMs);
  }

  // bob's window raised and focused: his open chat shows what arrived.
  QImage bobsChat(const QString& bobMain, const QString& name) {
    EXPECT_TRUE(desktop.focus(bobMain));
    return screenshot(name);
  }
  // The left edge of the purple dot in bob's chat (alice's Lottie sticker), or -1 without one.
  static int dotLeft(const QImage& screen, const QRect& area) {
    const QRect dot = smoke::pixelsIn(screen, area, [](QRgb pixel) { return near(QColor(pixel), kPurple); });
    return dot.isEmpty() ? -1 : dot.left();
  }
  // Which of the disc's colours bob's chat shows most of (alice's custom sticker), or -1 for none.
  static int discColour(const QImage& screen, const QRect& area) {
    int best = -1;
    int most = 40;
    for (int i = 0; i < 3; ++i) {
      const int count = pixelsOf(screen, area, kDisc[i]);
      if (count > most) {
        most = count;
        best = i;
      }
    }
    return best;
  }
};

TEST_F(SmokeStickers, ShopAndCustomStickersSentFromThePickerMoveInThePeersChat) {
  QString aliceMain, bobMain, password;
  startBothWithTheirChatOpen(aliceMain, bobMain, password);
  ASSERT_FALSE(HasFatalFailure());
  const QRect bobArea = smoke::messageArea(desktop, bobMain);
  // bob's chat shows no sticker yet.
  const QImage bobBefore = bobsChat(bobMain, QStringLiteral("smoke-stickers-bob-before.png"));
  ASSERT_EQ(dotLeft(bobBefore, bobArea), -1);
  ASSERT_EQ(discColour(bobBefore, bobArea), -1);

  // The picker, then the store in the same window: Waves' detail from the All list, downloaded.
  QString window = openStickerWindow(alice, aliceMain);
  ASSERT_FALSE(window.isEmpty()) << "the sticker button opened no window\n" << qPrintable(alice.output());
  screenshot(QStringLiteral("smoke-stickers-picker.png"));
  clickIn(window, kAddButton);
  rowsShown(window, 3, kAllPicture, QStringLiteral("smoke-stickers-store.png"));
  clickIn(window, kFirstRow + QPoint(0, kWavesRow * kRowHeight), QStringLiteral("smoke-stickers-detail.png"));
  clickIn(window, kDetailDownload, QStringLiteral("smoke-stickers-downloaded.png"),
          QRect(kDetailDownload - QPoint(66, 16), QSize(132, 32)));
  // The set is alice's, at the top of My Stickers above the default set.
  EXPECT_TRUE(keptOrderIs({kWaves, kCats})) << "kept: " << keptOrder().size();
  // The detail closed, My Stickers lists it.
  clickIn(window, kDetailClose);
  clickIn(window, kMyStickersButton);
  rowsShown(window, 2, kMyPicture, QStringLiteral("smoke-stickers-mine.png"));

  // Back in the picker, Waves' tab follows the history's; its first sticker goes to bob.
  clickIn(window, kBackButton, QStringLiteral("smoke-stickers-picker-waves.png"));
  clickIn(window, kSecondTab, QStringLiteral("smoke-stickers-waves.png"));
  sendFirstSticker(window, QStringLiteral("smoke-stickers-preview.png"));
  ASSERT_FALSE(HasFatalFailure());

  // bob's chat shows the dot, and it moves.
  int firstLeft = -1;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return (firstLeft = dotLeft(bobsChat(bobMain, QStringLiteral("smoke-stickers-bob-lottie.png")), bobArea)) >= 0;
      },
      60000))
      << "alice's Lottie sticker did not show in bob's chat\n"
      << qPrintable(bob.output());
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const int left = dotLeft(screenshot(QStringLiteral("smoke-stickers-bob-lottie-moved.png")), bobArea);
        return left >= 0 && left != firstLeft;
      },
      30000))
      << "alice's Lottie sticker does not move in bob's chat";

  // Her custom sticker, from the picker's custom mode.
  window = openStickerWindow(alice, aliceMain);
  ASSERT_FALSE(window.isEmpty()) << "the sticker button opened no window\n" << qPrintable(alice.output());
  clickIn(window, kCustomSegment, QStringLiteral("smoke-stickers-custom.png"));
  sendFirstSticker(window, QStringLiteral("smoke-stickers-custom-preview.png"));
  ASSERT_FALSE(HasFatalFailure());

  // bob's chat shows the disc, and its colour changes.
  int firstColour = -1;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return (firstColour =
                    discColour(bobsChat(bobMain, QStringLiteral("smoke-stickers-bob-custom.png")), bobArea)) >= 0;
      },
      60000))
      << "alice's custom sticker did not show in bob's chat\n"
      << qPrintable(bob.output());
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const int colour = discColour(screenshot(QStringLiteral("smoke-stickers-bob-custom-moved.png")), bobArea);
        return colour >= 0 && colour != firstColour;
      },
      30000))
      << "alice's custom sticker does not move in bob's chat";
}

TEST_F(SmokeStickers, MyStickersKeepTheOrderDraggedInTheStoreAfterARestart) {
  QString password, code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  const QString aliceMain = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(aliceMain.isEmpty());
  ASSERT_GT(settledUnreadCount(alice, QStringLiteral("alice")), 0);
  openChat(alice, QStringLiteral("alice"), aliceMain);
  ASSERT_FALSE(HasFatalFailure());
  QString window = openStickerWindow(alice, aliceMain);
  ASSERT_FALSE(window.isEmpty()) << "the sticker button opened no window\n" << qPrintable(alice.output());
  clickIn(window, kAddButton);
  rowsShown(window, 3, kAllPicture);
  // Dogs from the All list's own download button: it goes on top of the default set.
  clickIn(window, kRowButton + QPoint(0, kDogsRow * kRowHeight), QStringLiteral("smoke-stickers-order-all.png"),
          QRect(kRowButton + QPoint(-20, kDogsRow * kRowHeight - 20), QSize(40, 40)));
  ASSERT_TRUE(keptOrderIs({kDogs, kCats})) << "kept: " << keptOrder().size();
  clickIn(window, kMyStickersButton);
  const QImage before = rowsShown(window, 2, kMyPicture, QStringLiteral("smoke-stickers-order-before.png"));
  const QRect rows = kTwoRows.translated(in(window, QPoint()));

  // Cats' handle dragged above Dogs.
  ASSERT_TRUE(desktop.drag(in(window, kRowButton + QPoint(0, kRowHeight)), in(window, kRowButton - QPoint(0, 24))));
  EXPECT_TRUE(keptOrderIs({kCats, kDogs})) << "the drag did not put Cats first";
  const QImage dragged = rowsShown(window, 2, kMyPicture, QStringLiteral("smoke-stickers-order-dragged.png"));
  EXPECT_NE(dragged.copy(rows), before.copy(rows)) << "My Stickers shows the order it had";

  // Quit, start again (the same profile), sign in: the store's My Stickers shows that order.
  ASSERT_TRUE(desktop.focus(aliceMain));
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return alice.run.state() == QProcess::NotRunning; }, 30000))
      << qPrintable(alice.output());
  EXPECT_EQ(keptOrder(), (QList<qint64>{kCats, kDogs}));
  start(alice, {});
  ASSERT_FALSE(HasFatalFailure());
  const QString again = signInAgain(alice, QStringLiteral("alice"), password);
  ASSERT_FALSE(again.isEmpty());
  openChat(alice, QStringLiteral("alice"), again);
  ASSERT_FALSE(HasFatalFailure());
  window = openStickerWindow(alice, again);
  ASSERT_FALSE(window.isEmpty()) << "the sticker button opened no window\n" << qPrintable(alice.output());
  clickIn(window, kAddButton);
  rowsShown(window, 3, kAllPicture);
  clickIn(window, kMyStickersButton);
  const QImage restarted = rowsShown(window, 2, kMyPicture, QStringLiteral("smoke-stickers-order-restarted.png"));
  EXPECT_EQ(restarted.copy(kTwoRows.translated(in(window, QPoint()))), dragged.copy(rows))
      << "My Stickers lists another order after the restart";
  EXPECT_EQ(keptOrder(), (QList<qint64>{kCats, kDogs}));
}

}  // namespace
