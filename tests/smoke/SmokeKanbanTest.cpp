// The kanban window in the real program: alice and bob open the demo group's kanban from the
// group chat's header button, each in a window of their own; alice adds a list and cards and drags
// a card to another list, a list to another place and a card into an empty list with the mouse,
// and bob's open board, which nobody touches, shows each change as the service announces it.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "SmokeFixture.h"
#include "SmokeSend.h"

namespace {

const QString kGroup = QStringLiteral("Weekend trip");
const QString kToDo = QStringLiteral("To do");
const QString kDoing = QStringLiteral("Doing");
const QString kTickets = QStringLiteral("Buy the tickets");
const QString kSnacks = QStringLiteral("Pack the snacks");
const QString kBus = QStringLiteral("Book the bus");

// Places in a kanban window, from its top left corner: the title band (28) and the toolbar (56)
// stand above the row of lists; lists are 315 wide, 16 apart, the first 16 in.
constexpr int kRowTop = 84;
constexpr int kListLeft = 16;
constexpr int kListWidth = 315;
constexpr int kListStep = kListWidth + 16;
// In a list, from the row's top: its title, its first card's middle and, under n cards of 60,
// the "Create Card" button; the "Create List" button of the item after the last list.
constexpr int kListTitle = 29;
constexpr int kFirstCard = 95;
constexpr int kCardStep = 60;
constexpr int kCreateCard = 101;
constexpr int kCreateList = 29;
// The chat header's kanban button, from the main window's top right corner (settings, search and
// kanban buttons of 32, 8 apart, 12 from the edge; the header of 64 under the menu bar of 22).
const QPoint kKanbanButton(-108, 54);

class SmokeKanban : public smoke::SmokeTest {
 protected:
  // alice does it from a computer of her own; fails the test when it fails.
  void aliceElsewhere(const QStringList& steps) {
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("DNMR_EMULATOR_DEMO_PASSWORD"), password);
    QString output;
    ASSERT_EQ(smoke::demoSend(env, QStringList{QStringLiteral("--as"), QStringLiteral("alice")} + steps, &output), 0)
        << qPrintable(output) << qPrintable(emulatorLog());
  }

  // Opens the demo group (above or below the one-to-one chat) and, from its header, its kanban;
  // answers the kanban window once its title names the kanban.
  QString openKanban(smoke::Client& client, const QString& account, const QString& main) {
    EXPECT_TRUE(desktop.focus(main));
    EXPECT_TRUE(clickDemoGroup(main, account));
    // Read once open: nothing of the history stays unread.
    EXPECT_TRUE(testsupport::spinUntil([&] { return unreadCount(client, account) == 0; }, 30000))
        << qPrintable(account) << "'s group did not open";
    settledShot(QStringLiteral("smoke-kanban-group-%1.png").arg(account));
    const QRect frame = desktop.geometry(main);
    const QString window = windowAfterClick(client, QPoint(frame.right() + 1, frame.top()) + kKanbanButton);
    EXPECT_FALSE(window.isEmpty()) << "no kanban window\n" << qPrintable(client.output());
    if (window.isEmpty()) return {};
    EXPECT_TRUE(
        testsupport::spinUntil([&] { return desktop.title(window).startsWith(QStringLiteral("Kanban: ")); }, 30000))
        << qPrintable(desktop.title(window));
    return window;
  }

