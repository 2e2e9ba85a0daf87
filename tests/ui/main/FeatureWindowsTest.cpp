// The main window's feature windows: the single windows (Me, kanban overview, moments, sticker
// store, safe box) with their titles, sizes and what closing releases; kanban and card windows by
// key; the gallery by room; the text a window without its content shows; closing everything.
#include <QLabel>

#include "GuiThreadDatabaseCalls.h"
#include "MainViewTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/CursorButton.h"
#include "ui/main/CustomTabbarView.h"
#include "ui/main/MainFeatureWindows.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

namespace mainviewtest {
namespace {

using mainview::FeatureRequest;

// Opens the main window's feature windows the way a user or another part of the program does, by
// buttons, notifications and direct calls, and checks what each window shows and what survives
// closing it. The content hooks are the probe: each call is stored as one record with the content
// the window already had and the request it was given. A null current content means a fresh
// window, and a page handed back means reuse. Tests install the hooks before openWindow and clear
// the records between steps, so indexes into them count from the latest step. Gallery photos are
// loaded in the background, and tests follow those loads through a counter.
struct Asked {
  QString kind;
  QPointer<QWidget> current;
  FeatureRequest request;
};

class FeatureWindowsTest : public MainViewTest {
 protected:
  void TearDown() override {
    // The language is process-wide and one test switches it, so it is put back for the tests that
    // follow.
    BundleEx::setLanguage(QStringLiteral("en"));
    MainViewTest::TearDown();
  }

  // A content hook that makes one labelled page per window and records what it is asked.
  MainViewController::FeatureWindows::Content content(const QString& kind) {
    return [this, kind](MainViewController*, QWidget* current, const FeatureRequest& request) -> QWidget* {
      // Recorded before the early return, so a reused page leaves a record too. The stored pointer
      // turns null by itself if that page is deleted later.
      asked.push_back({kind, current, request});
      if (current) return current;
      auto* page = new QLabel(kind);
      // The name lets a test recognise the page inside a window without keeping a pointer to it.
      page->setObjectName(kind);
      return page;
    };
  }

  void installContents() {
    MainViewController::FeatureWindows windows;
    windows.meContent = content(QStringLiteral("me"));
    windows.boardMeContent = content(QStringLiteral("boardMe"));
    windows.momentContent = content(QStringLiteral("moment"));
    windows.kanbanContent = content(QStringLiteral("kanban"));
    windows.cardContent = content(QStringLiteral("card"));
    windows.galleryContent = content(QStringLiteral("gallery"));
    windows.stickerStoreContent = content(QStringLiteral("stickers"));
    windows.safeboxContent = content(QStringLiteral("safebox"));
    windows.safeboxPasswordContent = content(QStringLiteral("password"));
    MainViewController::setFeatureWindows(windows);
  }

  MainFeatureWindows* features() const { return view->featureWindows(); }

  // Sends the value as the notification's object, where the inherited post() takes user info
  // first. The drain means the request has been handled on return.
  void postObject(const QString& name, const QVariant& object) {
    platform::NotificationCenter::defaultCenter().post(name, object);
    ASSERT_TRUE(testsupport::drain());
  }

  // Takes a QVariant, so that a test can also send a request whose room id is invalid.
  static QVariantMap kanbanRequest(const QVariant& roomId) { return {{mainwindow::kShowKanbanRoomIdKey, roomId}}; }

  // Stores a message of the given kind from bob. The time decides its place in the gallery, and
  // show = 0 keeps it out of the gallery. The room must already have an id, which is dereferenced
  // here.
  ChatPtr storePhoto(const ChatRoomPtr& room, int kind, double time, int show = 1) {
    return messagerows::chat(static_cast<int>(*room->chatRoomId()))
        .sender(QStringLiteral("bob"))
        .kind(kind)
        .show(show)
        .time(time)
        .serverTime(time)
        .text(QStringLiteral("{}"))
        .store();
  }

  // Waits for the gallery's photo loads asked so far.
  bool galleryLoaded(quint64 before) {
    // The caller reads the counter before it posts. With before = 4, one load ends the wait at 5;
    // a caller expecting two loads passes before + 1 and waits for 6. The drain then runs what the
    // load queued.
    return testsupport::spinUntil([&] { return features()->galleryLoadsApplied() > before; }) && testsupport::drain();
  }

  // Windows are deleted later: waits until the pointer is null.
  template <class T>
  static bool gone(const QPointer<T>& object) {
    // Qt holds a deleteLater() until control returns to a suitable event loop, so the deferred
    // deletions are sent explicitly on each turn; otherwise the pointer might stay set for the
    // whole wait.
    return testsupport::spinUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return !object;
    });
  }

  std::vector<Asked> asked;
};

