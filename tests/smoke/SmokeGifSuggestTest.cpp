// Keyword suggestions and GIFs in the real program, in the one-to-one chat of alice and bob and in
// the demo group they are both in. alice types a keyword of her default set (the emulator's "hello"
// names the first Cats sticker, an orange square): the suggestion strip shows it over the input
// and a click sends it. Then she opens the sticker window, switches to its GIF page and searches
// "cat": the emulator's one cat GIF shows (yellow, a dark bar sliding across) and a click sends it.
// bob, with the same chat open, sees the sticker and the GIF, and the GIF moves. Once, each of the
// page's eight search tabs shows a GIF first.
#include <QColor>

#include "SmokeSend.h"
#include "SmokeStickerWindow.h"
#include "ui/chat/ChatPostList.h"

namespace {

// The GIF page's places in the sticker window's content: the GIF segment of the switch (after the
// sticker and custom segments, 40 points apart), the search field right of the switch, and the
// grid right of the tab column, below the bar.
const QPoint kGifSegment(112, 26);
const QPoint kSearchField(280, 26);
const QRect kGifGrid(40, 52, 401, 388);
// The tab column's first tab (the history), the others 40 points below one another, and the
// grid's first cell.
const QPoint kHistoryTab(20, 72);
constexpr int kTabSide = 40;
const QRect kFirstCell(45, 57, 185, 185);
// The ground colour of the first GIF each search tab finds in the emulator's catalogue, in tab
// order: lol, rolleyes, happy, meme, love, smile, cry, cheer.
const QColor kTabGround[] = {QColor(250, 200, 40),  QColor(200, 120, 220), QColor(230, 60, 90),   QColor(250, 140, 60),
                             QColor(250, 170, 190), QColor(60, 200, 200),  QColor(150, 150, 170), QColor(230, 60, 90)};
const QString kKeyword = QStringLiteral("hello");
const QString kSearch = QStringLiteral("cat");
// The Cats stills' orange, and the cat GIF's yellow ground and dark bar.
const QColor kOrange(255, 128, 0);
const QColor kYellow(250, 200, 40);

bool near(QRgb pixel, const QColor& colour, int tolerance = 30) {
  const QColor c(pixel);
  return std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
         std::abs(c.blue() - colour.blue()) <= tolerance;
}
bool yellow(QRgb pixel) {
  return near(pixel, kYellow);
}
bool orange(QRgb pixel) {
  return near(pixel, kOrange);
}
// The strip draws its stickers dimmed on a dark ground: orange by hue, still strongly saturated
// (the Dogs set's brown is not).
bool dimmedOrange(QRgb pixel) {
  const QColor c(pixel);
  return c.hsvHue() >= 20 && c.hsvHue() <= 38 && c.hsvSaturation() > 170 && c.value() > 100;
}

class SmokeGifSuggest : public smoke::StickerWindowTest {
 protected:
  // The chat pane above the input bar's tools, where the strip lies.
  static QRect stripArea(const QRect& frame) {
    return QRect(frame.left() + smoke::kChatPaneLeft, frame.bottom() - 300, frame.width() - smoke::kChatPaneLeft, 215);
  }
  // bob's window raised and focused: his open chat shows what arrived.
  QImage bobsChat(const QString& bobMain, const QString& name) {
    EXPECT_TRUE(desktop.focus(bobMain));
    return screenshot(name);
  }
  // Whether bob's chat shows an orange square of at least 24 x 24 (the Cats sticker).
  static bool showsSticker(const QImage& shot, const QRect& area) {
    const QRect found = smoke::pixelsIn(shot, area, orange);
    return found.width() >= 24 && found.height() >= 24;
  }
  // The yellow of the cat GIF in bob's chat; its bounds change from frame to frame as the bar
  // slides across, while the rows stay.
  static QRect gifGround(const QImage& shot, const QRect& area) { return smoke::pixelsIn(shot, area, yellow); }

