// The chat's wallpaper: which key shows what (the room's, else the account's, the plain choice,
// the built-in ones, pictures saved in the documents folder), the keys refused (the default shows
// then), the table over it, and a wallpaper saved for this chat's contact only redrawing this chat.
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QTest>

#include "../chat/WallpaperCases.h"
#include "IMViewTestSupport.h"
#include "core/groups/GroupInfo.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/AppFolders.h"
#include "ui/chat/ChatWallpaper.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/foundation/StyleUtil.h"

namespace {

using imtest::IMViewTest;
using wallpapercases::solid;

// Puts one key at a time in front of the chat view and looks at what is drawn. The key can enter
// by two ways: setRoomKey writes the ChatRoom row, which a view made later or a wallpaper notice
// picks up, while redraw changes the loaded record of the shown view and leaves the row alone. The
// tests that write the row before shown() must drop the old view first; WhatEachKeyShows keeps one
// view and goes through redraw. SetUp leaves a one-colour picture, mine.png, in the documents
// folder for the keys that name a file.
class Wallpaper : public IMViewTest {
 protected:
  void SetUp() override {
    IMViewTest::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so it has to be asked for
    // here before the folder is used.
    if (HasFatalFailure()) return;
    documents = platform::AppFolders::documents();
    ASSERT_TRUE(QDir().mkpath(documents));
    // PNG is lossless, so a pixel read back later can be compared with kCustomColour exactly.
    ASSERT_TRUE(solid(wallpapercases::kCustomColour).save(QDir(documents).filePath(QStringLiteral("mine.png"))));
  }
  void TearDown() override {
    // The account's key is held by a shared instance that outlives the fixture. A key left by the
    // last case of WhatEachKeyShows could otherwise become another test's default.
    AccountPreferenceManager::instance().setGlobalChatroomBackgroundFileName(QString(), accountName);
    IMViewTest::TearDown();
  }
  void setRoomKey(const QString& key) {
    inDB([&](database::Connection& db) {
      // A null key is bound as SQL NULL, meaning the room has no key of its own; an empty but
      // non-null string would be stored as a string. setRoomKey(QString()) relies on this.
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET background_file_name = ? WHERE id = ?"),
                                   {key.isNull() ? QVariant() : QVariant(key), roomId}));
    });
  }
  // Two texts for the renderings: the bubbles over the wallpaper.
  void addConversation() {
    // A null owner stands for the signed-in account, so the second text is drawn as an own
    // message.
    const struct {
      const char* owner;
      const char* text;
    } texts[] = {{"peer", "Did the photos arrive?"}, {nullptr, "Yes, all of them. The beach one is lovely!"}};
    double time = 1700000000;
    for (const auto& t : texts) {
      roomtest::Msg m;
      m.room = roomId;
      m.owner = t.owner ? QString::fromLatin1(t.owner) : accountName;
      // The time advances before it is assigned: the messages get 1700000060 and 1700000120. The
      // same number serves as globalId, which keeps the ids distinct and in time order.
      m.time = m.serverTime = (time += 60);
      m.globalId = static_cast<qint64>(time);
      // The text goes into the JSON unescaped, so the texts above must hold no quotes or
      // backslashes.
      m.text = QStringLiteral("{\"msg\":\"%1\"}").arg(QString::fromLatin1(t.text));
      addMessage(m);
    }
  }
  // The view shown with the wallpaper drawn.
  IMViewController& shown() {
    makeView();
    showView();
    // EXPECT, since ASSERT cannot be used in a function that returns a value. The returned
    // reference is good until the next view.reset().
    EXPECT_TRUE(testsupport::drain());
    return *view;
  }
  // The room's key in the shown record, then the wallpaper chosen again and drawn.
  void redraw(const QString& roomKey) {
    view->roomInfo->bgFileName = roomKey;
    view->updateBGImageView();
    ASSERT_TRUE(testsupport::drain());
  }
  QString documents;
};

TEST_F(Wallpaper, WhatEachKeyShows) {
  const QString outside = wallpapercases::writeFiles(documents);
  IMViewController& vc = shown();
  ASSERT_TRUE(vc.roomInfo);
  for (const wallpapercases::Case& c : wallpapercases::keyCases(outside)) {
    // A case may have no expectation for a one-to-one chat. It is skipped before oneToOne is
    // dereferenced below.
    if (!c.oneToOne) continue;
    SCOPED_TRACE(c.name);
    // Every case starts from the same known picture with no account key. A case that wrongly
    // leaves the picture untouched then shows kShownBefore, not the result of the case before it.
    AccountPreferenceManager::instance().setGlobalChatroomBackgroundFileName(QString(), accountName);
    redraw(wallpapercases::kShownBefore);
    ASSERT_EQ(vc.wallpaper().backgroundView()->image(), StyleUtil::getImageByName(wallpapercases::kShownBefore));
    // Set before redraw, because redraw is what chooses the picture; a case without an account key
    // passes a null string, the same value that clears it.
    AccountPreferenceManager::instance().setGlobalChatroomBackgroundFileName(c.account.value_or(QString()),
                                                                             accountName);
    redraw(c.ownKey);
    wallpapercases::expectShows(vc.wallpaper(), *vc.tableView(), *c.oneToOne, c.named);
  }
}

