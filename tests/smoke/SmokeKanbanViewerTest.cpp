// A kanban shared with a viewer in the real program: alice makes two lists and a card on the
// kanban of her chat with bob, shares it with carol through the window's share button and the
// viewer chooser; carol's program opens it from her kanban page and shows it without the creation
// controls, and what she tries there (clicking where they would be, dragging a card or a list)
// changes nothing on the service; alice's activity log shows the session without a row that would
// misname the invitation.
#include "SmokeKanbanShare.h"

namespace {

using namespace smokekanban;

const QString kToDo = QStringLiteral("To do");
const QString kDoing = QStringLiteral("Doing");
const QString kTickets = QStringLiteral("Buy the tickets");
constexpr qint64 kCarolId = 9103;

// The tab bar's Kanban entry once Moment shows, from the main window's bottom left corner.
constexpr int kTabbarMiddle = 36;
constexpr int kKanbanFromBottom = 282;
// The first tile of the kanban page (216 x 144, 16 from the edges), from its window's top left.
const QPoint kFirstTile(16 + 108, kTitleBand + 16 + 72);
// The viewer chooser's search field, from its window's top left corner.
const QPoint kChooserSearch(200, kTitleBand + 12 + 16);
// The chooser's rows under the search box (64 high; three of them, above its option row).
constexpr int kChooserRowsTop = kTitleBand + 52;
constexpr int kChooserRowsShown = 3 * 64;
// Kinds of the kanban's log entries.
constexpr int kCreatedKanban = 0;
constexpr int kCreatedList = 17;
constexpr int kAddedCard = 2;
constexpr int kInvitedViewers = 20;

class SmokeKanbanViewer : public ShareFixture {
 protected:
  void SetUp() override {
    ShareFixture::SetUp();
    carol.keychain = root + QStringLiteral("/keychain-carol.json");
  }
  void TearDown() override {
    if (carol.run.state() != QProcess::NotRunning) {
      carol.run.terminate();
      if (!carol.run.waitForFinished(30000)) carol.run.kill();
      carol.run.waitForFinished(5000);
      if (carol.app > 0 && QFile::exists(QStringLiteral("/proc/%1").arg(carol.app))) ::kill(carol.app, SIGKILL);
    }
    QStringList quiet, warnings;
    smoke::terminalLines(carol.output(), &quiet, &warnings);
    EXPECT_TRUE(quiet.isEmpty()) << "lines below warning level on carol's terminal:\n" << qPrintable(quiet.join('\n'));
    ShareFixture::TearDown();
  }

  // What a viewer could change of the kanban on the service: its lists, cards with their lists and
  // places, viewers and the length of its log.
  QString serviceBoard() const {
    const QJsonObject kanban = serviceKanban();
    QStringList out;
    for (const QJsonObject& list : entries(kanban.value(QStringLiteral("boards")).toObject()))
      out << QStringLiteral("list %1 %2 %3")
                 .arg(list.value("boardId").toInteger())
                 .arg(list.value("title").toString())
                 .arg(list.value("position").toDouble());
    for (const QJsonObject& card :
         entries(serviceState().value(QStringLiteral("board")).toObject().value(QStringLiteral("cards")).toObject()))
      out << QStringLiteral("card %1 %2 %3 %4")
                 .arg(card.value("title").toString())
                 .arg(card.value("boardId").toInteger())
                 .arg(card.value("position").toDouble())
                 .arg(card.value("archived").toBool());
    QStringList viewers;
    for (qint64 id : keys(kanban.value(QStringLiteral("viewers")).toObject())) viewers << QString::number(id);
    out << QStringLiteral("viewers ") + viewers.join(',');
    out << QStringLiteral("log %1").arg(kanban.value(QStringLiteral("log")).toArray().size());
    return out.join(QStringLiteral(" | "));
  }
  // The dark pixels of a label's text and icon in a band 280 wide and 24 high around the point,
  // inside the window.
  int inkAround(const QImage& shot, const QString& window, const QPoint& point) const {
    int ink = 0;
    const QRect inside = desktop.geometry(window).adjusted(2, 2, -2, -2).intersected(shot.rect());
    const QRect band = QRect(point - QPoint(140, 12), QSize(280, 24)).intersected(inside);
    for (int y = band.top(); y <= band.bottom(); ++y)
      for (int x = band.left(); x <= band.right(); ++x)
        if (qGray(shot.pixel(x, y)) < 90) ++ink;
    return ink;
  }
  QList<qint64> serviceViewers() const { return keys(serviceKanban().value(QStringLiteral("viewers")).toObject()); }

