// The appearance page and its wallpaper chooser against the service emulator: the bubble colour
// (what is shown, stored and sent), the global wallpaper, the reset of every chat's wallpaper,
// the font size, and imports into the wallpaper folder.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "NetworkDrain.h"
#include "OpenAlerts.h"
#include "PagesTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/AppFolders.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/foundation/BVGradientButton.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/settings/pages/ChatWallpaperCollectionViewItem.h"
#include "ui/settings/pages/ChatWallpaperViewController.h"
#include "ui/settings/pages/SettingAppearanceErrors.h"
#include "ui/settings/pages/SettingAppearanceViewController.h"
#include "ui/settings/pages/WallpaperImport.h"

namespace {

using settingstest::Posted;

// Writes a 40 by 30 picture of one colour and hands the path back, so that a call can stand inside
// an import call. The format is passed to the writer by name, not taken from the file name, which
// lets a file without an extension such as wallpaper_03 still be written as a PNG.
QString savePicture(const QString& path, QColor color, const char* format = "PNG") {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(color);
  EXPECT_TRUE(image.save(path, format));
  return path;
}

// Gives the index of the ring that is not hidden, or -1 when all are hidden. It asks isHidden and
// not isVisible, because a child of a page that was never shown counts as not visible even when
// nobody hid it. With two rings up the expectation fails and the later index is returned.
int shownRing(const SettingAppearanceViewController& page) {
  int shown = -1;
  for (int i = 0; i < page.bubbleOptionCircleViewArray().size(); ++i) {
    if (!page.bubbleOptionCircleViewArray().at(i)->isHidden()) {
      EXPECT_EQ(shown, -1) << "one ring at most";
      shown = i;
    }
  }
  return shown;
}

// Empties the documents folder before and after each test, because imports write there and a
// leftover file would change the next key: a different picture named My Photo.png gets
// My%20Photo-2.png when the first name is taken.
class AppearancePageTest : public pagestest::ServicePagesTest {
 protected:
  void SetUp() override {
    pagestest::ServicePagesTest::SetUp();
    // A fatal failure inside the base set-up only leaves that function, so it has to be asked for
    // here before the folder is removed and made again.
    if (HasFatalFailure()) return;
    QDir(platform::AppFolders::documents()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(platform::AppFolders::documents()));
  }
  void TearDown() override {
    QDir(platform::AppFolders::documents()).removeRecursively();
    // The rendering test ends with Burmese selected through this static call, so English is put
    // back for whatever runs next.
    BundleEx::setLanguage(QStringLiteral("en"));
    pagestest::ServicePagesTest::TearDown();
  }
  AccountPreferenceManager& prefs() { return AccountPreferenceManager::instance(); }
  // What the emulator holds for this account after a save, as opposed to lastProfileBody, which
  // gives what the page sent. A missing step on the way yields an empty object and not an error.
  QJsonObject profile() {
    return emulator->control("contacts.state").toObject().value("profiles").toObject().value(accountName).toObject();
  }
  QJsonObject lastProfileBody() {
    return emulator->lastRequest(QStringLiteral("/brisvane/user/%1/profile").arg(pagestest::kUserId))
        .value("json")
        .toObject();
  }
};

// ---- Bubble colour ----

TEST_F(AppearancePageTest, NewAccountShowsTheFirstTypeAndASwatchShowsTheSaveBar) {
  SettingAppearanceViewController page;
  // Fatal on purpose: the clicks below index into this array, and an index past its end would stop
  // the whole program.
  ASSERT_EQ(page.bubbleOptionButtonArray().size(), 18);
  EXPECT_EQ(page.receiverColorTable().size(), 18);
  EXPECT_EQ(page.bubbleColorNumber(), 0);
  EXPECT_EQ(shownRing(page), 0);
  EXPECT_TRUE(page.saveChangeView->isHidden());
  // The lighter types' read mark is the accent blue on this page.
  EXPECT_EQ(page.receiverColorTable().value("Type10").toMap().value("ReadColor"), "34B7FF");
  EXPECT_EQ(page.receiverColorTable().value("Type9").toMap().value("ReadColor"), "FB9700");

  // Choosing changes only the page. The ring moves to 4 and the bar appears, while the stored
  // number is still 0 at the end of the test.
  QTest::mouseClick(page.bubbleOptionButtonArray().at(4), Qt::LeftButton);
  EXPECT_EQ(shownRing(page), 4);
  EXPECT_FALSE(page.saveChangeView->isHidden());
  EXPECT_EQ(page.receiverMessageTextField->palette().color(QPalette::WindowText), QColor("#03071A"));
  // The saved one again hides the bar; nothing was stored.
  QTest::mouseClick(page.bubbleOptionButtonArray().at(0), Qt::LeftButton);
  EXPECT_TRUE(page.saveChangeView->isHidden());
  EXPECT_EQ(prefs().getBubbleColor(accountName), 0);
}

TEST_F(AppearancePageTest, StoredNumberOutsideTheTypesShowsNoRing) {
  // With 18 types the valid numbers are 0 to 17, so 40 matches no ring. The page shows none and
  // does not fall back to the first type.
  prefs().setBubbleColor(40, accountName);
  SettingAppearanceViewController page;
  EXPECT_EQ(shownRing(page), -1);
  // The bar depends on the stored number, not on the first type: 0 hides it when 0 is stored, but
  // here 0 differs from 40 and counts as a change.
  QTest::mouseClick(page.bubbleOptionButtonArray().at(0), Qt::LeftButton);
  EXPECT_FALSE(page.saveChangeView->isHidden());
}

TEST_F(AppearancePageTest, SavingSendsOnlyTheColourAndTellsOpenChats) {
  // This device's cached name and bio may be older than the service's: they are not sent.
  prefs().setDisplayName(QStringLiteral("Old name"), accountName);
  prefs().setStatusMessage(QStringLiteral("Old bio"), accountName);
  SettingAppearanceViewController page;
  // The recorder has to exist before the click, since it can only see what is posted during its
  // lifetime.
  Posted reload(SettingAppearanceViewController::kReloadChatAppearanceNotification);
  QTest::mouseClick(page.bubbleOptionButtonArray().at(7), Qt::LeftButton);
  QTest::mouseClick(page.saveChangeBubbleBtn, Qt::LeftButton);
  // The number is stored and the bar hidden without waiting for the service. The notification
  // comes only after a successful answer, which is why it is waited for below.
  EXPECT_EQ(prefs().getBubbleColor(accountName), 7);
  EXPECT_TRUE(page.saveChangeView->isHidden());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !reload.seen.isEmpty(); }, 10000));
  const QJsonObject body = lastProfileBody();
  // The whole body is compared, so one extra key fails the test. The swatch index is the number
  // sent: button 7 gives 7.
  EXPECT_EQ(body, QJsonObject({{"textBubbleColor", 7}}));
  EXPECT_EQ(profile().value("textBubbleColor").toInt(), 7);
  EXPECT_FALSE(profile().contains("nickname"));
}

