// A card window in the real program, as two people use it: bob opens the kanban of his chat with
// alice from its header, makes a list and a card and opens the card with a click, and alice opens
// the same card from her board. bob writes a comment naming alice through the "@" picker and drags
// a picture from another program onto his card window (a real drag and drop between two programs
// on the X display). The service holds the comment with the mention and the picture on the card,
// and alice's open window shows both as the service announces them (her chat with bob shows the
// comment's notice). Last, a comment bob half
// types stays in the box when he closes the card window and opens it again from the board, and a
// card alice adds reaches bob's chat as a card row that opens its window.
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "SmokeFileDrag.h"
#include "SmokeFixture.h"
#include "SmokeSend.h"

namespace {

const QString kToDo = QStringLiteral("To do");
const QString kTrip = QStringLiteral("Plan the trip");
const QString kHalfTyped = QStringLiteral("Bring the ma");
const QString kHotel = QStringLiteral("Book the hotel");
const QString kLater = QStringLiteral("Later");

// Places in a kanban window, from its top left corner (as in the kanban smoke tests).
constexpr int kRowTop = 84;
constexpr int kListLeft = 16;
constexpr int kListWidth = 315;
constexpr int kFirstCard = 95;
constexpr int kCreateCard = 101;
constexpr int kCreateList = 29;
constexpr int kListStep = kListWidth + 16;
// The card inside a card row of the chat.
constexpr int kCardHeight = 40;
// The one-to-one chat header's kanban button, from the main window's top right corner.
const QPoint kKanbanButton(-148, 54);
// In a card window: the comment box along the bottom of the left part, under the title band; the
// left part's width beside the action column.
constexpr int kTitleBand = 28;
constexpr int kCommentFromBottom = 44;
constexpr int kCommentLeft = 120;
// The comment area under the rows, from the window's bottom edge.
constexpr int kCommentAreaHeight = 77;
// The description editor's top in a card window without due date, labels or assignees.
constexpr int kDescriptionTop = 200;
const QString kDescription = QStringLiteral("Bring the map");

class SmokeKanbanCard : public smoke::FileDragTest {
 protected:
  QList<QJsonObject> serviceCards() const {
    return entries(serviceState().value(QStringLiteral("board")).toObject().value(QStringLiteral("cards")).toObject());
  }
  QJsonObject serviceCard(const QString& title) const {
    for (const QJsonObject& card : serviceCards())
      if (card.value(QStringLiteral("title")).toString() == title) return card;
    return {};
  }
  bool serviceHasList() const { return serviceListCount() > 0; }
  qsizetype serviceListCount() const {
    qsizetype lists = 0;
    for (const QJsonObject& kanban :
         entries(serviceState().value(QStringLiteral("board")).toObject().value(QStringLiteral("kanbans")).toObject()))
      lists += entries(kanban.value(QStringLiteral("boards")).toObject()).size();
    return lists;
  }

  QPoint at(const QString& window, int y) const {
    return desktop.geometry(window).topLeft() + QPoint(kListLeft + kListWidth / 2, kRowTop + y);
  }
  QPoint commentBox(const QString& card) const {
    const QRect frame = desktop.geometry(card);
    return QPoint(frame.left() + kCommentLeft, frame.bottom() - kCommentFromBottom);
  }
  // The comment area of a card window: the bottom band of its left part.
  QRect commentArea(const QString& card) const {
    const QRect frame = desktop.geometry(card);
    return QRect(frame.left() + 8, frame.bottom() - 90, 360, 80);
  }

