// The GIF page against the emulator's GIF API and alice's sticker servicer: the history first
// (and its hint when empty), a tab's search with its limit, typed text searched only once the
// typing rests, a late answer of an earlier text dropped, the not-found state, clearing back to
// the tab or the history, a pick moving the GIF to the front of the history, the buttons back to
// the sticker picker, Esc, and renderings of history, results and not-found.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <deque>

#include "PickerFixture.h"
#include "core/foundation/NotificationNames.h"
#include "ui/foundation/CursorButton.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/stickers/GiphySetTexts.h"
#include "ui/stickers/GiphySetViewController.h"
#include "ui/stickers/StickerBottomBarItem.h"

namespace pickertest {
namespace {

// One request the page made, and its answer when a test holds it back.
struct Request {
  // The order of the fields matters: the search hook fills a Request by position from term, limit
  // and offset.
  QString term;
  quint64 limit = 0;
  quint64 offset = 0;
};

// Puts a recording hook between the page and the real search client, so a test can check what was
// asked and choose when one answer arrives. The pages' callbacks and both hooks point back at this
// fixture, so a page must not outlive it; the tests keep theirs as locals.
class GiphyPageTest : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    if (HasFatalFailure()) return;
    // The lambda reads the member at each lookup, so a page gets the servicer the base SetUp made,
    // and a null one once that is reset.
    GiphySetViewController::setServicerLookup([this] { return servicer; });
    // The real client, with every request noted; answers of a held term wait for release().
    GiphySetViewController::setSearch(
        [this](const QString& term, quint64 limit, quint64 offset, DNMR_AXCGiphy::SearchCompletion completion) {
          requests.push_back({term, limit, offset});
          // Decided when the request goes out, not when its answer comes, so a later change of
          // heldTerm does not touch requests already sent. The whole term must match: with "cat"
          // held, "cheer" passes through.
          const bool hold = term == heldTerm;
          DNMR_AXCGiphy::searchGiphyWithTerm(term, limit, offset,
                                             [this, hold, completion](const auto& gifs, const auto& error) {
                                               // An answer that is not held goes on to the page at
                                               // once, on the thread the client called back on.
                                               if (!hold) return completion(gifs, error);
                                               // Completions come on a background queue; the held one is kept for the
                                               // GUI thread.
                                               platform::DispatchQueue::main()->async([this, completion, gifs, error] {
                                                 // Since `held` is only touched on the GUI thread it
                                                 // needs no lock, and a test can wait for it to fill
                                                 // while spinning the event loop.
                                                 held.push_back([completion, gifs, error] { completion(gifs, error); });
                                               });
                                             });
        });
  }
  // The hooks are static and capture this fixture, so they are cleared before the base drains the
  // network and drops the servicer.
  void TearDown() override {
    GiphySetViewController::setSearch({});
    GiphySetViewController::setServicerLookup({});
    PickerTest::TearDown();
  }

  // Hides the base's shownPage(), which makes the sticker page. The delegates are set before
  // show() so that no callback is missed.
  std::unique_ptr<GiphySetViewController> shownPage() {
    auto page = std::make_unique<GiphySetViewController>();
    page->delegate.didTapGiphyKey = [this](const QString& id) { tapped.append(id); };
    page->delegate.switchStickerVCUsingDelegate = [this](bool custom) { switched.append(custom); };
    page->show();
    return page;
  }

  static GifCollectionViewItem* cell(GiphySetViewController& page, int index) {
    return qobject_cast<GifCollectionViewItem*>(page.contentCollectionView()->itemAt(index));
  }
  // An empty grid counts as not loaded; otherwise a wait started right after choosing a tab would
  // pass before the first cell exists. Only visible items are looked at, and each must be a GIF
  // cell because the cast is not checked.
  static bool cellsLoaded(GiphySetViewController& page) {
    const QList<StickerCollectionItem*> items = page.contentCollectionView()->visibleItems();
    if (items.isEmpty()) return false;
    for (StickerCollectionItem* item : items)
      if (qobject_cast<GifCollectionViewItem*>(item)->isLoading()) return false;
    return true;
  }
  // No answer yet and an answer without GIFs both give an empty list; tests that need the
  // difference ask giphyResults().has_value() or gifNotFound().
  static QStringList resultIds(const GiphySetViewController& page) {
    QStringList ids;
    for (const DNMR_AXCGiphy::Ptr& gif : page.giphyResults().value_or(DNMR_AXCGiphy::List())) ids << gif->gifID;
    return ids;
  }
  // A null history reads as an empty one, so a comparison with it simply fails and a wait goes on.
  static QStringList idsOf(const GiphyHistorySetPtr& history) {
    QStringList ids;
    if (history)
      for (const GiphyInfoPtr& info : history->giphyInfos) ids << info->gifID;
    return ids;
  }
  QStringList historyIds() const { return idsOf(servicer->giphyHistory()); }
  // Sends a real mouse press and release to the viewport, so the item's centre must lie in the
  // visible part of the grid.
  void click(GiphySetViewController& page, int index) {
    const QRect rect = page.contentCollectionView()->itemRect(index);
    QTest::mouseClick(page.contentCollectionView()->viewport(), Qt::LeftButton, {}, rect.center());
  }

