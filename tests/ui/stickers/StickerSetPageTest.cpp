// The sticker picker page against alice's servicer: the tab list and its labels, the painted grid
// with reused cells, still, animated and custom pictures, animation only while shown, the
// preview and sending from it, and the history order that follows.
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "FileWorkWatch.h"
#include "PickerFixture.h"
#include "core/foundation/NotificationNames.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/FrameClock.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/stickers/StickerBottomBarItem.h"

namespace pickertest {
namespace {

QPoint centreOf(StickerSetPageViewController& page, int index) {
  return page.contentCollectionView()->itemRect(index).center();
}

bool tabsShowIcons(StickerSetPageViewController& page) {
  for (StickerCollectionItem* item : page.bottomTabCollectionView()->visibleItems())
    if (qobject_cast<StickerBottomBarItem*>(item)->image.isNull()) return false;
  return page.bottomTabCollectionView()->visibleItems().size() == page.bottomTabCollectionView()->numberOfItems();
}

void hover(StickerSetPageViewController& page, const QPoint& pos) {
  QTest::mouseMove(page.contentCollectionView()->viewport(), pos);
  QMouseEvent move(QEvent::MouseMove, pos, page.contentCollectionView()->viewport()->mapToGlobal(pos), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(page.contentCollectionView()->viewport(), &move);
}

TEST_F(PickerTest, TabsStartWithTheHistoryAndItsLabelFollowsTheSelection) {
  startServicer({});
  auto page = shownPage();
  ASSERT_EQ(page->stickerSets().size(), 3);
  EXPECT_EQ(page->stickerSets().first()->type, stickers::kHistoryType);
  EXPECT_EQ(page->bottomTabCollectionView()->numberOfItems(), 3);
  // The empty history is selected: its label shows, the grid is empty.
  EXPECT_EQ(page->tabSelectIndex(), 0);
  EXPECT_TRUE(page->noRecordLabel()->isVisible());
  EXPECT_EQ(page->noRecordLabel()->text(), QString::fromUtf8("You haven’t sent any stickers yet."));
  EXPECT_EQ(page->contentCollectionView()->numberOfItems(), 0);
  EXPECT_EQ(page->bottomTabCollectionView()->selectedIndex(), 0);
  // Custom mode shows the custom stickers, without the history's label across them.
  page->useCustomStickerMode(true);
  EXPECT_FALSE(page->noRecordLabel()->isVisible());
  page->useCustomStickerMode(false);
  EXPECT_TRUE(page->noRecordLabel()->isVisible());

  // Choosing a set's tab in the strip shows that set and hides the label.
  const QPoint tab = page->bottomTabCollectionView()->itemRect(1).center();
  QTest::mouseClick(page->bottomTabCollectionView()->viewport(), Qt::LeftButton, {}, tab);
  EXPECT_EQ(page->tabSelectIndex(), 1);
  EXPECT_FALSE(page->noRecordLabel()->isVisible());
  EXPECT_EQ(page->contentCollectionView()->numberOfItems(), kStillCount);
  auto* selected = qobject_cast<StickerBottomBarItem*>(page->bottomTabCollectionView()->itemAt(1));
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->hilightColor(), QColor(0, 0, 0, 0x1A));
  auto* other = qobject_cast<StickerBottomBarItem*>(page->bottomTabCollectionView()->itemAt(0));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->hilightColor().alpha(), 0);
  // The sets' tabs show their tab pictures, the history its icon.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !selected->image.isNull(); }));
  EXPECT_FALSE(other->image.isNull());