// Leaving the page with a colour chosen and not saved asks: Save stores and sends it, Discard
// keeps the saved one. A page left with nothing pending asks nothing.
TEST_F(AppearancePageTest, LeavingWithAnUnsavedColourAsksWhetherToSaveIt) {
  // Alerts earlier tests of this program left up are no answer of this page.
  testsupport::closeAlerts();
  // Both rounds start from a stored 2 and choose 7, so Save must end at 7 and Discard at 2. The
  // recorded requests are cleared each time, or the discard round would find the profile request
  // of the save round.
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "save" : "discard");
    prefs().setBubbleColor(2, accountName);
    emulator->clearRequests();
    Posted reload(SettingAppearanceViewController::kReloadChatAppearanceNotification);
    {
      // The page is destroyed at the end of this block. The checks after it therefore cover what
      // must outlive the page: the stored number, the request still under way and the
      // notification.
      SettingAppearanceViewController page;
      page.show();
      // The page must really be on screen first, because hiding a widget that was never shown
      // delivers no hide event.
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
      QTest::mouseClick(page.bubbleOptionButtonArray().at(7), Qt::LeftButton);
      page.hide();
      ASSERT_EQ(testsupport::openAlerts().size(), 1) << "the chosen colour was dropped without a word";
      PopupAlertViewController* alert = testsupport::openAlerts().first()->contentViewController();
      EXPECT_EQ(alert->alertMsg(), foundation::localized(SettingAppearanceViewController::kSaveChosenBubbleKey));
      EXPECT_EQ(shownRing(page), 2) << "the page shows the saved colour until the answer";
      QTest::mouseClick(save ? alert->yesButton() : alert->noButton(), Qt::LeftButton);
      EXPECT_EQ(shownRing(page), save ? 7 : 2);
    }
    EXPECT_TRUE(testsupport::openAlerts().isEmpty());
    EXPECT_EQ(prefs().getBubbleColor(accountName), save ? 7 : 2);
    if (save) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !reload.seen.isEmpty(); }, 10000));
      EXPECT_EQ(profile().value("textBubbleColor").toInt(), 7);
    } else {
      // This round proves that something did not happen, so pending work is drained first. A
      // request still on its way would otherwise go unnoticed.
      ASSERT_TRUE(testsupport::drainWithNetwork());
      EXPECT_TRUE(emulator->requests(QStringLiteral("/brisvane/user/%1/profile").arg(pagestest::kUserId)).isEmpty());
    }
  }
  // Nothing pending: no question.
  SettingAppearanceViewController page;
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  page.hide();
  EXPECT_TRUE(testsupport::openAlerts().isEmpty());
}