  // Grows over the whole test and over all its pages; tests clear it before a step whose requests
  // they count.
  std::vector<Request> requests;
  QString heldTerm;
  std::deque<std::function<void()>> held;
  QStringList tapped;
  QList<bool> switched;
};

TEST_F(GiphyPageTest, AnEmptyHistoryShowsItsHintAndATabSearchesItsWordAndShowsTheGifs) {
  // No history entries, and no custom stickers, which also spares the wait for the service's
  // custom set.
  startServicer({}, false);
  auto page = shownPage();
  EXPECT_TRUE(page->searchString().isEmpty());
  EXPECT_TRUE(page->tabSelected().isEmpty());
  EXPECT_EQ(page->contentCollectionView()->numberOfItems(), 0);
  EXPECT_TRUE(page->tipLabel()->isVisible());
  EXPECT_EQ(page->tipLabel()->text(), QString::fromUtf8("You haven’t sent any GIFs yet."));
  // Tab 0 is the history; the other eight each search a word.
  EXPECT_EQ(page->leftBarCollectionView()->numberOfItems(), 9);
  EXPECT_EQ(page->leftBarCollectionView()->selectedIndex(), 0);
  for (int tab = 0; tab < 9; ++tab) {
    auto* item = qobject_cast<StickerBottomBarItem*>(page->leftBarCollectionView()->itemAt(tab));
    ASSERT_TRUE(item) << tab;
    EXPECT_FALSE(item->image.isNull()) << "tab " << tab << " has its image";
  }

  page->searchTextField()->setText(QStringLiteral("left over"));
  page->selectTab(1);
  EXPECT_EQ(page->tabSelected(), QStringLiteral("emoji_lol"));
  EXPECT_TRUE(page->searchTextField()->text().isEmpty());
  // Exactly one request, for the tab's word: the text left in the field was not searched as well.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].term, QStringLiteral("lol"));
  EXPECT_EQ(requests[0].limit, 20u);
  EXPECT_EQ(requests[0].offset, 0u);
  // Checked before the answer is waited for, so the hint has to go when the tab is chosen, not
  // when GIFs arrive.
  EXPECT_FALSE(page->tipLabel()->isVisible());
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->giphyResults().has_value(); }, 15000));
  EXPECT_EQ(resultIds(*page), (QStringList{"EmuLolCat01", "EmuLolDog02", "EmuLolOwl03"}));
  EXPECT_FALSE(page->gifNotFound());
  EXPECT_FALSE(page->notfoundLabel()->isVisible());
  EXPECT_EQ(page->contentCollectionView()->numberOfItems(), 3);
  // Square items of half the grid's width less 15.
  EXPECT_EQ(page->contentCollectionView()->itemSize(), QSize(185, 185));
  ASSERT_TRUE(testsupport::spinUntil([&] { return cellsLoaded(*page); }, 15000));
  EXPECT_TRUE(cell(*page, 0)->animation()->isAnimated());

  // Back to the history tab: the hint again, the grid empty.
  page->selectTab(0);
  EXPECT_TRUE(page->tabSelected().isEmpty());
  EXPECT_EQ(page->contentCollectionView()->numberOfItems(), 0);
  EXPECT_TRUE(page->tipLabel()->isVisible());
}

