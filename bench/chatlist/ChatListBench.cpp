// The chat list from opening the account to the list on screen, against bare SQLCipher and plain
// text painting doing the same work, in one run.
//
// Program: the "All" filter loaded by ChatListLoader on its serial queue (the account's write
// queue and its records, as the chat list loads it), the rows handed to the main queue, put into
// ChatListModel and one window-height of rows painted by ChatListItemDelegate into an image.
// Bare: the statements those rows need, run once each with the sqlite3 C API on the same keyed
// file, rows read into plain structs and ordered the same way, and as many rows painted as plain
// text lines.
//
// Opening the account is timed on its own; then each side lists it once, the program first, and
// five times more, taking turns. The program hands over its top rows before the whole list; the
// run prints when they were on screen, the whole list's times, their ratio to the bare side, and
// this process's resident memory once the program's list is loaded. The short form (500 rooms,
// 20,000 messages) runs by default and with the tests; the full form (10,000 rooms, 1,000,000
// messages) with --full or DNMR_BENCH_FULL=1. It fails only when a side goes wrong or the two
// sides (or the data) disagree on the rows, never on time.
#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "../common/BenchSupport.h"
#include "AccountData.h"
#include "BareChatList.h"
#include "core/chatlist/ChatListData.h"
#include "core/chatlist/ChatListLoader.h"
#include "core/database/DataBaseManager.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"
#include "ui/chatlist/ChatListItemDelegate.h"
#include "ui/chatlist/ChatListModel.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/chatlist/ChatTableCellView.h"

namespace {

// The list pane at its narrowest, one window-height tall: 900 / 64 rows, rounded up.
constexpr int kWidth = 328;
constexpr int kHeight = 900;
constexpr int kPaintedRows = (kHeight + ChatTableCellView::kRowHeight - 1) / ChatTableCellView::kRowHeight;
constexpr int kReloads = 5;
constexpr int kLoadTimeoutMs = 120000;
constexpr double kAimSeconds = 0.100;
constexpr double kAimReloadSeconds = 0.020;
constexpr double kAimMegabytes = 120.0;

struct World {
  QStringList problems;
  void problem(const QString& text) {
    if (!problems.contains(text)) problems.append(text);
  }
  QString account = QStringLiteral("benchlist");
};

World& world() {
  static World w;
  return w;
}

struct Timing {
  double total = 0;   // from the request to the painted image of the whole list
  double rows = 0;    // until the rows were in hand (the program: on the main thread)
  double paint = 0;   // the model filled and the rows painted
  double screen = 0;  // until the first window-height of rows was painted (the program: its top rows)
};

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

Timing medianOf(const std::vector<Timing>& runs) {
  std::vector<double> total, rows, paint, screen;
  for (const Timing& t : runs) {
    total.push_back(t.total);
    rows.push_back(t.rows);
    paint.push_back(t.paint);
    screen.push_back(t.screen);
  }
  return {median(total), median(rows), median(paint), median(screen)};
}

QImage blankImage() {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  return image;
}

// Whether each of the first `rows` bands of the image that lie wholly inside it holds something
// besides one fill colour (the last row of a window is cut off, and may show only its margin).
bool bandsPainted(const QImage& image, int rows) {
  for (int r = 0; r < rows && (r + 1) * ChatTableCellView::kRowHeight <= image.height(); ++r) {
    QSet<QRgb> colours;
    for (int y = r * ChatTableCellView::kRowHeight; y < (r + 1) * ChatTableCellView::kRowHeight && y < image.height();
         ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width() && colours.size() < 2; ++x) colours.insert(line[x]);
    }
    if (colours.size() < 2) return false;
  }
  return true;
}

// Resident memory of this process in MiB, from /proc/self/status; -1 when unreadable.
// --- The program side ---

struct ProgramSide {
  chatlist::ChatListLoader loader;
  ChatListModel model;
  ChatListItemDelegate delegate;
  QImage image = blankImage();
  chatlist::ChatListFilterSnapshot snapshot;

  void paint() {
    image.fill(Qt::white);
    QPainter painter(&image);
    const int rows = std::min(kPaintedRows, model.rowCount());
    for (int i = 0; i < rows; ++i) {
      QStyleOptionViewItem option;
      option.rect = QRect(0, i * ChatTableCellView::kRowHeight, kWidth, ChatTableCellView::kRowHeight);
      option.state = QStyle::State_Enabled;
      delegate.paint(&painter, option, model.index(i));
    }
  }

