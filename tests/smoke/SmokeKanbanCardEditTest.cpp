// Editing a card in the real program: alice turns bob's message in the demo group into a card of
// the group's kanban ("Add to Kanban" in the message's menu, the list chosen in the new card's
// form), sets its due date and puts it in her calendar, pastes three lines into its checklist,
// gives it a cover colour, copies it into the other list and archives it. bob has the board and
// then the card open and touches nothing: each change reaches his windows as the service
// announces it. The service's state file says what the service holds; the calendar entries are
// the files a stand-in desktop opener is handed, read back with libical.
#include <libical/ical.h>

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "SmokeBubbles.h"
#include "SmokeFixture.h"
#include "SmokeSend.h"
#include "platform/AppFolders.h"

namespace {

const QString kGroup = QStringLiteral("Weekend trip");
const QString kToDo = QStringLiteral("To do");
const QString kDoing = QStringLiteral("Doing");
const QString kCardTitle = QStringLiteral("Saturday at the lake");
// bob's text in the demo group, the newest of the others' there.
const QString kBobsText = QStringLiteral("Great, see you all on Saturday.");
const QStringList kChecklist{QStringLiteral("Pack the tent"), QStringLiteral("Buy the gas"),
                             QStringLiteral("Check the weather")};
// The cover colour chosen: number 12 of the palette.
const QString kCoverNumber = QStringLiteral("12");
const QColor kCoverColour(0x34, 0xB7, 0xFF);

// The child that holds the clipboard: the text it offers, and the file it writes once it does.
const char kClipboardText[] = "DNMR_SMOKE_CARD_CLIPBOARD";
const char kClipboardReady[] = "DNMR_SMOKE_CARD_CLIPBOARD_READY";

// Places in a kanban window, from its top left corner: the title band (28) and the toolbar (56)
// stand above the row of lists; lists are 315 wide, 16 apart, the first 16 in; a list's first card
// has its middle 95 below the row's top.
constexpr int kRowTop = 84;
constexpr int kListLeft = 16;
constexpr int kListWidth = 315;
constexpr int kListStep = kListWidth + 16;
constexpr int kFirstCard = 95;
const QColor kListGround(240, 241, 247);
// The chat header's kanban button of a group, from the main window's top right corner.
const QPoint kKanbanButton(-108, 54);
// A card window: its title band, and the action column's rows (8 down, 40 high and 4 apart, the
// archive row 52 high after the seven others), measured from the column's right edge.
constexpr int kTitleBand = 28;
constexpr int kActionFromRight = 100;
inline int actionRow(int index) {
  return 8 + index * 44 + 20;
}
constexpr int kInListRow = 0;
constexpr int kDueDateRow = 3;
constexpr int kCoverRow = 5;
constexpr int kArchiveRowMiddle = 8 + 7 * 44 + 26;
// The checklist's Add Item row of a card without items, with a due date.
constexpr int kAddItem = 490;
// A colour cover's band over the card window.
constexpr int kColourCoverHeight = 56;
// The main window's alert: its OK button from its bottom right corner.
const QPoint kAlertOkFromBottomRight(-84, -32);
// The "Add to Calendar" button's green.
const QColor kCalendarGreen(0x00, 0xD7, 0x80);

// What libical reads from a calendar entry's file: the event's title and start (seconds since
// 1970, -1 when there is none).
struct Entry {
  QString summary;
  qint64 start = -1;
};

Entry readEntry(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray text = file.readAll();
  icalcomponent* calendar = icalparser_parse_string(text.constData());
  if (!calendar) return {};
  Entry entry;
  icalcomponent* event = icalcomponent_isa(calendar) == ICAL_VEVENT_COMPONENT
                             ? calendar
                             : icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
  if (event) {
    entry.summary = QString::fromUtf8(icalcomponent_get_summary(event));
    const icaltimetype start = icalcomponent_get_dtstart(event);
    if (!icaltime_is_null_time(start))
      entry.start = static_cast<qint64>(icaltime_as_timet_with_zone(start, icaltimezone_get_utc_timezone()));
  }
  icalcomponent_free(calendar);
  return entry;
}

class SmokeKanbanCardEdit : public smoke::SmokeTest {
 protected:
  void SetUp() override {
    SmokeTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    // The desktop's opener is a stand-in first on the programs' PATH that records what it is handed.
    const QString bin = root + QStringLiteral("/opener");
    ASSERT_TRUE(QDir().mkpath(bin));
    record = root + QStringLiteral("/opened.txt");
    QFile opener(bin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly) &&
                opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n").arg(record).toUtf8()) > 0);
    opener.close();
    ASSERT_TRUE(opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    testSettings.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + qEnvironmentVariable("PATH"));
  }
  void TearDown() override {
    if (clipboard.state() != QProcess::NotRunning) {
      clipboard.kill();
      clipboard.waitForFinished(5000);
    }
    SmokeTest::TearDown();
  }