  // Opens the kanban of the client's one-to-one chat from its header; the kanban window.
  // Whether a card window, brought to the front and its rows scrolled to the end, shows a comment
  // as its last row: the author's avatar (bob's green) at the left of the rows' bottom.
  bool showsCommentRow(const QString& window, const QString& name) {
    EXPECT_TRUE(desktop.focus(window));
    const QRect frame = desktop.geometry(window);
    EXPECT_TRUE(desktop.xdotool({QStringLiteral("mousemove"), QString::number(frame.left() + 200),
                                 QString::number(frame.top() + 300), QStringLiteral("click"),
                                 QStringLiteral("--repeat"), QStringLiteral("12"), QStringLiteral("5")}));
    const QImage shot = settledShot(name);
    const QRect lastRow(frame.left() + 8, frame.bottom() - kCommentAreaHeight - 75, 50, 75);
    const QRect avatar = smoke::pixelsIn(shot, lastRow, [](QRgb p) {
      const QColor c(p);
      return c.hsvSaturation() > 100 && c.value() > 120 && c.hsvHue() >= 70 && c.hsvHue() <= 140;
    });
    return avatar.width() >= 20 && avatar.height() >= 20;
  }
  QString openKanban(smoke::Client& client, const QString& main) {
    EXPECT_TRUE(desktop.focus(main));
    settledShot();
    const QRect frame = desktop.geometry(main);
    QString window = windowAfterClick(client, QPoint(frame.right() + 1, frame.top()) + kKanbanButton);
    if (window.isEmpty()) {
      // On a loaded machine the header may still have been laid out under the click: as a person
      // would, click once more.
      settledShot();
      window = windowAfterClick(client, QPoint(frame.right() + 1, frame.top()) + kKanbanButton);
    }
    EXPECT_FALSE(window.isEmpty()) << "no kanban window\n" << qPrintable(client.output());
    if (window.isEmpty()) return {};
    EXPECT_TRUE(
        testsupport::spinUntil([&] { return desktop.title(window).startsWith(QStringLiteral("Kanban: ")); }, 30000))
        << qPrintable(desktop.title(window));
    return window;
  }