  // Opens the chat list's row in the window, once its rows are in their places. The list alone
  // is watched: the open chat may hold a GIF that plays.
  void openRow(const QString& window, int row) {
    const QRect frame = desktop.geometry(window);
    const QRect pane = frame.adjusted(smoke::kChatPaneLeft, 0, 0, 0);
    const QRect list(frame.topLeft(), QSize(smoke::kChatPaneLeft, frame.height()));
    ASSERT_TRUE(desktop.focus(window));
    const QImage before = settledShot(QString(), 30000, list);
    ASSERT_TRUE(desktop.click(frame.topLeft() + smoke::kFirstRow + QPoint(0, row * smoke::kRowHeight)));
    changedShot(before, pane);
  }

  // alice types the keyword in her open chat; the strip shows the Cats sticker and her click on it
  // sends it; bob's open chat shows it.
  void sendSuggested(const QString& aliceMain, const QString& bobMain, const QString& where) {
    const QRect frame = desktop.geometry(aliceMain);
    const QRect bobArea = smoke::messageArea(desktop, bobMain);
    ASSERT_FALSE(
        showsSticker(bobsChat(bobMain, QStringLiteral("smoke-gifsuggest-%1-bob-before.png").arg(where)), bobArea))
        << "bob's chat shows an orange square already";
    ASSERT_TRUE(desktop.focus(aliceMain));
    ASSERT_TRUE(smoke::pixelsIn(settledShot(), stripArea(frame), dimmedOrange).isEmpty())
        << "a suggestion shows before anything was typed";
    ASSERT_TRUE(desktop.click(QPoint(frame.left() + (smoke::kChatPaneLeft + frame.width() - chatposts::kPanelWidth) / 2,
                                     frame.bottom() - 24)));
    ASSERT_TRUE(desktop.type(kKeyword));
    QRect suggested;
    const QString stripShot = QStringLiteral("smoke-gifsuggest-%1-strip.png").arg(where);
    EXPECT_TRUE(testsupport::spinUntil(
        [&] {
          suggested = smoke::pixelsIn(screenshot(stripShot), stripArea(frame), dimmedOrange);
          return suggested.width() >= 24 && suggested.height() >= 24;
        },
        30000))
        << "no suggestion showed over the input for \"" << qPrintable(kKeyword) << "\"\n"
        << qPrintable(alice.output());
    ASSERT_FALSE(suggested.isEmpty());
    // The strip covers the rows under it: right of its stickers no bubble (nor a row's button)
    // shows through its ground, only the wallpaper, dimmed and grey.
    const QRect ground(suggested.right() + 120, suggested.top(), frame.right() - 12 - suggested.right() - 120,
                       suggested.height());
    EXPECT_TRUE(smoke::pixelsIn(screenshot(stripShot), ground,
                                [](QRgb pixel) {
                                  const QColor c(pixel);
                                  return c.hsvSaturation() > 80 && c.value() > 40;
                                })
                    .isEmpty())
        << "a row shows through the suggestion strip (" << qPrintable(stripShot) << ")";
    ASSERT_TRUE(desktop.click(suggested.center()));
    EXPECT_TRUE(testsupport::spinUntil(
        [&] {
          return showsSticker(bobsChat(bobMain, QStringLiteral("smoke-gifsuggest-%1-bob-sticker.png").arg(where)),
                              bobArea);
        },
        60000))
        << "the suggested sticker did not show in bob's chat (" << qPrintable(where) << ")\n"
        << qPrintable(bob.output());
  }

  // Each search tab of the GIF page fills the grid's first cell with its GIF, whose ground takes
  // up two thirds of it in every frame.
  void everyTabShowsAGif(const QString& window) {
    const QRect cell = kFirstCell.translated(in(window, QPoint()));
    for (int tab = 1; tab <= 8; ++tab) {
      ASSERT_TRUE(desktop.click(in(window, kHistoryTab + QPoint(0, tab * kTabSide))));
      const QColor ground = kTabGround[tab - 1];
      const QString name = QStringLiteral("smoke-gifsuggest-tab-%1.png").arg(tab);
      EXPECT_TRUE(testsupport::spinUntil(
          [&] {
            const QRect found =
                smoke::pixelsIn(screenshot(name), cell, [&](QRgb pixel) { return near(pixel, ground); });
            return found.width() >= cell.width() / 3 && found.height() >= cell.height() - 4;
          },
          30000))
          << "tab " << tab << " of the GIF page showed no GIF";
    }
  }

