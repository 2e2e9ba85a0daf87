// A group's album and the gallery in the real program. alice makes an album of four pictures in
// the demo group "Weekend trip" from a computer of her own (scripts/demo-send.sh --post-album) and
// says so in the group; bob opens the group, clicks the album's card in the posts list beside the
// messages, and the album window shows its tiles. A tile opens the gallery at its picture, which
// Right and Left page through. In select mode he ticks three tiles and saves them into a folder
// typed into the folder panel: the folder then holds the three items under their names. alice
// then sends the group a photo; bob opens it from the chat in the gallery and reacts with its
// first quick reaction, which alice's client stores as his. Last he adds the photo to the album
// ("Add to album" in its menu, the album chooser, the album editor's Save): the service holds the
// album with a fifth item, his.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "SmokeGroupFixture.h"
#include "core/foundation/AvatarColors.h"

namespace {

const QString kDemoGroup = QStringLiteral("Weekend trip");
// Markup in the name (read as such, the label would read /dev/zero without end) shows as written.
const QString kAlbumName = QStringLiteral("Lake <img src=/dev/zero> weekend");
const QString kAlbumUp = QStringLiteral("The lake pictures are in an album");
// The album's pictures, one colour each, in the order alice adds them; the photo she sends later.
const QColor kRed(214, 48, 49);
const QColor kGreen(46, 160, 67);
const QColor kBlue(41, 98, 214);
const QColor kYellow(240, 190, 30);
const QColor kMagenta(190, 60, 190);
const QString kBobId = QStringLiteral("9102");
// The posts list beside a chat's messages is this wide at the window's right edge; its cards start
// under its title bar.
constexpr int kPanelWidth = 280;
constexpr int kPanelTitleHeight = 56;
// The album window's select-mode bar at its foot, and its gallery's strip and tool row.
constexpr int kBottomBarHeight = 52;
constexpr int kGridMargin = 16;
constexpr int kBarButtonGap = 12;
constexpr int kGalleryStripHeight = 93;
constexpr int kGalleryToolbarHeight = 44;
constexpr int kGridTop = 110;
// "Add to album" in the menu of another member's photo in a group: Reply, Forward, Copy Picture,
// Multi options copying, Reminder, then past the separator Add to post and Add to album.
constexpr int kAddToAlbumEntry = 7;
// The select bar's Add button under a chat, from the main window's bottom right corner.
const QPoint kSelectBarAdd(-317, -32);
// The album editor's Save button, from its window's bottom right corner.
const QPoint kEditorSave(-62, -27);
// The OK button of an alert, from the middle of the window it stands in.
const QPoint kAlertOk(106, 68);
// The quick reactions' strip stands 4 above the gallery's reaction button, its first entry 120 to
// the button's left.
const QPoint kFirstQuickReaction(-120, -35);

class SmokeAlbum : public smoke::GroupTest {
 protected:
  // The point of alice's album card in the posts list at the right of the main window once it
  // shows (its cover, or her initial on her account's colour): the list loads after the chat
  // opens, and the window grows to make room for it.
  QPoint cardOnceShown(const QString& window, const QString& shot) {
    const QColor alices(QLatin1Char('#') +
                        foundation::avatarColorHex(foundation::avatarTextNumber(QStringLiteral("alice"))));
    QRect panel;
    const bool shown = testsupport::spinUntil(
        [&] {
          const QRect frame = desktop.geometry(window);
          panel = QRect(frame.right() + 1 - kPanelWidth, frame.top(), kPanelWidth, frame.height());
          const QRect cards = panel.adjusted(0, kPanelTitleHeight, 0, 0);
          const QImage screen = screenshot(shot);
          return !smoke::findColour(screen, cards, alices, 6).isNull() ||
                 !smoke::findColour(screen, cards, kRed).isNull();
        },
        30000);
    EXPECT_TRUE(shown) << "no album card of alice's in the posts list (" << qPrintable(shot) << ")";
    return QPoint(panel.center().x(), panel.top() + kPanelTitleHeight + 90);
  }
  // Where the colour shows in the area within the timeout (a null point when it does not), the
  // screen kept as `shot`.
  QPoint colourShown(const QRect& area, const QColor& colour, const QString& shot, int timeoutMs = 30000) {
    QPoint at;
    testsupport::spinUntil([&] { return !(at = smoke::findColour(screenshot(shot), area, colour)).isNull(); },
                           timeoutMs);
    return at;
  }
  // The reaction button in the gallery's tool row (above its strip): the fourth of the white
  // icons in the row's middle group (download, forward, edit, reaction, then the way back to the
  // chat); a null point when the row does not show four.
  static QPoint reactionButton(const QImage& screen, const QRect& gallery) {
    const int middle = gallery.bottom() + 1 - kGalleryStripHeight - kGalleryToolbarHeight / 2;
    QList<std::pair<int, int>> icons;  // the columns each icon spans
    int lastBright = -100;
    for (int x = gallery.left() + 100; x < gallery.right() - 60; ++x) {
      bool bright = false;
      for (int y = middle - 8; y <= middle + 8 && !bright; ++y) bright = qGray(screen.pixel(x, y)) > 200;
      if (!bright) continue;
      if (x - lastBright > 8) icons.append({x, x});
      icons.last().second = x;
      lastBright = x;
    }
    if (icons.size() < 4) return {};
    return QPoint((icons.at(3).first + icons.at(3).second) / 2, middle);
  }
  // What the emulator keeps of posts (its state file, written soon after each change).
  QList<QJsonObject> notes() const {
    QFile file(emulatorDir() + QStringLiteral("/state.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonObject posts =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("posts")).toObject();
    QList<QJsonObject> out;
    for (const QJsonValue& entry :
         posts.value(QStringLiteral("notes")).toObject().value(QStringLiteral("entries")).toArray())
      out << entry.toArray().at(1).toObject();
    return out;
  }
  // The items of alice's album on the service; -1 while it has none.
  int albumItems() const {
    for (const QJsonObject& note : notes())
      if (note.value(QStringLiteral("album")).toBool())
        return int(note.value(QStringLiteral("noteFiles")).toArray().size());
    return -1;
  }
  // Who added the album's last item on the service.
  QString lastItemCreator() const {
    for (const QJsonObject& note : notes())
      if (note.value(QStringLiteral("album")).toBool())
        return note.value(QStringLiteral("noteFiles"))
            .toArray()
            .last()
            .toObject()
            .value(QStringLiteral("creatorId"))
            .toVariant()
            .toString();
    return {};
  }
  // bob's reactions to group messages that alice's database holds, read while her client runs.
  int bobsReactionsAtAlice() {
    int count = 0;
    smoke::readAccountDatabase(root, alice.keychain, QStringLiteral("alice"), [&](database::Connection& db) {
      auto rows = db.executeQuery(
          QStringLiteral("SELECT COUNT(*) AS n FROM FeedbackGroupMessge WHERE owner IN (?, ?) AND feedback_value > 0"),
          {QStringLiteral("bob"), kBobId});
      if (rows.next()) count = int(rows.longLongIntForColumn(QStringLiteral("n")));
    });
    return count;
  }
};

TEST_F(SmokeAlbum, BobOpensAlicesAlbumPagesTheGallerySavesThreeItemsAndReactsToAPhoto) {
  QString code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_FALSE(signedInClient(alice, QStringLiteral("alice"), password, code).isEmpty());
  start(bob, {QStringLiteral("--profile"), QStringLiteral("bob")});
  ASSERT_FALSE(HasFatalFailure());
  const QString bobMain = signedInClient(bob, QStringLiteral("bob"), password, code);
  ASSERT_FALSE(bobMain.isEmpty());
  EXPECT_GE(settledUnreadCount(bob, QStringLiteral("bob")), 0);

  // alice's album of four pictures in the group, and her word of it there.
  const QString pictures = root + QStringLiteral("/pictures");
  QStringList files;
  const QList<std::pair<QString, QColor>> colours = {{QStringLiteral("red.png"), kRed},
                                                     {QStringLiteral("green.png"), kGreen},
                                                     {QStringLiteral("blue.png"), kBlue},
                                                     {QStringLiteral("yellow.png"), kYellow}};
  for (const auto& [name, colour] : colours) files << smoke::solidPng(pictures, name, QSize(240, 180), colour);
  ASSERT_FALSE(files.contains(QString()));
  aliceElsewhere({QStringLiteral("--to-group"), kDemoGroup, QStringLiteral("--post-album"), kAlbumName, files.join(','),
                  kAlbumUp});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(testsupport::spinUntil([&] { return albumItems() == 4; }, 30000))
      << "the service holds no album of four items";
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return holdsGroupText(bob, QStringLiteral("bob"), kDemoGroup, kAlbumUp); }, 60000))
      << "alice's word did not reach bob";