TEST_F(AppearancePageTest, RefusedOrUnreachableSaveKeepsTheColourAndShowsWhy) {
  SettingAppearanceViewController page;
  Posted reload(SettingAppearanceViewController::kReloadChatAppearanceNotification);
  Posted alert(foundation::kPopupNormalAlertNotification);
  refuseCalls();
  page.selectBubbleColorAction(3);
  page.saveBubbleSettings();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !alert.seen.isEmpty(); }, 10000));
  // Only the start is compared, because the error text can carry a number in brackets after it, as
  // in the " (803)" of the error text test.
  EXPECT_TRUE(
      alert.seen.first().userInfo.value("msg").toString().startsWith(foundation::localized("msg_unknown_error")));
  // A refusal does not roll the choice back: the device keeps 3 although the service did not take
  // it.
  EXPECT_EQ(prefs().getBubbleColor(accountName), 3);

  // Destroying the emulator takes the service away, so the second save fails to connect where the
  // first was refused. How such a failure is reported can vary, so three texts are accepted below.
  emulator.reset();
  api::DomainConfig::instance().updateWebDomain();
  page.selectBubbleColorAction(5);
  page.saveBubbleSettings();
  ASSERT_TRUE(QTest::qWaitFor([&] { return alert.seen.size() == 2; }, 20000));
  const QString second = alert.seen.at(1).userInfo.value("msg").toString();
  EXPECT_TRUE(second == foundation::localized("msg_no_network") || second == foundation::localized("msg_timeout") ||
              second.startsWith(foundation::localized("msg_unknown_error")))
      << second.toStdString();
  EXPECT_EQ(prefs().getBubbleColor(accountName), 5);
  // Neither failed save told the open chats, although both changed the stored number.
  EXPECT_TRUE(reload.seen.isEmpty());
}

// A transport error is turned into text by its code: the listed codes give the no-network or
// timeout text, and another code such as -7 gives the general text with the code in brackets.
// Without a transport error the status of the answer decides. Status 1 gives a null string,
// meaning there is nothing to show, and 803 gives the general text with " (803)".
TEST_F(AppearancePageTest, ProfileSaveErrorTexts) {
  const struct {
    qint64 code;
    QString text;
  } cases[] = {{-1009, foundation::localized("msg_no_network")},
               {-1001, foundation::localized("msg_timeout")},
               {-599, foundation::localized("msg_timeout")},
               {-1005, foundation::localized("msg_timeout")},
               {-7, foundation::localized("msg_unknown_error") + " (-7)"}};
  for (const auto& c : cases) {
    platform::Error error;
    error.code = c.code;
    EXPECT_EQ(settingspages::profileSaveErrorText(QJsonValue(), error), c.text) << c.code;
  }
  EXPECT_TRUE(settingspages::profileSaveErrorText(QJsonObject{{"status", 1}}, std::nullopt).isNull());
  EXPECT_EQ(settingspages::profileSaveErrorText(QJsonObject{{"status", 803}}, std::nullopt),
            foundation::localized("msg_unknown_error") + " (803)");
}

