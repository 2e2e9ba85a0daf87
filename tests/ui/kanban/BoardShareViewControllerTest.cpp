// The sharing page: viewers loaded from the emulator through a delegate playing the kanban
// window, a click on a row opening the one-item remove menu, the removal sent and the viewers
// asked for again, the viewer events of the live socket, the page as a viewer sees it, and its
// renderings in two languages.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/kanban/BoardHomeModelFixture.h"
#include "ui/foundation/CursorButton.h"
#include "ui/kanban/BoardShareTableView.h"
#include "ui/kanban/BoardShareView.h"
#include "ui/kanban/BoardShareViewController.h"
#include "ui/kanban/BoardViewerCellView.h"

namespace {

// Plays the kanban window: loads the viewers through the window model and hands them back.
class WindowDelegate : public QObject, public BoardShareViewControllerDelegate {
 public:
  void showInviteWindow() override { ++invites; }
  // The call is counted before the model is looked at, so a delegate without a model still shows
  // that the page asked, though nothing is loaded.
  void getViewMember() override {
    ++viewerLoads;
    if (!model) return;
    model->getViewMember([this](bool, const QString&, const std::optional<QList<BoardViewerDataPtr>>& viewers,
                                const QList<ContactPtr>&) {
      // The answer may arrive after the page is gone, which leaves the QPointer null. An answer
      // without a list becomes an empty list, which clears the rows.
      if (page) page->setViewers(viewers.value_or(QList<BoardViewerDataPtr>()));
    });
  }
  BoardHomeModel* model = nullptr;
  QPointer<BoardShareViewController> page;
  int invites = 0;
  int viewerLoads = 0;
};

// Name and id go into both the record and its contact, so the two agree whichever the page reads.
// An editAuth of 1 makes the row show the "Editor" mark.
BoardViewerDataPtr viewer(const QString& name, const QString& shown, qint64 userId, int editAuth = 0) {
  auto v = std::make_shared<BoardViewerData>();
  v->userName = name;
  v->userId = userId;
  v->editAuth = editAuth;
  v->contact = std::make_shared<Contact>();
  v->contact->accountName = name;
  v->contact->displayName = shown;
  v->contact->userId = userId;
  return v;
}

// A kanban without a service behind it. In these tests a userType of 3 is a viewer, who gets
// neither invite button nor remove menu, and 1 is a member, who gets both.
KanbanDataPtr kanban(qint64 id, int userType) {
  auto k = std::make_shared<KanbanData>();
  k->kanbanId = id;
  k->userType = userType;
  return k;
}

QPoint rowCenter(BoardShareTableView* table, int row) {
  return table->rowRect(row).center();
}

// The click goes to the viewport, the widget rowRect's coordinates belong to; sent to the table
// itself, the point could be off by its frame.
void click(BoardShareTableView* table, const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mouseClick(table->viewport(), button, {}, at);
}

class BoardShareViewControllerTest : public boardhometest::BoardHomeModelTest {
 protected:
  void TearDown() override {
    // The page goes while the model and the emulator of the base fixture are still there, so it
    // cannot react to their teardown.
    page.reset();
    BoardHomeModelTest::TearDown();
  }
  // The page of a loaded kanban, shown with the viewers the window model loaded.
  void open(const QString& room) {
    load(room);
    settle();
    page = std::make_unique<BoardShareViewController>();
    delegate.model = model.get();
    delegate.page = page.get();
    // One object fills both arguments, being a QObject as well as the delegate interface. Its
    // model and page are set before this, so the first request can already be answered.
    page->setDelegate(&delegate, &delegate);
    page->setKanban(model->kanban());
    page->resize(420, 480);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    page->reload();
    // The wait ends at the first viewer, so the room must be seeded with at least one; otherwise
    // it runs its full 15 seconds and fails.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !page->viewers().isEmpty(); }, 15000));
  }
  // A one-to-one room of alice's with someone outside these tests: alice is a member.
  QString pairRoom() const { return QStringLiteral("%1-999").arg(aliceId); }
  // Dereferences the page, so this and the two helpers below may be called only after open().
  BoardShareView& view() const { return *page->myView(); }
  BoardShareTableView* table() const { return view().tableView(); }
  // Counts the viewer rows in the table, not the entries of the remove menu.
  int menuRows() const { return table()->numberOfRowsShown(); }