TEST_F(GiphyPageTest, TypedTextIsSearchedOnceTheTypingRestsAndALateAnswerOfEarlierTextIsDropped) {
  startServicer({}, false);
  auto page = shownPage();
  // The tab stays chosen behind the typed text; the last step of this test relies on that.
  page->selectTab(7);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].term, QStringLiteral("cry"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->giphyResults().has_value(); }, 15000));

  // Typing empties the grid at once and asks nothing until the typing rests.
  requests.clear();
  QTest::keyClicks(page->searchTextField(), QStringLiteral("lol"));
  // Read straight after the three keys, without spinning the event loop, so a search started by
  // any single key would show here.
  EXPECT_TRUE(requests.empty()) << "no search per key";
  EXPECT_EQ(page->contentCollectionView()->numberOfItems(), 0);
  EXPECT_TRUE(page->isSearchPending());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !page->isSearchPending(); }));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].term, QStringLiteral("lol"));
  // Typed text asks for up to 40 GIFs, a tab for 20.
  EXPECT_EQ(requests[0].limit, 40u);
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->giphyResults().has_value(); }, 15000));
  // The "cry" tab has a single GIF, so three results cannot be left over from it.
  EXPECT_EQ(resultIds(*page).size(), 3);

  // "cat" is held back by the service; "cheer" typed after it answers first.
  heldTerm = QStringLiteral("cat");
  // With the old text selected the first key replaces it; otherwise the field would read "lolcat"
  // and the held term would never be asked for.
  page->searchTextField()->selectAll();
  QTest::keyClicks(page->searchTextField(), QStringLiteral("cat"));
  // Once something is held, the service has answered "cat" and only the page has not heard of it.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !held.empty(); }, 15000));
  // The GUI thread goes on while that answer is out.
  EXPECT_EQ(page->contentCollectionView()->numberOfItems(), 0);
  page->searchTextField()->selectAll();
  QTest::keyClicks(page->searchTextField(), QStringLiteral("cheer"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->giphyResults().has_value(); }, 15000));
  EXPECT_EQ(resultIds(*page), QStringList{"EmuCheer04"});
  // Runs the page's own completion now, on the GUI thread, after the newer answer is already
  // shown.
  held.front()();
  held.pop_front();
  // Lets any work the page queued for the late answer run; without it the next check could pass
  // merely because nothing had been handled yet.
  testsupport::drainWithNetwork();
  EXPECT_EQ(resultIds(*page), QStringList{"EmuCheer04"}) << "the late answer for cat is dropped";
  EXPECT_EQ(page->searchString(), QStringLiteral("cheer"));

  // Emptying the field while a tab is chosen searches the tab again.
  requests.clear();
  page->searchTextField()->selectAll();
  QTest::keyClick(page->searchTextField(), Qt::Key_Backspace);
  // No wait before this check: emptying the field searches the tab at once, without the delay that
  // typing has.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].term, QStringLiteral("cry"));
  EXPECT_EQ(requests[0].limit, 20u);
  ASSERT_TRUE(testsupport::spinUntil([&] { return resultIds(*page) == QStringList{"EmuCry05"}; }, 15000));
}

TEST_F(GiphyPageTest, AnUnknownWordShowsNotFoundAndClearingInHistoryModeReturnsToTheHistory) {
  startServicer({}, false);
  auto page = shownPage();
  QTest::keyClicks(page->searchTextField(), QStringLiteral("zzqx"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->gifNotFound(); }, 15000));
  EXPECT_TRUE(page->notfoundLabel()->isVisible());
  EXPECT_TRUE(page->notfoundImageView()->isVisible());
  EXPECT_EQ(page->notfoundLabel()->text(), QStringLiteral("GIF not found."));
  EXPECT_EQ(page->contentCollectionView()->numberOfItems(), 0);
  EXPECT_FALSE(page->tipLabel()->isVisible());

  // A tab the service finds no GIFs for is not found either.
  emulator->respond({{"path", "/v1/gifs/search"}, {"json", QJsonObject{{"data", QJsonArray()}}}});
  // Choosing the tab sends its search, so the empty answer has to be set up before this line.
  page->selectTab(4);
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->gifNotFound(); }, 15000));
  // Leaves the tab, so that clearing the text leads back to the history instead of searching the
  // tab's word again.
  page->selectTab(0);
  QTest::keyClicks(page->searchTextField(), QStringLiteral("zzqx"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->gifNotFound(); }, 15000));
  requests.clear();
  QTest::mouseClick(page->clearTextButton(), Qt::LeftButton);
  // The history comes from the servicer, so going back to it asks the service nothing.
  EXPECT_TRUE(requests.empty());
  EXPECT_TRUE(page->searchTextField()->text().isEmpty());
  EXPECT_FALSE(page->notfoundLabel()->isVisible());
  EXPECT_TRUE(page->tipLabel()->isVisible());
}

