/*
 * Drives a whole gallery through its buttons, keys and mouse and reads the result back from its
 * widgets. Most tests hand it post files through showFiles; those on captions, rooms, animation
 * and long lists hand it chat messages through setChatArray instead, with the pictures written to
 * the media folder first. Loading may finish after the call that chose an item, so picture checks
 * spin until the image arrives, while selection, zoom and button state are read straight after the
 * call. Picture sizes serve as identity: two items of different size tell which one is on screen.
 */
#include "GalleryWindowFixture.h"
#include "ui/gallery/GalleryThumbnailView.h"

namespace {

using gallerytest::GalleryWindowTest;

// The cases share one gallery, so the buttons must follow each new list and index and not keep the
// state of the case before. With 3 items at index 1 there is a neighbour on both sides and both
// show; with 2 items at index 0 only next does.
TEST_F(GalleryWindowTest, PreviousAndNextShowOnlyWhereThereIsAnItemToGoTo) {
  struct Case {
    int count;
    qint64 index;
    bool previous;
    bool next;
  };
  for (const Case& c :
       QList<Case>{{1, 0, false, false}, {2, 0, false, true}, {2, 1, true, false}, {3, 1, true, true}}) {
    QList<posts::PostFilePtr> files;
    for (int i = 0; i < c.count; ++i) files << file(QStringLiteral("f%1").arg(i), QStringLiteral("p.jpg"), Qt::gray);
    showFiles(files, c.index);
    // isVisible() is true only when the ancestors are shown as well, so the checks come after
    // showFiles.
    EXPECT_EQ(gallery->previousButton()->isVisible(), c.previous) << c.count << " items at " << c.index;
    EXPECT_EQ(gallery->nextButton()->isVisible(), c.next) << c.count << " items at " << c.index;
  }
}

TEST_F(GalleryWindowTest, AnIndexOutsideTheListChangesNothing) {
  // With no items yet, even index 0 is outside the list; the call must be harmless and leave the
  // index at its initial 0.
  gallery->setSelectedIndex(0);
  EXPECT_EQ(gallery->selectedIndex(), 0);
  showFiles({file(QStringLiteral("a"), QStringLiteral("a.jpg"), Qt::red),
             file(QStringLiteral("b"), QStringLiteral("b.jpg"), Qt::blue)},
            1);
  // With two items the valid range is 0 to 1: -1 lies just below it, 2 just past its end and 50
  // far past. The selection stands at 1, so a fall back to the first item would show.
  for (qint64 index : {qint64(-1), qint64(2), qint64(50)}) {
    gallery->setSelectedIndex(index);
    EXPECT_EQ(gallery->selectedIndex(), 1);
  }
}

// Five items, starting at 2. Right gives 3, Left gives 2, Control with Right jumps to the last, 4,
// where another Right has nowhere to go. Control with Left jumps to the first, 0.
TEST_F(GalleryWindowTest, KeysMoveThroughTheItemsAndEscCloses) {
  QList<posts::PostFilePtr> files;
  for (int i = 0; i < 5; ++i) files << file(QStringLiteral("k%1").arg(i), QStringLiteral("k.jpg"), Qt::gray);
  showFiles(files, 2);
  // A click on the strip leaves the keys with the gallery.
  QTest::mouseClick(gallery->bottomCollectionView()->viewport(), Qt::LeftButton, {},
                    gallery->bottomCollectionView()->rowRect(2).center());
  int closes = 0;
  // Counts requests and closes nothing, so the gallery stays alive for the checks after Escape.
  gallery->closeWindow = [&closes] { ++closes; };
  key(Qt::Key_Right);
  EXPECT_EQ(gallery->selectedIndex(), 3);
  key(Qt::Key_Left);
  EXPECT_EQ(gallery->selectedIndex(), 2);
  // Qt reports the Command key as ControlModifier on macOS, so the same chord is tested on each
  // platform.
  key(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(gallery->selectedIndex(), 4);
  key(Qt::Key_Right);
  EXPECT_EQ(gallery->selectedIndex(), 4);
  // The added Shift makes it another chord: it neither jumps to the first item nor steps back by
  // one.
  key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(gallery->selectedIndex(), 4);
  key(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(gallery->selectedIndex(), 0);
  // Checked before Escape, so that a close caused by one of the moves, such as the one past the
  // end, is not mistaken for Escape's.
  EXPECT_EQ(closes, 0);
  key(Qt::Key_Escape);
  EXPECT_EQ(closes, 1);
}

TEST_F(GalleryWindowTest, ZoomStaysBetweenOneAndFiveAndANewPictureStartsAtOne) {
  showFiles({file(QStringLiteral("z1"), QStringLiteral("z1.jpg"), Qt::darkGreen),
             file(QStringLiteral("z2"), QStringLiteral("z2.jpg"), Qt::darkRed)});
  // The rectangle checks further down need a loaded picture, since an empty view has nothing to
  // drag.
  ASSERT_TRUE(pictureShown());
  EXPECT_FALSE(gallery->zoomOutBtn()->isEnabled());
  // More clicks than the range has room for, so the result must be exactly the limit, 5, with the
  // button for going further disabled.
  for (int i = 0; i < 6; ++i) gallery->zoomInBtnClick();
  EXPECT_EQ(gallery->magnification(), 5);
  EXPECT_FALSE(gallery->zoomInBtn()->isEnabled());
  EXPECT_TRUE(gallery->zoomOutBtn()->isEnabled());
  // Dragged while magnified, the picture moves but never leaves the view's middle uncovered.
  const QRectF before = gallery->mainImageView()->imageRect();
  // From x 300 to x 5000 the drag asks for 4700 pixels in a window 900 wide. The left edge must
  // move to the right but stop at 0 or before it; a positive value would mean a bare strip at the
  // left of the view.
  QTest::mousePress(gallery->mainImageView(), Qt::LeftButton, {}, QPoint(300, 300));
  QTest::mouseMove(gallery->mainImageView(), QPoint(5000, 300));
  QTest::mouseRelease(gallery->mainImageView(), Qt::LeftButton, {}, QPoint(5000, 300));
  const QRectF after = gallery->mainImageView()->imageRect();
  EXPECT_GT(after.left(), before.left());
  EXPECT_LE(after.left(), 0);
  // Leaves the first picture at magnification 5, so the 1 read next can only come from the change
  // of item.
  gallery->nextButtonClick();
  EXPECT_EQ(gallery->magnification(), 1);
  EXPECT_FALSE(gallery->zoomOutBtn()->isEnabled());
  // Calls the handler directly, past the disabled button, so the lower limit has to hold in the
  // handler too.
  gallery->zoomOutBtnClick();
  EXPECT_EQ(gallery->magnification(), 1);
}

// The play mark and the zoom lock belong to the item shown and not to the gallery: the same
// gallery moves from a video to a picture and both must change with it.
TEST_F(GalleryWindowTest, AVideoShowsItsPlayMarkAndIsNotMagnified) {
  showFiles(
      {video(QStringLiteral("v1"), Qt::darkBlue), file(QStringLiteral("p1"), QStringLiteral("p1.png"), Qt::gray)});
  // video() stores a picture under both of its ids, so one arrives whichever id the gallery asks
  // for.
  ASSERT_TRUE(pictureShown());
  EXPECT_TRUE(gallery->isVideo());
  EXPECT_TRUE(gallery->videoPlayImageView()->isVisible());
  // Called directly although the button is disabled; the magnification must still stay at 1.
  gallery->zoomInBtnClick();
  EXPECT_EQ(gallery->magnification(), 1);
  EXPECT_FALSE(gallery->zoomInBtn()->isEnabled());
  gallery->nextButtonClick();
  EXPECT_FALSE(gallery->isVideo());
  EXPECT_FALSE(gallery->videoPlayImageView()->isVisible());
  // One step from 1 gives 2, which shows that the lock went away with the video.
  gallery->zoomInBtnClick();
  EXPECT_EQ(gallery->magnification(), 2);
}

// Hiding sets the flag, takes the strip's height from 93 to 0 and hides its view; the three are
// checked together because the layout and the button depend on them agreeing.
TEST_F(GalleryWindowTest, TheStripHidesAndNewFilesBringItBack) {
  const auto files = QList<posts::PostFilePtr>{file(QStringLiteral("s1"), QStringLiteral("s1.jpg"), Qt::gray)};
  showFiles(files);
  EXPECT_EQ(gallery->stripHeight(), 93);
  gallery->hideThumbnailButtonClick();
  EXPECT_TRUE(gallery->isHide());
  EXPECT_EQ(gallery->stripHeight(), 0);
  EXPECT_FALSE(gallery->bottomCollectionView()->isVisible());
  // The same list again: it is the call that brings the strip back, not a difference in the files.
  gallery->setPostFiles(files);
  EXPECT_FALSE(gallery->isHide());
  EXPECT_EQ(gallery->stripHeight(), 93);
}

// An answer must be matched with the item chosen when it arrives, not with the one chosen when it
// was asked for. The pictures are 100 by 100 and 200 by 50, so the size on screen names the item.
TEST_F(GalleryWindowTest, AQuickMoveNeverLeavesTheEarlierPictureOnScreen) {
  // The first fetch answers only after the second item is chosen.
  std::function<void()> late;
  // Replaces the fixture's fetch before showFiles, because choosing the first item already starts
  // a fetch. It ignores the thumbnail flag and serves the same bytes for both kinds.
  gallery::services().postFileData = [this, &late](const posts::PostFilePtr& f, bool, auto done) {
    const QByteArray bytes = stored.value(f->objectID);
    // Only the first request for this id is held back. Once late is set, further requests for it
    // are answered at once.
    if (f->objectID == QStringLiteral("slow") && !late) {
      // Holds copies of the callback and the bytes, since both are used after this fetch has
      // returned.
      late = [done, bytes] { done(bytes); };
      return;
    }
    done(bytes);
  };
  showFiles({file(QStringLiteral("slow"), QStringLiteral("slow.jpg"), Qt::red, QSize(100, 100)),
             file(QStringLiteral("fast"), QStringLiteral("fast.jpg"), Qt::blue, QSize(200, 50))});
  gallery->nextButtonClick();
  ASSERT_TRUE(pictureShown());
  // Without a held answer the rest would pass without testing anything.
  ASSERT_TRUE(late);
  late();
  // Runs whatever the late answer queued, so a picture replaced one turn later is caught as well.
  testsupport::drain();
  EXPECT_EQ(gallery->mainImageView()->image().size(), QSize(200, 50));
}

// The grid is a page over the same list, so a click there must do two things: select the item and
// leave the page.
TEST_F(GalleryWindowTest, TheGridChoosesAnItemAndReturnsToThePicture) {
  showFiles({file(QStringLiteral("g1"), QStringLiteral("g1.jpg"), Qt::gray),
             file(QStringLiteral("g2"), QStringLiteral("g2.jpg"), Qt::gray),
             file(QStringLiteral("g3"), QStringLiteral("g3.jpg"), Qt::gray)});
  gallery->showMenuPage(true);
  ASSERT_TRUE(gallery->menuPageShown());
  GalleryThumbnailView* grid = gallery->menuCollectionView();
  // Row 2 is the third item. The rectangle is checked before the click, because the centre of an
  // invalid one would point nowhere useful.
  const QRect third = grid->rowRect(2);
  ASSERT_TRUE(third.isValid());
  // Sent to the viewport, which is the widget that receives the mouse in a scroll area and whose
  // coordinates rowRect uses.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_FALSE(gallery->menuPageShown());
  EXPECT_EQ(gallery->selectedIndex(), 2);
}

// The click that brings a window forward should not also open the picture under it. The same call
// is made twice, during the pause and after it, so the second proves that the file could be opened
// and that the pause held back the first.
TEST_F(GalleryWindowTest, ClicksRightAfterTheWindowComesToTheFrontOpenNothing) {
  const QString path =
      writeMedia(QStringLiteral("local.jpg"), gallerytest::pngBytes(gallerytest::picture(QSize(30, 30), Qt::gray)));
  auto local = file(QStringLiteral("l1"), QStringLiteral("l1.jpg"), Qt::gray);
  // A picture already on disk, so opening it needs no fetch and the path handed to openFile can be
  // compared.
  local->localURL = QUrl::fromLocalFile(path);
  showFiles({local});
  gallery->becomeMainWindow();
  gallery->openFileInMac();
  // Gives a queued open the chance to run before the list is found empty.
  testsupport::drain();
  EXPECT_TRUE(opened.isEmpty());
  ASSERT_TRUE(testsupport::spinUntil([this] { return !gallery->clicksDisabled(); }, 2000));
  gallery->openFileInMac();
  ASSERT_TRUE(testsupport::spinUntil([this] { return !opened.isEmpty(); }));
  EXPECT_EQ(opened.first(), path);
}

}  // namespace

namespace {

// Three messages that differ only in their caption: 40 lines are cut off at the limit of 200, one
// line takes a small height, and no caption takes none.
TEST_F(GalleryWindowTest, TheCaptionAreaFollowsTheCaptionUpToTwoHundred) {
  writeMedia(QStringLiteral("c.png"), gallerytest::pngBytes(gallerytest::picture(QSize(40, 40), Qt::gray)));
  QStringList lines;
  for (int i = 0; i < 40; ++i) lines << QStringLiteral("line %1").arg(i);
  const auto withCaption = [this](const QString& caption) {
    QJsonObject payload{{QStringLiteral("image_path"), QStringLiteral("c.png")}};
    // A null caption leaves the key out of the payload altogether, which is how a message without
    // a caption is stored here.
    if (!caption.isNull()) payload.insert(QStringLiteral("msg"), caption);
    return photoMessage(payload);
  };
  gallery->setChatArray(
      {withCaption(lines.join(QLatin1Char('\n'))), withCaption(QStringLiteral("One line")), withCaption(QString())});
  gallery->setSelectedIndex(0);
  gallery->show();
  EXPECT_EQ(gallery->captionHeight(), 200);
  gallery->nextButtonClick();
  // A range and not a number, because the height of one line depends on the font of the machine.
  EXPECT_GT(gallery->captionHeight(), 10);
  EXPECT_LT(gallery->captionHeight(), 60);

  gallery->nextButtonClick();
  EXPECT_EQ(gallery->captionHeight(), 0);
  // One click on the picture shows the message panel, a second hides it.
  const bool shown = gallery->chatMessageInfoView()->isVisible();
  gallery->singleClickImg();
  // Compared with the state before the click, so the test does not depend on whether the panel
  // starts shown.
  EXPECT_NE(gallery->chatMessageInfoView()->isVisible(), shown);
  gallery->singleClickImg();
  EXPECT_EQ(gallery->chatMessageInfoView()->isVisible(), shown);
}

// Post files have no chat message behind them, so the click that toggles the panel for messages
// has nothing to show here.
TEST_F(GalleryWindowTest, OneClickInFileModeLeavesTheMessagePanelHidden) {
  showFiles({file(QStringLiteral("o1"), QStringLiteral("o1.jpg"), Qt::gray)});
  gallery->singleClickImg();
  EXPECT_FALSE(gallery->chatMessageInfoView()->isVisible());
}

}  // namespace

#include "core/foundation/NotificationNames.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Tag.h"
#include "platform/NotificationCenter.h"

namespace {

TEST_F(GalleryWindowTest, GoingToTheChatRoomIsOfferedOutsideBroadcastListsAndNamesRoomAndMessage) {
  writeMedia(QStringLiteral("g.png"), gallerytest::pngBytes(gallerytest::picture(QSize(40, 40), Qt::gray)));
  const auto message = photoMessage({{QStringLiteral("image_path"), QStringLiteral("g.png")}});
  gallery->setChatArray({message});
  // A Tag stands for a broadcast list, which has no single chat room to go to.
  gallery->setRoomInfo(chatlist::ChatListRow(std::make_shared<Tag>()));
  gallery->setSelectedIndex(0);
  gallery->show();
  EXPECT_FALSE(gallery->goToChatroomBtn()->isVisible());
  auto room = std::make_shared<ChatRoom>();
  room->setID(7);
  // Set while the gallery is on screen: the button has to follow the new room at once, without a
  // new selection.
  gallery->setRoomInfo(chatlist::ChatListRow(room));
  EXPECT_TRUE(gallery->goToChatroomBtn()->isVisible());

  QVariantMap posted;
  // The notification carries a map with the room and the message; it is copied out here and
  // examined after the click.
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kGoToChatroomNotification, QVariant(), nullptr,
      [&posted](const platform::Notification& n) { posted = n.object.toMap(); });
  gallery->goToChatroomButtonClick();
  // Removed straight away, since the observer writes to a local that ends with the test.
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  // Shared pointers are compared, so it must be the very room and message the gallery was given
  // and not equal copies.
  EXPECT_EQ(posted.value(QStringLiteral("room")).value<ChatRoomPtr>(), room);
  EXPECT_EQ(posted.value(QStringLiteral("chat")).value<gallery::RowPtr>(), message);
}

}  // namespace

#include "TestPictures.h"

namespace {

TEST_F(GalleryWindowTest, AnAnimatedPicturePlaysItsFramesAndAStillOneDoesNot) {
  writeMedia(QStringLiteral("moving.gif"), testpictures::makeGif(16, 12, {Qt::red, Qt::green, Qt::blue}, 2));
  writeMedia(QStringLiteral("still.png"), gallerytest::pngBytes(gallerytest::picture(QSize(16, 12), Qt::gray)));
  gallery->setChatArray({photoMessage({{QStringLiteral("gif_path"), QStringLiteral("moving.gif")}}),
                         photoMessage({{QStringLiteral("image_path"), QStringLiteral("still.png")}})});
  gallery->setSelectedIndex(0);
  gallery->show();
  ASSERT_TRUE(testsupport::spinUntil([this] { return gallery->mainImageView()->animating(); }));
  // The middle of a 16 by 12 frame. Whichever frame is up when it is read, a different colour
  // there later means that the frames advance; no particular starting frame is assumed.
  const QColor first = gallery->mainImageView()->image().pixelColor(8, 6);
  ASSERT_TRUE(testsupport::spinUntil([&] { return gallery->mainImageView()->image().pixelColor(8, 6) != first; }));
  gallery->nextButtonClick();
  ASSERT_TRUE(testsupport::spinUntil([this] { return !gallery->mainImageView()->image().isNull(); }));
  testsupport::drain();
  // The movie has to stop with the change of item, or its frames would go on replacing the still
  // picture.
  EXPECT_FALSE(gallery->mainImageView()->animating());
}

}  // namespace

namespace {

using gallerytest::GalleryWindowTest;
using gallerytest::picture;
using gallerytest::pngBytes;

// A room of 3000 photos, to show that the work done follows what is on screen and not the length
// of the list. Message i names p followed by i as both picture and thumbnail and has global id
// 10000 + i, so row 150 is p150.png with id 10150.
class GalleryManyPhotosTest : public GalleryWindowTest {
 protected:
  static constexpr int kPhotos = 3000;
  void SetUp() override {
    GalleryWindowTest::SetUp();
    if (HasFatalFailure()) return;
    // Photos 150 and 151 are on disk, each of its own size; the others are fetched (and fail here).
    writeMedia(QStringLiteral("p150.png"), pngBytes(picture(QSize(120, 90), Qt::red)));
    writeMedia(QStringLiteral("p151.png"), pngBytes(picture(QSize(90, 120), Qt::blue)));
    for (int i = 0; i < kPhotos; ++i)
      records << photoMessage({{QStringLiteral("image_path"), QStringLiteral("p%1.png").arg(i)},
                               {QStringLiteral("thumb_path"), QStringLiteral("p%1.png").arg(i)}},
                              QStringLiteral("bob"), 0, 10000 + i);
  }
  // Counts the rows whose item exists, by asking about each row of the list.
  int itemsMade() const {
    int made = 0;
    for (int row = 0; row < kPhotos; ++row) made += gallery->itemMade(row) ? 1 : 0;
    return made;
  }
  // Only 120 by 90 for row 150 and 90 by 120 for row 151 can appear, as no other file is written.
  bool showing(QSize size) {
    return testsupport::spinUntil([&] { return gallery->mainImageView()->image().size() == size; });
  }
  QList<gallery::RowPtr> records;
};

TEST_F(GalleryManyPhotosTest, OnlyTheItemShownAndItsNeighboursAreMadeAndNoPathIsResolvedOnTheGuiThread) {
  gallery->setChatArray(records);
  gallery->setSelectedIndex(150);
  EXPECT_EQ(gallery->dataCount(), kPhotos);
  // Rows 149, 150 and 151, counted before the window is shown and so before the strip paints.
  EXPECT_EQ(itemsMade(), 3);
  for (const qint64 row : {149, 150, 151}) {
    ASSERT_TRUE(gallery->itemMade(row)) << row;
    // No event loop has run since the selection, so paths already resolved here would have been
    // resolved inside the call, on the GUI thread.
    EXPECT_FALSE(gallery->itemAt(row)->pathsResolved()) << row;
  }
  gallery->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery));
  ASSERT_TRUE(showing(QSize(120, 90)));
  // The strip made the items of the cells it painted, not the room's.
  ASSERT_TRUE(testsupport::spinUntil([this] { return !gallery->itemAt(150)->thumbImage.isNull(); }));
  EXPECT_GT(itemsMade(), 3);
  // A loose bound: the number of painted cells depends on the layout, but it must stay far below
  // 3000.
  EXPECT_LT(itemsMade(), 60);
  // The neighbour's paths were ready before it was chosen.
  EXPECT_TRUE(gallery->itemAt(151)->pathsResolved());
  gallery->nextButtonClick();
  ASSERT_TRUE(showing(QSize(90, 120)));
  EXPECT_EQ(gallery->selectedIndex(), 151);
  EXPECT_TRUE(gallery->previousButton()->isVisible());
  EXPECT_TRUE(gallery->nextButton()->isVisible());
}