  // How many dark pixels the band through the middle of the window holds: the drop overlay's
  // bold line lies there.
  static int darkInMiddle(const QImage& shot, const QRect& frame) {
    const QRect band(frame.center().x() - 160, frame.center().y() - 40, 320, 80);
    int dark = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
      for (int x = band.left(); x <= band.right(); ++x)
        if (qGray(shot.pixel(x, y)) < 60) ++dark;
    return dark;
  }
};

// The card of the newest card row of the other side in a main window's chat: the near-white card
// inside a grey bubble, far taller than a line of text.
QRect cardRow(const QImage& shot, const QRect& frame) {
  const auto near = [](QRgb pixel, const QColor& colour) {
    const QColor c(pixel);
    return std::abs(c.red() - colour.red()) <= 6 && std::abs(c.green() - colour.green()) <= 6 &&
           std::abs(c.blue() - colour.blue()) <= 6;
  };
  const QColor bubble(230, 233, 242);
  // Through the card's right part, beside its title and subtitle; the rectangle found lies in
  // its middle.
  const int x = frame.left() + smoke::kChatPaneLeft + 210;
  // Within a few pixels of the card's edges (its antialiased border and shadow): the bubble.
  const auto bubbleWithin = [&](int from, int step) {
    for (int i = 1; i <= 4; ++i)
      if (near(shot.pixel(x, from + i * step), bubble)) return true;
    return false;
  };
  QRect found;
  int start = -1;
  for (int y = frame.top() + 90; y <= frame.bottom() - 60; ++y) {
    const bool white = near(shot.pixel(x, y), Qt::white);
    if (white && start == -1) start = bubbleWithin(y, -1) ? y : -2;
    if (!white) {
      if (start >= 0 && y - start >= kCardHeight && bubbleWithin(y - 1, 1))
        found = QRect(x - 100, start, 120, y - start);
      start = -1;
    }
  }
  return found;
}

bool reddish(QRgb pixel) {
  const QColor colour(pixel);
  return colour.red() > 180 && colour.green() < 90 && colour.blue() < 90;
}

TEST_F(SmokeKanbanCard, BobCommentsNamingAliceAndDropsAPictureAndAliceSeesBoth) {
  QString aliceMain, bobMain, password;
  startBothWithTheirChatOpen(aliceMain, bobMain, password);
  ASSERT_FALSE(HasFatalFailure());

  // bob's kanban of their chat, a list and a card typed into its quick creation.
  const QString kanban = openKanban(bob, bobMain);
  ASSERT_FALSE(kanban.isEmpty());
  ASSERT_TRUE(desktop.click(at(kanban, kCreateList)));
  settledShot();
  ASSERT_TRUE(desktop.type(kToDo));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceHasList(); }, 30000));
  ASSERT_TRUE(desktop.focus(kanban));
  ASSERT_TRUE(desktop.click(at(kanban, kCreateCard)));
  settledShot();
  ASSERT_TRUE(desktop.type(kTrip));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !serviceCard(kTrip).isEmpty(); }, 30000));
  settledShot(QStringLiteral("smoke-kanbancard-board.png"));
  // alice opens the same card from her own board and keeps its window open.
  const QString aliceKanban = openKanban(alice, aliceMain);
  ASSERT_FALSE(aliceKanban.isEmpty());
  QString aliceCard;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        aliceCard = windowAfterClick(alice, at(aliceKanban, kFirstCard));
        return !aliceCard.isEmpty();
      },
      60000))
      << "alice's board did not show the card\n"
      << qPrintable(alice.output().right(3000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return desktop.title(aliceCard).contains(kTrip); }, 30000));
  ASSERT_FALSE(showsCommentRow(aliceCard, QStringLiteral("smoke-kanbancard-alice-opened.png")));

  // The card's window, opened with a click on the card.
  ASSERT_TRUE(desktop.focus(kanban));
  QString card = windowAfterClick(bob, at(kanban, kFirstCard));
  ASSERT_FALSE(card.isEmpty()) << qPrintable(bob.output());
  ASSERT_TRUE(testsupport::spinUntil([&] { return desktop.title(card).contains(kTrip); }, 30000))
      << qPrintable(desktop.title(card));
  settledShot(QStringLiteral("smoke-kanbancard-opened.png"));

  // A comment naming alice, picked from the "@" list under the box.
  ASSERT_TRUE(desktop.focus(card));
  ASSERT_TRUE(desktop.click(commentBox(card)));
  ASSERT_TRUE(desktop.type(QStringLiteral("Please look @Ali")));
  const QRect frame = desktop.geometry(card);
  const QRect pickerArea(frame.left() + 1, frame.bottom() - 140, 90, 138);
  // alice's row shows her avatar, the one saturated thing at the left of the comment area.
  QRect avatar;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const QImage shot = screenshot(QStringLiteral("smoke-kanbancard-mention.png"));
        avatar = smoke::pixelsIn(shot, pickerArea, [](QRgb p) { return QColor(p).hsvSaturation() > 90; });
        return avatar.width() > 12 && avatar.height() > 12;
      },
      15000))
      << "no mention list with alice (smoke-kanbancard-mention.png)";
  ASSERT_TRUE(desktop.click(QPoint(avatar.center().x() + 60, avatar.center().y())));
  settledShot(QStringLiteral("smoke-kanbancard-mention-picked.png"));
  ASSERT_TRUE(desktop.type(QStringLiteral("at the plan")));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  QString comment;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const QJsonArray replies = serviceCard(kTrip).value(QStringLiteral("replies")).toArray();
        comment = replies.isEmpty() ? QString() : replies.last().toObject().value(QStringLiteral("payload")).toString();
        return !comment.isEmpty();
      },
      30000));
  // The picked name went in as "@" + bob's name for her + a blank.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Please look @alice\\S* at the plan$"),
                                 QRegularExpression::CaseInsensitiveOption)
                  .match(comment)
                  .hasMatch())
      << qPrintable(comment);
  settledShot(QStringLiteral("smoke-kanbancard-commented.png"));
  // alice's open window follows the card: the comment naming her shows there, under bob's avatar.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return showsCommentRow(aliceCard, QStringLiteral("smoke-kanbancard-alice-comment.png")); }, 30000))
      << "the comment naming alice did not reach her card window (smoke-kanbancard-alice-comment.png)";
  // Her chat with bob shows the comment's notice, the mention in it.
  ASSERT_TRUE(desktop.focus(aliceMain));
  settledShot(QStringLiteral("smoke-kanbancard-alice-chat.png"));
  ASSERT_TRUE(desktop.focus(card));

  // A picture dragged from another program and dropped on the card window.
  const QString picture = smoke::solidPng(root + QStringLiteral("/drag"), QStringLiteral("red-map.png"),
                                          QSize(240, 180), QColor(220, 30, 30));
  ASSERT_FALSE(picture.isEmpty());
  ASSERT_TRUE(startDragSource({picture})) << qPrintable(QString::fromUtf8(dragSource.readAll()));
  ASSERT_TRUE(desktop.focus(card));
  const int darkBefore = darkInMiddle(settledShot(), frame);
  const QPoint target(frame.left() + frame.width() / 3, frame.top() + frame.height() / 2);
  ASSERT_TRUE(startCarrying(target));
  // While the files are held over the window, the drop overlay covers the card with its line.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return darkInMiddle(screenshot(QStringLiteral("smoke-kanbancard-drag-over.png")), frame) > darkBefore + 150;
      },
      15000))
      << "no drop overlay while the files were over the window (smoke-kanbancard-drag-over.png)";
  ASSERT_TRUE(hand.waitForFinished(30000));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return QString::fromUtf8(dragSource.peek(4096)).contains(QStringLiteral("drag ended: 1")); }, 15000))
      << "the drop was not taken\n"
      << qPrintable(QString::fromUtf8(dragSource.readAll()));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return !serviceCard(kTrip).value(QStringLiteral("files")).toArray().isEmpty(); }, 30000))
      << "the dropped picture did not reach the card\n"
      << qPrintable(bob.output().right(4000));
  const QJsonObject stored = serviceCard(kTrip).value(QStringLiteral("files")).toArray().at(0).toObject();
  EXPECT_EQ(stored.value(QStringLiteral("filename")).toString(), QStringLiteral("red-map.png"));
  // bob's window shows it among the attachments.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const QImage shot = screenshot(QStringLiteral("smoke-kanbancard-dropped.png"));
        return smoke::pixelsIn(shot, frame, reddish).width() > 40;
      },
      30000))
      << "bob's card window does not show the picture (smoke-kanbancard-dropped.png)";

  // alice's window shows the picture among the card's attachments.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const QImage shot = screenshot(QStringLiteral("smoke-kanbancard-alice-picture.png"));
        return desktop.focus(aliceCard) && smoke::pixelsIn(shot, desktop.geometry(aliceCard), reddish).width() > 40;
      },
      30000))
      << "alice's card window does not show the picture (smoke-kanbancard-alice-picture.png)";
  settledShot(QStringLiteral("smoke-kanbancard-alice-picture.png"));

  // bob half types a comment, closes the window with Esc and opens it again from the board: the
  // text is still in the box.
  ASSERT_TRUE(desktop.focus(card));
  ASSERT_TRUE(desktop.click(commentBox(card)));
  ASSERT_TRUE(desktop.type(kHalfTyped));
  // Away from the box, so that the caret does not blink in the photographs.
  ASSERT_TRUE(desktop.click(QPoint(frame.left() + 200, frame.top() + kTitleBand + 20)));
  const QImage typed = settledShot(QStringLiteral("smoke-kanbancard-half-typed.png")).copy(commentArea(card));
  ASSERT_TRUE(desktop.focus(card));
  ASSERT_TRUE(desktop.key(QStringLiteral("Escape")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(bob.app).contains(card); }, 15000))
      << "Esc did not close the card window";
  ASSERT_TRUE(desktop.focus(kanban));
  card = windowAfterClick(bob, at(kanban, kFirstCard));
  ASSERT_FALSE(card.isEmpty());
  ASSERT_TRUE(
      desktop.click(QPoint(desktop.geometry(card).left() + 200, desktop.geometry(card).top() + kTitleBand + 20)));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return alikeButCaret(typed,
                             screenshot(QStringLiteral("smoke-kanbancard-reopened.png")).copy(commentArea(card)));
      },
      30000))
      << "the half-typed comment did not come back (smoke-kanbancard-half-typed.png, smoke-kanbancard-reopened.png)";
  // It was never sent.
  EXPECT_EQ(serviceCard(kTrip).value(QStringLiteral("replies")).toArray().size(), 1);

  // alice adds a card to a new list on her board; its notice reaches bob's chat with her as a card
  // row, and a click on the row opens that card's window.
  ASSERT_TRUE(desktop.focus(aliceKanban));
  ASSERT_TRUE(desktop.click(at(aliceKanban, kCreateList) + QPoint(kListStep, 0)));
  settledShot();
  ASSERT_TRUE(desktop.type(kLater));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceListCount() == 2; }, 30000));
  ASSERT_TRUE(desktop.focus(aliceKanban));
  ASSERT_TRUE(desktop.click(at(aliceKanban, kCreateCard) + QPoint(kListStep, 0)));
  settledShot(QStringLiteral("smoke-kanbancard-alice-second.png"));
  ASSERT_TRUE(desktop.type(kHotel));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !serviceCard(kHotel).isEmpty(); }, 30000))
      << "alice's second card did not reach the service (smoke-kanbancard-alice-second.png)";
  ASSERT_TRUE(desktop.focus(bobMain));
  const QRect mainFrame = desktop.geometry(bobMain);
  QRect row;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        row = cardRow(screenshot(QStringLiteral("smoke-kanbancard-chat-row.png")), mainFrame);
        return !row.isEmpty();
      },
      60000))
      << "no card row in bob's chat (smoke-kanbancard-chat-row.png)\n"
      << qPrintable(bob.output().right(3000));
  settledShot(QStringLiteral("smoke-kanbancard-chat-row.png"));
  const QString fromChat = windowAfterClick(bob, row.center());
  ASSERT_FALSE(fromChat.isEmpty()) << "a click on the card row opened no window\n"
                                   << qPrintable(bob.output().right(3000));
  EXPECT_TRUE(testsupport::spinUntil([&] { return desktop.title(fromChat).contains(kHotel); }, 30000))
      << qPrintable(desktop.title(fromChat));
  settledShot(QStringLiteral("smoke-kanbancard-from-chat.png"));
}