TEST_F(GiphyPageTest, APickedGifGoesToTheFrontOfTheHistoryOnceAndItsIdToTheOwner) {
  startServicer({}, false);
  auto page = shownPage();
  page->selectTab(1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return cellsLoaded(*page); }, 15000));
  click(*page, 1);
  EXPECT_EQ(tapped, QStringList{"EmuLolDog02"});
  // The id reaches the owner within the click, but the history is waited for.
  ASSERT_TRUE(testsupport::spinUntil([&] { return historyIds() == QStringList{"EmuLolDog02"}; }));
  click(*page, 2);
  click(*page, 1);
  // The history goes from Dog to Owl, Dog and then to Dog, Owl: picking Dog again moves its entry
  // instead of adding a second one, while the owner is told of all three picks.
  ASSERT_TRUE(testsupport::spinUntil([&] { return historyIds() == (QStringList{"EmuLolDog02", "EmuLolOwl03"}); }));
  EXPECT_EQ(tapped, (QStringList{"EmuLolDog02", "EmuLolOwl03", "EmuLolDog02"}));

  // The history tab shows the servicer's history, its GIFs from their thumbnails; a pick there
  // moves that GIF to the front.
  page->selectTab(0);
  // The page follows the servicer's notices.
  ASSERT_TRUE(testsupport::spinUntil([&] { return idsOf(page->giphyHistorySet()) == historyIds(); }));
  EXPECT_EQ(page->contentCollectionView()->numberOfItems(), 2);
  EXPECT_FALSE(page->tipLabel()->isVisible());
  ASSERT_TRUE(testsupport::spinUntil([&] { return cellsLoaded(*page); }, 15000));
  EXPECT_EQ(cell(*page, 1)->url(), servicer->giphyHistory()->giphyInfos.at(1)->thumbURL);
  EXPECT_TRUE(cell(*page, 1)->url().path().endsWith(QStringLiteral("/EmuLolOwl03/fixed_height.gif")));
  click(*page, 1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return historyIds() == (QStringList{"EmuLolOwl03", "EmuLolDog02"}); }));
  EXPECT_EQ(tapped.last(), QStringLiteral("EmuLolOwl03"));
}

TEST_F(GiphyPageTest, AtMostFiveGifsLoadAtOnceAndEveryShownCellGetsItsOwn) {
  startServicer({}, false);
  // Eight different GIFs in the history: the emulator's renditions of its lol GIFs.
  QList<QUrl> urls;
  {
    auto probe = shownPage();
    probe->selectTab(1);
    ASSERT_TRUE(testsupport::spinUntil([&] { return probe->giphyResults().has_value(); }, 15000));
    for (const DNMR_AXCGiphy::Ptr& gif : *probe->giphyResults())
      for (const char* rendition : {"fixed_height", "fixed_width", "downsized_small"}) {
        QUrl url = gif->fixedHeightImage.url;
        // Three GIFs times three renditions give nine different URLs, enough for the eight needed;
        // "fixed_height" leaves the URL as it is.
        url.setPath(url.path().replace(QStringLiteral("fixed_height"), QString::fromLatin1(rendition)));
        urls.append(url);
      }
  }
  ASSERT_GE(urls.size(), 8);
  // Counts down because each new entry goes to the front: Gif7 is added first and Gif0 last, so
  // history index i ends up with urls.at(i), which the final loop relies on.
  for (int i = 7; i >= 0; --i) {
    auto info = std::make_shared<GiphyInfo>();
    info->gifID = QStringLiteral("Gif%1").arg(i);
    info->thumbURL = urls.at(i);
    servicer->checkAndUpdateGiphyHistoryWithGiphyInfo(info);
  }
  ASSERT_TRUE(testsupport::spinUntil([&] { return historyIds().size() == 8; }));
  // The probe page may have left some of these pictures in the shared cache, and a cached picture
  // would need no download to measure.
  cells::AnimatedPictureCache::shared().clear();
  auto page = shownPage();
  page->resize(441, 700);
  // More than five cells must be visible, or the limit of five would never be put to the test.
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->contentCollectionView()->visibleItems().size() > 5; }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return cellsLoaded(*page); }, 15000));
  EXPECT_LE(page->downloadQueue()->peakRunning(), GifDownloadQueue::kMaxConcurrent);
  // Shows that the downloads really went through this queue; with a peak of zero the upper bound
  // would hold without proving anything.
  EXPECT_GE(page->downloadQueue()->peakRunning(), 1);
  for (StickerCollectionItem* item : page->contentCollectionView()->visibleItems()) {
    auto* gif = qobject_cast<GifCollectionViewItem*>(item);
    // Looked up by the item's own index, so the order of visibleItems() does not matter.
    EXPECT_EQ(gif->url(), urls.at(item->index())) << item->index();
  }
}

