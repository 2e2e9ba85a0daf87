// The message list from opening a long conversation to scrolling back through it: the program's
// page query and the real IMTableView with the chat view's rows, against the same SQLCipher
// queries and plain QTextLayout painting of the same texts into a 1920 x 1080 image.
//
// The account is the chat list benchmark's (10,000 rooms and 900,000 messages in the full form)
// with one more conversation of 100,000 messages, 1,000,000 in all. Each side opens the
// conversation (newest page read, rows built, first screen painted), then scrolls towards older
// messages 40 points a frame, reading the next older page when fewer than a screen of rows is
// left above, and paints every frame. Printed: time to the first painted screen, per-frame paint
// times (median, 99th percentile), their ratios and the resident memory after each side.
//
// Short form by default (a few thousand messages); "--full" or DNMR_BENCH_FULL=1 for the full one.
#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "../chatlist/AccountData.h"
#include "../common/BenchSupport.h"
#include "BareMessageList.h"
#include "Conversation.h"
#include "ListRows.h"
#include "core/database/DataBaseManager.h"
#include "core/rooms/ChatRoom.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The chat view's page of messages.
constexpr int kPage = 50;
constexpr double kFrameStep = 40;

const QString kAccount = QStringLiteral("benchlist");

struct Sizes {
  bench::ListSizes account;
  int conversation = 0;
  int frames = 0;
};

Sizes sizesFor(bool full) {
  Sizes s;
  s.account = full ? bench::fullListSizes() : bench::shortListSizes();
  s.conversation = full ? 100000 : 3000;
  // The account's other rooms hold the rest of the million; the long conversation is one room.
  if (full) {
    s.account.rooms -= 1;
    s.account.messages -= s.conversation;
  }
  s.frames = full ? 1000 : 150;
  return s;
}

struct SideResult {
  double firstScreen = 0;  // seconds, from the newest page's request to the painted screen
  std::vector<double> frames;
  int rows = 0;
  double rss = 0;
};

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5));
  return values[index];
}

// --- The list side ---

std::optional<SideResult> runList(const ChatRoomPtr& room, int messages, int frames) {
  SideResult result;
  IMTableView table;
  table.resize(kWidth, kHeight);
  table.show();
  QImage screen(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);

  QElapsedTimer timer;
  timer.start();
  // Pages come oldest first.
  QList<ChatPtr> page = room->loadMessageswithOffsetAvoidInprogressAndExpired(0, kPage, kAccount);
  std::unique_ptr<bench::ListRows> rows = bench::buildListRows(table, page, kAccount);
  if (!rows) return std::nullopt;
  int loaded = static_cast<int>(page.size());
  table.setDataSource(rows.get());
  table.scrollToEndOfDocument();
  table.render(&screen);
  result.firstScreen = timer.nsecsElapsed() / 1e9;

  for (int f = 0; f < frames; ++f) {
    timer.restart();
    table.scrollToPoint(table.visibleRect().top() - kFrameStep);
    if (table.visibleRect().top() < kHeight && loaded < messages) {
      const QList<ChatPtr> older = room->loadMessageswithOffsetAvoidInprogressAndExpired(loaded, kPage, kAccount);
      loaded += static_cast<int>(older.size());
      const int added = rows->prependOlder(older);
      std::vector<int> indexes(static_cast<size_t>(std::max(0, added)));
      for (int i = 0; i < added; ++i) indexes[static_cast<size_t>(i)] = i;
      table.insertRowsAtIndexes(indexes);
    }
    table.render(&screen);
    result.frames.push_back(timer.nsecsElapsed() / 1e9);
  }
  result.rows = table.numberOfRows();
  table.setDataSource(nullptr);
  result.rss = benchsupport::residentMegabytes();
  return result;
}

// --- The bare side ---