  // A set opened from a sticker message: its index plus one, selected once the list loads again.
  page->setTabSelectIndex(2);
  page->setHistory(servicer->history(), servicer->downloadedStickers());
  EXPECT_EQ(page->bottomTabCollectionView()->selectedIndex(), 2);
  EXPECT_EQ(page->contentCollectionView()->numberOfItems(), 2);
}

TEST_F(PickerTest, TheGridMakesCellsOnlyForWhatIsOnScreenAndReusesThem) {
  startServicer({});
  const stickerstest::FileWorkWatch files;
  auto page = shownPage();
  page->setTabSelectIndex(1);
  StickerCollectionView* grid = page->contentCollectionView();
  const int shown = grid->visibleItems().size();
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, kStillCount);
  // Every shown still comes from its local file.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    for (StickerCollectionItem* item : grid->visibleItems())
      if (qobject_cast<StickerContentItem*>(item)->imageView.image.isNull()) return false;
    return true;
  }));
  // Scrolled to the end, the cells scrolled out are taken again by the ones scrolled in.
  grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
  StickerContentItem* last = cell(*page, kStillCount - 1);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->sticker->stickerID(), QStringLiteral("s%1").arg(kStillCount - 1));
  EXPECT_LE(grid->itemsMade(), shown + 4);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !last->imageView.image.isNull(); }));
  EXPECT_EQ(cell(*page, 0), nullptr);
  // Nothing was asked of the sticker host for stills that are stored.
  testsupport::drainWithNetwork();
  EXPECT_TRUE(emulator->requests(QStringLiteral("/StickerProduct/12/")).isEmpty());
  // The files were read, and never on the GUI thread.
  EXPECT_GT(files.offGui(), 0);
  EXPECT_EQ(files.onGui(), 0);
}

TEST_F(PickerTest, AnimationsPlayOnlyWhileThePageIsShown) {
  startServicer({});
  auto page = shownPage();
  page->setTabSelectIndex(2);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        StickerContentItem* first = cell(*page, 0);
        return first && first->animateView && cell(*page, 1) && cell(*page, 1)->animateView;
      },
      15000));
  EXPECT_TRUE(cell(*page, 0)->animateView->isLottie());
  EXPECT_TRUE(page->contentCollectionView()->isAnimating());
  // Their stills, not stored before, were fetched once and written to their local files.
  const auto dance = cells::StickerLocation::make(kLottieSet, QStringLiteral("st2_dance"));
  ASSERT_TRUE(dance);
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QImage(dance->fileURL.toLocalFile()).isNull(); }, 15000));
  EXPECT_TRUE(foundation::FrameClock::instance().isRunning());

  // Hidden, nothing moves: the grid leaves the clock and its cells stop tracking.
  page->hide();
  EXPECT_FALSE(page->contentCollectionView()->isAnimating());
  EXPECT_TRUE(page->contentCollectionView()->visibleItems().isEmpty());
  EXPECT_FALSE(foundation::FrameClock::instance().isRunning());
  page->show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->contentCollectionView()->isAnimating(); }));

  // The still set does not move.
  page->setTabSelectIndex(1);
  EXPECT_FALSE(page->contentCollectionView()->isAnimating());

  // Custom stickers: one tab, no search or add button, endlessly looping GIFs.
  page->useCustomStickerMode(true);
  EXPECT_EQ(page->bottomTabCollectionView()->numberOfItems(), 1);
  EXPECT_FALSE(page->searchbarView()->isVisible());
  EXPECT_FALSE(page->addButton()->isVisible());
  ASSERT_EQ(page->contentCollectionView()->numberOfItems(), 1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return cell(*page, 0) && cell(*page, 0)->imageView.animation; }, 15000));
  EXPECT_TRUE(cell(*page, 0)->imageView.animation->isAnimated());
  EXPECT_TRUE(page->contentCollectionView()->isAnimating());
  // The selected set survives the mode.
  page->useCustomStickerMode(false);
  EXPECT_EQ(page->tabSelectIndex(), 1);
  EXPECT_EQ(page->contentCollectionView()->numberOfItems(), kStillCount);
}