// ---- Font size ----

TEST_F(AppearancePageTest, FontSizeMenuOffersFourSizesAndStoresTheChosenOne) {
  {
    SettingAppearanceViewController page;
    EXPECT_EQ(page.selectFontSizeView->text(), foundation::localized("msg_font_size_large"));
    // The caller owns the menu and deletes it below. Each action carries its size as data, and
    // triggering it stores that size, so the fourth one stores 23.
    QMenu* menu = page.fontSizeMenu();
    ASSERT_EQ(menu->actions().size(), 4);
    QList<int> sizes;
    for (QAction* a : menu->actions()) sizes << a->data().toInt();
    EXPECT_EQ(sizes, QList<int>({15, 17, 19, 23}));
    Posted reload(SettingAppearanceViewController::kReloadChatAppearanceNotification);
    menu->actions().at(3)->trigger();
    EXPECT_EQ(InAppSettingManager::getAppFontSize(), 23);
    EXPECT_EQ(reload.seen.size(), 1) << "open chats apply the size at once";
    EXPECT_EQ(page.selectFontSizeView->text(), foundation::localized("msg_font_size_xxlarge"));
    delete menu;
  }
  // 16 is not one of the four sizes, so the label stays empty and does not name the nearest one.
  InAppSettingManager::setAppFontSize(16);
  SettingAppearanceViewController odd;
  EXPECT_TRUE(odd.selectFontSizeView->text().isEmpty());
  // The font size is set without an account name, so it is put back to an offered size and not
  // left at 16.
  InAppSettingManager::setAppFontSize(17);
}

// ---- Global wallpaper and reset ----

TEST_F(AppearancePageTest, ChooserSaveStoresTheGlobalWallpaperAndCancelDoesNot) {
  SettingAppearanceViewController page;
  Posted reload(SettingAppearanceViewController::kReloadChatAppearanceNotification);
  page.selectWallpaperAction();
  ChatWallpaperViewController* chooser = page.wallpaperViewController();
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(page.wallpaperWindowViewController()->isVisible());
  // With nothing stored for the account, the chooser opens on wallpaper_00, which is also the
  // value a reset goes back to.
  EXPECT_EQ(chooser->selectWallpaperKey(), "wallpaper_00");
  EXPECT_FALSE(chooser->showAddButton());
  EXPECT_EQ(chooser->wallpaperKeys(), wallpapers::wallpaperKeys()) << "a built-in key leaves the list";
  // Without the add button a tile's index is its key's index, so tile 5 stands for key 5. With the
  // button shown the tiles move up by one.
  chooser->selectTile(5);
  QTest::mouseClick(chooser->cancelButton, Qt::LeftButton);
  EXPECT_FALSE(page.wallpaperWindowViewController()->isVisible());
  EXPECT_EQ(prefs().getGlobalChatroomBackgroundFileName(accountName), "wallpaper_00");
  EXPECT_TRUE(reload.seen.isEmpty());

  page.selectWallpaperAction();
  // Because the chooser is reused, the pointer taken at the first opening stays good for the later
  // clicks.
  EXPECT_EQ(page.wallpaperViewController(), chooser) << "made once per page";
  chooser->selectTile(5);
  QTest::mouseClick(chooser->saveButton, Qt::LeftButton);
  EXPECT_EQ(prefs().getGlobalChatroomBackgroundFileName(accountName), wallpapers::wallpaperKeys().at(5));
  EXPECT_EQ(reload.seen.size(), 1);
  EXPECT_FALSE(page.wallpaperWindowViewController()->isVisible());
  EXPECT_FALSE(page.defaultBGView->image().isNull());

  // Saving the key already in use still tells the chats.
  page.selectWallpaperAction();
  // No tile is picked this time, so the count going from 1 to 2 comes from the save alone.
  QTest::mouseClick(chooser->saveButton, Qt::LeftButton);
  EXPECT_EQ(reload.seen.size(), 2);
}