TEST_F(Wallpaper, TheTableIsGreyWithoutAWallpaperAndClearOverOne) {
  addConversation();
  setRoomKey(QStringLiteral("wallpaper_default"));
  IMViewController& plain = shown();
  EXPECT_EQ(plain.tableView()->backgroundColor(), QColor(0xED, 0xED, 0xED));
  EXPECT_TRUE(plain.wallpaper().backgroundView()->isHidden());
  EXPECT_TRUE(plain.tableView()->viewport()->testAttribute(Qt::WA_OpaquePaintEvent));
  testsupport::saveSnapshot(&plain, QStringLiteral("im_wallpaper_plain"));
  // The next view has to be a new one, so that it loads the key written below; `plain` dangles
  // from here on.
  view.reset();

  // With neither a room key nor an account key the default, wallpaper_00, is expected.
  setRoomKey(QString());
  IMViewController& byDefault = shown();
  EXPECT_EQ(byDefault.tableView()->backgroundColor().alpha(), 0);
  // A viewport that claims to paint itself whole would show stale pixels, not the wallpaper.
  EXPECT_FALSE(byDefault.tableView()->viewport()->testAttribute(Qt::WA_OpaquePaintEvent));
  EXPECT_TRUE(byDefault.wallpaper().backgroundView()->isVisible());
  EXPECT_EQ(byDefault.wallpaper().backgroundView()->geometry(), byDefault.tableView()->geometry());
  EXPECT_EQ(byDefault.wallpaper().backgroundView()->image(), StyleUtil::getImageByName(QStringLiteral("wallpaper_00")));
  testsupport::saveSnapshot(&byDefault, QStringLiteral("im_wallpaper_default"));
  view.reset();

  setRoomKey(QStringLiteral("mine.png"));
  IMViewController& custom = shown();
  EXPECT_TRUE(custom.wallpaper().backgroundView()->isVisible());
  // The picture is one colour throughout, so a single pixel stands for all of it.
  EXPECT_EQ(QColor(custom.wallpaper().backgroundView()->image().pixel(1, 1)), wallpapercases::kCustomColour);
  testsupport::saveSnapshot(&custom, QStringLiteral("im_wallpaper_custom"));
}

TEST_F(Wallpaper, OnlyAChangeForThisChatsContactRedrawsIt) {
  IMViewController& vc = shown();
  ASSERT_EQ(vc.wallpaper().backgroundView()->image(), StyleUtil::getImageByName(QStringLiteral("wallpaper_00")));
  // Written behind the back of the shown view, which still draws wallpaper_00. A redraw caused by
  // one of the ignored notices would read this row and show wallpaper_03, so staying at 00 proves
  // that nothing was reloaded.
  setRoomKey(QStringLiteral("wallpaper_03"));
  auto& center = platform::NotificationCenter::defaultCenter();
  const QString change = QStringLiteral("D_NOTIFICATION_WALLPAPER_CHANGE");
  // Builds the object a notice carries. ThisChat leaves the switch and takes the return after it,
  // as would a Notice value added without a case of its own.
  const auto objectOf = [&](wallpapercases::Notice notice) {
    switch (notice) {
      case wallpapercases::Notice::AGroup:
        return QVariant::fromValue(std::make_shared<GroupInfo>());
      case wallpapercases::Notice::AnotherContact: {
        auto other = std::make_shared<Contact>();
        other->setID(peerId + 1000);
        return QVariant::fromValue(other);
      }
      case wallpapercases::Notice::Nothing:
        return QVariant();
      case wallpapercases::Notice::ThisChat:
        break;
    }
    return QVariant::fromValue(vc.peerContact());
  };
  for (const wallpapercases::NoticeCase& c : wallpapercases::ignoredNotices()) {
    SCOPED_TRACE(c.name);
    center.post(change, objectOf(c.object));
    // Work queued by the notice runs here; without it the check below could pass before a wrong
    // redraw had happened.
    ASSERT_TRUE(testsupport::drain());
    EXPECT_EQ(vc.wallpaper().backgroundView()->image(), StyleUtil::getImageByName(QStringLiteral("wallpaper_00")));
  }
  center.post(change, objectOf(wallpapercases::Notice::ThisChat));
  EXPECT_TRUE(testsupport::spinUntil([&] {
    return vc.wallpaper().backgroundView()->image() == StyleUtil::getImageByName(QStringLiteral("wallpaper_03"));
  }));
  // The loaded record has the new key too, so a later choice of wallpaper keeps it.
  EXPECT_EQ(vc.roomInfo->bgFileName, QStringLiteral("wallpaper_03"));
}