TEST_F(PickerTest, ThePreviewStaysInsideTheGridAndSendsItsStickerIntoTheHistory) {
  startServicer({{kLottieSet, QStringLiteral("st2_wave")}});
  auto page = shownPage();
  QList<StickerPtr> sent;
  page->onSelectSticker = [&sent](StickerSetPageViewController*, const StickerPtr& sticker) { sent.append(sticker); };
  page->setTabSelectIndex(1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return cell(*page, 0) && !cell(*page, 0)->imageView.image.isNull(); }));

  // Over the first sticker: the preview shows it at the sticker's left edge.
  hover(*page, centreOf(*page, 0));
  ASSERT_TRUE(page->previewStickerButton()->isVisible());
  EXPECT_EQ(page->tempPreviewSticker()->stickerID(), QStringLiteral("s0"));
  EXPECT_FALSE(page->previewImage().isNull());
  const QRect grid = page->contentCollectionView()->geometry();
  EXPECT_EQ(page->previewStickerButton()->x(), grid.x());
  EXPECT_EQ(page->previewStickerButton()->size(), QSize(160, 160));

  // Over the rightmost column it moves left; near the bottom it moves up, inside the grid.
  const int rightmost = 3;
  const QPoint right = centreOf(*page, rightmost);
  hover(*page, QPoint(right.x(), page->contentCollectionView()->viewport()->height() - 12));
  const QRect preview = page->previewStickerButton()->geometry();
  EXPECT_EQ(preview.right(), grid.right());
  EXPECT_EQ(preview.bottom(), grid.bottom());

  // Away from every sticker it hides.
  hover(*page, QPoint(-5, -5));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(page->contentCollectionView()->viewport(), &leave);
  EXPECT_FALSE(page->previewStickerButton()->isVisible());

  // Clicking a sticker shows its preview; clicking the preview sends it.
  QTest::mouseClick(page->contentCollectionView()->viewport(), Qt::LeftButton, {}, centreOf(*page, 2));
  ASSERT_TRUE(page->previewStickerButton()->isVisible());
  EXPECT_TRUE(sent.isEmpty());
  QTest::mouseClick(page->previewStickerButton(), Qt::LeftButton);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent.first()->stickerSetID(), kStillSet);
  EXPECT_EQ(sent.first()->stickerID(), QStringLiteral("s2"));
  // An animated sticker plays in the preview and is sent as itself.
  page->setTabSelectIndex(2);
  ASSERT_TRUE(testsupport::spinUntil([&] { return cell(*page, 0) != nullptr; }));
  hover(*page, centreOf(*page, 0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->animation() != nullptr; }, 15000));
  EXPECT_TRUE(page->animation()->isLottie());
  page->onPreviewStickerButton();
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent.last()->stickerID(), QStringLiteral("st2_dance"));

  // The history holds the newest first, each sticker once; the page's history tab follows.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    const StickerSetPtr history = page->stickerSets().value(0);
    return history && history->stickers.size() == 3;
  }));
  const QList<StickerPtr> history = page->stickerSets().first()->stickers;
  EXPECT_EQ(history.at(0)->stickerID(), QStringLiteral("st2_dance"));
  EXPECT_EQ(history.at(1)->stickerID(), QStringLiteral("s2"));
  EXPECT_EQ(history.at(2)->stickerID(), QStringLiteral("st2_wave"));
  page->setTabSelectIndex(1);
  hover(*page, centreOf(*page, 2));
  page->onPreviewStickerButton();
  ASSERT_TRUE(testsupport::spinUntil([&] {
    const StickerSetPtr latest = page->stickerSets().value(0);
    return latest && latest->stickers.size() == 3 && latest->stickers.first()->stickerID() == QStringLiteral("s2");
  }));
  EXPECT_EQ(servicer->history()->stickers.at(1)->stickerID(), QStringLiteral("st2_dance"));
}