TEST_F(FeatureWindowsTest, SingleWindowsOpenAtTheirSizeAndComeBackAfterClosingAsTheTableSays) {
  installContents();
  openWindow();
  CustomTabbarView* bar = view->tabbarView();
  // One window's way of opening and its expected look. The loop below opens, closes and reopens
  // each row, so the table carries both the first impression and the outcome of closing.
  struct Row {
    const char* kind;
    std::function<void()> open;
    // Called anew at each use, because the entry changes when a window is dropped and made again.
    std::function<const MainFeatureWindows::Entry&()> entry;
    QString titleKey;
    QSize size;
    QSize minimum;
    bool resizable;
    // Closing the window drops it with its content.
    bool released;
  };
  // The lambdas name a reference as their return type. With plain auto they would return a copy,
  // and the std::function would hand out a reference to a destroyed temporary.
  const std::vector<Row> rows = {{"me", [&] { QTest::mouseClick(bar->fullMeButton(), Qt::LeftButton); },
                                  [&]() -> const auto& {return features()->meWindow();
}
, QStringLiteral("Me"), {502, 700}, {0, 0}, false, false
}  // namespace
, {"boardMe", [&] { QTest::mouseClick(bar->fullKanbanButton(), Qt::LeftButton); },
   [&]() -> const auto& {return features()->boardMeWindow();
}  // namespace mainviewtest
, QStringLiteral("Kanban"), {502, 700}, {502, 700}, false, true
}
, {"moment",
   [&] { bar->buttonAction(bar->fullMomentButton()); }, [&]() -> const auto& {return features()->momentWindow();
}
, QStringLiteral("Moment"), {502, 700}, {502, 700}, false, false
}
,
    // No safe-box servicer hook: the button shows the window at once.
    {"safebox", [&] { QTest::mouseClick(bar->fullSafeBoxButton(), Qt::LeftButton); },
     [&]() -> const auto& {return features()->safeboxWindow();
}
, QStringLiteral("Keep"), {502, 700}, {0, 0}, false, false
}
, {"stickers", [&] { postObject(foundation::kShowStickerStoreNotification, QVariant()); },
   [&]() -> const auto& {return features()->stickerStoreWindow();
}
, QStringLiteral("Stickers"), {502, 700}, {0, 0}, true, false
}
,
}
;
for (const Row& row : rows) {
  SCOPED_TRACE(row.kind);
  // Within one row, asked[0] is then the first opening and asked[1] the second.
  asked.clear();
  row.open();
  // A guarded pointer, so the test can see the window being deleted after it is closed.
  QPointer<CustomTittleWindowController> first = row.entry().wc;
  ASSERT_TRUE(first);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
  EXPECT_FALSE(first->isModal());
  EXPECT_EQ(first->windowTitle(), foundation::localized(row.titleKey));
  EXPECT_EQ(first->size(), row.size);
  EXPECT_EQ(first->minimumSize(), row.minimum);
  // Compared with the flag in both directions: a fixed window that became resizable fails just as
  // the reverse does.
  EXPECT_EQ(qobject_cast<ResizableCustomTittleWindowController*>(first.data()) != nullptr, row.resizable);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, QString::fromLatin1(row.kind));
  EXPECT_FALSE(asked[0].current);
  QPointer<QWidget> page = first->contentViewController();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->objectName(), QString::fromLatin1(row.kind));

  QTest::mouseClick(first->closeButton(), Qt::LeftButton);
  if (row.released) {
    // The deletion has to finish before the second opening; otherwise the old window could still
    // be around when the new one is checked.
    ASSERT_TRUE(gone(first));
  }
  row.open();
  ASSERT_TRUE(row.entry().wc);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(row.entry().wc));
  // The content hook is asked on reopening in either case. What differs is its current argument:
  // the kept page for "me", null for "boardMe", which was released.
  ASSERT_EQ(asked.size(), 2u);
  if (row.released) {
    EXPECT_FALSE(first) << "the closed window went";
    EXPECT_FALSE(page) << "its content went with it";
    EXPECT_FALSE(asked[1].current);
  } else {
    EXPECT_EQ(row.entry().wc, first.data());
    EXPECT_EQ(asked[1].current, page.data());
    EXPECT_EQ(first->contentViewController(), page.data());
  }
}
// Being resizable does not bring these buttons back: the sticker store hides both.
EXPECT_TRUE(features()->stickerStoreWindow().wc->miniaturizeButton()->isHidden());
EXPECT_TRUE(features()->stickerStoreWindow().wc->zoomButton()->isHidden());