  // One load of "All" from the request on the main thread to the painted image: the top rows
  // the loader hands first go on top of the shown rows and are painted, as the list view does,
  // then the whole list replaces them.
  std::optional<Timing> run() {
    struct Pending {
      bool done = false;
      qint64 rowsAt = 0;
      qint64 screenAt = 0;
    };
    auto pending = std::make_shared<Pending>();
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    loader.requestLoad(snapshot, [this, pending, &timer, &loop](const chatlist::ChatListLoader::LoadResult& result) {
      if (pending->done) return;
      if (!result.complete) {
        model.setRows(chatlist::mergeFirstRows(model.rows(), result.rows));
        paint();
        pending->screenAt = timer.nsecsElapsed();
        return;
      }
      pending->rowsAt = timer.nsecsElapsed();
      model.setRows(result.rows);
      paint();
      if (pending->screenAt == 0) pending->screenAt = timer.nsecsElapsed();
      pending->done = true;
      loop.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(kLoadTimeoutMs);
    if (!pending->done) loop.exec();
    if (!pending->done) {
      // The handler still holds the state; it does nothing once it runs late.
      pending->done = true;
      world().problem(QStringLiteral("program: the list did not arrive within %1 s").arg(kLoadTimeoutMs / 1000));
      return std::nullopt;
    }
    const double total = timer.nsecsElapsed() / 1e9;
    return Timing{total, pending->rowsAt / 1e9, total - pending->rowsAt / 1e9, pending->screenAt / 1e9};
  }
};

// --- The bare side ---

std::optional<Timing> runBare(bench::BareChatList& bare, bool openFirst, const QString& path,
                              const QByteArray& passPhrase, const bench::BareOptions& options,
                              std::vector<bench::BareRow>& rows, QImage& image) {
  QElapsedTimer timer;
  timer.start();
  if (openFirst && !bare.open(path, passPhrase)) {
    world().problem(
        QStringLiteral("bare: the account file did not open: %1").arg(QString::fromStdString(bare.error())));
    return std::nullopt;
  }
  if (!bare.load(world().account, options, rows)) {
    world().problem(QStringLiteral("bare: loading the list failed: %1").arg(QString::fromStdString(bare.error())));
    return std::nullopt;
  }
  const double rowsAt = timer.nsecsElapsed() / 1e9;
  image.fill(Qt::white);
  bench::BareChatList::paint(rows, kPaintedRows, image);
  const double total = timer.nsecsElapsed() / 1e9;
  return Timing{total, rowsAt, total - rowsAt, total};
}

// --- Checks ---

struct RowKey {
  int kind;
  qint64 id;
  qint64 badge;
  bool operator==(const RowKey&) const = default;
};

QString keysText(const std::vector<RowKey>& keys, size_t at) {
  QStringList parts;
  for (size_t i = at; i < keys.size() && i < at + 3; ++i)
    parts.append(
        QStringLiteral("%1%2(%3)").arg(keys[i].kind == 0 ? "room " : "group ").arg(keys[i].id).arg(keys[i].badge));
  return parts.isEmpty() ? QStringLiteral("nothing") : parts.join(QStringLiteral(", "));
}

void compareRows(const QString& what, const std::vector<RowKey>& got, const std::vector<RowKey>& want) {
  const size_t n = std::min(got.size(), want.size());
  for (size_t i = 0; i < n; ++i) {
    if (!(got[i] == want[i])) {
      world().problem(QStringLiteral("%1 differ at row %2: %3 against %4")
                          .arg(what)
                          .arg(i)
                          .arg(keysText(got, i), keysText(want, i)));
      return;
    }
  }
  if (got.size() != want.size())
    world().problem(QStringLiteral("%1 differ in length: %2 against %3").arg(what).arg(got.size()).arg(want.size()));
}

std::vector<RowKey> programKeys(const ChatListModel& model) {
  std::vector<RowKey> keys;
  for (const chatlist::ChatListRow& row : model.rows()) {
    const auto kind = chatlist::rowKind(row);
    qint64 badge = -1;
    if (const auto room = chatlist::rowRoom(row)) badge = room->badge;
    if (const auto group = chatlist::rowGroup(row)) badge = group->badge;
    keys.push_back({static_cast<int>(kind), chatlist::rowId(row).value_or(-1), badge});
  }
  return keys;
}

}  // namespace

int main(int argc, char** argv) {
  World& w = world();
  const bool full = benchsupport::fullFormAsked(argc, argv);
  const bench::ListSizes sizes = full ? bench::fullListSizes() : bench::shortListSizes();

  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/dnmr-bench-XXXXXX"));
  if (!root.isValid()) return 2;
  benchsupport::useRunFolder(root.path());
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

  QApplication app(argc, argv);
  const auto logger = benchsupport::silenceLogs();

  // The account, its schema made by the program's own open, then its data written bare.
  LoginManager::instance().setLoginAccountName(w.account);
  DataBaseManager& manager = DataBaseManager::instance();
  manager.createDBWithAccountName(w.account);
  const QString path = DataBaseManager::databasePathForAccount(w.account);
  const QByteArray passPhrase = DataBaseManager::getSecureUUID().toUtf8();
  bench::AccountData data;
  QElapsedTimer prepared;
  prepared.start();
  if (!manager.getDBQueueWithAccountName(w.account)) {
    w.problem(QStringLiteral("program: the account database did not open"));
  } else {
    manager.resetForTesting();  // closed again: the timed first list opens it
    QString error;
    if (!bench::writeAccountData(path, passPhrase, w.account, sizes, data, error))
      w.problem(QStringLiteral("writing the account's data failed: %1").arg(error));
  }
  const double prepareSeconds = prepared.nsecsElapsed() / 1e9;
  // Built before the timings, as a running program has it: its batches would hold the write
  // queue the list loads on.
  double indexSeconds = 0;
  if (w.problems.isEmpty()) {
    QString error;
    if (!bench::buildSearchIndex(w.account, indexSeconds, error)) w.problem(QStringLiteral("program: %1").arg(error));
    manager.resetForTesting();  // closed again: the timed first list opens it
  }
  malloc_trim(0);  // the writer's page cache is not the program's memory

  const chatlist::ChatListOptions options = chatlist::ChatListOptions::fromFeatureControl();
  const bench::BareOptions bareOptions{options.disableDraftSync, FeatureControl::instance().showNeedDecodeMsg()};

  int status = 1;
  if (w.problems.isEmpty()) {
    std::printf(
        "Account prepared in %.1f s (its search index built in %.1f s): %d rooms, %lld one-to-one messages, "
        "%d groups, %lld group messages, %lld unread\n",
        prepareSeconds, indexSeconds, sizes.rooms, static_cast<long long>(data.messages),
        sizes.groups + sizes.unjoinedGroups, static_cast<long long>(data.groupMessages),
        static_cast<long long>(data.unread));
    std::fflush(stdout);

    auto program = std::make_unique<ProgramSide>();
    program->snapshot.accountName = w.account;
    program->snapshot.options = options;
    program->snapshot.firstRows = ChatListViewController::kFirstRows;
    bench::BareChatList bare;
    std::vector<bench::BareRow> bareRows;
    QImage bareImage = blankImage();

    // The program opens the account and lists it first; its memory is read before the bare side
    // opens anything, then the bare side does the same; the reloads alternate.
    QElapsedTimer opening;
    opening.start();
    const bool programOpened = manager.getDBQueueWithAccountName(w.account) != nullptr;
    const double programOpen = opening.nsecsElapsed() / 1e9;
    if (!programOpened) w.problem(QStringLiteral("program: the account database did not open"));
    std::optional<Timing> programFirst;
    if (programOpened) programFirst = program->run();
    const double rss = benchsupport::residentMegabytes();

    opening.restart();
    const bool bareOpened = bare.open(path, passPhrase);
    const double bareOpen = opening.nsecsElapsed() / 1e9;
    if (!bareOpened)
      w.problem(QStringLiteral("bare: the account file did not open: %1").arg(QString::fromStdString(bare.error())));
    std::optional<Timing> bareFirst;
    if (bareOpened) bareFirst = runBare(bare, false, path, passPhrase, bareOptions, bareRows, bareImage);

    std::vector<Timing> programReloads, bareReloads;
    for (int i = 0; programFirst && bareFirst && i < kReloads; ++i) {
      if (const auto t = program->run()) programReloads.push_back(*t);
      if (const auto t = runBare(bare, false, path, passPhrase, bareOptions, bareRows, bareImage))
        bareReloads.push_back(*t);
    }
    const std::vector<RowKey> programRows = programKeys(program->model);
    if (!bandsPainted(program->image, std::min(kPaintedRows, static_cast<int>(programRows.size()))))
      w.problem(QStringLiteral("program: a painted row is blank"));
    if (!bandsPainted(bareImage, std::min(kPaintedRows, static_cast<int>(bareRows.size()))))
      w.problem(QStringLiteral("bare: a painted row is blank"));

    // Both sides show the rows the data calls for, in its order, with its unread counts.
    const auto check = [&](const QString& form, const std::vector<RowKey>& programSide,
                           const std::vector<bench::BareRow>& rows, bool disableDraftSync) {
      std::vector<RowKey> bareKeys, expectedKeys;
      for (const bench::BareRow& row : rows) bareKeys.push_back({row.kind, row.id, row.badge});
      for (const bench::ExpectedChat& chat : bench::expectedOrder(data, disableDraftSync))
        expectedKeys.push_back({chat.kind, chat.id, chat.badge});
      compareRows(QStringLiteral("%1: the program's rows and the bare rows").arg(form), programSide, bareKeys);
      compareRows(QStringLiteral("%1: the bare rows and the data's").arg(form), bareKeys, expectedKeys);
    };
    check(QStringLiteral("the edition's list"), programRows, bareRows, options.disableDraftSync);

    // Untimed: the other setting of the draft switch, so that the draft lists, which one setting
    // leaves out, are checked on both sides too.
    if (programFirst && bareFirst) {
      program->snapshot.options.disableDraftSync = !options.disableDraftSync;
      bench::BareOptions other = bareOptions;
      other.disableDraftSync = !options.disableDraftSync;
      std::vector<bench::BareRow> otherRows;
      if (program->run() && runBare(bare, false, path, passPhrase, other, otherRows, bareImage))
        check(QStringLiteral("the list with the draft switch turned"), programKeys(program->model), otherRows,
              other.disableDraftSync);
    }
    bare.close();

    if (programFirst && bareFirst && !programReloads.empty() && !bareReloads.empty()) {
      const Timing p = medianOf(programReloads);
      const Timing b = medianOf(bareReloads);
      const auto ms = [](double s) { return s * 1000.0; };
      std::printf("\nChat list \"All\": %zu rows, the first %d painted (%d x %d px); drafts %s by the edition\n",
                  programRows.size(), kPaintedRows, kWidth, kHeight,
                  options.disableDraftSync ? "left out" : "listed and ordered");
      std::printf("  %-40s %10s %10s %14s\n", "step", "program", "bare", "program/bare");
      const auto line = [&](const char* step, double program, double bareTime) {
        std::printf("  %-40s %8.1f ms %7.1f ms %14.2f\n", step, ms(program), ms(bareTime), program / bareTime);
      };
      line("opening and keying the account", programOpen, bareOpen);
      line("first list on the opened account", programFirst->total, bareFirst->total);
      line("  of which rows in hand", programFirst->rows, bareFirst->rows);
      line("  of which model and painting", programFirst->paint, bareFirst->paint);
      line("  top rows on screen (program: first hand-over)", programFirst->screen, bareFirst->screen);
      line("reload on the open account (median of 5)", p.total, b.total);
      line("  of which rows in hand", p.rows, b.rows);
      line("  of which model and painting", p.paint, b.paint);
      line("  top rows on screen (program: first hand-over)", p.screen, b.screen);
      std::printf(
          "  resident memory of this process, account open and list loaded, before the bare side opened: %.1f MiB "
          "(aim: under %.0f MB)\n",
          rss, kAimMegabytes);
      std::printf(
          "  the top rows on screen %.1f ms after the first list was asked for, %.1f ms after opening began "
          "(aim: within %.0f ms); a reload's top rows %.1f ms (aim: within %.0f ms)\n",
          ms(programFirst->screen), ms(programOpen + programFirst->screen), ms(kAimSeconds), ms(p.screen),
          ms(kAimReloadSeconds));
    }
    status = w.problems.isEmpty() ? 0 : 1;
    program.reset();
  }
  std::fflush(stdout);
  if (!w.problems.isEmpty()) {
    std::fprintf(stderr, "\nThe benchmark failed:\n");
    for (const QString& p : w.problems.mid(0, 20)) std::fprintf(stderr, "  %s\n", qPrintable(p));
  } else {
    std::printf(
        "Checks passed: both sides listed the rows the data calls for, in its order, with its unread counts, "
        "and painted them.\n");
  }
  manager.resetForTesting();
  dnmrlog::uninstall(logger.get());
  return status;
}