TEST_F(GiphyPageTest, TheStickerButtonsSwitchBackAndEscClearsThenCloses) {
  startServicer({}, false);
  auto page = shownPage();
  QTest::mouseClick(page->switchStickerButton(), Qt::LeftButton);
  // This button can be missing, and then only the first switch, with false, is expected.
  if (page->switchCustomStickerButton()) QTest::mouseClick(page->switchCustomStickerButton(), Qt::LeftButton);
  EXPECT_EQ(switched, page->switchCustomStickerButton() ? (QList<bool>{false, true}) : QList<bool>{false});

  // Esc empties the field, then closes the page's window; Command+Esc does nothing.
  auto* window = new CustomTittleWindowController(QString());
  auto* inWindow = new GiphySetViewController();
  window->setContentViewController(inWindow);
  window->show();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(testsupport::spinUntil([&] { return QApplication::activeWindow() == window; }));
  // Becomes null if the window deletes itself on closing, so the delete at the end cannot free it
  // twice.
  QPointer<CustomTittleWindowController> alive(window);
  QTest::keyClicks(inWindow->searchTextField(), QStringLiteral("lol"));
  // The event lives on the stack and is passed by pointer, so it is valid only until post()
  // returns.
  const auto esc = [](Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, modifiers);
    platform::NotificationCenter::defaultCenter().post(foundation::kShortcutPressedNotification,
                                                       QVariant::fromValue(static_cast<QEvent*>(&event)));
  };
  // Qt reports the Command key as ControlModifier on macOS.
  esc(Qt::ControlModifier);
  EXPECT_EQ(inWindow->searchTextField()->text(), QStringLiteral("lol"));
  esc(Qt::NoModifier);
  EXPECT_TRUE(inWindow->searchTextField()->text().isEmpty());
  EXPECT_FALSE(inWindow->isSearchPending()) << "the typed search is given up";
  EXPECT_TRUE(window->isVisible());
  esc(Qt::NoModifier);
  EXPECT_FALSE(window->isVisible());
  if (alive) delete window;
}

TEST_F(GiphyPageTest, Renderings) {
  startServicer({}, false);
  for (const char* language : {"en", "ja"}) {
    BundleEx::setLanguage(QString::fromLatin1(language));
    const QString suffix = QString::fromLatin1(language);
    auto page = shownPage();
    // In the second round the servicer still has the two GIFs picked in the first, so the "ja"
    // picture shows a history where the "en" one shows the hint. Cells are not waited for here.
    testsupport::saveSnapshot(page.get(), QStringLiteral("GifPicker-opened-") + suffix);
    page->selectTab(1);
    ASSERT_TRUE(testsupport::spinUntil([&] { return cellsLoaded(*page); }, 15000));
    testsupport::saveSnapshot(page.get(), QStringLiteral("GifPicker-tab-") + suffix);
    click(*page, 0);
    click(*page, 2);
    page->selectTab(0);
    // Two in both rounds, since picking the same GIFs again adds no entries; it also tells the
    // history from the tab's three results.
    ASSERT_TRUE(testsupport::spinUntil([&] { return page->contentCollectionView()->numberOfItems() == 2; }));
    ASSERT_TRUE(testsupport::spinUntil([&] { return cellsLoaded(*page); }, 15000));
    testsupport::saveSnapshot(page.get(), QStringLiteral("GifPicker-history-") + suffix);
    QTest::keyClicks(page->searchTextField(), QStringLiteral("zzqx"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return page->gifNotFound(); }, 15000));
    testsupport::saveSnapshot(page.get(), QStringLiteral("GifPicker-notfound-") + suffix);
  }
  // The language is global, so it is put back for whatever runs next.
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
}  // namespace pickertest