  // alice does it from a computer of her own; fails the test when it fails.
  void aliceElsewhere(const QStringList& steps) {
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("DNMR_EMULATOR_DEMO_PASSWORD"), password);
    QString output;
    ASSERT_EQ(smoke::demoSend(env, QStringList{QStringLiteral("--as"), QStringLiteral("alice")} + steps, &output), 0)
        << qPrintable(output) << qPrintable(emulatorLog());
  }

  // The files the stand-in opener was handed, in order.
  QStringList opened() const {
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  // alice's account folder on the test's machine.
  QString aliceFolder() const {
    for (const char* sub : {"CONFIG", "DATA", "CACHE"})
      qputenv(QByteArray("XDG_").append(sub).append("_HOME").constData(),
              (root + QLatin1Char('/') + QString::fromLatin1(sub).toLower()).toUtf8());
    return platform::AppFolders::bundleSupport() + QStringLiteral("/alice");
  }

  // The group's kanban on the service (a group's room id is its group id: no "-"), or empty.
  QJsonObject serviceKanban() const {
    for (const QJsonObject& kanban :
         entries(serviceState().value(QStringLiteral("board")).toObject().value(QStringLiteral("kanbans")).toObject()))
      if (!kanban.value(QStringLiteral("roomId")).toString().contains(QLatin1Char('-'))) return kanban;
    return {};
  }
  // The title of each of its lists by id.
  QMap<qint64, QString> serviceLists() const {
    QMap<qint64, QString> lists;
    for (const QJsonObject& list : entries(serviceKanban().value(QStringLiteral("boards")).toObject()))
      lists.insert(list.value(QStringLiteral("boardId")).toInteger(), list.value(QStringLiteral("title")).toString());
    return lists;
  }
  // Its cards titled as alice's, in the order made.
  QList<QJsonObject> serviceCards() const {
    QList<QJsonObject> cards;
    for (const QJsonObject& card :
         entries(serviceState().value(QStringLiteral("board")).toObject().value(QStringLiteral("cards")).toObject()))
      if (card.value(QStringLiteral("title")).toString() == kCardTitle) cards << card;
    return cards;
  }
  // The first card's list title, or empty.
  QString listOf(const QJsonObject& card) const {
    return serviceLists().value(card.value(QStringLiteral("boardId")).toInteger());
  }
  static QStringList checklistOf(const QJsonObject& card) {
    QList<QJsonObject> items;
    for (const QJsonValue& item : card.value(QStringLiteral("checklist")).toArray()) items << item.toObject();
    std::sort(items.begin(), items.end(), [](const QJsonObject& a, const QJsonObject& b) {
      return a.value("position").toDouble() < b.value("position").toDouble();
    });
    QStringList titles;
    for (const QJsonObject& item : items) titles << item.value(QStringLiteral("title")).toString();
    return titles;
  }

  // Opens the demo group in the main window and reads it. The group and the one-to-one chat hold
  // the first two rows, in the order of their last messages, which came within the same minute:
  // the group's row is the one whose avatar is not the peer's initial on the peer's colour. A
  // message arriving between the look and the click may swap the rows: then the list is looked at
  // again, as a person would.
  void openGroup(smoke::Client& client, const QString& account, const QString& main) {
    ASSERT_TRUE(desktop.focus(main));
    bool read = false;
    for (int look = 0; look < 3 && !read; ++look) {
      ASSERT_TRUE(clickDemoGroup(main, account));
      read = testsupport::spinUntil([&] { return unreadCount(client, account) == 0; }, 15000);
    }
    if (!read) settledShot(QStringLiteral("smoke-cardedit-unread-%1.png").arg(account));
    ASSERT_TRUE(read) << qPrintable(account) << "'s group did not open; unread " << unreadCount(client, account);
    settledShot(QStringLiteral("smoke-cardedit-group-%1.png").arg(account));
  }
  // The kanban window the group chat's header button opens, once its title names the kanban.
  QString openKanban(smoke::Client& client, const QString& main) {
    const QRect frame = desktop.geometry(main);
    const QString window =
        windowAfterClick(client, QPoint(frame.right() + 1, frame.top()) + kKanbanButton, QStringLiteral("Kanban: "));
    EXPECT_FALSE(window.isEmpty()) << "no kanban window\n" << qPrintable(client.output());
    if (window.isEmpty()) return {};
    EXPECT_TRUE(testsupport::spinUntil([&] { return desktop.title(window).size() > 5; }, 30000));
    return window;
  }
  // A card window as tall as the screen, so that its whole detail shows.
  bool placeCard(const QString& window, int left) {
    if (!desktop.xdotool({QStringLiteral("windowsize"), window, QStringLiteral("675"), QStringLiteral("800")}))
      return false;
    return moveTo(window, QPoint(left, 0)) &&
           testsupport::spinUntil([&] { return desktop.geometry(window).height() == 800; }, 15000);
  }
  bool moveTo(const QString& window, const QPoint& to) {
    if (!desktop.xdotool({QStringLiteral("windowmove"), window, QString::number(to.x()), QString::number(to.y())}))
      return false;
    return testsupport::spinUntil([&] { return desktop.geometry(window).topLeft() == to; }, 15000);
  }
  // The first new window of the client whose title starts with `title`, within the timeout.
  QString windowTitled(smoke::Client& client, const QSet<QString>& before, const QString& title,
                       int timeoutMs = 30000) {
    QString found;
    testsupport::spinUntil(
        [&] {
          for (const QString& id : desktop.visibleWindows(client.app))
            if (!before.contains(id) && desktop.title(id).startsWith(title)) found = id;
          return !found.isEmpty();
        },
        timeoutMs);
    return found;
  }

  QPoint inList(const QString& window, int list, int y) const {
    return desktop.geometry(window).topLeft() + QPoint(kListLeft + list * kListStep + kListWidth / 2, kRowTop + y);
  }
  // A point of a card window's action column: `y` below its content's top, which a colour cover
  // pushes down.
  QPoint action(const QString& card, int y, bool covered = false) const {
    const QRect frame = desktop.geometry(card);
    return QPoint(frame.right() - kActionFromRight, frame.top() + kTitleBand + (covered ? kColourCoverHeight : 0) + y);
  }

  // The middle of the lowest blue button in the area of the shot (a Create, Done or Copy button),
  // or a null point.
  static QPoint blueButton(const QImage& shot, const QRect& frame) {
    const auto blueRow = [&](int y) {
      return !smoke::pixelsIn(shot, QRect(frame.left(), y, frame.width(), 1), smoke::ownBubbleColour).isEmpty();
    };
    int bottom = frame.bottom();
    while (bottom > frame.top() && !blueRow(bottom)) --bottom;
    int top = bottom;
    while (top > frame.top() && blueRow(top - 1)) --top;
    if (!blueRow(bottom)) return {};
    return smoke::pixelsIn(shot, QRect(frame.left(), top, frame.width(), bottom - top + 1), smoke::ownBubbleColour)
        .center();
  }

  // The cards a list shows on the photograph of a kanban window, top to bottom, by the height of
  // their near-white body: on a line through the cards' left part, runs of that near-white at
  // least a card's title high that end on the list's bluish grey (the board's own near-white under
  // the list ends on its scroll bar).
  static QList<int> cardBodies(const QImage& window, int list) {
    const int x = kListLeft + list * kListStep + 24;
    QList<int> bodies;
    int run = 0;
    for (int y = kRowTop; y < window.height(); ++y) {
      const QColor colour(window.pixel(x, y));
      if (colour.red() >= 247 && std::abs(colour.red() - colour.blue()) <= 2) {
        ++run;
        continue;
      }
      if (run >= 36 && smoke::distance(colour.rgb(), kListGround.rgb()) <= 6) bodies << run;
      run = 0;
    }
    return bodies;
  }
  static int cardsShown(const QImage& window, int list) { return int(cardBodies(window, list).size()); }

  // A window of bob's brought to the front and photographed; the window's part of the screen.
  QImage bobsWindow(const QString& window, const QString& name = QString()) {
    EXPECT_TRUE(desktop.focus(window));
    return settledShot(name).copy(desktop.geometry(window));
  }
  // Whether bob's window comes to differ from `before` (the pointer kept away from it).
  bool bobsWindowChanges(const QString& window, const QImage& before, const QString& name) {
    EXPECT_TRUE(desktop.pointTo(QPoint(1275, 795)));
    return testsupport::spinUntil([&] { return !alikeButCaret(before, bobsWindow(window, name)); }, 30000);
  }

  // Closes the main window's alert with its OK button.
  void closeAlert(const QString& alert) {
    ASSERT_FALSE(alert.isEmpty()) << "the main window showed no alert";
    ASSERT_TRUE(desktop.click(desktop.geometry(alert).bottomRight() + kAlertOkFromBottomRight));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(alert); }, 15000))
        << "the alert stayed open";
  }

  // The calendar entry the opener was handed as its `index`th file: in alice's account folder,
  // with the card's title and due time.
  void expectEntry(int index, qint64 dueSeconds) {
    ASSERT_TRUE(testsupport::spinUntil([&] { return opened().size() > index; }, 30000))
        << "nothing more reached the desktop's opener\n"
        << qPrintable(alice.output());
    const QString file = opened().at(index);
    const QString folder = QDir(aliceFolder()).canonicalPath();
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo(file).canonicalFilePath().startsWith(folder + QLatin1Char('/'))) << qPrintable(file);
    EXPECT_TRUE(file.endsWith(QLatin1String(".ics"))) << qPrintable(file);
    const Entry entry = readEntry(file);
    EXPECT_EQ(entry.summary, kCardTitle);
    EXPECT_EQ(entry.start, dueSeconds);
  }

  // A child of this test offers the text on the display's clipboard until the test ends.
  bool holdClipboard(const QString& text) {
    const QString ready = root + QStringLiteral("/clipboard-ready");
    QFile::remove(ready);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kClipboardText), text);
    env.insert(QString::fromLatin1(kClipboardReady), ready);
    clipboard.setProcessEnvironment(env);
    clipboard.setProcessChannelMode(QProcess::MergedChannels);
    clipboard.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=SmokeKanbanCardEditChild.HoldClipboard")});
    return clipboard.waitForStarted(10000) && testsupport::spinUntil([&] { return QFile::exists(ready); }, 30000);
  }

  QString password;
  QString record;
  QProcess clipboard;
};