// Two ways in which an answer can come too late: the user has moved on, or the gallery no longer
// exists. Neither may change the picture or reach the deleted widget.
TEST_F(GalleryManyPhotosTest, AnAnswerForAnItemLeftOrAGalleryGoneIsDropped) {
  gallery->setChatArray(records);
  gallery->setSelectedIndex(151);
  gallery->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery));
  ASSERT_TRUE(showing(QSize(90, 120)));
  // Far away and back before its paths are there: its failed fetch leaves the picture alone.
  gallery->setSelectedIndex(2000);
  // Still unresolved, so the selection moves back while the work for row 2000 is under way.
  EXPECT_FALSE(gallery->itemAt(2000)->pathsResolved());
  gallery->setSelectedIndex(151);
  // Lets the pending answers for row 2000 arrive while 151 is chosen.
  testsupport::drain();
  EXPECT_EQ(gallery->mainImageView()->image().size(), QSize(90, 120));
  // Row 2000 has no file and its download is answered with an error; that failure belongs to an
  // item no longer shown and must not mark the gallery as expired.
  EXPECT_FALSE(gallery->isExpired());
  // Chosen, and the gallery closed while the paths resolve.
  gallery->setSelectedIndex(2500);
  // The QPointer becomes null here, which also keeps TearDown from deleting twice. The drain after
  // it delivers the answers that were still on their way.
  delete gallery.data();
  testsupport::drain();
  EXPECT_TRUE(gallery.isNull());
}

}  // namespace