TEST_F(AppearancePageTest, ResetClearsEveryChatsWallpaperOnlyWhenConfirmed) {
  const qint64 room = addRoom(addContact("ann"), 0);
  group(77, QJsonArray{});
  inDB([&](database::Connection& db) {
    // The room and the group each get a wallpaper of their own, and the group also gets a name,
    // which shows later that the reset clears the wallpaper column and leaves the rest of the row.
    EXPECT_TRUE(db.executeUpdate("UPDATE ChatRoom SET background_file_name = 'wallpaper_03' WHERE id = ?", {room}));
    EXPECT_TRUE(
        db.executeUpdate("UPDATE GroupInfo SET background_file_name = 'mine.png', group_name = 'Keep' "
                         "WHERE id = 77"));
  });
  prefs().setGlobalChatroomBackgroundFileName(QStringLiteral("wallpaper_07"), accountName);
  // Reads the first column of the first row afresh on each call, so the waits below can poll it.
  // No row gives an invalid value, which reads as 0 or as an empty string.
  const auto column = [&](const QString& sql) {
    QVariant value;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(sql);
      if (rs.next()) value = rs.objectForColumn(0);
    });
    return value;
  };
  SettingAppearanceViewController page;
  page.onResetAllWallPaper();
  ASSERT_NE(settingstest::upAlert(page), nullptr);
  EXPECT_EQ(settingstest::upAlert(page)->alertMsg(), foundation::localized("Reset All Chat Wallpapers") + "?");
  // Answer 1 declines and answer 0 confirms.
  settingstest::answer(page, 1);
  // A confirmed reset writes a little later, so an immediate check would pass even with a wrong
  // write on its way. The pause gives such a write time to land.
  QTest::qWait(200);
  EXPECT_EQ(column("SELECT background_file_name FROM ChatRoom").toString(), "wallpaper_03");
  EXPECT_EQ(prefs().getGlobalChatroomBackgroundFileName(accountName), "wallpaper_07");

  page.onResetAllWallPaper();
  settingstest::answer(page, 0);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return column("SELECT COUNT(*) FROM GroupInfo WHERE background_file_name IS NULL").toInt() == 1; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return column("SELECT COUNT(*) FROM ChatRoom WHERE background_file_name IS NULL").toInt() == 1; }, 5000));
  EXPECT_EQ(column("SELECT group_name FROM GroupInfo WHERE id = 77").toString(), "Keep");
  // The global wallpaper returns to wallpaper_00, while the chats' own columns become NULL.
  EXPECT_EQ(prefs().getGlobalChatroomBackgroundFileName(accountName), "wallpaper_00");
}

// ---- Chooser ----