TEST_F(SmokeKanbanCardEdit, ACardFromAGroupMessageIsEditedCopiedAndArchivedWhileBobsWindowsFollow) {
  QString aliceMain, bobMain;
  startBothWithTheirChatOpen(aliceMain, bobMain, password);
  ASSERT_FALSE(HasFatalFailure());
  // The group's kanban, started with two lists from alice's other computer.
  aliceElsewhere({QStringLiteral("--to-group"), kGroup, QStringLiteral("--kanban-list"), kToDo,
                  QStringLiteral("--kanban-list"), kDoing});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceLists().size() == 2; }, 30000));
  ASSERT_EQ(serviceLists().values(), (QList<QString>{kToDo, kDoing}));

  // bob's board, open beside everything alice does.
  openGroup(bob, QStringLiteral("bob"), bobMain);
  ASSERT_FALSE(HasFatalFailure());
  const QString bobKanban = openKanban(bob, bobMain);
  ASSERT_FALSE(bobKanban.isEmpty());
  ASSERT_TRUE(moveTo(bobKanban, QPoint(0, 60)));
  const QImage bobsBoard = bobsWindow(bobKanban, QStringLiteral("smoke-cardedit-bob-board.png"));
  EXPECT_EQ(cardsShown(bobsBoard, 0) + cardsShown(bobsBoard, 1), 0) << "smoke-cardedit-bob-board.png";

  // "Add to Kanban" in the menu of bob's text in alice's group chat, then the select bar's Create.
  openGroup(alice, QStringLiteral("alice"), aliceMain);
  ASSERT_FALSE(HasFatalFailure());
  const QRect mainFrame = desktop.geometry(aliceMain);
  const QList<smoke::OtherBubble> bubbles =
      smoke::otherBubbles(settledShot(QStringLiteral("smoke-cardedit-alice-group.png")), mainFrame);
  ASSERT_FALSE(bubbles.isEmpty()) << "no message of the others in alice's group chat";
  ASSERT_FALSE(openMenuAt(alice, bubbles.last().centre()).isEmpty()) << "bob's text has no menu";
  screenshot(QStringLiteral("smoke-cardedit-message-menu.png"));
  // Reply, Forward, Copy, Multi options copying, Pin, reminder, Add to post, Add to Kanban.
  choose(8);
  ASSERT_FALSE(HasFatalFailure());
  const QImage selecting = settledShot(QStringLiteral("smoke-cardedit-select-bar.png"));
  const QRect bar(mainFrame.left() + smoke::kChatPaneLeft, mainFrame.bottom() - 70,
                  mainFrame.width() - smoke::kChatPaneLeft, 70);
  const QPoint create = blueButton(selecting, bar);
  ASSERT_FALSE(create.isNull()) << "no Create button in the select bar (smoke-cardedit-select-bar.png)";
  const QSet<QString> beforeCard = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(create));
  const QString newCard = windowTitled(alice, beforeCard, QStringLiteral("Create Card: "));
  ASSERT_FALSE(newCard.isEmpty()) << "no new card's window\n" << qPrintable(alice.output());
  const QString aliceKanban = windowTitled(alice, beforeCard, QStringLiteral("Kanban: "));
  ASSERT_FALSE(aliceKanban.isEmpty()) << "alice's kanban window did not open";
  ASSERT_TRUE(moveTo(newCard, QPoint(605, 0)));
  ASSERT_TRUE(desktop.focus(newCard));
  QImage form = settledShot(QStringLiteral("smoke-cardedit-new-card.png"));

  // The list chosen in the form's "In list" menu: the second, "Doing".
  const QSet<QString> beforeMenu = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(action(newCard, actionRow(kInListRow))));
  ASSERT_FALSE(newWindow(alice, beforeMenu).isEmpty()) << "the In list row opened no menu";
  screenshot(QStringLiteral("smoke-cardedit-list-menu.png"));
  choose(2);
  ASSERT_FALSE(HasFatalFailure());
  form = changedShot(form, desktop.geometry(newCard), QStringLiteral("smoke-cardedit-list-chosen.png"));

  // The title typed into the form's title editor, then Create.
  const QRect cardFrame = desktop.geometry(newCard);
  ASSERT_TRUE(desktop.click(cardFrame.topLeft() + QPoint(120, kTitleBand + 88)));
  ASSERT_TRUE(desktop.type(kCardTitle));
  form = settledShot(QStringLiteral("smoke-cardedit-titled.png"));
  const QPoint createCard = blueButton(form, cardFrame);
  ASSERT_FALSE(createCard.isNull()) << "no Create button in the new card's window";
  ASSERT_TRUE(desktop.click(createCard));
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceCards().size() == 1; }, 30000)) << qPrintable(alice.output());
  EXPECT_EQ(listOf(serviceCards().first()), kDoing);
  EXPECT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(newCard); }, 15000))
      << "the new card's window stayed open";
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return cardsShown(bobsWindow(bobKanban, QStringLiteral("smoke-cardedit-bob-created.png")), 1) == 1; },
      30000))
      << "bob's board did not show the new card in " << qPrintable(kDoing);

  // Both open the card from their boards.
  ASSERT_TRUE(desktop.focus(aliceKanban));
  settledShot(QStringLiteral("smoke-cardedit-alice-board.png"));
  const QString card = windowAfterClick(alice, inList(aliceKanban, 1, kFirstCard), QStringLiteral("Card: "));
  ASSERT_FALSE(card.isEmpty()) << "alice's card window did not open";
  ASSERT_TRUE(placeCard(card, 605));
  ASSERT_TRUE(desktop.focus(bobKanban));
  settledShot();
  const QString bobsCard = windowAfterClick(bob, inList(bobKanban, 1, kFirstCard), QStringLiteral("Card: "));
  ASSERT_FALSE(bobsCard.isEmpty()) << "bob's card window did not open";
  ASSERT_TRUE(placeCard(bobsCard, 0));
  QImage bobs = bobsWindow(bobsCard, QStringLiteral("smoke-cardedit-bob-card.png"));
  ASSERT_TRUE(desktop.focus(card));
  QImage alices = settledShot(QStringLiteral("smoke-cardedit-card.png"));

  // The due date: the picker's default, confirmed; the question that follows adds it to the
  // calendar.
  QSet<QString> before = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(action(card, actionRow(kDueDateRow))));
  const QString picker = newWindow(alice, before);
  ASSERT_FALSE(picker.isEmpty()) << "the due date row opened no picker";
  const QImage picking = settledShot(QStringLiteral("smoke-cardedit-due-picker.png"));
  const QPoint confirm = blueButton(picking, desktop.geometry(picker));
  ASSERT_FALSE(confirm.isNull()) << "no confirm button in the picker";
  before = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(confirm));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return serviceCards().value(0).value(QStringLiteral("expire")).toInteger() > 0; }, 30000));
  const qint64 dueSeconds = serviceCards().first().value(QStringLiteral("expire")).toInteger() / 1000;
  const QString question = newWindow(alice, before);
  ASSERT_FALSE(question.isEmpty()) << "no question about the calendar";
  const QImage asking = settledShot(QStringLiteral("smoke-cardedit-calendar-question.png"));
  before = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(blueButton(asking, desktop.geometry(question))));
  expectEntry(0, dueSeconds);
  ASSERT_FALSE(HasFatalFailure());
  closeAlert(newWindow(alice, before + QSet<QString>{question}, 30000));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(bobsWindowChanges(bobsCard, bobs, QStringLiteral("smoke-cardedit-bob-due.png")))
      << "bob's card window did not show the due date";

  // The detail's own "Add to Calendar" button makes a second entry at the same time.
  ASSERT_TRUE(desktop.focus(card));
  alices = settledShot(QStringLiteral("smoke-cardedit-due.png"));
  const QRect cardArea = desktop.geometry(card);
  const QPoint calendarButton = smoke::findColour(alices, cardArea.adjusted(0, kTitleBand, -200, 0), kCalendarGreen, 8);
  ASSERT_FALSE(calendarButton.isNull()) << "no Add to Calendar button (smoke-cardedit-due.png)";
  before = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(calendarButton + QPoint(8, 4)));
  expectEntry(1, dueSeconds);
  ASSERT_FALSE(HasFatalFailure());
  closeAlert(newWindow(alice, before, 30000));
  ASSERT_FALSE(HasFatalFailure());

  // Three lines pasted into the checklist's Add Item editor become three items.
  bobs = bobsWindow(bobsCard);
  ASSERT_TRUE(holdClipboard(kChecklist.join(QLatin1Char('\n')))) << qPrintable(QString::fromUtf8(clipboard.readAll()));
  ASSERT_TRUE(desktop.focus(card));
  alices = settledShot(QStringLiteral("smoke-cardedit-before-checklist.png"));
  // The Add Item row under the To Do List heading.
  ASSERT_TRUE(desktop.click(cardArea.topLeft() + QPoint(80, kAddItem)));
  alices = changedShot(alices, cardArea, QStringLiteral("smoke-cardedit-checklist-editor.png"));
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+v")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return checklistOf(serviceCards().value(0)) == kChecklist; }, 30000))
      << checklistOf(serviceCards().value(0)).join(" | ").toStdString();
  alices = settledShot(QStringLiteral("smoke-cardedit-checklist.png"));
  EXPECT_TRUE(bobsWindowChanges(bobsCard, bobs, QStringLiteral("smoke-cardedit-bob-checklist.png")))
      << "bob's card window did not show the checklist";

  // The cover colour picked in the cover picker.
  ASSERT_TRUE(desktop.focus(card));
  settledShot();
  bobs = bobsWindow(bobsCard);
  ASSERT_TRUE(desktop.focus(card));
  before = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(action(card, actionRow(kCoverRow))));
  const QString coverPicker = newWindow(alice, before);
  ASSERT_FALSE(coverPicker.isEmpty()) << "the card pattern row opened no picker";
  const QImage covers = settledShot(QStringLiteral("smoke-cardedit-cover-picker.png"));
  const QPoint swatch = smoke::findColour(covers, desktop.geometry(coverPicker), kCoverColour, 4);
  ASSERT_FALSE(swatch.isNull()) << "no swatch of the colour in the picker";
  ASSERT_TRUE(desktop.click(swatch + QPoint(8, 8)));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return serviceCards().value(0).value(QStringLiteral("coverObject")).toString() == kCoverNumber; }, 30000))
      << qPrintable(serviceCards().value(0).value(QStringLiteral("coverObject")).toString());
  settledShot(QStringLiteral("smoke-cardedit-cover-chosen.png"));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const QImage shot = bobsWindow(bobsCard, QStringLiteral("smoke-cardedit-bob-cover.png"));
        return !smoke::findColour(shot, QRect(0, kTitleBand, shot.width(), kColourCoverHeight), kCoverColour, 4)
                    .isNull();
      },
      30000))
      << "bob's card window did not show the cover (smoke-cardedit-bob-cover.png)";
  ASSERT_TRUE(desktop.focus(bobKanban));
  EXPECT_FALSE(smoke::findColour(settledShot(QStringLiteral("smoke-cardedit-bob-board-cover.png")),
                                 desktop.geometry(bobKanban), kCoverColour, 4)
                   .isNull())
      << "bob's board did not show the cover";

  // Copied into "To do" from the card's menu on alice's board (Archive, Copy Card, ...).
  ASSERT_TRUE(desktop.focus(aliceKanban));
  settledShot();
  ASSERT_FALSE(openMenuAt(alice, inList(aliceKanban, 1, kFirstCard)).isEmpty()) << "the card has no menu";
  screenshot(QStringLiteral("smoke-cardedit-card-menu.png"));
  before = desktop.visibleWindows(alice.app);
  choose(2);
  ASSERT_FALSE(HasFatalFailure());
  const QString copier = windowTitled(alice, before, QString());
  ASSERT_FALSE(copier.isEmpty()) << "no copy window";
  QImage copying = settledShot(QStringLiteral("smoke-cardedit-copy.png"));
  // The list menu, the second pop-up: "To do" above the card's own list.
  const QRect copyFrame = desktop.geometry(copier);
  ASSERT_TRUE(desktop.click(copyFrame.topLeft() + QPoint(copyFrame.width() / 2, kTitleBand + 127)));
  settledShot(QStringLiteral("smoke-cardedit-copy-lists.png"));
  ASSERT_TRUE(desktop.key(QStringLiteral("Up")));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  copying = settledShot(QStringLiteral("smoke-cardedit-copy-target.png"));
  ASSERT_TRUE(desktop.click(blueButton(copying, copyFrame)));
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceCards().size() == 2; }, 30000));
  EXPECT_EQ(listOf(serviceCards().at(1)), kToDo);
  EXPECT_EQ(checklistOf(serviceCards().at(1)), kChecklist);
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return cardsShown(bobsWindow(bobKanban, QStringLiteral("smoke-cardedit-bob-copied.png")), 0) == 1; },
      30000))
      << "bob's board did not show the copy in " << qPrintable(kToDo);
  // The copy holds what the card holds (due date, checklist): its row is as tall, nothing cut off.
  const QImage copied = bobsWindow(bobKanban, QStringLiteral("smoke-cardedit-bob-copied.png"));
  EXPECT_EQ(cardBodies(copied, 0), cardBodies(copied, 1)) << "smoke-cardedit-bob-copied.png";

  // Archived from alice's card window, after its question. bob's board drops the card from its
  // list (a card window is not told of an archiving: it shows the card as it was until reloaded).
  ASSERT_TRUE(desktop.focus(card));
  settledShot();
  before = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(action(card, kArchiveRowMiddle, true)));
  const QString archiving = newWindow(alice, before);
  ASSERT_FALSE(archiving.isEmpty()) << "no question before archiving";
  const QImage sure = settledShot(QStringLiteral("smoke-cardedit-archive-question.png"));
  ASSERT_TRUE(desktop.click(blueButton(sure, desktop.geometry(archiving))));
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceCards().value(0).value(QStringLiteral("archived")).toBool(); },
                                     30000));
  settledShot(QStringLiteral("smoke-cardedit-archived.png"));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return cardsShown(bobsWindow(bobKanban, QStringLiteral("smoke-cardedit-bob-board-archived.png")), 1) == 0;
      },
      30000))
      << "bob's board still shows the archived card";
}

// Runs only as the child of the test above: offers a text on the display's clipboard until it is
// ended or another program takes the clipboard.
TEST(SmokeKanbanCardEditChild, HoldClipboard) {
  const QString text = qEnvironmentVariable(kClipboardText);
  const QString ready = qEnvironmentVariable(kClipboardReady);
  if (ready.isEmpty()) GTEST_SKIP() << "runs only as the child of the smoke test";
  QClipboard* board = QGuiApplication::clipboard();
  ASSERT_TRUE(board);
  board->setText(text);
  QFile mark(ready);
  ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
  mark.close();
  testsupport::spinUntil([&] { return !board->ownsClipboard(); }, 600000);
}

}  // namespace