TEST_F(PickerTest, ASearchWithoutSuggestionsShowsNotFoundAndClearingShowsTheSetAgain) {
  startServicer({{kStillSet, QStringLiteral("s1")}});
  auto page = shownPage();
  page->setTabSelectIndex(1);
  EXPECT_FALSE(page->notfoundLabel()->isVisible());
  QTest::keyClicks(page->searchTextField(), QStringLiteral("zzz"));
  EXPECT_EQ(page->searchString(), QStringLiteral("zzz"));
  EXPECT_TRUE(page->notfoundLabel()->isVisible());
  EXPECT_TRUE(page->notfoundImageView()->isVisible());
  EXPECT_EQ(page->contentCollectionView()->numberOfItems(), 0);
  EXPECT_FALSE(page->previewStickerButton()->isVisible());

  // Suggestions that answer show their stickers in the grid.
  page->updateSuggestStickers(QList<StickerPtr>{servicer->downloadedStickers().first()->stickers.value(4)});
  EXPECT_FALSE(page->notfoundLabel()->isVisible());
  EXPECT_EQ(page->contentCollectionView()->numberOfItems(), 1);

  // Esc with text clears the search; the set is shown again.
  page->clearSearchTextOrClose();
  EXPECT_TRUE(page->searchTextField()->text().isEmpty());
  EXPECT_FALSE(page->notfoundLabel()->isVisible());
  EXPECT_EQ(page->contentCollectionView()->numberOfItems(), kStillCount);

  // The clear button does the same; it shows only while there is text.
  EXPECT_FALSE(page->clearTextButtonView()->isVisible());
  QTest::keyClicks(page->searchTextField(), QStringLiteral("q"));
  EXPECT_TRUE(page->clearTextButtonView()->isVisible());
  QTest::mouseClick(page->clearTextButtonView(), Qt::LeftButton);
  EXPECT_TRUE(page->searchString().isEmpty());
  EXPECT_EQ(page->contentCollectionView()->numberOfItems(), kStillCount);
}

TEST_F(PickerTest, TheAddButtonAndTheGIFSegmentAskTheOwner) {
  startServicer({});
  auto page = shownPage();
  QSignalSpy store(page.get(), &StickerSetPageViewController::showStoreVCUsingDelegate);
  QSignalSpy gif(page.get(), &StickerSetPageViewController::switchGIFVCUsingDelegate);
  page->stickerRedDotView()->show();
  QTest::mouseClick(page->addButton(), Qt::LeftButton);
  EXPECT_EQ(store.count(), 1);
  EXPECT_FALSE(page->stickerRedDotView()->isVisible());
  QTest::mouseClick(page->switchGIFButton(), Qt::LeftButton);
  EXPECT_EQ(gif.count(), 1);
}

// Renderings of the picker with each kind of set, in English and in Japanese.
TEST_F(PickerTest, Renderings) {
  startServicer({{kStillSet, QStringLiteral("s3")}, {kLottieSet, QStringLiteral("st2_dance")}});
  for (const char* language : {"en", "ja"}) {
    BundleEx::setLanguage(QString::fromLatin1(language));
    auto page = shownPage();
    const QString suffix = QString::fromLatin1(language);
    page->setTabSelectIndex(1);
    page->setHistory(servicer->history(), servicer->downloadedStickers());
    ASSERT_TRUE(testsupport::spinUntil([&] {
      for (StickerCollectionItem* item : page->contentCollectionView()->visibleItems())
        if (qobject_cast<StickerContentItem*>(item)->imageView.image.isNull()) return false;
      return true;
    }));
    hover(*page, centreOf(*page, 5));
    testsupport::saveSnapshot(page.get(), QStringLiteral("StickerPicker-still-") + suffix);
    hover(*page, QPoint(-5, -5));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(page->contentCollectionView()->viewport(), &leave);

    page->setTabSelectIndex(2);
    page->setHistory(servicer->history(), servicer->downloadedStickers());
    ASSERT_TRUE(testsupport::spinUntil([&] { return cell(*page, 1) && cell(*page, 1)->animateView; }, 15000));
    EXPECT_TRUE(testsupport::spinUntil([&] { return tabsShowIcons(*page); })) << language;
    testsupport::saveSnapshot(page.get(), QStringLiteral("StickerPicker-lottie-") + suffix);

    page->useCustomStickerMode(true);
    ASSERT_TRUE(testsupport::spinUntil([&] { return cell(*page, 0) && cell(*page, 0)->imageView.animation; }, 15000));
    testsupport::saveSnapshot(page.get(), QStringLiteral("StickerPicker-custom-") + suffix);
    page->useCustomStickerMode(false);

    QTest::keyClicks(page->searchTextField(), QStringLiteral("zzz"));
    EXPECT_TRUE(testsupport::spinUntil([&] { return tabsShowIcons(*page); })) << language;
    EXPECT_EQ(page->bottomTabCollectionView()->selectedIndex(), 2);
    testsupport::saveSnapshot(page.get(), QStringLiteral("StickerPicker-notfound-") + suffix);
    page->clearSearchTextOrClose();
    page->setTabSelectIndex(0);
    page->setHistory(servicer->history(), servicer->downloadedStickers());
    ASSERT_TRUE(testsupport::spinUntil([&] { return cell(*page, 0) && !cell(*page, 0)->imageView.isEmpty(); }, 15000));
    testsupport::saveSnapshot(page.get(), QStringLiteral("StickerPicker-history-") + suffix);
  }
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
}  // namespace pickertest

