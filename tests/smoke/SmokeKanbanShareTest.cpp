// Labels, search and the activity log of a kanban in the real program: alice opens the kanban of
// her chat with bob, makes a list and two cards, makes a label in the first card's label window
// and puts it on that card, makes bob the second card's executor, searches her board by the label
// and by bob and each time sees only the matching card, and her activity log has a row for each
// change of the session.
#include "SmokeKanbanShare.h"

namespace {

using namespace smokekanban;

const QString kToDo = QStringLiteral("To do");
const QString kTickets = QStringLiteral("Buy the tickets");
const QString kSnacks = QStringLiteral("Pack the snacks");
const QString kUrgent = QStringLiteral("Urgent");

// In a card window, the label row of the action column (8 down, rows of 40 and 4 apart, the
// fifth); in the label window, the "New label" button and the first label's row.
constexpr int kLabelRow = 8 + 4 * 44 + 20;
constexpr int kNewLabel = 61 + 24;
constexpr int kFirstLabel = 110 + 32;
// The label window's bar of Cancel and Done at its bottom.
constexpr int kLabelButtonBar = 66;
// The end-search button of the search banner, from the kanban window's top right corner; the
// second card's middle under a labelled first card, from the row's top; in a card window, the
// executor row (the third); in the executor chooser, bob's row (under alice's).
const QPoint kEndSearch(-42, 111);
constexpr int kSecondLabelledCard = 187;
constexpr int kExecutorRow = 8 + 2 * 44 + 20;
const QPoint kBobExecutorRow(112, 159);
// The search panel's first label chip, from its top left corner.
const QPoint kFirstLabelChip(45, 175);
// Its first person's row, under one row of label chips.
const QPoint kFirstPerson(63, 281);
// Kinds of the kanban's log entries: shown in the activity panel but for labels put on a card.
constexpr int kCreatedKanban = 0;
constexpr int kCreatedList = 17;
constexpr int kAddedCard = 2;
constexpr int kMadeLabel = 15;
constexpr int kLabelledCard = 18;
constexpr int kChangedExecutors = 10;

class SmokeKanbanShare : public ShareFixture {};

TEST_F(SmokeKanbanShare, LabelOnACardIsFoundBySearchAndTheLogListsTheSession) {
  QString password, code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  const QString main = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(main.isEmpty());
  ASSERT_EQ(settledUnreadCount(alice, QStringLiteral("alice")), smoke::demoHistoryUnread(QStringLiteral("alice")));
  openChat(alice, QStringLiteral("alice"), main);
  ASSERT_FALSE(HasFatalFailure());
  settledShot(QStringLiteral("smoke-kanbanshare-chat.png"));
  const QRect frame = desktop.geometry(main);
  const QString kanban = windowAfterClick(alice, QPoint(frame.right() + 1, frame.top()) + kKanbanButton);
  ASSERT_FALSE(kanban.isEmpty()) << "no kanban window\n" << qPrintable(alice.output());
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return desktop.title(kanban).startsWith(QStringLiteral("Kanban: ")); }, 30000))
      << qPrintable(desktop.title(kanban));
  settledShot(QStringLiteral("smoke-kanbanshare-opened.png"));

  // A list and two cards, typed into the board's quick creation.
  ASSERT_TRUE(desktop.click(at(kanban, kCreateList)));
  settledShot();
  ASSERT_TRUE(desktop.type(kToDo));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !serviceKanban().isEmpty(); }, 30000));
  for (int i = 0; i < 2; ++i) {
    const QString title = i == 0 ? kTickets : kSnacks;
    ASSERT_TRUE(desktop.focus(kanban));
    ASSERT_TRUE(desktop.click(at(kanban, kCreateCard + i * kCardStep)));
    settledShot();
    ASSERT_TRUE(desktop.type(title));
    ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
    ASSERT_TRUE(testsupport::spinUntil([&] { return serviceCards().size() == i + 1; }, 30000))
        << serviceCards().join(" | ").toStdString();
  }
  settledShot(QStringLiteral("smoke-kanbanshare-cards.png"));

  // The first card's window, and its label row (the fifth of the action column at its right).
  const QString card = windowAfterClick(alice, at(kanban, kFirstCard));
  ASSERT_FALSE(card.isEmpty()) << qPrintable(alice.output());
  settledShot(QStringLiteral("smoke-kanbanshare-card.png"));
  const QRect cardFrame = desktop.geometry(card);
  const QString labels =
      windowAfterClick(alice, QPoint(cardFrame.right() - 100, cardFrame.top() + kTitleBand + kLabelRow));
  ASSERT_FALSE(labels.isEmpty()) << "no label window";
  settledShot(QStringLiteral("smoke-kanbanshare-labels.png"));
  const QRect labelFrame = desktop.geometry(labels);
  ASSERT_TRUE(desktop.click(labelFrame.topLeft() + QPoint(labelFrame.width() / 2, kTitleBand + kNewLabel)));
  settledShot(QStringLiteral("smoke-kanbanshare-label-editor.png"));
  ASSERT_TRUE(desktop.type(kUrgent));
  const QImage editor = settledShot(QStringLiteral("smoke-kanbanshare-label-typed.png"));
  // The editor's Create button, above the window's own Done.
  const QPoint create = blueButton(editor, labelFrame.adjusted(0, 0, 0, -kLabelButtonBar));
  ASSERT_FALSE(create.isNull()) << "no Create button in the label editor";
  ASSERT_TRUE(desktop.click(create));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return entries(serviceKanban().value(QStringLiteral("tags")).toObject()).size() == 1; }, 30000));
  settledShot(QStringLiteral("smoke-kanbanshare-label-made.png"));
  ASSERT_TRUE(desktop.click(labelFrame.topLeft() + QPoint(labelFrame.width() / 2, kTitleBand + kFirstLabel)));
  const QImage ticked = settledShot(QStringLiteral("smoke-kanbanshare-label-ticked.png"));
  const QPoint done = blueButton(ticked, labelFrame);
  ASSERT_FALSE(done.isNull()) << "no Done button in the label window";
  ASSERT_TRUE(desktop.click(done));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return serviceCards() == QStringList{kTickets + " [" + kUrgent + "]", kSnacks + " []"};
      },
      30000))
      << serviceCards().join(" | ").toStdString();
  settledShot(QStringLiteral("smoke-kanbanshare-card-labelled.png"));
  ASSERT_TRUE(desktop.focus(card));
  ASSERT_TRUE(desktop.key(QStringLiteral("Escape")));
  settledShot();

  // Searched by the label: the search panel's label chip, then its search button.
  ASSERT_TRUE(desktop.focus(kanban));
  const QImage board = settledShot(QStringLiteral("smoke-kanbanshare-labelled.png"));
  ASSERT_EQ(cardsShown(board, kanban), 2) << "smoke-kanbanshare-labelled.png";
  ASSERT_TRUE(desktop.click(toolbar(kanban, kSearchButton)));
  const QRect kanbanFrame = desktop.geometry(kanban);
  QImage panel = changedShot(board, kanbanFrame, QStringLiteral("smoke-kanbanshare-search.png"));
  const QRect panelArea(kanbanFrame.left() + (kanbanFrame.width() - 600) / 2, kanbanFrame.top() + kTitleBand + 32, 600,
                        474);
  ASSERT_TRUE(desktop.click(panelArea.topLeft() + kFirstLabelChip));
  panel = changedShot(panel, panelArea, QStringLiteral("smoke-kanbanshare-search-label.png"));
  const QPoint search = blueButton(panel, panelArea);
  ASSERT_FALSE(search.isNull()) << "no search button";
  ASSERT_TRUE(desktop.click(search));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return cardsShown(screenshot(QStringLiteral("smoke-kanbanshare-found-label.png")), kanban) == 1; }, 30000))
      << "the label search showed other cards (smoke-kanbanshare-found-label.png)";

  // bob made the second card's executor in its window, and the board searched by him.
  ASSERT_TRUE(desktop.click(QPoint(kanbanFrame.right() + 1 + kEndSearch.x(), kanbanFrame.top() + kEndSearch.y())));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return cardsShown(screenshot(QStringLiteral("smoke-kanbanshare-search-ended.png")), kanban) == 2; },
      30000));
  const QString second = windowAfterClick(alice, at(kanban, kSecondLabelledCard));
  ASSERT_FALSE(second.isEmpty());
  const QRect secondFrame = desktop.geometry(second);
  const QString executors =
      windowAfterClick(alice, QPoint(secondFrame.right() - 100, secondFrame.top() + kTitleBand + kExecutorRow));
  ASSERT_FALSE(executors.isEmpty()) << "no executor window";
  QImage chooser = settledShot(QStringLiteral("smoke-kanbanshare-executors.png"));
  const QRect chooserFrame = desktop.geometry(executors);
  ASSERT_TRUE(desktop.click(chooserFrame.topLeft() + kBobExecutorRow));
  chooser = changedShot(chooser, chooserFrame, QStringLiteral("smoke-kanbanshare-executor-bob.png"));
  const QPoint chosen = blueButton(chooser, chooserFrame);
  ASSERT_FALSE(chosen.isNull());
  ASSERT_TRUE(desktop.click(chosen));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const QList<QJsonObject> cards = entries(serviceState()["board"].toObject()["cards"].toObject());
        return std::any_of(cards.begin(), cards.end(), [](const QJsonObject& c) {
          return c["title"].toString() == kSnacks && c["delegates"].toArray().size() == 1;
        });
      },
      30000));
  settledShot(QStringLiteral("smoke-kanbanshare-executor-set.png"));
  ASSERT_TRUE(desktop.focus(second));
  ASSERT_TRUE(desktop.key(QStringLiteral("Escape")));
  ASSERT_TRUE(desktop.focus(kanban));
  const QImage unfiltered = settledShot();
  ASSERT_TRUE(desktop.click(toolbar(kanban, kSearchButton)));
  panel = changedShot(unfiltered, kanbanFrame, QStringLiteral("smoke-kanbanshare-search-again.png"));
  ASSERT_TRUE(desktop.click(panelArea.topLeft() + kFirstPerson));
  panel = changedShot(panel, panelArea, QStringLiteral("smoke-kanbanshare-search-bob.png"));
  ASSERT_TRUE(desktop.click(blueButton(panel, panelArea)));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return cardsShown(screenshot(QStringLiteral("smoke-kanbanshare-found-bob.png")), kanban) == 1; }, 30000))
      << "the person search showed other cards (smoke-kanbanshare-found-bob.png)";

  // alice's activity log: the service logged every change of the session in order, and the panel
  // has a row for each entry of a kind it shows (the label's making is one; putting it on the
  // card is not, since no text tells of it).
  const QList<int> kinds = serviceLogKinds();
  ASSERT_EQ(kinds, (QList<int>{kCreatedKanban, kCreatedList, kAddedCard, kAddedCard, kMadeLabel, kLabelledCard,
                               kChangedExecutors}));
  ASSERT_TRUE(desktop.focus(kanban));
  const QImage beforeLog = settledShot();
  ASSERT_TRUE(desktop.click(toolbar(kanban, kActivityButton)));
  QImage log = changedShot(beforeLog, kanbanFrame, QStringLiteral("smoke-kanbanshare-activity.png"));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        log = screenshot(QStringLiteral("smoke-kanbanshare-activity.png"));
        return activityRows(log, kanban) == int(kinds.size() - kinds.count(kLabelledCard));
      },
      30000))
      << activityRows(log, kanban) << " rows in the activity panel (smoke-kanbanshare-activity.png)";
}

}  // namespace
