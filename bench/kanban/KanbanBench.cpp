// The kanban board: a board of 50 lists and 5,000 cards, its first paint and its scrolling
// frames, in BoardHomeView against a bare QWidget that paints the same lists and cards with
// QPainter alone (BareBoard), in one run.
//
// Program: BoardHomeView in a window of 1,400 × 800, given the kanban as the window controller
// gives it (every list's first page loaded, the cards built off the GUI thread by the records'
// reader). Bare: BareBoard of the same size with the same titles. First paint: from handing over
// the data to the end of a synchronous repaint. A horizontal frame moves the row by 40 pixels and
// repaints; a vertical frame scrolls every list on screen down by 40 pixels (the program's column
// tables through their scroll bars) and repaints. The two sides take turns frame by frame.
// Printed: first paint (the median of boards opened after another, the code warm on both sides;
// the run's first board apart), and p50 and p99 of each kind of frame per side, with
// program/bare.
//
// Short form: one sweep of each kind; full form (--full or DNMR_BENCH_FULL=1): five. It exits
// with status 1 when the program shows a list at another list's place or keeps more columns
// live than the viewport holds plus its margin, never on time.
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <future>
#include <vector>

#include "../common/BenchSupport.h"
#include "BareBoard.h"
#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"
#include "ui/kanban/BoardCellTable.h"
#include "ui/kanban/BoardHomeView.h"

namespace {

constexpr int kLists = 50;
constexpr int kCardsPerList = 100;
constexpr int kWidth = 1400;
constexpr int kHeight = 800;
constexpr int kStep = 40;
constexpr int kOpenRounds = 5;  // first paints per sweep

const QStringList kTitles = {
    QStringLiteral("Draft the onboarding guide"),
    QStringLiteral("Fix the login timeout on slow networks"),
    QStringLiteral("Review the March budget with the finance team before the board meeting"),
    QStringLiteral("Plan the team offsite"),
    QStringLiteral("Update the store screenshots"),
    QStringLiteral("Translate the release notes into Japanese and Thai"),
    QStringLiteral("Call the venue"),
};

KanbanDataPtr buildKanban() {
  auto built = std::async(std::launch::async, [] {
    QJsonArray boards;
    for (int i = 0; i < kLists; ++i)
      boards.append(QJsonObject{{QStringLiteral("boardId"), 100 + i},
                                {QStringLiteral("title"), QStringLiteral("List %1").arg(i + 1)},
                                {QStringLiteral("position"), (i + 1) * 1000}});
    KanbanDataPtr kanban = KanbanData::initWithData(QJsonObject{{QStringLiteral("kanbanId"), 777},
                                                                {QStringLiteral("roomId"), QStringLiteral("11-12")},
                                                                {QStringLiteral("board"), boards}});
    qint64 cardId = 10000;
    for (const BoardDataPtr& board : kanban->board) {
      for (int c = 0; c < kCardsPerList; ++c) {
        board->cards << CardData::initWithData(QJsonObject{
            {QStringLiteral("cardId"), ++cardId},
            {QStringLiteral("boardId"), *board->boardId},
            {QStringLiteral("position"), (c + 1) * 1000},
            {QStringLiteral("title"), kTitles[int(cardId % kTitles.size())]},
        });
      }
      board->searchCardCount = kCardsPerList;
      board->firstLoaded = true;
      board->loadFinish = true;
    }
    return kanban;
  });
  KanbanDataPtr kanban = built.get();
  kanban->userType = 1;
  return kanban;
}

std::vector<kanbanbench::BareList> bareLists(const KanbanDataPtr& kanban) {
  std::vector<kanbanbench::BareList> lists;
  for (const BoardDataPtr& board : kanban->board) {
    kanbanbench::BareList list;
    list.title = board->title;
    for (const CardDataPtr& card : board->cards) list.cards << card->title;
    lists.push_back(std::move(list));
  }
  return lists;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5));
  return values[index];
}

template <typename Work>
double timed(Work&& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1e6;
}

void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

struct Frames {
  std::vector<double> horizontal;
  std::vector<double> vertical;
};