  void placeAt(const QString& window, const QPoint& where) {
    ASSERT_TRUE(desktop.xdotool(
        {QStringLiteral("windowmove"), window, QString::number(where.x()), QString::number(where.y())}));
    ASSERT_TRUE(testsupport::spinUntil([&] { return desktop.geometry(window).topLeft() == where; }, 15000))
        << desktop.geometry(window).x() << "," << desktop.geometry(window).y();
  }

  smoke::Client carol;
};

TEST_F(SmokeKanbanViewer, CarolSeesTheSharedBoardButChangesNothing) {
  QString password, code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  const QString main = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(main.isEmpty());
  ASSERT_EQ(settledUnreadCount(alice, QStringLiteral("alice")), smoke::demoHistoryUnread(QStringLiteral("alice")));
  openChat(alice, QStringLiteral("alice"), main);
  ASSERT_FALSE(HasFatalFailure());
  const QRect frame = desktop.geometry(main);
  const QString kanban = windowAfterClick(alice, QPoint(frame.right() + 1, frame.top()) + kKanbanButton);
  ASSERT_FALSE(kanban.isEmpty()) << "no kanban window\n" << qPrintable(alice.output());
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return desktop.title(kanban).startsWith(QStringLiteral("Kanban: ")); }, 30000))
      << qPrintable(desktop.title(kanban));

  // Two lists and a card, typed into the board's quick creation.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(desktop.focus(kanban));
    ASSERT_TRUE(desktop.click(at(kanban, kCreateList, i)));
    settledShot();
    ASSERT_TRUE(desktop.type(i == 0 ? kToDo : kDoing));
    ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
    ASSERT_TRUE(testsupport::spinUntil(
        [&] { return entries(serviceKanban().value(QStringLiteral("boards")).toObject()).size() == i + 1; }, 30000));
  }
  ASSERT_TRUE(desktop.focus(kanban));
  ASSERT_TRUE(desktop.click(at(kanban, kCreateCard)));
  settledShot();
  ASSERT_TRUE(desktop.type(kTickets));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceCards().size() == 1; }, 30000));
  ASSERT_TRUE(desktop.pointTo(QPoint(1270, 790)));
  const QImage alices = settledShot(QStringLiteral("smoke-kanbanviewer-alice-board.png"));
  // A member is offered "Create Card" under the list's card and "Create List" after the lists.
  EXPECT_GT(inkAround(alices, kanban, at(kanban, kCreateCard + kCardStep)), 30) << "smoke-kanbanviewer-alice-board.png";
  EXPECT_GT(inkAround(alices, kanban, at(kanban, kCreateList, 2)), 30) << "smoke-kanbanviewer-alice-board.png";

  // Shared with carol: the share button opens the viewer chooser, carol found by her name, Add.
  const QString chooser = windowAfterClick(alice, toolbar(kanban, kShareButton));
  ASSERT_FALSE(chooser.isEmpty()) << "no viewer chooser\n" << qPrintable(alice.output());
  QImage shot = settledShot(QStringLiteral("smoke-kanbanviewer-chooser.png"));
  const QRect box = desktop.geometry(chooser);
  ASSERT_TRUE(desktop.click(box.topLeft() + kChooserSearch));
  ASSERT_TRUE(desktop.type(QStringLiteral("carol")));
  shot = changedShot(shot, box, QStringLiteral("smoke-kanbanviewer-chooser-carol.png"));
  // Her row: the one avatar left in the list (a saturated letter picture).
  const QRect rows(box.left() + 8, box.top() + kChooserRowsTop, 72, kChooserRowsShown);
  const QRect avatar = smoke::pixelsIn(shot, rows, [](QRgb p) { return QColor(p).hsvSaturation() > 80; });
  ASSERT_FALSE(avatar.isEmpty()) << "no row in the chooser (smoke-kanbanviewer-chooser-carol.png)";
  ASSERT_LT(avatar.height(), 64) << "more than one row is left (smoke-kanbanviewer-chooser-carol.png)";
  ASSERT_TRUE(desktop.click(QPoint(box.left() + box.width() / 2, avatar.center().y())));
  shot = changedShot(shot, box, QStringLiteral("smoke-kanbanviewer-chooser-ticked.png"));
  const QPoint add = blueButton(shot, box);
  ASSERT_FALSE(add.isNull()) << "no Add button";
  const QSet<QString> beforeAdd = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(add));
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceViewers() == QList<qint64>{kCarolId}; }, 30000))
      << qPrintable(serviceBoard());
  // The chooser closes and the sharing window lists her.
  const QString sharing = newWindow(alice, beforeAdd);
  ASSERT_FALSE(sharing.isEmpty()) << "no sharing window";
  EXPECT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(chooser); }, 15000));
  settledShot(QStringLiteral("smoke-kanbanviewer-shared.png"));
  const QJsonObject invitation = serviceKanban().value(QStringLiteral("log")).toArray().last().toObject();
  EXPECT_EQ(invitation.value(QStringLiteral("actionType")).toInt(), kInvitedViewers);
  EXPECT_EQ(invitation.value(QStringLiteral("actionValue")).toString(), QStringLiteral("carol"));

  // carol's program: her kanban page lists the shared kanban; its tile opens it.
  start(carol, {QStringLiteral("--profile"), QStringLiteral("carol")});
  ASSERT_FALSE(HasFatalFailure());
  const QString carolMain = signedInClient(carol, QStringLiteral("carol"), password, code);
  ASSERT_FALSE(carolMain.isEmpty());
  ASSERT_TRUE(testsupport::spinUntil([&] { return tabEntryShown(carolMain, kKanbanFromBottom); }, 60000))
      << "carol's tab bar has no Kanban entry (smoke-tabbar.png)";
  ASSERT_TRUE(desktop.focus(carolMain));
  const QRect carolFrame = desktop.geometry(carolMain);
  const QString page =
      windowAfterClick(carol, QPoint(carolFrame.left() + kTabbarMiddle, carolFrame.bottom() + 1 - kKanbanFromBottom));
  ASSERT_FALSE(page.isEmpty()) << "no kanban page\n" << qPrintable(carol.output());
  // The page reads its kanbans from the service once it shows: the tile is clicked once its title
  // is drawn (dark text on the tile's white).
  const QRect tile(desktop.geometry(page).topLeft() + QPoint(16, kTitleBand + 16), QSize(216, 144));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const QImage shot = screenshot(QStringLiteral("smoke-kanbanviewer-carol-page.png"));
        return !smoke::pixelsIn(shot, tile, [](QRgb p) { return qGray(p) < 100; }).isEmpty();
      },
      60000))
      << "carol's kanban page shows no tile (smoke-kanbanviewer-carol-page.png)";
  // The board's window shows at once and takes the kanban's title once the board is read; on a
  // loaded machine it may show after a try was given up, so every try looks for a window that is
  // new since before the first click.
  const QSet<QString> beforeTile = desktop.visibleWindows(carol.app);
  QString viewed;
  for (int tries = 0; tries < 4 && viewed.isEmpty(); ++tries) {
    ASSERT_TRUE(desktop.click(desktop.geometry(page).topLeft() + kFirstTile));
    viewed = newWindow(carol, beforeTile);
  }
  ASSERT_FALSE(viewed.isEmpty()) << "the tile opened no kanban window\n" << qPrintable(carol.output());
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return desktop.title(viewed).startsWith(QStringLiteral("Kanban: ")); }, 30000))
      << qPrintable(desktop.title(viewed)) << "\n"
      << qPrintable(carol.output());
  // At a place of its own, where the places in it are read.
  placeAt(viewed, QPoint(0, 40));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return cardsShown(screenshot(QStringLiteral("smoke-kanbanviewer-carol-board.png")), viewed) == 1; }, 30000))
      << "carol's board does not show the card (smoke-kanbanviewer-carol-board.png)";
  ASSERT_TRUE(desktop.pointTo(QPoint(1270, 790)));
  const QImage carols = settledShot(QStringLiteral("smoke-kanbanviewer-carol-board.png"));
  // A viewer is offered neither.
  EXPECT_LT(inkAround(carols, viewed, at(viewed, kCreateCard + kCardStep)), 5) << "smoke-kanbanviewer-carol-board.png";
  EXPECT_LT(inkAround(carols, viewed, at(viewed, kCreateList, 2)), 5) << "smoke-kanbanviewer-carol-board.png";

  // What she tries changes nothing on the service: a list typed into the creation item and saved,
  // the add-card button with a title typed and Return, the card dragged to the other list and the
  // second list to the front, where a member's window has them.
  const QString before = serviceBoard();
  ASSERT_TRUE(desktop.focus(viewed));
  ASSERT_TRUE(desktop.click(at(viewed, kCreateList, 2)));
  ASSERT_TRUE(desktop.type(QStringLiteral("Carol's list")));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  ASSERT_TRUE(desktop.click(at(viewed, kCreateCard + kCardStep)));
  ASSERT_TRUE(desktop.type(QStringLiteral("Carol's card")));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  settledShot(QStringLiteral("smoke-kanbanviewer-carol-typed.png"));
  ASSERT_TRUE(slowDrag(at(viewed, kFirstCard), at(viewed, kFirstCard - 12, 1)));
  settledShot(QStringLiteral("smoke-kanbanviewer-carol-card-dragged.png"));
  ASSERT_TRUE(slowDrag(at(viewed, kListTitle, 1), at(viewed, kListTitle) - QPoint(kListWidth / 3, 0)));
  settledShot(QStringLiteral("smoke-kanbanviewer-carol-list-dragged.png"));
  // A list she may not move leaves the press to the window, which follows the pointer: put back.
  placeAt(viewed, QPoint(0, 40));
  ASSERT_FALSE(HasFatalFailure());
  const QImage afterDrags = settledShot(QStringLiteral("smoke-kanbanviewer-carol-after-drags.png"));
  EXPECT_EQ(cardsShown(afterDrags, viewed), 1) << "her board shows the card where it was";
  // Then her activity panel, whose read mark the service records after anything she sent before.
  ASSERT_TRUE(desktop.click(toolbar(viewed, kActivityButton)));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        for (const QJsonValue& read : serviceState()["board"].toObject()["reads"].toArray())
          if (read["userId"].toInteger() == kCarolId && read["readType"].toInt() == 1) return true;
        return false;
      },
      30000))
      << "carol's activity panel sent no read mark";
  settledShot(QStringLiteral("smoke-kanbanviewer-carol-activity.png"));
  EXPECT_EQ(serviceBoard(), before);

  // alice's activity log: the session's lists and card, and no row for the invitation, which no
  // text of the log tells of.
  const QList<int> kinds = serviceLogKinds();
  ASSERT_EQ(kinds, (QList<int>{kCreatedKanban, kCreatedList, kCreatedList, kAddedCard, kInvitedViewers}));
  ASSERT_TRUE(desktop.focus(kanban));
  const QImage beforeLog = settledShot();
  ASSERT_TRUE(desktop.click(toolbar(kanban, kActivityButton)));
  QImage log = changedShot(beforeLog, desktop.geometry(kanban), QStringLiteral("smoke-kanbanviewer-activity.png"));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        log = screenshot(QStringLiteral("smoke-kanbanviewer-activity.png"));
        return activityRows(log, kanban) == int(kinds.size() - kinds.count(kInvitedViewers));
      },
      30000))
      << activityRows(log, kanban) << " rows in the activity panel (smoke-kanbanviewer-activity.png)";
}

}  // namespace