std::optional<SideResult> runBare(bench::BareMessageList& bare, qint64 roomId, int messages, int frames,
                                  bool withUndecrypted) {
  SideResult result;
  QImage screen(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  std::vector<bench::BarePageRow> page;
  QElapsedTimer timer;
  timer.start();
  if (!bare.readPage(roomId, 0, kPage, withUndecrypted, page)) return std::nullopt;
  int loaded = static_cast<int>(page.size());
  bare.addOlder(page);
  bare.scrollToEnd();
  bare.paint(screen);
  result.firstScreen = timer.nsecsElapsed() / 1e9;

  for (int f = 0; f < frames; ++f) {
    timer.restart();
    bare.scrollBy(-kFrameStep);
    if (bare.visibleTop() < kHeight && loaded < messages) {
      if (!bare.readPage(roomId, loaded, kPage, withUndecrypted, page)) return std::nullopt;
      loaded += static_cast<int>(page.size());
      bare.addOlder(page);
    }
    bare.paint(screen);
    result.frames.push_back(timer.nsecsElapsed() / 1e9);
  }
  result.rows = bare.rowCount();
  result.rss = benchsupport::residentMegabytes();
  return result;
}

// The program's pages (oldest first, as the query's rows turned round) and the bare ones (newest
// first) hold the same messages.
bool pagesAgree(const ChatRoomPtr& room, bench::BareMessageList& bare, qint64 roomId, bool withUndecrypted, int offset,
                QString& problem) {
  const QList<ChatPtr> program = room->loadMessageswithOffsetAvoidInprogressAndExpired(offset, kPage, kAccount);
  std::vector<bench::BarePageRow> rows;
  if (!bare.readPage(roomId, offset, kPage, withUndecrypted, rows)) {
    problem = QStringLiteral("bare: the page at %1 failed: %2").arg(offset).arg(bare.error());
    return false;
  }
  if (program.size() != static_cast<qsizetype>(rows.size()) || rows.empty()) {
    problem = QStringLiteral("the page at %1: the program read %2 rows, the bare side %3")
                  .arg(offset)
                  .arg(program.size())
                  .arg(rows.size());
    return false;
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const ChatPtr& chat = program[program.size() - 1 - static_cast<qsizetype>(i)];
    const QString text = chat->txtDict() ? chat->txtDict()->value(QStringLiteral("msg")).toString() : QString();
    if (!chat->chatId() || *chat->chatId() != rows[i].id || text != rows[i].text) {
      problem = QStringLiteral("the page at %1 differs at row %2: program %3 \"%4\", bare %5 \"%6\"")
                    .arg(offset)
                    .arg(i)
                    .arg(chat->chatId().value_or(-1))
                    .arg(text)
                    .arg(rows[i].id)
                    .arg(rows[i].text);
      return false;
    }
  }
  return true;
}

void printSide(const char* name, const SideResult& r) {
  std::printf("%-6s first screen %8.2f ms   frame median %6.3f ms   p99 %6.3f ms   rows %6d   RSS %7.1f MiB\n", name,
              r.firstScreen * 1e3, percentile(r.frames, 0.5) * 1e3, percentile(r.frames, 0.99) * 1e3, r.rows, r.rss);
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = benchsupport::fullFormAsked(argc, argv);
  const Sizes sizes = sizesFor(full);

  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/dnmr-bench-XXXXXX"));
  if (!root.isValid()) return 2;
  benchsupport::useRunFolder(root.path());
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const auto logger = benchsupport::silenceLogs();

  // The account, its schema made by the program's own open, then its data written bare.
  LoginManager::instance().setLoginAccountName(kAccount);
  DataBaseManager& manager = DataBaseManager::instance();
  manager.createDBWithAccountName(kAccount);
  const QString path = DataBaseManager::databasePathForAccount(kAccount);
  const QByteArray passPhrase = DataBaseManager::getSecureUUID().toUtf8();
  QElapsedTimer prepared;
  prepared.start();
  QString error;
  bench::AccountData data;
  bench::Conversation conversation;
  if (!manager.getDBQueueWithAccountName(kAccount)) {
    std::fprintf(stderr, "the account database did not open\n");
    return 1;
  }
  manager.resetForTesting();
  if (!bench::writeAccountData(path, passPhrase, kAccount, sizes.account, data, error) ||
      !bench::writeConversation(path, passPhrase, kAccount, sizes.conversation, conversation, error)) {
    std::fprintf(stderr, "writing the account's data failed: %s\n", qPrintable(error));
    return 1;
  }
  malloc_trim(0);
  std::printf("Account prepared in %.1f s: %d rooms, %lld messages, the conversation %d of them\n",
              prepared.nsecsElapsed() / 1e9, sizes.account.rooms + 1,
              static_cast<long long>(data.messages + sizes.conversation), sizes.conversation);
  std::fflush(stdout);

  // The rest runs with the account open; it is closed on every way out.
  const int status = [&]() -> int {
    if (!manager.getDBQueueWithAccountName(kAccount)) {
      std::fprintf(stderr, "the account database did not open again\n");
      return 1;
    }
    const ChatRoomPtr room = ChatRoom::readByContactID(conversation.contactId, 0);
    bench::BareMessageList bare(kWidth, kHeight, kAccount);
    if (!room || !bare.open(path, passPhrase)) {
      std::fprintf(stderr, "the conversation did not open: %s\n", room ? qPrintable(bare.error()) : "no room");
      return 1;
    }
    const bool withUndecrypted = FeatureControl::instance().showNeedDecodeMsg();
    for (const int offset : {0, sizes.conversation / 2}) {
      QString problem;
      if (!pagesAgree(room, bare, conversation.roomId, withUndecrypted, offset, problem)) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
      }
    }

    const std::optional<SideResult> list = runList(room, sizes.conversation, sizes.frames);
    const std::optional<SideResult> plain =
        runBare(bare, conversation.roomId, sizes.conversation, sizes.frames, withUndecrypted);
    if (!plain) {
      std::fprintf(stderr, "bare: %s\n", qPrintable(bare.error()));
      return 1;
    }
    std::printf("\n%d frames of %.0f points, pages of %d, screen %d x %d\n", sizes.frames, kFrameStep, kPage, kWidth,
                kHeight);
    if (list) {
      printSide("list", *list);
    } else {
      std::printf("list   not run: the list side's rows (bench/messagelist/ListRows.cpp) are not built yet\n");
    }
    printSide("bare", *plain);
    if (list) {
      const double bareMedian = percentile(plain->frames, 0.5);
      const double bareP99 = percentile(plain->frames, 0.99);
      std::printf("list/bare: first screen %.2f, frame median %.2f, p99 %.2f\n",
                  plain->firstScreen > 0 ? list->firstScreen / plain->firstScreen : 0.0,
                  bareMedian > 0 ? percentile(list->frames, 0.5) / bareMedian : 0.0,
                  bareP99 > 0 ? percentile(list->frames, 0.99) / bareP99 : 0.0);
    }
    return 0;
  }();
  manager.resetForTesting();
  return status;
}