void printRow(const char* kind, const std::vector<double>& program, const std::vector<double>& bare) {
  const double p50 = percentile(program, 0.5), p99 = percentile(program, 0.99);
  const double b50 = percentile(bare, 0.5), b99 = percentile(bare, 0.99);
  std::printf("%-11s %9.3f %9.3f %9.3f %9.3f %7.2f %7.2f %7zu\n", kind, p50, p99, b50, b99, b50 > 0 ? p50 / b50 : 0.0,
              b99 > 0 ? p99 / b99 : 0.0, program.size());
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = benchsupport::fullFormAsked(argc, argv);
  const int sweeps = full ? 5 : 1;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  auto logger = benchsupport::silenceLogs();

  const KanbanDataPtr kanban = buildKanban();
  BoardHomeView view;
  view.resize(kWidth, kHeight);
  view.show();
  kanbanbench::BareBoard bare(bareLists(kanban));
  bare.resize(kWidth, kHeight);
  bare.show();
  settle();

  // The run's first board: the board's code runs for the first time in the process here (pages
  // faulted in, symbols bound), while the bare board's ran in its paint above.
  const double programCold = timed([&] {
    view.setupWithKanbanData(kanban);
    view.repaint();
  });
  settle();
  // Boards opened after that one, as later boards of a session open: each a new view given a new
  // kanban of the same cards (nothing measured yet), its code warm as the bare board's is, taking
  // turns with the bare board's first paint after it forgot its heights. A single paint swings
  // with the machine, so the median of several is reported.
  std::vector<double> programOpens;
  std::vector<double> bareOpens;
  for (int round = 0; round < kOpenRounds * sweeps; ++round) {
    const KanbanDataPtr again = buildKanban();
    BoardHomeView next;
    next.resize(kWidth, kHeight);
    next.show();
    settle();
    programOpens.push_back(timed([&] {
      next.setupWithKanbanData(again);
      next.repaint();
    }));
    settle();
    // Shown and painted once above like the program's view; its first paint measures its lists
    // as the program's measures its columns.
    bare.forgetHeights();
    bareOpens.push_back(timed([&] { bare.repaint(); }));
    settle();
  }
  if (qEnvironmentVariableIsSet("DNMR_BENCH_KANBAN_OPENS"))
    for (size_t i = 0; i < programOpens.size(); ++i)
      std::printf("open %zu: %.2f / %.2f ms\n", i, programOpens[i], bareOpens[i]);
  const double programFirst = percentile(programOpens, 0.5);
  const double bareFirst = percentile(bareOpens, 0.5);

  bool wrong = false;
  const int stride = view.itemSize().width() + BoardHomeView::kItemSpacing;
  const int liveLimit = view.collectionView()->width() / stride + 2 + 2 * BoardHomeView::kLiveMargin;
  auto check = [&] {
    if (view.liveColumns().size() > liveLimit) wrong = true;
    for (int i = 0; i < kLists; ++i)
      if (BoardCell* cell = view.columnAt(i); cell && cell->board() != kanban->board[i]) wrong = true;
  };

  Frames program;
  Frames plain;
  QScrollBar* bar = view.horizontalScrollBar();
  const int maximum = std::min(bar->maximum(), std::max(0, bare.contentWidth() - bare.width()));
  for (int sweep = 0; sweep < sweeps; ++sweep) {
    // Horizontal: from the start to the end and back.
    for (int direction : {1, -1}) {
      for (int step = 0; step <= maximum / kStep; ++step) {
        const int to =
            direction > 0 ? std::min(maximum, (step + 1) * kStep) : std::max(0, maximum - (step + 1) * kStep);
        program.horizontal.push_back(timed([&] {
          bar->setValue(to);
          view.repaint();
        }));
        plain.horizontal.push_back(timed([&] {
          bare.setHorizontal(to);
          bare.repaint();
        }));
        check();
      }
    }
    // Vertical: at three places of the row, every list on screen scrolled down through its cards.
    for (const int at : {0, maximum / 2, maximum}) {
      bar->setValue(at);
      bare.setHorizontal(at);
      bare.resetVertical();
      settle();
      bool moving = true;
      while (moving) {
        bool programMoved = false;
        program.vertical.push_back(timed([&] {
          for (BoardCell* cell : view.liveColumns()) {
            QScrollBar* cards = cell->tableView()->verticalScrollBar();
            const int before = cards->value();
            cards->setValue(before + kStep);
            programMoved = programMoved || cards->value() != before;
          }
          view.repaint();
        }));
        bool bareMoved = false;
        plain.vertical.push_back(timed([&] {
          bareMoved = bare.scrollVisibleLists(kStep);
          bare.repaint();
        }));
        moving = programMoved || bareMoved;
      }
      check();
    }
  }

  std::printf("Kanban board, %d lists and %d cards, %d x %d (%s form, %s)\n", kLists, kLists * kCardsPerList, kWidth,
              kHeight, full ? "full" : "short", qPrintable(QGuiApplication::platformName()));
  std::printf("first paint, median of %zu: program %.2f ms, bare %.2f ms, program/bare %.2f\n", programOpens.size(),
              programFirst, bareFirst, bareFirst > 0 ? programFirst / bareFirst : 0.0);
  std::printf("first paint of the run's first board (cold code): program %.2f ms, program/bare %.2f\n", programCold,
              bareFirst > 0 ? programCold / bareFirst : 0.0);
  std::printf("%-11s %9s %9s %9s %9s %7s %7s %7s\n", "frames", "p50 ms", "p99 ms", "bare p50", "bare p99", "x p50",
              "x p99", "count");
  printRow("horizontal", program.horizontal, plain.horizontal);
  printRow("vertical", program.vertical, plain.vertical);

  dnmrlog::uninstall(logger.get());
  if (wrong) {
    std::fprintf(stderr, "the board showed a list at another list's place, or kept too many columns live\n");
    return 1;
  }
  return 0;
}