// Closing every pop-up forgets the windows; the contents but the overview's come back in new ones.
QPointer<CustomTittleWindowController> me = features()->meWindow().wc;
// Both pages are remembered before everything is closed, because their windows are forgotten by
// then.
QPointer<QWidget> mePage = me->contentViewController();
QPointer<QWidget> boardPage = features()->boardMeWindow().wc->contentViewController();
view->closeAllPopupWindow();
ASSERT_TRUE(gone(me));
for (const Row& row : rows) EXPECT_FALSE(row.entry().wc) << row.kind;
EXPECT_TRUE(mePage);
EXPECT_FALSE(boardPage);
asked.clear();
QTest::mouseClick(bar->fullMeButton(), Qt::LeftButton);
ASSERT_EQ(asked.size(), 1u);
// The new Me window receives the page of the old one, so that page outlived its window, while the
// overview's page was deleted along with its own.
EXPECT_EQ(asked[0].current, mePage.data());
EXPECT_EQ(features()->meWindow().wc->contentViewController(), mePage.data());
}

TEST_F(FeatureWindowsTest, MomentsShowTheOwnFeedUnlessAPersonAbove0IsAskedFor) {
  installContents();
  openWindow();
  // Pairs the notification's object with the expected person. 42 is passed on; 0, a missing id and
  // the text "x" all lead to the own feed, which is the empty optional.
  const std::vector<std::pair<QVariant, std::optional<qint64>>> cases = {
      {QVariantMap{{mainwindow::kMomentTargetIDKey, 42}}, 42},
      {QVariantMap{{mainwindow::kMomentTargetIDKey, 0}}, std::nullopt},
      {QVariantMap{}, std::nullopt},
      {QVariantMap{{mainwindow::kMomentTargetIDKey, QStringLiteral("x")}}, std::nullopt},
  };
  for (const auto& [object, target] : cases) {
    asked.clear();
    postObject(foundation::kShowPersonalMomentNotification, object);
    ASSERT_EQ(asked.size(), 1u) << object.toMap().value(mainwindow::kMomentTargetIDKey).toString().toStdString();
    EXPECT_EQ(asked[0].request.targetID, target);
  }
  // Another object is no request; the tab bar's button is the own feed.
  asked.clear();
  // The bare number 42 is not a map, so it opens nothing, although the same number inside a map is
  // a valid request.
  postObject(foundation::kShowPersonalMomentNotification, QVariant(42));
  EXPECT_TRUE(asked.empty());
  view->tabbarView()->buttonAction(view->tabbarView()->fullMomentButton());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].request.targetID, std::nullopt);

  // The sticker store: a set id opens its detail; anything else leaves the store as it is.
  asked.clear();
  postObject(foundation::kShowStickerStoreNotification, QVariant(qint64(9)));
  postObject(foundation::kShowStickerStoreNotification, QVariant(QStringLiteral("9")));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].request.stickerSetID, 9);
  // The text "9" is not taken as a set id, but the store is still asked for, without a detail.
  EXPECT_EQ(asked[1].request.stickerSetID, std::nullopt);
  features()->stickerStoreViewControllerHidden(true);
  // The window is hidden and still in its entry, since it can be dereferenced here.
  EXPECT_FALSE(features()->stickerStoreWindow().wc->isVisible());
}