  // Declared before the page and so destroyed after it: the page never holds a delegate that is
  // already gone.
  WindowDelegate delegate;
  std::unique_ptr<BoardShareViewController> page;
};

TEST_F(BoardShareViewControllerTest, AClickedViewerIsRemovedThroughItsMenu) {
  const qint64 carolId = 733;
  // Carol gets a fixed id so that the row left over after the removal can be told from bob's by
  // number.
  emulator->addAccount("carol", "carol-login-token", carolId);
  emulator->control("board.seed", {{"owner", "alice"},
                                   {"roomId", pairRoom()},
                                   {"boards", QJsonArray({"Todo"})},
                                   {"viewers", QJsonArray({QJsonObject{{"account", "bob"}, {"editAuth", 0}},
                                                           QJsonObject{{"account", "carol"}, {"editAuth", 0}}})}});
  open(pairRoom());
  ASSERT_EQ(menuRows(), 2);
  EXPECT_EQ(table()->cellAt(0)->name(), "bob");
  EXPECT_EQ(table()->cellAt(0)->editMark(), "") << "viewers read from the service carry no edit right";
  EXPECT_TRUE(view().inviteBtn()->isVisible());

  // Below the last row: nothing.
  click(table(), QPoint(40, table()->rowRect(1).bottom() + 20));
  EXPECT_FALSE(view().menu());

  click(table(), rowCenter(table(), 0));
  ASSERT_TRUE(view().menu());
  ASSERT_EQ(view().menu()->actions().size(), 1);
  QAction* remove = view().menu()->actions().first();
  EXPECT_EQ(remove->text(), "Remove from this kanban");
  // Opening the page has already raised the counter, so the removal is measured as a difference
  // from here.
  const int loadsBefore = delegate.viewerLoads;
  remove->trigger();
  // The row goes only after the whole round: removal sent, viewers asked for through the delegate,
  // and the new list set on the page. With two viewers seeded, the count falls from 2 to 1.
  ASSERT_TRUE(testsupport::spinUntil([&] { return menuRows() == 1; }, 15000));
  EXPECT_EQ(delegate.viewerLoads, loadsBefore + 1) << "the page asks its window for the viewers again";
  // Exactly one request, naming bob alone: a removal that sent the whole list or was sent twice
  // would fail here.
  const QJsonArray kicks = requests(kanbanPath("/share/kick"));
  ASSERT_EQ(kicks.size(), 1);
  EXPECT_EQ(kicks.first().toObject().value("json").toObject().value("viewers").toArray(), QJsonArray({bobId}));
  // Carol has moved up from row 1 to row 0.
  EXPECT_EQ(table()->cellAt(0)->viewer()->userId, carolId);

  // A right click opens the menu too; the invite button goes to the window.
  click(table(), rowCenter(table(), 0), Qt::RightButton);
  ASSERT_TRUE(view().menu());
  view().menu()->close();
  QTest::mouseClick(view().inviteBtn(), Qt::LeftButton);
  EXPECT_EQ(delegate.invites, 1);
}

// The events are posted straight to the notification centre in the form the socket's handler would
// pass on, so each payload can be shaped freely.
TEST_F(BoardShareViewControllerTest, ViewerEventsOfThisKanbanReloadThePage) {
  emulator->control("board.seed", {{"owner", "alice"},
                                   {"roomId", "981"},
                                   {"boards", QJsonArray({"Todo"})},
                                   {"viewers", QJsonArray({QJsonObject{{"account", "bob"}, {"editAuth", 0}}})}});
  open("981");
  // Loads still under way must end first, or they could raise the counter between reading it and
  // checking it.
  settle();
  const qint64 kanbanId = *model->kanban()->kanbanId;
  struct Case {
    const char* name;
    QVariant object;
    bool reloads;
  };
  // Both values are QVariants so that one helper can build integer and floating-point payloads.
  const auto event = [](QVariant type, QVariant id) {
    return QVariantMap{{"payload", QVariantMap{{"remoteControlType", type}, {"kanbanId", id}}}};
  };
  // A reload needs both a matching kind (401 or 423) and this kanban's id inside the payload. In
  // the last case the right id stands beside a missing payload and must not count.
  const std::vector<Case> cases = {
      {"invited", event(401, kanbanId), true},
      {"removed", event(423, kanbanId), true},
      {"invited, as a JSON double", event(401.0, double(kanbanId)), true},
      {"another kind", event(402, kanbanId), false},
      {"another kanban", event(401, kanbanId + 1), false},
      {"no kanban id", QVariantMap{{"payload", QVariantMap{{"remoteControlType", 401}}}}, false},
      {"no payload", QVariantMap{{"kanbanId", kanbanId}}, false},
  };
  for (const Case& c : cases) {
    const int before = delegate.viewerLoads;
    platform::NotificationCenter::defaultCenter().post(foundation::kKanbanWebSocketNotification, c.object);
    // Checked with no wait after the post, so the page has to ask its delegate within the
    // notification itself. With 2 loads before, "invited" must give 3 and "another kind" must stay
    // at 2.
    EXPECT_EQ(delegate.viewerLoads, before + (c.reloads ? 1 : 0)) << c.name;
  }
}

// Runs without emulator or delegate: kanban and viewers are set directly, so only the page's own
// rules decide what is offered.
TEST(BoardSharePageTest, AViewerIsOfferedNothingThatChangesTheKanban) {
  BoardShareViewController page;
  page.setKanban(kanban(5, 3));
  page.setViewers({viewer("bob", "Bob", 2), viewer("carol", "Carol", 3)});
  page.resize(420, 400);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  BoardShareView& view = *page.myView();
  EXPECT_FALSE(view.inviteBtn()->isVisible());
  QTest::mouseClick(view.tableView()->viewport(), Qt::LeftButton, {}, view.tableView()->rowRect(0).center());
  EXPECT_FALSE(view.menu()) << "no remove menu for a viewer";
  bool kicked = false;
  view.didPressedKick = [&](const BoardViewerDataPtr&) { kicked = true; };
  // Called past the menu, this shows that the view itself refuses the removal for a viewer, and
  // not merely that the menu is absent.
  view.onKickViewer(page.viewers().first());
  EXPECT_FALSE(kicked);

  // Becoming a member (the kanban reloaded) offers both again.
  page.setKanban(kanban(5, 1));
  // The viewers are not set again: a new kanban alone must refresh the button and the rows' right
  // to a menu.
  EXPECT_TRUE(view.inviteBtn()->isVisible());
  QTest::mouseClick(view.tableView()->viewport(), Qt::LeftButton, {}, view.tableView()->rowRect(0).center());
  EXPECT_TRUE(view.menu());
}

// One row is set up three times, as a reused cell would be, so each setup must replace the picture
// or initials of the person before. The setup answers whether a picture still has to be fetched,
// and avatarArrived whether the picture was taken.
TEST(BoardSharePageTest, ARowShowsInitialsUntilThePictureOfItsAccountArrives) {
  QImage picture(40, 40, QImage::Format_ARGB32);
  picture.fill(Qt::darkCyan);
  BoardViewerCellView row;
  EXPECT_TRUE(row.setupWithViewer(viewer("bob", "Bob", 2))) << "the picture is to be asked for";
  EXPECT_TRUE(row.avatar().showsInitials());
  EXPECT_FALSE(row.avatarArrived("carol", picture)) << "a picture of another account";
  EXPECT_TRUE(row.avatar().showsInitials());
  EXPECT_TRUE(row.avatarArrived("bob", picture));
  EXPECT_FALSE(row.avatar().showsInitials());

  auto loaded = viewer("carol", "Carol", 3, 1);
  loaded->contact->setAvatarImage(picture);
  EXPECT_FALSE(row.setupWithViewer(loaded)) << "a picture the contact holds is shown at once";
  EXPECT_FALSE(row.avatar().showsInitials());
  EXPECT_EQ(row.editMark(), "Editor");

  // This contact holds no picture, yet none is to be fetched and the row shows an image instead of
  // initials.
  EXPECT_FALSE(row.setupWithViewer(viewer("@helper", "Helper", 9))) << "a bot keeps the official picture";
  EXPECT_FALSE(row.avatar().showsInitials());
  EXPECT_FALSE(row.avatar().image().isNull());
}

TEST(BoardSharePageTest, RenderingsInTwoLanguages) {
  for (const char* language : {"en", "ja"}) {
    // Set before the page is built, so texts looked up during construction are already in this
    // language.
    BundleEx::setLanguage(QString::fromLatin1(language));
    const bool ja = QLatin1String(language) == QLatin1String("ja");
    BoardShareViewController page;
    page.setKanban(kanban(5, 1));
    // Between them the rows cover a long name, one with the edit mark and one with no shown name
    // at all.
    page.setViewers(
        {viewer("bob", ja ? QStringLiteral("佐藤 健") : QStringLiteral("Bob Stone"), 2),
         viewer("carol", ja ? QStringLiteral("山田 花子（デザイン担当）") : QStringLiteral("Carol Winters"), 3, 1),
         viewer("dave", QString(), 4)});
    page.resize(420, 420);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    BoardShareView& view = *page.myView();
    EXPECT_EQ(view.tableView()->cellAt(1)->editMark(), ja ? "編集者" : "Editor");
    EXPECT_EQ(view.sectionLabel()->text(),
              ja ? "チャットルーム外のカンバンメンバー" : "Kanban members outside this chatroom");
    // heightForWidth gives the height the wrapped text needs at the label's present width; a
    // smaller label would cut off its last lines.
    EXPECT_GE(view.descLabel()->height(), view.descLabel()->heightForWidth(view.descLabel()->width()))
        << "the explanation is not clipped";
    testsupport::saveSnapshot(&page, QStringLiteral("KanbanShare-%1").arg(language));

    // The empty page keeps its header and section title.
    page.setViewers({});
    EXPECT_EQ(view.tableView()->numberOfRowsShown(), 0);
    EXPECT_TRUE(view.sectionLabel()->isVisible());
    EXPECT_TRUE(view.inviteLabel()->isVisible());
  }
  // The language outlasts the test, and others here compare English texts such as "Remove from
  // this kanban".
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