// A wallpaper without see-through pixels marks its view opaque, so that the window beneath is not
// painted first; one with see-through pixels lets what lies beneath show.
TEST(Wallpapers, OnlyAPictureWithoutSeeThroughPixelsCoversWhatLiesBeneath) {
  QImage halfClear(64, 48, QImage::Format_ARGB32_Premultiplied);
  halfClear.fill(Qt::blue);
  // Columns 0 to 31 become clear and 32 to 63 stay blue. At 64x48 the picture has the 4:3 shape of
  // the 200x150 view, so the border falls at x = 100: the pixel at 10 lies in the clear half, the
  // one at 190 in the blue half.
  for (int y = 0; y < halfClear.height(); ++y)
    for (int x = 0; x < halfClear.width() / 2; ++x) halfClear.setPixel(x, y, qRgba(0, 0, 0, 0));
  const struct {
    const char* name;
    QImage image;
    // The second case has an alpha channel but no clear pixel, so the answer must come from the
    // pixels and not from the image format.
    bool opaque;
  } cases[] = {
      {"a picture without alpha", solid(Qt::blue), true},
      {"a picture with alpha, every pixel opaque", solid(Qt::blue).convertToFormat(QImage::Format_ARGB32), true},
      {"a picture with see-through pixels", halfClear, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    // A red window makes it visible where the wallpaper lets the background through.
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::red);
    window.setPalette(palette);
    window.resize(200, 150);
    auto* wallpaper = new IMBackgroundView(&window);
    wallpaper->setGeometry(window.rect());
    wallpaper->setImage(c.image);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Known once the picture has been scaled to the view.
    const QImage first = window.grab().toImage();
    EXPECT_EQ(wallpaper->testAttribute(Qt::WA_OpaquePaintEvent), c.opaque);
    const QImage shown = window.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(190, 75)), QColor(Qt::blue));
    EXPECT_EQ(QColor(shown.pixel(10, 75)), c.opaque ? QColor(Qt::blue) : QColor(Qt::red));
    // The first rendering may precede the mark and the second follows it; equal images show that
    // the mark does not change what is drawn.
    EXPECT_EQ(shown, first);

    // A new picture is not taken as opaque before it is scaled; no picture never is.
    const QImage green = solid(Qt::green);
    // The same QImage is set twice below. A second solid(Qt::green) would have equal pixels but be
    // a different image.
    wallpaper->setImage(green);
    EXPECT_FALSE(wallpaper->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(QColor(window.grab().toImage().pixel(10, 75)), QColor(Qt::green));
    EXPECT_TRUE(wallpaper->testAttribute(Qt::WA_OpaquePaintEvent));
    // The picture already scaled, set again (a reload), keeps its mark.
    wallpaper->setImage(green);
    EXPECT_TRUE(wallpaper->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(QColor(window.grab().toImage().pixel(10, 75)), QColor(Qt::green));
    // Without a picture the mark must go at once, before painting, or the red window would not be
    // drawn beneath.
    wallpaper->setImage(QImage());
    EXPECT_FALSE(wallpaper->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(QColor(window.grab().toImage().pixel(10, 75)), QColor(Qt::red));
  }
}

TEST(Wallpapers, TwentyBuiltInWallpapers) {
  QWidget sheet;
  auto* grid = new QGridLayout(&sheet);
  for (int i = 0; i < 20; ++i) {
    // Two digits padded with zero: 7 gives wallpaper_07.
    const QString key = QStringLiteral("wallpaper_%1").arg(i, 2, 10, QLatin1Char('0'));
    SCOPED_TRACE(key.toStdString());
    EXPECT_TRUE(chatwallpaper::isBuiltInWallpaperKey(key));
    const QImage image = StyleUtil::getImageByName(key);
    ASSERT_FALSE(image.isNull());
    // The size is compared in logical pixels: at a ratio of 2, 1600x1200 also counts as 800x600.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(800, 600));
    EXPECT_LT(QFileInfo(QStringLiteral(":/images/%1.svg").arg(key)).size(), 12 * 1024);
    auto* cell = new QLabel;
    cell->setPixmap(QPixmap::fromImage(image.scaled(200, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    auto* name = new QLabel(key);
    // Five to a line, each picture with its name in the row below: i = 7 goes to column 2, rows 2
    // and 3. The layout gives the labels to the sheet, which deletes them.
    grid->addWidget(cell, (i / 5) * 2, i % 5);
    grid->addWidget(name, (i / 5) * 2 + 1, i % 5);
  }
  sheet.adjustSize();
  testsupport::saveSnapshot(&sheet, QStringLiteral("im_wallpapers"));
}

}  // namespace