// bob writes a card's description and saves it with the Save button under it: the service keeps
// it, and alice, opening the card on her own client, sees it. Then he types more without saving
// and his program is killed: started again, the card's description editor brings the typed text
// back.
TEST_F(SmokeKanbanCard, ADescriptionSavedOnOneClientShowsOnTheOtherAndATypedOneOutlivesAKill) {
  QString aliceMain, bobMain, password;
  startBothWithTheirChatOpen(aliceMain, bobMain, password);
  ASSERT_FALSE(HasFatalFailure());
  QString kanban = openKanban(bob, bobMain);
  ASSERT_FALSE(kanban.isEmpty());
  ASSERT_TRUE(desktop.click(at(kanban, kCreateList)));
  settledShot();
  ASSERT_TRUE(desktop.type(kToDo));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceHasList(); }, 30000));
  ASSERT_TRUE(desktop.focus(kanban));
  ASSERT_TRUE(desktop.click(at(kanban, kCreateCard)));
  settledShot();
  ASSERT_TRUE(desktop.type(kTrip));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !serviceCard(kTrip).isEmpty(); }, 30000));
  const auto openCard = [&](smoke::Client& client, const QString& board) {
    EXPECT_TRUE(desktop.focus(board));
    QString card;
    EXPECT_TRUE(testsupport::spinUntil(
        [&] {
          card = windowAfterClick(client, at(board, kFirstCard));
          return !card.isEmpty();
        },
        60000))
        << qPrintable(client.output().right(3000));
    EXPECT_TRUE(testsupport::spinUntil([&] { return desktop.title(card).contains(kTrip); }, 30000));
    // Always at the same place, so that the places in it are the same on both screens.
    EXPECT_TRUE(desktop.xdotool({QStringLiteral("windowmove"), card, QStringLiteral("100"), QStringLiteral("60")}));
    EXPECT_TRUE(testsupport::spinUntil([&] { return desktop.geometry(card).topLeft() == QPoint(100, 60); }, 15000));
    return card;
  };
  QString card = openCard(bob, kanban);
  ASSERT_FALSE(card.isEmpty());
  const QRect frame = desktop.geometry(card);
  const QPoint description(frame.left() + kCommentLeft, frame.top() + kDescriptionTop + 30);
  const QRect descriptionArea(frame.left() + 20, frame.top() + kDescriptionTop, 300, 110);
  // Away from every editor, so that no caret blinks in the photographs.
  const QPoint away(frame.left() + 200, frame.top() + kTitleBand + 20);
  ASSERT_TRUE(desktop.click(away));
  const QImage empty = settledShot(QStringLiteral("smoke-kanbancard-desc-empty.png")).copy(descriptionArea);

  ASSERT_TRUE(desktop.click(description));
  ASSERT_TRUE(desktop.type(kDescription));
  const QImage editing = settledShot(QStringLiteral("smoke-kanbancard-desc-typed.png"));
  // Save: the gradient button of the row that opened under the editor.
  const QRect buttons(frame.left() + 1, frame.top() + kDescriptionTop, kCommentLeft + 300, 220);
  const QRect save = smoke::pixelsIn(editing, buttons, smoke::ownBubbleColour);
  ASSERT_GT(save.width(), 20) << "no Save button under the description (smoke-kanbancard-desc-typed.png)";
  ASSERT_TRUE(desktop.click(save.center()));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return !serviceCard(kTrip).value(QStringLiteral("payload")).toString().isEmpty(); }, 30000))
      << "Save sent no description (smoke-kanbancard-desc-typed.png)\n"
      << qPrintable(bob.output().right(3000));
  ASSERT_TRUE(desktop.click(away));
  const QImage saved = settledShot(QStringLiteral("smoke-kanbancard-desc-saved.png")).copy(descriptionArea);
  EXPECT_FALSE(alikeButCaret(empty, saved)) << "bob's window still shows no description";

  // alice's client shows it in the card's window.
  const QString aliceKanban = openKanban(alice, aliceMain);
  ASSERT_FALSE(aliceKanban.isEmpty());
  const QString aliceCard = openCard(alice, aliceKanban);
  ASSERT_FALSE(aliceCard.isEmpty());
  ASSERT_TRUE(desktop.click(away));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return alikeButCaret(saved,
                             screenshot(QStringLiteral("smoke-kanbancard-desc-alice.png")).copy(descriptionArea));
      },
      30000))
      << "alice's card window does not show the description (smoke-kanbancard-desc-saved.png, "
         "smoke-kanbancard-desc-alice.png)";
  ASSERT_TRUE(desktop.key(QStringLiteral("Escape")));

  // bob types more and his program is killed before he saves.
  ASSERT_TRUE(desktop.focus(card));
  ASSERT_TRUE(desktop.click(description));
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+End")));
  ASSERT_TRUE(desktop.type(QStringLiteral(" and the torch")));
  const QImage typed = settledShot(QStringLiteral("smoke-kanbancard-desc-more.png")).copy(descriptionArea);
  ASSERT_EQ(::kill(static_cast<pid_t>(bob.app), SIGKILL), 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return bob.run.state() == QProcess::NotRunning; }, 30000));
  start(bob, {QStringLiteral("--profile"), QStringLiteral("bob")});
  ASSERT_FALSE(HasFatalFailure());
  bobMain = signInAgain(bob, QStringLiteral("bob"), password);
  ASSERT_FALSE(bobMain.isEmpty());
  openChat(bob, QStringLiteral("bob"), bobMain);
  ASSERT_FALSE(HasFatalFailure());
  kanban = openKanban(bob, bobMain);
  ASSERT_FALSE(kanban.isEmpty());
  card = openCard(bob, kanban);
  ASSERT_FALSE(card.isEmpty());
  ASSERT_TRUE(desktop.click(description));
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+End")));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return alikeButCaret(typed,
                             screenshot(QStringLiteral("smoke-kanbancard-desc-restarted.png")).copy(descriptionArea));
      },
      30000))
      << "the typed description did not come back (smoke-kanbancard-desc-more.png, "
         "smoke-kanbancard-desc-restarted.png)";
}

}  // namespace