TEST_F(FeatureWindowsTest, KanbanRequestsOpenOneWindowPerRoomOfAGroupOrTwoDifferentPeople) {
  installContents();
  openWindow();
  // A room id is either a single number for a group or two different ids joined by a dash. "17-17"
  // names the same person twice, "17-42-5" has three parts, and an invalid value has none, so they
  // open nothing.
  const std::vector<std::pair<QVariant, bool>> cases = {
      {QStringLiteral("17-42"), true}, {QStringLiteral("17-17"), false}, {QStringLiteral("17-42-5"), false},
      {QStringLiteral(""), false},     {QStringLiteral("315"), true},    {QVariant(), false},
  };
  for (const auto& [roomId, opens] : cases) {
    SCOPED_TRACE(roomId.toString().toStdString());
    asked.clear();
    postObject(foundation::kShowKanbanNotification, kanbanRequest(roomId));
    EXPECT_EQ(asked.size(), opens ? 1u : 0u);
    EXPECT_EQ(features()->findKanbanDictByRoomId(roomId.toString()).has_value(), opens);
    if (!opens) continue;
    EXPECT_EQ(asked[0].request.roomId, roomId.toString());
    // A copy of the entry, taken out of the optional the lookup returns.
    const MainFeatureWindows::Entry entry = *features()->findKanbanDictByRoomId(roomId.toString());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(entry.wc));
    EXPECT_TRUE(qobject_cast<ResizableCustomTittleWindowController*>(entry.wc.data()));
    EXPECT_EQ(entry.wc->size(), QSize(900, 705));
    EXPECT_EQ(entry.wc->minimumSize(), QSize(801, 640));
    EXPECT_EQ(entry.wc->windowTitle(), foundation::localized(QStringLiteral("Kanban")));
  }
  // Left in the table are "17-42" and "315"; the refused requests added no entry.
  EXPECT_EQ(features()->kanbanDicts().size(), 2);

  // Again, and from the group's head menu (the request as user info): the same window, updated.
  const MainFeatureWindows::Entry group = *features()->findKanbanDictByRoomId(QStringLiteral("315"));
  QTest::mouseClick(group.wc->closeButton(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(features()->findKanbanDictByRoomId(QStringLiteral("315"))) << "closed by its title bar, it stays";
  asked.clear();
  // Here the request travels as user info, while the loop above sent it as the object; both forms
  // must work.
  post(foundation::kShowKanbanNotification, kanbanRequest(QStringLiteral("315")));
  ASSERT_TRUE(testsupport::drain());
  ASSERT_EQ(asked.size(), 1u);
  // The view already in the window is handed back to the hook, so the second request updates it
  // and does not build another.
  EXPECT_EQ(asked[0].current, group.vc.data());
  EXPECT_EQ(features()->findKanbanDictByRoomId(QStringLiteral("315"))->wc, group.wc.data());
  EXPECT_TRUE(group.wc->isVisible());

  // The kanban view closing itself takes its window out of the table.
  features()->kanbanDidClose(QStringLiteral("315"));
  EXPECT_FALSE(features()->findKanbanDictByRoomId(QStringLiteral("315")));
  ASSERT_TRUE(gone(group.wc));
  EXPECT_EQ(features()->kanbanDicts().size(), 1);
}

// A card window is keyed by card and room. The preset text goes into the description when the
// request opens a new window for a card and CreateNew is absent; if the window exists already, or
// CreateNew is given, it goes into the title.
TEST_F(FeatureWindowsTest, CardRequestsShareAWindowPerKeyAndPutThePresetTextInTitleOrDescription) {
  installContents();
  openWindow();
  const QString text = QStringLiteral("buy milk");
  struct Case {
    const char* what;
    QVariantMap request;
    QString key;
    bool newWindow;
    bool intoTitle;
    QSize minimum;
    qint64 boardId;
  };
  const QString room = QStringLiteral("315");
  // Builds a request and leaves out each key whose argument is invalid.
  // QVariant::fromValue(nullptr) is valid though null, so it does put the key into the map, which
  // is what the last case needs.
  const auto card = [&](QVariant cardId, QVariant createNew, QVariant boardId = QVariant()) {
    QVariantMap r{{mainwindow::kShowKanbanRoomIdKey, room},
                  {mainwindow::kShowKanbanPreTextKey, text},
                  {mainwindow::kShowKanbanPreFilesKey, QVariantList{QStringLiteral("/tmp/a.txt")}}};
    if (cardId.isValid()) r.insert(mainwindow::kShowKanbanCardIdKey, cardId);
    if (createNew.isValid()) r.insert(mainwindow::kCreateNewKey, createNew);
    if (boardId.isValid()) r.insert(mainwindow::kShowKanbanBoardIdKey, boardId);
    return r;
  };
  // The order of the cases matters. The second finds the window the first opened under "7-315",
  // and the fourth finds the one the third opened under "-1-315". Without a board id in the
  // request the board is 1.
  const std::vector<Case> cases = {
      {"a card from a chat: the description", card(7, QVariant()), "7-315", true, false, {675, 554}, 1},
      {"the same card again: its window, the title", card(7, QVariant()), "7-315", false, true, {675, 554}, 1},
      {"a new card from a list: the title", card(QVariant(), true, 3), "-1-315", true, true, {0, 0}, 3},
      {"a new card while one is in the table", card(QVariant(), QVariant()), "-1-315", false, true, {0, 0}, 1},
      {"a null CreateNew counts as absent", card(8, QVariant::fromValue(nullptr)), "8-315", true, false, {675, 554}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Looked up before the post, because afterwards the key is in the table either way and a new
    // window could not be told from a reused one.
    const std::optional<MainFeatureWindows::Entry> before =
        features()->cardDicts().contains(c.key) ? std::optional(features()->cardDicts().value(c.key)) : std::nullopt;
    asked.clear();
    postObject(foundation::kShowCardNotification, c.request);
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_TRUE(features()->cardDicts().contains(c.key));
    const MainFeatureWindows::Entry entry = features()->cardDicts().value(c.key);
    EXPECT_EQ(!before, c.newWindow);
    if (before) {
      EXPECT_EQ(entry.wc, before->wc.data());
    }
    const FeatureRequest& r = asked[0].request;
    EXPECT_EQ(r.roomId, room);
    EXPECT_EQ(r.boardId, c.boardId);
    EXPECT_EQ(r.titleNeedFill, c.intoTitle ? text : QString());
    EXPECT_EQ(r.contentNeedFill, c.intoTitle ? QString() : text);
    EXPECT_EQ(r.preFiles, QVariantList{QStringLiteral("/tmp/a.txt")});
    // A reused window keeps the minimum it was created with, so the fourth case expects the third
    // one's {0, 0}.
    EXPECT_EQ(entry.wc->minimumSize(), c.minimum);
    EXPECT_EQ(entry.wc->windowTitle(), QString());
    EXPECT_TRUE(entry.wc->isVisible());
  }
  // A request without a card id is filed under -1, so all new cards of a room share one window.
  EXPECT_EQ(MainFeatureWindows::getCardDictKey(std::nullopt, room), QStringLiteral("-1-315"));
  // Without a room id, or with another object, nothing opens.
  asked.clear();
  // The card id alone is not enough, because the key and the request both need the room.
  postObject(foundation::kShowCardNotification, QVariantMap{{mainwindow::kShowKanbanCardIdKey, 7}});
  postObject(foundation::kShowCardNotification, QVariant(room));
  EXPECT_TRUE(asked.empty());

  // The card view closing itself; then every pop-up closing empties both tables.
  features()->cardDidClose(8, room);
  EXPECT_FALSE(features()->findCardDictByCardId(8, room));
  // Puts an entry into the kanban table, so that closing everything has something to empty in each
  // of the two.
  postObject(foundation::kShowKanbanNotification, kanbanRequest(QStringLiteral("17-42")));
  QPointer<CustomTittleWindowController> cardWindow = features()->cardDicts().value(QStringLiteral("7-315")).wc;
  view->closeAllPopupWindow();
  EXPECT_TRUE(features()->cardDicts().isEmpty());
  EXPECT_TRUE(features()->kanbanDicts().isEmpty());
  ASSERT_TRUE(gone(cardWindow));
  asked.clear();
  postObject(foundation::kShowCardNotification, card(7, QVariant()));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(asked[0].current) << "a new window with a new card view";
  // The window for card 7 is gone, so the request counts as a new one again and the text returns
  // to the description, as in the first case above.
  EXPECT_EQ(asked[0].request.contentNeedFill, text);
}

// A click on a chat photo asks for the gallery and then for the photo at once: the first gallery
// of the room opens at that photo, not on its grid.
TEST_F(FeatureWindowsTest, APhotoChosenWhileTheGalleryIsMadeOpensItAtThatPhoto) {
  installContents();
  openWindow();
  const ChatRoomPtr withPhotos = makeRoom(QStringLiteral("bob"));
  storePhoto(withPhotos, Chat::kTypeImage, 100);
  const ChatPtr image = storePhoto(withPhotos, Chat::kTypeImage, 200);
  // Read before either post, so a load that finishes quickly is not missed.
  const quint64 before = features()->galleryLoadsApplied();
  // The two notifications are posted with no wait between them, so the selection arrives while the
  // gallery's own load is still under way.
  post(foundation::kShowGalleryNotification, {}, QVariantList{QVariant::fromValue(withPhotos), QVariant()});
  post(foundation::kSelectGalleryItemNotification, {}, QVariant::fromValue(image));
  ASSERT_TRUE(galleryLoaded(before));
  ASSERT_TRUE(testsupport::drain());
  ASSERT_EQ(asked.size(), 1u) << "the later request made the gallery, the earlier one was replaced";
  ASSERT_TRUE(asked[0].request.selectedIndex);
  // An index can be present and still be -1, the answer for a photo that is not in the list, so
  // its range is checked before it is used.
  ASSERT_GE(*asked[0].request.selectedIndex, 0);
  EXPECT_TRUE(asked[0].request.photos.at(*asked[0].request.selectedIndex)->isEqual(*image));
  EXPECT_EQ(asked[0].request.needShowMenuPage, false);
  ASSERT_TRUE(features()->galleryWindow().wc);
  EXPECT_TRUE(features()->galleryWindow().wc->isVisible());
}

// A room of more photos than the first page: the gallery opens on its oldest page and then takes
// them all with its selection kept; a photo past the first page opens once all are read.
TEST_F(FeatureWindowsTest, ALargeRoomsGalleryOpensOnItsFirstPageAndThenTakesEveryPhoto) {
  installContents();
  openWindow();
  const ChatRoomPtr room = makeRoom(QStringLiteral("bob"));
  // Five photos more than one page, which forces a second step to read the rest.
  const qint64 total = MainFeatureWindows::kGalleryFirstPage + 5;
  // Filled from the front while the loop counts down, so it ends up oldest first: stored[0] has
  // time 1001, stored[1] has 1002, and the last one is the newest.
  QList<ChatPtr> stored;
  // Stored newest first: the gallery's order is the photos' times, not the rows'.
  for (qint64 i = total; i > 0; --i)
    stored.prepend(storePhoto(room, Chat::kTypeImage, 1000.0 + static_cast<double>(i)));
  // Compares with the first count stored photos in order. For a single page this demands the
  // oldest ones, not just the right number of them.
  const auto photosAre = [&](const FeatureRequest& request, qint64 count) {
    if (request.photos.size() != count) return false;
    for (qint64 i = 0; i < count; ++i)
      if (!request.photos.at(i)->isEqual(*stored.at(i))) return false;
    return true;
  };

  struct Case {
    const char* what;
    std::optional<qint64> chosen;  // the photo a click on a chat photo selects, none for the menu
    bool firstPageAsked;
  };
  // Index 3 lies on the first page, so the gallery can open on it at once. Index total - 1 is
  // kGalleryFirstPage + 4, past that page, so the gallery waits until all photos are read and the
  // hook is asked once.
  for (const Case& c : {Case{"the menu's gallery", std::nullopt, true}, Case{"an old photo", 3, true},
                        Case{"a photo past the first page", total - 1, false}}) {
    SCOPED_TRACE(c.what);
    // Each case opens afresh.
    if (features()->galleryWindow().wc) {
      QPointer<CustomTittleWindowController> closing = features()->galleryWindow().wc;
      QTest::mouseClick(closing->closeButton(), Qt::LeftButton);
      // Waiting for the deletion makes the next case start without a gallery, so its first request
      // has no current content.
      ASSERT_TRUE(gone(closing));
    }
    asked.clear();
    const quint64 before = features()->galleryLoadsApplied();
    // Counts database calls on the GUI thread from here on. It is created after the photos were
    // stored, as those writes are not what is being measured.
    const testsupport::GuiThreadDatabaseCalls guiReads;
    post(foundation::kShowGalleryNotification, {}, QVariantList{QVariant::fromValue(room), QVariant()});
    if (c.chosen) post(foundation::kSelectGalleryItemNotification, {}, QVariant::fromValue(stored.at(*c.chosen)));
    // Choosing a photo posts a second request and with it a second load, so the counter has to
    // rise by two before the result is final.
    ASSERT_TRUE(galleryLoaded(before + (c.chosen ? 1 : 0)));
    EXPECT_EQ(guiReads.count(), 0) << "the photos are read off the GUI thread";
    ASSERT_EQ(asked.size(), c.firstPageAsked ? 2u : 1u);
    // Where the hook was asked once, this is also the first request.
    const FeatureRequest& last = asked.back().request;
    EXPECT_TRUE(photosAre(last, total)) << "every photo, oldest first";
    if (c.firstPageAsked) {
      const FeatureRequest& first = asked.front().request;
      EXPECT_TRUE(photosAre(first, MainFeatureWindows::kGalleryFirstPage)) << "the oldest page first";
      EXPECT_EQ(first.needShowMenuPage, !c.chosen);
      // The first page begins with the oldest photo, so an index on it equals the index in the
      // full list: photo 3 is selected as 3.
      EXPECT_EQ(first.selectedIndex, c.chosen ? c.chosen : std::nullopt);
      EXPECT_FALSE(asked.front().current);
      EXPECT_TRUE(asked.back().current) << "the rest go into the gallery already shown";
      // An empty optional means "leave it alone", so the full list does not move the user away
      // from the photo already open.
      EXPECT_EQ(last.selectedIndex, std::nullopt) << "the selection is kept";
      EXPECT_EQ(last.needShowMenuPage, std::nullopt);
    } else {
      // All photos arrive together here, so the index can point at the very last one.
      EXPECT_EQ(last.selectedIndex, c.chosen);
      EXPECT_EQ(last.needShowMenuPage, false);
    }
    EXPECT_TRUE(features()->galleryWindow().wc->isVisible());
  }
}

TEST_F(FeatureWindowsTest, TheGalleryKeepsItsContentForTheSameRoomAndDropsItForAnother) {
  installContents();
  openWindow();
  const ChatRoomPtr withPhotos = makeRoom(QStringLiteral("bob"));
  const ChatRoomPtr other = makeRoom(QStringLiteral("carol"));
  const ChatRoomPtr none = makeRoom(QStringLiteral("dave"));
  const ChatPtr image = storePhoto(withPhotos, Chat::kTypeImage, 100);
  storePhoto(withPhotos, Chat::kTypeAlbum, 200);
  // Stored with show = 0. With the text message below it, it has to be absent from the count of 2:
  // the room's shown image and album remain.
  storePhoto(withPhotos, Chat::kTypeImage, 300, 0);  // not shown
  storeChat(withPhotos, QStringLiteral("bob"), 400);
  const ChatPtr otherImage = storePhoto(other, Chat::kTypeImage, 100);
  storeChat(none, QStringLiteral("dave"), 100);
  // Returns true once a load has been applied, which also happens for a room without photos; the
  // later call for that room relies on it.
  const auto show = [&](const ChatRoomPtr& room) {
    const quint64 before = features()->galleryLoadsApplied();
    post(foundation::kShowGalleryNotification, {}, QVariantList{QVariant::fromValue(room), QVariant()});
    return galleryLoaded(before);
  };

  ASSERT_TRUE(show(withPhotos));
  ASSERT_EQ(asked.size(), 1u);
  CustomTittleWindowController* gallery = features()->galleryWindow().wc;
  ASSERT_TRUE(gallery);
  EXPECT_TRUE(qobject_cast<ResizableCustomTittleWindowController*>(gallery));
  EXPECT_EQ(gallery->windowTitle(), foundation::localized(QStringLiteral("Photos")));
  EXPECT_TRUE(gallery->isVisible());
  EXPECT_FALSE(asked[0].current);
  EXPECT_EQ(asked[0].request.photos.size(), 2) << "shown photos and albums only";
  EXPECT_EQ(asked[0].request.needShowMenuPage, true);
  const QRect visible = view->window()->screen()->availableGeometry();
  // The image may take 60 percent of the screen's available width and height, rounded to whole
  // pixels: a width of 1366 gives 819.6 and so 820.
  EXPECT_EQ(asked[0].request.mainImgViewMaxSize, QSize(qRound(visible.width() * 0.6), qRound(visible.height() * 0.6)));
  QPointer<QWidget> page = gallery->contentViewController();

  // The same room: the content stays, its photos are handed again.
  ASSERT_TRUE(show(withPhotos));
  ASSERT_EQ(asked.size(), 2u);
  // The same page comes back as current content: a second request for the room refreshes the
  // gallery and does not rebuild it.
  EXPECT_EQ(asked[1].current, page.data());
  EXPECT_EQ(asked[1].request.photos.size(), 2);

  // Selecting a photo of the room, and one that is not among its photos.
  const quint64 before = features()->galleryLoadsApplied();
  post(foundation::kSelectGalleryItemNotification, {}, QVariant::fromValue(image));
  ASSERT_TRUE(galleryLoaded(before));
  post(foundation::kSelectGalleryItemNotification, {}, QVariant::fromValue(otherImage));
  // The first selection moved the counter to before + 1, so this one has finished when the counter
  // is greater than that.
  ASSERT_TRUE(galleryLoaded(before + 1));
  ASSERT_EQ(asked.size(), 4u);
  ASSERT_TRUE(asked[2].request.selectedIndex);
  ASSERT_GE(*asked[2].request.selectedIndex, 0);
  ASSERT_LT(*asked[2].request.selectedIndex, asked[2].request.photos.size());
  EXPECT_TRUE(asked[2].request.photos.at(*asked[2].request.selectedIndex)->isEqual(*image));
  EXPECT_EQ(asked[2].request.needShowMenuPage, false);
  // A photo from another room is answered with -1 and the request still reaches the content, so a
  // gallery has to cope with an index that selects nothing.
  EXPECT_EQ(asked[3].request.selectedIndex, -1);

  // Another room's reload is not this gallery's.
  post(foundation::kReloadGalleryNotification, {}, QVariant::fromValue(other));
  // No load is expected, so there is no counter to wait for; the drain lets a wrong one show up
  // first.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(asked.size(), 4u);

  // A room without photos opens nothing, but the previous content went.
  ASSERT_TRUE(show(none));
  EXPECT_EQ(asked.size(), 4u);
  // The old page goes as soon as another room is asked for, even though that room has no photos to
  // put in its place.
  EXPECT_FALSE(page);
  ASSERT_TRUE(show(other));
  ASSERT_EQ(asked.size(), 5u);
  EXPECT_FALSE(asked[4].current);
  EXPECT_EQ(asked[4].request.photos.size(), 1);
  // Added after the gallery opened with one photo; the reload has to find it, which makes two.
  storePhoto(other, Chat::kTypeAlbum, 500);
  const quint64 reloads = features()->galleryLoadsApplied();
  post(foundation::kReloadGalleryNotification, {}, QVariant::fromValue(other));
  ASSERT_TRUE(galleryLoaded(reloads));
  ASSERT_EQ(asked.size(), 6u);
  EXPECT_EQ(asked[5].request.photos.size(), 2);
  // A reload leaves open whether the grid or a photo is shown, so the user stays where they were.
  EXPECT_EQ(asked[5].request.needShowMenuPage, std::nullopt);

  // Closing the window drops it with its content.
  QPointer<CustomTittleWindowController> closing = features()->galleryWindow().wc;
  QTest::mouseClick(closing->closeButton(), Qt::LeftButton);
  ASSERT_TRUE(gone(closing));
  // Window and content are both cleared from the entry; a leftover content would be offered to the
  // next gallery.
  EXPECT_FALSE(features()->galleryWindow().vc);
}

// No content hooks are installed here, so each window falls back to a page that names the feature
// that is not available.
TEST_F(FeatureWindowsTest, WindowsWithoutTheirFeatureSayWhatIsMissingInEveryLanguage) {
  openWindow();
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("ja"), QStringLiteral("my")}) {
    SCOPED_TRACE(language.toStdString());
    // Switched before the windows are opened, so their texts and the expected ones are looked up
    // in the same language.
    BundleEx::setLanguage(language);
    features()->showMeWindow();
    features()->showBoardMe();
    features()->showMoment(std::nullopt);
    features()->showSafeboxWindow();
    features()->showSafeboxPassword({}, {});
    features()->showKanban(kanbanRequest(QStringLiteral("315")));
    // The request has a room but no card, so the window is filed as a new card and found below by
    // an empty card id.
    features()->showCard(kanbanRequest(QStringLiteral("315")));
    // The last element is the key of the name that fills the "%@" in the text. It differs from the
    // first, which just labels the trace and the snapshot: the password prompt, for instance,
    // speaks of Keep.
    const std::vector<std::tuple<const char*, CustomTittleWindowController*, QString>> shown = {
        {"Me", features()->meWindow().wc, QStringLiteral("Me")},
        {"KanbanOverview", features()->boardMeWindow().wc, QStringLiteral("Kanban")},
        {"Moment", features()->momentWindow().wc, QStringLiteral("Moment")},
        {"Keep", features()->safeboxWindow().wc, QStringLiteral("Keep")},
        {"SafeboxPassword", features()->enterPasswordWindow().wc, QStringLiteral("Keep")},
        {"RoomKanban", features()->findKanbanDictByRoomId(QStringLiteral("315"))->wc, QStringLiteral("Kanban")},
        {"Card", features()->findCardDictByCardId(std::nullopt, QStringLiteral("315"))->wc, QStringLiteral("Kanban")},
    };
    for (const auto& [name, window, feature] : shown) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(window);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
      QWidget* content = window->contentViewController();
      EXPECT_TRUE(MainFeatureWindows::isMissingContent(content));
      auto* label = content->findChild<QLabel*>();
      ASSERT_TRUE(label);
      EXPECT_EQ(label->text(), foundation::localized(mainwindow::kFeatureNotAvailableKey)
                                   .replace(QStringLiteral("%@"), foundation::localized(feature)));
      EXPECT_TRUE(label->text().contains(foundation::localized(feature)));
      // heightForWidth() is the height the wrapped text needs at the label's real width. A smaller
      // label would cut off lines, which depends on the language.
      EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "the text fits";
      testsupport::saveSnapshot(window, QStringLiteral("FeatureWindow-%1-%2").arg(QString::fromLatin1(name), language));
    }
    // Everything is closed before the next language, so each pass opens its windows anew.
    view->closeAllPopupWindow();
    ASSERT_TRUE(testsupport::drain());
  }
}