namespace pickertest {
namespace {

void pressOnMonitor(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  platform::NotificationCenter::defaultCenter().post(foundation::kShortcutPressedNotification,
                                                     QVariant::fromValue(static_cast<QEvent*>(&event)));
}

TEST_F(PickerTest, EscFromTheKeyMonitorClearsTheSearchThenClosesThePickerWindowOnlyWhileItIsKey) {
  startServicer({}, false);
  auto* window = new CustomTittleWindowController(QString());
  auto* page = new StickerSetPageViewController();
  window->setContentViewController(page);
  window->show();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(testsupport::spinUntil([&] { return QApplication::activeWindow() == window; }));
  QPointer<CustomTittleWindowController> alive(window);

  QTest::keyClicks(page->searchTextField(), QStringLiteral("cat"));
  // Command-Esc does nothing.
  pressOnMonitor(Qt::Key_Escape, Qt::ControlModifier);
  EXPECT_EQ(page->searchTextField()->text(), QStringLiteral("cat"));
  // While another window is key, nothing either.
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  ASSERT_TRUE(testsupport::spinUntil([&] { return QApplication::activeWindow() == &other; }));
  pressOnMonitor(Qt::Key_Escape);
  EXPECT_EQ(page->searchTextField()->text(), QStringLiteral("cat"));
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(testsupport::spinUntil([&] { return QApplication::activeWindow() == window; }));
  // Esc empties the search, the set shows again; a second Esc closes the window.
  pressOnMonitor(Qt::Key_Escape);
  EXPECT_TRUE(page->searchTextField()->text().isEmpty());
  EXPECT_FALSE(page->notfoundLabel()->isVisible());
  EXPECT_TRUE(window->isVisible());
  pressOnMonitor(Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  if (alive) delete window;
}

}  // namespace
}  // namespace pickertest

namespace pickertest {
namespace {

TEST_F(PickerTest, TheArrowsPageTheTabStripByOneVisibleWidthAtMost) {
  startServicer({}, false, 20);
  auto page = shownPage();
  StickerCollectionView* strip = page->bottomTabCollectionView();
  ASSERT_EQ(strip->numberOfItems(), 23);
  QScrollBar* bar = strip->horizontalScrollBar();
  const int width = strip->viewport()->width();
  ASSERT_GT(strip->documentLength(), 2 * width);
  // At the start the left arrow does nothing.
  page->onLeftButton();
  EXPECT_EQ(bar->value(), 0);
  // The right arrow moves one visible width, then on up to the strip's end.
  page->onRightButton();
  ASSERT_TRUE(testsupport::spinUntil([&] { return bar->value() == width; }));
  page->onRightButton();
  ASSERT_TRUE(testsupport::spinUntil([&] { return bar->value() == bar->maximum(); }));
  EXPECT_LE(bar->maximum(), 2 * width);
  // Only the tabs in view exist.
  EXPECT_LT(strip->itemsMade(), strip->numberOfItems());
  page->onLeftButton();
  ASSERT_TRUE(testsupport::spinUntil([&] { return bar->value() == bar->maximum() - width; }));
}

}  // namespace
}  // namespace pickertest