// Runs only as the drag source of the test above: a small window that starts a drag of the files
// when pressed and moved, and ends once the drag has ended.
TEST(SmokeChild, FileDragSource) {
  const QString files = qEnvironmentVariable(smoke::kDragFilesVariable);
  if (files.isEmpty()) GTEST_SKIP() << "runs only as the child of the smoke test";
  const QStringList place = qEnvironmentVariable(smoke::kDragPlaceVariable).split(QLatin1Char(','));
  ASSERT_EQ(place.size(), 4);

  class Source : public QWidget {
   public:
    explicit Source(const QStringList& paths) : paths_(paths) {
      setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    }
    bool ended = false;
    Qt::DropAction result = Qt::IgnoreAction;

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      painter.fillRect(rect(), QColor(40, 40, 40));
      painter.setPen(Qt::white);
      painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("files"));
    }
    void mousePressEvent(QMouseEvent* event) override { pressed_ = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override {
      if (dragging_ || !(event->buttons() & Qt::LeftButton)) return;
      if ((event->position().toPoint() - pressed_).manhattanLength() < QApplication::startDragDistance()) return;
      dragging_ = true;
      auto* mime = new QMimeData;
      QList<QUrl> urls;
      for (const QString& path : paths_) urls << QUrl::fromLocalFile(path);
      mime->setUrls(urls);
      auto* drag = new QDrag(this);
      drag->setMimeData(mime);
      result = drag->exec(Qt::CopyAction);
      ended = true;
    }

   private:
    QStringList paths_;
    QPoint pressed_;
    bool dragging_ = false;
  };

  Source source(files.split(QLatin1Char('\n')));
  source.setGeometry(place.at(0).toInt(), place.at(1).toInt(), place.at(2).toInt(), place.at(3).toInt());
  source.show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return source.ended; }, 120000));
  // The program that took the drop reads the files' names from this one after the drop: like a
  // file manager, the source stays until the test ends it.
  std::printf("drag ended: %d\n", int(source.result));
  std::fflush(stdout);
  testsupport::spinUntil([] { return false; }, 600000);
}