  // alice searches the GIF page for "cat" and clicks the GIF it shows; bob's open chat shows it,
  // and it moves.
  void sendSearchedGif(const QString& aliceMain, const QString& bobMain, const QString& where, bool allTabs = false) {
    const QRect bobArea = smoke::messageArea(desktop, bobMain);
    ASSERT_TRUE(gifGround(bobsChat(bobMain, QStringLiteral("smoke-gifsuggest-%1-bob-no-gif.png").arg(where)), bobArea)
                    .isEmpty())
        << "bob's chat shows yellow already";
    const QString window = openStickerWindow(alice, aliceMain);
    ASSERT_FALSE(window.isEmpty()) << "the sticker button opened no window\n" << qPrintable(alice.output());
    clickIn(window, kGifSegment, QStringLiteral("smoke-gifsuggest-%1-gif-page.png").arg(where));
    if (allTabs) everyTabShowsAGif(window);
    ASSERT_TRUE(desktop.click(in(window, kSearchField)));
    ASSERT_TRUE(desktop.type(kSearch));
    const QRect grid = kGifGrid.translated(in(window, QPoint()));
    QRect found;
    EXPECT_TRUE(testsupport::spinUntil(
        [&] {
          found = gifGround(screenshot(QStringLiteral("smoke-gifsuggest-%1-gif-results.png").arg(where)), grid);
          return found.width() >= 40 && found.height() >= 40;
        },
        30000))
        << "the search for \"" << qPrintable(kSearch) << "\" showed no GIF\n"
        << qPrintable(alice.output());
    ASSERT_FALSE(found.isEmpty());
    ASSERT_TRUE(desktop.click(found.center()));

    QRect first;
    EXPECT_TRUE(testsupport::spinUntil(
        [&] {
          first = gifGround(bobsChat(bobMain, QStringLiteral("smoke-gifsuggest-%1-bob-gif.png").arg(where)), bobArea);
          return first.width() >= 40 && first.height() >= 40;
        },
        60000))
        << "alice's GIF did not show in bob's chat (" << qPrintable(where) << ")\n"
        << qPrintable(bob.output());
    ASSERT_FALSE(first.isEmpty());
    // Another frame: the same rows, the yellow's ends elsewhere.
    EXPECT_TRUE(testsupport::spinUntil(
        [&] {
          const QRect now =
              gifGround(screenshot(QStringLiteral("smoke-gifsuggest-%1-bob-gif-moved.png").arg(where)), bobArea);
          return now.top() == first.top() && now.bottom() == first.bottom() &&
                 (now.left() != first.left() || now.right() != first.right());
        },
        30000))
        << "alice's GIF does not move in bob's chat (" << qPrintable(where) << ")";
  }
};

TEST_F(SmokeGifSuggest, ASuggestedStickerAndASearchedGifReachThePeerInTheChatAndTheGroup) {
  QString aliceMain, bobMain, password;
  startBothWithTheirChatOpen(aliceMain, bobMain, password);
  ASSERT_FALSE(HasFatalFailure());

  sendSuggested(aliceMain, bobMain, QStringLiteral("chat"));
  ASSERT_FALSE(HasFatalFailure());
  sendSearchedGif(aliceMain, bobMain, QStringLiteral("chat"), true);
  ASSERT_FALSE(HasFatalFailure());

  // The demo group stands under the one-to-one chat in both lists.
  openRow(bobMain, 1);
  ASSERT_FALSE(HasFatalFailure());
  openRow(aliceMain, 1);
  ASSERT_FALSE(HasFatalFailure());
  sendSuggested(aliceMain, bobMain, QStringLiteral("group"));
  ASSERT_FALSE(HasFatalFailure());
  sendSearchedGif(aliceMain, bobMain, QStringLiteral("group"));
}

}  // namespace