TEST_F(FeatureWindowsTest, PopupRequestsOfInvitesReachTheirHookAndTheProfileOpensSettings) {
  // The hooks below write into these local lists; a request that reaches no hook leaves no trace
  // in them.
  std::vector<std::pair<QString, QVariantMap>> opened;
  std::vector<std::optional<int>> settings;
  MainViewController::FeatureWindows windows;
  windows.showGroupInvite = [&](MainViewController*, const QVariantMap& u) { opened.emplace_back("invite", u); };
  windows.showSetting = [&](MainViewController*, std::optional<int> page) { settings.push_back(page); };
  MainViewController::setFeatureWindows(windows);
  openWindow();
  const QVariantMap invite{{mainwindow::kGroupKey, QStringLiteral("group")}};
  post(foundation::kPopupGroupInviteNotification, invite);
  // Unset: only logged.
  post(foundation::kPopupEditTagNotification, {});
  ASSERT_TRUE(testsupport::drain());
  // A single record: the request for editing tags added nothing, as its hook was not set.
  EXPECT_EQ(opened, (std::vector<std::pair<QString, QVariantMap>>{{"invite", invite}}));

  QTest::mouseClick(view->avatarImageView(), Qt::LeftButton);
  // The avatar asks for page 0 explicitly, which is different from an empty optional.
  EXPECT_EQ(settings, std::vector<std::optional<int>>{0});

  // One pop-up at a time: an alert request closes the open version prompt first.
  view->showCheckVersionVC({{QStringLiteral("type"), 1}});
  // A guarded pointer, since the prompt may be deleted as soon as the alert takes its place.
  QPointer<QWidget> prompt = view->popupWindowController();
  ASSERT_TRUE(prompt);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(prompt));
  post(foundation::kPopupNormalAlertNotification, {{mainwindow::kMsgKey, QStringLiteral("Saved")}});
  // Both conditions are needed: the pop-up may be null for a moment between the two, and until
  // then it is still the old prompt.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return view->popupWindowController() && view->popupWindowController() != prompt.data(); }));
  // Deletion may come later than closing, so a prompt that is hidden but still alive is accepted
  // as well.
  EXPECT_TRUE(!prompt || !prompt->isVisible());
}

}  // namespace
}  // namespace mainviewtest