TEST_F(AppearancePageTest, ChooserKeepsOneKeyThatIsNotBuiltInAtTheFront) {
  ChatWallpaperViewController chooser;
  chooser.setShowAddButton(true);
  chooser.setShowResetView(true);
  // The add button takes tile 0, so key n sits on tile n + 1, and the 21 built-in keys make 22
  // tiles.
  ASSERT_EQ(chooser.tiles().size(), 22);
  EXPECT_TRUE(chooser.tiles().at(0)->isAddButton());
  EXPECT_EQ(chooser.tiles().at(1)->wallpaperKey(), "wallpaper_default");
  EXPECT_TRUE(chooser.tiles().at(1)->isWhiteTile());
  // Until a key is given no tile counts as chosen, and the default row carries the tick instead.
  EXPECT_EQ(chooser.selectWallpaperNumber(), ChatWallpaperViewController::kNotFound);
  EXPECT_EQ(chooser.resetCheckImageName(), "button_control_checkbox_on");

  // A key that is not built in goes to the front and pushes the others back by one: the list grows
  // from 21 to 22 and wallpaper_default moves from index 0 to 1.
  chooser.setDefaultWallpaperKey(QStringLiteral("server-key-1"));
  EXPECT_EQ(chooser.wallpaperKeys().first(), "server-key-1");
  EXPECT_EQ(chooser.wallpaperKeys().size(), 22);
  EXPECT_EQ(chooser.selectWallpaperNumber(), 0);
  EXPECT_TRUE(chooser.tiles().at(1)->isCurrent());
  EXPECT_EQ(chooser.resetCheckImageName(), "button_control_checkbox_off");
  chooser.setSelectWallpaperKey(QStringLiteral("wallpaper_default"));
  EXPECT_EQ(chooser.selectWallpaperNumber(), 1);

  // The second such key replaces the first one. If they piled up, the list after its first entry
  // would no longer equal the built-in keys.
  chooser.setDefaultWallpaperKey(QStringLiteral("server-key-2"));
  EXPECT_EQ(chooser.wallpaperKeys().first(), "server-key-2");
  EXPECT_EQ(chooser.wallpaperKeys().mid(1), wallpapers::wallpaperKeys());

  // The default row ticks and leaves no tile marked; a tile afterwards unticks it.
  chooser.onResetCheckBtn();
  EXPECT_EQ(chooser.selectWallpaperKey(), "");
  EXPECT_EQ(chooser.resetCheckImageName(), "button_control_checkbox_on");
  for (ChatWallpaperCollectionViewItem* tile : chooser.tiles()) EXPECT_FALSE(tile->isCurrent());
  // Tile 3 is key 2 because of the add button in front.
  QTest::mouseClick(chooser.tiles().at(3), Qt::LeftButton);
  EXPECT_EQ(chooser.selectWallpaperKey(), chooser.wallpaperKeys().at(2));
  EXPECT_EQ(chooser.resetCheckImageName(), "button_control_checkbox_off");
}