  // bob opens the group: its posts list at the window's right shows the album's card, which opens
  // the album window with its tiles.
  openGroupListedFirst(bobMain, QStringLiteral("bob"));
  ASSERT_FALSE(HasFatalFailure());
  // The panel opens when asked: from the group's header.
  ensurePostsPanel(bobMain, true);
  ASSERT_FALSE(HasFatalFailure());
  const QPoint card = cardOnceShown(bobMain, QStringLiteral("smoke-album-posts-list.png"));
  settledShot(QStringLiteral("smoke-album-posts-list.png"));
  const QString albumWindow = windowAfterClick(bob, card);
  ASSERT_FALSE(albumWindow.isEmpty()) << "the card opened no window (smoke-album-posts-list.png)\n"
                                      << qPrintable(bob.output());
  // The grid under the window's title bar and the album's header.
  const QRect album = desktop.geometry(albumWindow).adjusted(0, kGridTop, 0, 0);
  for (const auto& [name, colour] : colours)
    EXPECT_FALSE(colourShown(album, colour, QStringLiteral("smoke-album-window.png")).isNull())
        << "no tile of " << qPrintable(name) << " in the album window (smoke-album-window.png)";
  settledShot(QStringLiteral("smoke-album-window.png"));

  // A tile opens the gallery at its picture; Right shows the next, Left the first again.
  const QPoint redTile = smoke::findColour(screenshot(QStringLiteral("smoke-album-window.png")), album, kRed);
  ASSERT_FALSE(redTile.isNull());
  const QString gallery = windowAfterClick(bob, redTile + QPoint(20, 20));
  ASSERT_FALSE(gallery.isEmpty()) << "the tile opened no gallery\n" << qPrintable(bob.output());
  const auto pictureArea = [&] {
    const QRect shown = desktop.geometry(gallery);
    return QRect(shown.left(), shown.top() + 40, shown.width(),
                 shown.height() - 40 - kGalleryStripHeight - kGalleryToolbarHeight);
  };
  EXPECT_FALSE(colourShown(pictureArea(), kRed, QStringLiteral("smoke-album-gallery.png")).isNull())
      << "the gallery does not show the red picture (smoke-album-gallery.png)";
  settledShot(QStringLiteral("smoke-album-gallery.png"));
  ASSERT_TRUE(desktop.focus(gallery));
  ASSERT_TRUE(desktop.key(QStringLiteral("Right")));
  EXPECT_FALSE(colourShown(pictureArea(), kGreen, QStringLiteral("smoke-album-gallery-next.png")).isNull())
      << "Right did not page to the green picture (smoke-album-gallery-next.png)";
  settledShot(QStringLiteral("smoke-album-gallery-next.png"));
  ASSERT_TRUE(desktop.key(QStringLiteral("Left")));
  EXPECT_FALSE(colourShown(pictureArea(), kRed, QStringLiteral("smoke-album-gallery-back.png")).isNull())
      << "Left did not page back to the red picture";
  ASSERT_TRUE(desktop.key(QStringLiteral("Escape")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(bob.app).contains(gallery); }, 15000))
      << "Esc left the gallery open";

  // Select mode from the red tile's menu ("Choose", its last entry), green and blue ticked too,
  // then the download button and a folder typed into the panel.
  const QString saved = root + QStringLiteral("/saved");
  ASSERT_TRUE(QDir().mkpath(saved));
  ASSERT_TRUE(desktop.focus(albumWindow));
  ASSERT_FALSE(openMenuAt(bob, redTile + QPoint(20, 20)).isEmpty()) << "the tile has no menu";
  choose(0, 1);
  ASSERT_FALSE(HasFatalFailure());
  // The grid moved down under the select bar.
  const QImage selecting = settledShot(QStringLiteral("smoke-album-select.png"));
  for (const QColor& colour : {kGreen, kBlue}) {
    const QPoint tile = smoke::findColour(selecting, album, colour);
    ASSERT_FALSE(tile.isNull()) << "a tile went missing in select mode (smoke-album-select.png)";
    ASSERT_TRUE(desktop.click(tile + QPoint(20, 20)));
  }
  settledShot(QStringLiteral("smoke-album-select.png"));
  const int buttonWidth = (album.width() - 2 * kGridMargin - 2 * kBarButtonGap) / 3;
  const QSet<QString> beforePanel = desktop.visibleWindows(bob.app);
  ASSERT_TRUE(
      desktop.click(QPoint(album.left() + kGridMargin + buttonWidth / 2, album.bottom() + 1 - kBottomBarHeight / 2)));
  const QString folderPanel = newWindow(bob, beforePanel);
  ASSERT_FALSE(folderPanel.isEmpty()) << "the download button opened no folder panel (smoke-album-select.png)";
  ASSERT_TRUE(desktop.focus(folderPanel));
  settledShot(QStringLiteral("smoke-album-folder-panel.png"));
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+a")));
  ASSERT_TRUE(desktop.type(saved));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  // The completer's list may take the first Return.
  if (!testsupport::spinUntil([&] { return !desktop.visibleWindows(bob.app).contains(folderPanel); }, 5000)) {
    ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  }
  const QStringList wanted{QStringLiteral("blue.png"), QStringLiteral("green.png"), QStringLiteral("red.png")};
  EXPECT_TRUE(testsupport::spinUntil([&] { return QDir(saved).entryList(QDir::Files, QDir::Name) == wanted; }, 60000))
      << "the folder holds " << qPrintable(QDir(saved).entryList(QDir::Files).join(", ")) << "\n"
      << qPrintable(bob.output());
  for (const QString& name : wanted) {
    EXPECT_FALSE(QImage(saved + QLatin1Char('/') + name).isNull()) << qPrintable(name) << " is no picture";
    EXPECT_FALSE(QFile::exists(root + QLatin1Char('/') + name)) << qPrintable(name) << " landed outside the folder";
  }
  settledShot(QStringLiteral("smoke-album-saved.png"));

  // alice sends the group a photo; bob, back in the group chat, opens it in the gallery and
  // reacts with the first quick reaction.
  // OK closes the "Saved Successfully" alert over the window's middle, Esc the window.
  const QImage withAlert = screenshot(QStringLiteral("smoke-album-saved.png"));
  ASSERT_TRUE(desktop.click(desktop.geometry(albumWindow).center() + kAlertOk));
  changedShot(withAlert, album, QStringLiteral("smoke-album-saved-closed.png"));
  ASSERT_TRUE(desktop.focus(albumWindow));
  ASSERT_TRUE(desktop.key(QStringLiteral("Escape")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(bob.app).contains(albumWindow); }, 15000))
      << "Esc left the album window open";
  aliceElsewhere({QStringLiteral("--to-group"), kDemoGroup, QStringLiteral("--photo"),
                  smoke::solidPng(pictures, QStringLiteral("magenta.png"), QSize(320, 240), kMagenta)});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(desktop.focus(bobMain));
  const QPoint photo =
      colourShown(smoke::messageArea(desktop, bobMain), kMagenta, QStringLiteral("smoke-album-chat-photo.png"), 60000);
  ASSERT_FALSE(photo.isNull()) << "alice's photo does not show in bob's chat (smoke-album-chat-photo.png)";
  settledShot(QStringLiteral("smoke-album-chat-photo.png"));
  const QString chatGallery = windowAfterClick(bob, photo + QPoint(20, 20));
  ASSERT_FALSE(chatGallery.isEmpty()) << "the photo opened no gallery\n" << qPrintable(bob.output());
  const QRect shown = desktop.geometry(chatGallery);
  const QPoint picture = colourShown(shown, kMagenta, QStringLiteral("smoke-album-chat-gallery.png"));
  ASSERT_FALSE(picture.isNull()) << "the gallery does not show alice's photo (smoke-album-chat-gallery.png)";
  // The gallery opens at the photo clicked (its tool row with the reaction button), not on its grid.
  QPoint react;
  testsupport::spinUntil(
      [&] {
        return !(react = reactionButton(screenshot(QStringLiteral("smoke-album-chat-gallery.png")), shown)).isNull();
      },
      15000);
  ASSERT_FALSE(react.isNull()) << "no reaction button in the gallery's tool row (smoke-album-chat-gallery.png)";
  const QImage beforeStrip = screenshot(QStringLiteral("smoke-album-react-strip.png"));
  ASSERT_TRUE(desktop.click(react));
  changedShot(beforeStrip, shown, QStringLiteral("smoke-album-react-strip.png"));
  ASSERT_TRUE(desktop.click(react + kFirstQuickReaction));
  EXPECT_TRUE(testsupport::spinUntil([&] { return bobsReactionsAtAlice() > 0; }, 60000))
      << "alice's client holds no reaction of bob's (smoke-album-react-strip.png)\n"
      << qPrintable(bob.output());
  settledShot(QStringLiteral("smoke-album-reacted.png"));

  // He adds the photo to the album: "Add to album" from its menu in the chat.
  ASSERT_TRUE(desktop.focus(chatGallery));
  ASSERT_TRUE(desktop.key(QStringLiteral("Escape")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(bob.app).contains(chatGallery); }, 15000))
      << "Esc left the gallery open";
  ASSERT_TRUE(desktop.focus(bobMain));
  const QString photoMenu = openMenuAt(bob, photo + QPoint(20, 20));
  ASSERT_FALSE(photoMenu.isEmpty()) << "the photo has no menu";
  settledShot(QStringLiteral("smoke-album-photo-menu.png"));
  choose(kAddToAlbumEntry);
  ASSERT_FALSE(HasFatalFailure());
  settledShot(QStringLiteral("smoke-album-add-select.png"));
  const QString chooser = windowAfterClick(bob, desktop.geometry(bobMain).bottomRight() + kSelectBarAdd);
  ASSERT_FALSE(chooser.isEmpty()) << "Add opened no album chooser (smoke-album-add-select.png)";
  // The album's row shows its first picture.
  const QPoint albumRow = colourShown(desktop.geometry(chooser), kRed, QStringLiteral("smoke-album-chooser.png"));
  ASSERT_FALSE(albumRow.isNull()) << "the chooser does not list the album (smoke-album-chooser.png)";
  settledShot(QStringLiteral("smoke-album-chooser.png"));
  const QString editor = windowAfterClick(bob, albumRow + QPoint(80, 0));
  ASSERT_FALSE(editor.isEmpty()) << "choosing the album opened no editor";
  settledShot(QStringLiteral("smoke-album-editor.png"));
  ASSERT_TRUE(desktop.click(desktop.geometry(editor).bottomRight() + kEditorSave));
  // The service holds the album with the photo added as bob's, which is what alice's album window
  // shows when it fetches the album.
  EXPECT_TRUE(testsupport::spinUntil([&] { return albumItems() == 5; }, 60000))
      << "the service's album has " << albumItems() << " items\n"
      << qPrintable(bob.output());
  EXPECT_EQ(lastItemCreator(), kBobId);
  // The posts list's pending row of his upload (his initial on his colour) goes once it is done.
  const QColor bobs(QLatin1Char('#') + foundation::avatarColorHex(foundation::avatarTextNumber(QStringLiteral("bob"))));
  const QRect frame = desktop.geometry(bobMain);
  const QRect cards(frame.right() + 1 - kPanelWidth, frame.top() + kPanelTitleHeight, kPanelWidth, 200);
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return smoke::findColour(screenshot(QStringLiteral("smoke-album-added.png")), cards, bobs, 6).isNull(); },
      30000))
      << "the pending row of bob's upload stayed in the posts list (smoke-album-added.png)";
  settledShot(QStringLiteral("smoke-album-added.png"));
}

}  // namespace