  // The lists of the demo group's kanban on the service, in order, each with its cards' titles in
  // order: "To do: a, b".
  QStringList serviceBoard() const {
    QFile file(emulatorDir() + QStringLiteral("/state.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject board = state.value(QStringLiteral("board")).toObject();
    QList<QJsonObject> lists;
    QList<QJsonObject> cards;
    for (const QJsonValue& entry : board.value(QStringLiteral("kanbans")).toObject().value("entries").toArray()) {
      const QJsonObject kanban = entry.toArray().at(1).toObject();
      for (const QJsonValue& b : kanban.value("boards").toObject().value("entries").toArray())
        lists << b.toArray().at(1).toObject();
    }
    for (const QJsonValue& entry : board.value(QStringLiteral("cards")).toObject().value("entries").toArray())
      cards << entry.toArray().at(1).toObject();
    const auto byPosition = [](const QJsonObject& a, const QJsonObject& b) {
      return a.value("position").toDouble() < b.value("position").toDouble();
    };
    std::sort(lists.begin(), lists.end(), byPosition);
    std::sort(cards.begin(), cards.end(), byPosition);
    QStringList out;
    for (const QJsonObject& list : lists) {
      QStringList titles;
      for (const QJsonObject& card : cards)
        if (card.value("boardId") == list.value("boardId") && !card.value("archived").toBool())
          titles << card.value("title").toString();
      out << list.value("title").toString() + QStringLiteral(": ") + titles.join(QStringLiteral(", "));
    }
    return out;
  }

  // Places in a kanban window.
  QPoint at(const QString& window, int list, int y) const {
    return desktop.geometry(window).topLeft() + QPoint(kListLeft + list * kListStep + kListWidth / 2, kRowTop + y);
  }
  // The row of lists of a kanban window on the screen.
  QRect rowArea(const QString& window) const {
    const QRect frame = desktop.geometry(window);
    return QRect(frame.left() + 1, frame.top() + kRowTop, frame.width() - 2, frame.height() - kRowTop - 20);
  }

  // Bob's board photographed: his window in front (nothing is clicked in it).
  QImage bobsBoard(const QString& window, const QString& name) {
    EXPECT_TRUE(desktop.focus(window));
    return settledShot(name).copy(rowArea(window));
  }

  // Whether bob's board comes to show what alice's shows (the pointer is away from both).
  bool boardsAlike(const QString& aliceWindow, const QString& bobWindow, const QString& name) {
    EXPECT_TRUE(desktop.pointTo(QPoint(1270, 790)));
    EXPECT_TRUE(desktop.focus(aliceWindow));
    const QImage alices = settledShot().copy(rowArea(aliceWindow));
    return testsupport::spinUntil(
        [&] {
          const QImage bobs = bobsBoard(bobWindow, name);
          return !bobs.isNull() && alikeButCaret(alices, bobs);
        },
        30000);
  }

  QString password;
};

TEST_F(SmokeKanban, AliceMakesAndMovesOnTheBoardAndBobsOpenBoardFollows) {
  QString aliceMain, bobMain;
  startBothWithTheirChatOpen(aliceMain, bobMain, password);
  ASSERT_FALSE(HasFatalFailure());
  // The group's kanban, started with its first list from alice's other computer.
  aliceElsewhere({QStringLiteral("--to-group"), kGroup, QStringLiteral("--kanban-list"), kToDo});
  ASSERT_FALSE(HasFatalFailure());

  const QString bobKanban = openKanban(bob, QStringLiteral("bob"), bobMain);
  ASSERT_FALSE(bobKanban.isEmpty());
  const QString aliceKanban = openKanban(alice, QStringLiteral("alice"), aliceMain);
  ASSERT_FALSE(aliceKanban.isEmpty());
  // Side by side as far as the screen allows, so that a photograph of one is never of the other.
  for (const auto& [window, x] : {std::pair{bobKanban, 0}, std::pair{aliceKanban, 380}}) {
    ASSERT_TRUE(desktop.xdotool({QStringLiteral("windowmove"), window, QString::number(x), QStringLiteral("60")}));
    ASSERT_TRUE(testsupport::spinUntil([&, w = window, x = x] { return desktop.geometry(w).left() == x; }, 15000));
  }
  settledShot(QStringLiteral("smoke-kanban-opened.png"));
  QImage bobs = bobsBoard(bobKanban, QStringLiteral("smoke-kanban-bob-opened.png"));

  // A second list, from the creation item after the first.
  ASSERT_TRUE(desktop.focus(aliceKanban));
  ASSERT_TRUE(desktop.click(at(aliceKanban, 1, kCreateList)));
  settledShot();
  ASSERT_TRUE(desktop.type(kDoing));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return serviceBoard() == QStringList{kToDo + ": ", kDoing + ": "};
      },
      30000))
      << serviceBoard().join(" | ").toStdString();

  // Two cards in "To do" and one in "Doing", each typed into the list's quick creation.
  struct NewCard {
    int list;
    int cardsBefore;
    QString title;
  };
  for (const NewCard& card : {NewCard{0, 0, kTickets}, NewCard{0, 1, kSnacks}, NewCard{1, 0, kBus}}) {
    ASSERT_TRUE(desktop.focus(aliceKanban));
    ASSERT_TRUE(desktop.click(at(aliceKanban, card.list, kCreateCard + card.cardsBefore * kCardStep)));
    settledShot();
    ASSERT_TRUE(desktop.type(card.title));
    ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
    ASSERT_TRUE(testsupport::spinUntil([&] { return serviceBoard().value(card.list).endsWith(card.title); }, 30000))
        << serviceBoard().join(" | ").toStdString();
  }
  EXPECT_TRUE(boardsAlike(aliceKanban, bobKanban, QStringLiteral("smoke-kanban-bob-cards.png")))
      << "bob's board did not show the new list and cards";

  // The first card dragged into "Doing", before its card (over the upper half of it).
  bobs = bobsBoard(bobKanban, QString());
  ASSERT_TRUE(desktop.focus(aliceKanban));
  ASSERT_TRUE(slowDrag(at(aliceKanban, 0, kFirstCard), at(aliceKanban, 1, kFirstCard - 12)));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return serviceBoard() == QStringList{kToDo + ": " + kSnacks, kDoing + ": " + kTickets + ", " + kBus};
      },
      30000))
      << serviceBoard().join(" | ").toStdString();
  EXPECT_TRUE(boardsAlike(aliceKanban, bobKanban, QStringLiteral("smoke-kanban-bob-card-moved.png")))
      << "bob's board did not show the card move";
  EXPECT_FALSE(alikeButCaret(bobs, bobsBoard(bobKanban, QString())));

  // "Doing" dragged by its title to the front.
  bobs = bobsBoard(bobKanban, QString());
  ASSERT_TRUE(desktop.focus(aliceKanban));
  ASSERT_TRUE(slowDrag(at(aliceKanban, 1, kListTitle), at(aliceKanban, 0, kListTitle) - QPoint(kListWidth / 3, 0)));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return serviceBoard() == QStringList{kDoing + ": " + kTickets + ", " + kBus, kToDo + ": " + kSnacks};
      },
      30000))
      << serviceBoard().join(" | ").toStdString();
  EXPECT_TRUE(boardsAlike(aliceKanban, bobKanban, QStringLiteral("smoke-kanban-bob-list-moved.png")))
      << "bob's board did not show the list move";
  EXPECT_FALSE(alikeButCaret(bobs, bobsBoard(bobKanban, QString())));
  ASSERT_TRUE(desktop.focus(aliceKanban));
  settledShot(QStringLiteral("smoke-kanban-alice-list-moved.png"));

  // A third list, empty, and the card of "To do" dragged onto it: all the list shows is its
  // header and its "Create Card" footer, where the card is let go.
  const QString kDone = QStringLiteral("Done");
  ASSERT_TRUE(desktop.click(at(aliceKanban, 2, kCreateList)));
  settledShot();
  ASSERT_TRUE(desktop.type(kDone));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceBoard().size() == 3; }, 30000))
      << serviceBoard().join(" | ").toStdString();
  ASSERT_TRUE(desktop.focus(aliceKanban));
  settledShot(QStringLiteral("smoke-kanban-alice-third-list.png"));
  ASSERT_TRUE(slowDrag(at(aliceKanban, 1, kFirstCard), at(aliceKanban, 2, kCreateCard)));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return serviceBoard() ==
               QStringList{kDoing + ": " + kTickets + ", " + kBus, kToDo + ": ", kDone + ": " + kSnacks};
      },
      30000))
      << serviceBoard().join(" | ").toStdString() << " (smoke-kanban-alice-third-list.png)";
  EXPECT_TRUE(boardsAlike(aliceKanban, bobKanban, QStringLiteral("smoke-kanban-bob-empty-list.png")))
      << "bob's board did not show the card in the list that was empty";
}

}  // namespace