TEST_F(AppearancePageTest, ImportedPicturesGetUniquePlainNamesInsideTheFolder) {
  QTemporaryDir source;
  ASSERT_TRUE(source.isValid());
  QDir(source.path()).mkpath("a");
  QDir(source.path()).mkpath("b");
  const QString first = savePicture(source.filePath("a/My Photo.png"), Qt::red);
  const QString second = savePicture(source.filePath("b/My Photo.png"), Qt::blue);
  // Same name, colour and format as the first picture, so the bytes agree too. That separates a
  // repeated picture, which keeps its key, from a mere clash of names, which gets a new one.
  const QString same = savePicture(source.filePath("My Photo.png"), Qt::red);

  const auto k1 = wallpapers::importWallpaperFile(first);
  ASSERT_TRUE(k1);
  // The key is also the literal file name on disk: the space is stored as %20 and is not decoded
  // when the file is looked up.
  EXPECT_EQ(*k1, "My%20Photo.png");
  EXPECT_TRUE(QFile::exists(QDir(platform::AppFolders::documents()).filePath("My%20Photo.png")));
  // Another picture under the same name does not overwrite or borrow the first one's file.
  const auto k2 = wallpapers::importWallpaperFile(second);
  ASSERT_TRUE(k2);
  // The number goes before the extension. A name without one gets it at the end, as with
  // wallpaper_03-2 below.
  EXPECT_EQ(*k2, "My%20Photo-2.png");
  // PNG keeps colours exactly, so one pixel tells which picture a key leads to. Red under the
  // first key shows that the second import did not overwrite it.
  EXPECT_EQ(wallpapers::wallpaperImage(*k1).pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(wallpapers::wallpaperImage(*k2).pixelColor(0, 0), QColor(Qt::blue));
  // The same bytes again keep their key.
  EXPECT_EQ(wallpapers::importWallpaperFile(same), k1);
  // A built-in name is never taken by a file; hidden names lose their dots.
  EXPECT_EQ(wallpapers::importWallpaperFile(savePicture(source.filePath("wallpaper_03"), Qt::green, "PNG")),
            "wallpaper_03-2");
  EXPECT_EQ(wallpapers::importWallpaperFile(savePicture(source.filePath(".hidden.png"), Qt::green)), "hidden.png");
  // Not a picture of the four kinds: nothing is copied.
  QFile text(source.filePath("note.png"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture");
  text.close();
  // The name ends in .png but the content is text, so the extension alone does not get a file in.
  EXPECT_EQ(wallpapers::importWallpaperFile(text.fileName()), std::nullopt);
  EXPECT_FALSE(QFile::exists(QDir(platform::AppFolders::documents()).filePath("note.png")));
  const QString bmp = savePicture(source.filePath("pic.bmp"), Qt::gray, "BMP");
  EXPECT_EQ(wallpapers::importWallpaperFile(bmp), "pic.bmp");
}

TEST_F(AppearancePageTest, KeysNeverReachOutsideTheWallpaperFolder) {
  QTemporaryDir outside;
  const QString picture = savePicture(outside.filePath("secret.png"), Qt::red);
  const QString link = QDir(platform::AppFolders::documents()).filePath("link.png");
  // The link lies inside the folder under a plain name while its target lies outside, so the key's
  // text alone cannot show where it leads.
  ASSERT_TRUE(QFile::link(picture, link));
  // The absolute path and the link both lead to a picture that exists and can be read, so an empty
  // image for them means the key was turned down.
  for (const QString& key : {QStringLiteral("../secret.png"), picture, QStringLiteral("link.png")}) {
    EXPECT_TRUE(wallpapers::wallpaperImage(key).isNull()) << key.toStdString();
    // The tile is checked as well as the loading function, because it is given the key directly
    // and shows the picture itself.
    ChatWallpaperCollectionViewItem tile;
    tile.setWallpaperKey(key);
    EXPECT_TRUE(tile.image().isNull()) << key.toStdString();
  }
}

TEST_F(AppearancePageTest, ChooserImportAddsThePictureOrHandsItToTheOwner) {
  QTemporaryDir source;
  ChatWallpaperViewController chooser;
  chooser.setShowAddButton(true);
  chooser.importFile(savePicture(source.filePath("one.jpg"), Qt::red, "JPEG"));
  EXPECT_EQ(chooser.selectWallpaperKey(), "one.jpg");
  EXPECT_EQ(chooser.wallpaperKeys().first(), "one.jpg");
  // Tile 1 is the first key, since the add button is shown.
  EXPECT_FALSE(chooser.tiles().at(1)->image().isNull());
  chooser.importFile(savePicture(source.filePath("two.png"), Qt::blue));
  EXPECT_EQ(chooser.wallpaperKeys().first(), "two.png");
  EXPECT_EQ(chooser.wallpaperKeys().mid(1), wallpapers::wallpaperKeys()) << "built-ins never move";

  // An owner taking the picture gets it; the chooser keeps nothing.
  ChatWallpaperViewController board;
  QImage handed;
  // Setting this callback makes the board an owner's chooser: importFile passes the loaded picture
  // on, adds no key and copies no file into the folder.
  board.delegate.onAddFromImageSelectDone = [&](ChatWallpaperViewController*, const QImage& image) { handed = image; };
  board.importFile(savePicture(source.filePath("cover.png"), Qt::green));
  EXPECT_EQ(handed.size(), QSize(40, 30));
  EXPECT_EQ(board.wallpaperKeys(), wallpapers::wallpaperKeys());
  EXPECT_FALSE(QFile::exists(QDir(platform::AppFolders::documents()).filePath("cover.png")));
}

TEST_F(AppearancePageTest, PagesRenderInEnglishAndBurmese) {
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("my")}) {
    BundleEx::setLanguage(language);
    // The page is built anew after the language is set, so its texts are looked up in that
    // language.
    SettingAppearanceViewController page;
    page.resize(600, 720);
    // Colour 2 differs from the stored 0, so the picture also shows the save bar.
    page.selectBubbleColorAction(2);
    testsupport::saveSnapshot(&page, "settings_appearance_" + language);
    // Burmese letters stack above and below the line, so a height that fits English could cut them
    // off. The label must be at least as tall as its own text asks for.
    EXPECT_GE(page.chatBubbleTitleTextField->height(), page.chatBubbleTitleTextField->sizeHint().height());
    ChatWallpaperViewController chooser;
    chooser.setShowAddButton(true);
    chooser.setShowResetView(true);
    chooser.setDefaultWallpaperKey(QStringLiteral("wallpaper_05"));
    chooser.resize(chooser.sizeHint().width(), 560);
    testsupport::saveSnapshot(&chooser, "settings_wallpaper_chooser_" + language);
  }
}

}  // namespace
