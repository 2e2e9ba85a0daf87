// The message list from opening a long conversation to scrolling back through it: the program's
// page query and the real IMTableView with the chat view's rows, against the same SQLCipher
// queries and plain QTextLayout painting of the same texts into a 1920 x 1080 image.
//
// The account is the chat list benchmark's (10,000 rooms and 900,000 messages in the full form)
// with one more conversation of 100,000 messages, 1,000,000 in all. Each side opens the
// conversation (newest page read, rows built, first screen painted), then scrolls towards older
// messages a screen a frame, reading the next older page when fewer than a screen of rows is
// left above, and paints every frame, until 5,000 rows (1,000 in the short form) have gone past.
// Printed: time to the first painted screen, per-frame times (median, 99th percentile), their
// ratios and the resident memory after 1,000 rows and at the end of each side.
//
// Then the conversation is opened the way the user opens it (bench/messagelist/OpenChat.h): its
// row clicked in the real main window's chat list, timed until the chat view in the right pane
// has painted its first screen, five times on a fresh view, each open followed by the bare side's
// first screen on a fresh reader; printed with the median, the worst and their ratios.
//
// Between the two, the group case (bench/messagelist/GroupCase.h): a group of 500 members (100 in
// the short form) with 100,000 messages (2,000) opened in a real group chat view and scrolled a
// screen a frame, against the same reads and plain painting; then the media case
// (bench/messagelist/MediaScroll.h, BareMediaList.h): a second room of photos, GIFs and stickers
// opened in a real one-to-one chat view and scrolled to its oldest message by small steps at the
// frame clock's rate, against the same pictures decoded once and painted bare; and a room of
// animated stickers alone (bench/messagelist/StickerCase.h), held still while they play, then
// scrolled the same way. Before the media
// case, the list and the group case run again while an upgraded file's search index is built
// (bench/messagelist/SearchBacklog.h), with the user's input noted and without.
//
// Short form by default (a few thousand messages); "--full" or DNMR_BENCH_FULL=1 for the full one.
// "--keep DIR" (or DNMR_BENCH_KEEP=DIR) writes the account into DIR once and reuses it on later
// runs of the same form.
// Last of these, the post feed (bench/messagelist/FeedScroll.h): 1,000 posts in the feed window's
// painted list scrolled to the bottom, against a bare loop painting the same texts.
// DNMR_BENCH_ONLY=send runs only the opens, the sends (Enter to the painted row) and the messages
// received into the open chat; under callgrind with --instr-atstart=no only the sends' timed parts
// are counted.
#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "../chatlist/AccountData.h"
#include "../common/BenchSupport.h"
#include "BareMessageList.h"
#include "BareWallpaper.h"
#include "Conversation.h"
#include "FeedScroll.h"
#include "GroupCase.h"
#include "GroupConversation.h"
#include "ListFigures.h"
#include "ListRows.h"
#include "LiveArrival.h"
#include "MediaCase.h"
#include "MediaConversation.h"
#include "MediaScroll.h"
#include "OneToOneScroll.h"
#include "OpenChat.h"
#include "PageChecks.h"
#include "SearchBacklog.h"
#include "SendFromInput.h"
#include "StickerCase.h"
#include "StickerConversation.h"
#include "app/MessageItemsWiring.h"
#include "core/database/DataBaseManager.h"
#include "core/database/MessageHooks.h"
#include "core/database/MessageSearchIndexer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/IMManager.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/ChatRoom.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The chat view's page of messages.
constexpr int kPage = 50;
constexpr double kFrameStep = kHeight;
// Where the memory is read on the way.
constexpr int kMemoryMark = 1000;
// Opens of the chat view from the chat list, each on a fresh view.
constexpr int kOpens = 5;
// Texts sent from the open chat's input.
constexpr int kSends = 10;
// Messages received into the open chat once it holds this many rows.
constexpr int kArrivals = 10;
constexpr int kLiveRows = 1000;
// The media case scrolls by small steps, so moving pictures stay on screen across frames.
constexpr double kMediaStep = 120;

const QString kAccount = QStringLiteral("benchlist");
const bench::ListScrollSetup kScroll{kAccount, kWidth, kHeight, kPage, kFrameStep, kMemoryMark};

struct Sizes {
  bench::ListSizes account;
  int conversation = 0;
  int rowsToScroll = 0;
  int media = 0;  // messages of the media conversation
  int mediaMark = 0;
  int stickers = 0;     // messages of the sticker room
  int stickerHold = 0;  // frames its first screen is held still
  int groupMembers = 0;
  int groupMessages = 0;
  bench::GroupCaseSizes group;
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
  s.rowsToScroll = full ? 5000 : 1000;
  s.media = full ? 2000 : 300;
  s.mediaMark = full ? 500 : 100;
  s.stickers = full ? 400 : 60;
  s.stickerHold = full ? 240 : 120;
  s.groupMembers = full ? 500 : 100;
  s.groupMessages = full ? 100000 : 2000;
  s.group.opens = full ? 5 : 3;
  s.group.rowsToScroll = full ? 5000 : 300;
  s.group.memoryMark = full ? kMemoryMark : 100;
  return s;
}

using bench::percentile;
using bench::SideResult;

// The chat view opened from the chat list of the main window, taking turns with the bare side's
// first screen on a fresh bare reader (its statements prepared, untimed).
struct OpenFigures {
  std::vector<bench::OpenTiming> opens;
  std::vector<double> bare;
  // Then texts typed into the open chat's input and sent with Return, taking turns with the bare
  // input doing the same.
  std::vector<double> sends;
  std::vector<double> bareSends;
  // Then messages received into the open chat grown to 1,000 rows, taking turns with the bare
  // list's insert; the most rows one arrival measured; the same rows reloaded whole.
  std::vector<double> arrivals;
  std::vector<double> bareArrivals;
  int arrivalMeasured = 0;
  std::vector<double> reloads;
};

// Texts of a few lengths and scripts, one per send.
QString sendText(int i) {
  static const QStringList texts = {
      QStringLiteral("On my way"),
      QStringLiteral("Can you send me the slides from this morning's meeting? The second half had the numbers."),
      QStringLiteral("\u4eca\u665a\u4e00\u8d77\u5403\u996d\u5417\uff1f \U0001F35C"),
      QStringLiteral("OK \U0001F44D see you at 10"),
  };
  return QStringLiteral("%1 #%2").arg(texts.at(i % texts.size())).arg(i + 1);
}

// The receive servicer alone started for the account, for as long as it is held.
struct ReceiveServicerOnly {
  ReceiveServicerOnly() {
    DNMRIMSystem& system = DNMRIMSystem::defaultIMSystem();
    for (const char* kind :
         {DNMRIMSystem::kIMWebServicer, DNMRIMSystem::kSocketServicer, DNMRIMSystem::kDownloadFileServicer,
          DNMRIMSystem::kRetainMessageServicer, DNMRIMSystem::kSafeBoxServicer, DNMRIMSystem::kTagServicer,
          DNMRIMSystem::kPostServicer, DNMRIMSystem::kStickerServicer})
      system.registerServicerFactory(QString::fromLatin1(kind), {});
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kMessageReceiveServicer),
                                   [] { return std::make_shared<DNMRIMMessageReceiveServicer>(); });
    system.startWithAccountName(kAccount);
  }
  ~ReceiveServicerOnly() { DNMRIMSystem::defaultIMSystem().clearWithAccountName(kAccount); }
  ReceiveServicerOnly(const ReceiveServicerOnly&) = delete;
  ReceiveServicerOnly& operator=(const ReceiveServicerOnly&) = delete;
};

std::optional<OpenFigures> runOpens(const QString& path, const QByteArray& passPhrase, qint64 roomId,
                                    bool withUndecrypted, QString& problem) {
  bench::OpenChat open(kAccount, roomId, kWidth, kHeight);
  if (!open.prepare()) {
    problem = QStringLiteral("open: %1").arg(open.error());
    return std::nullopt;
  }
  bench::BareMessageList checker(kWidth, kHeight, kAccount);
  if (!checker.open(path, passPhrase)) {
    problem = QStringLiteral("bare: %1").arg(checker.error());
    return std::nullopt;
  }
  OpenFigures figures;
  QImage screen(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  // The chat view shows a wallpaper under its rows; the bare readers keep one for all the opens.
  bench::BareWallpaper wallpaper;
  for (int i = 0; i < kOpens; ++i) {
    const std::optional<bench::OpenTiming> timing = open.openOnce(checker, withUndecrypted);
    if (!timing) {
      problem = QStringLiteral("open %1: %2").arg(i + 1).arg(open.error());
      return std::nullopt;
    }
    figures.opens.push_back(*timing);
    if (i == 0) bench::saveFirstScreen(open.grabChatView(), QStringLiteral("open"));

    bench::BareMessageList bare(kWidth, kHeight, kAccount);
    bare.setWallpaper(&wallpaper);
    std::vector<bench::BarePageRow> page;
    const std::optional<double> first =
        bare.open(path, passPhrase) ? bench::bareFirstScreen(kScroll, bare, roomId, withUndecrypted, screen, page)
                                    : std::nullopt;
    if (!first) {
      problem = QStringLiteral("bare first screen %1: %2").arg(i + 1).arg(bare.error());
      return std::nullopt;
    }
    figures.bare.push_back(*first);
  }

  IMViewController* chat = open.shownChatView();
  bench::BareMessageList bareList(kWidth, kHeight, kAccount);
  bareList.setWallpaper(&wallpaper);
  std::vector<bench::BarePageRow> page;
  if (!chat || !bareList.open(path, passPhrase) ||
      !bench::bareFirstScreen(kScroll, bareList, roomId, withUndecrypted, screen, page)) {
    problem = QStringLiteral("send: no chat view or bare list (%1)").arg(bareList.error());
    return std::nullopt;
  }
  // The message hub announces stored rows to the chat view, as in the program.
  MessageHooks::setMessageUpdateHub(
      std::shared_ptr<MessageUpdateHub>(&IMManager::instance(), [](MessageUpdateHub*) {}));
  // The account's receive servicer runs, as in a signed-in program (and no servicer that reaches
  // the network): the sending manager finds the room in its cache.
  const ReceiveServicerOnly receiver;
  bench::SendFromInput send(*chat);
  bench::BareSend bareSend(bareList, kWidth, kHeight);
  if (!bareSend.open(path, passPhrase, roomId, kAccount)) {
    problem = QStringLiteral("bare send: %1").arg(bareSend.error());
    return std::nullopt;
  }
  for (int i = 0; i < kSends; ++i) {
    const std::optional<double> sent = send.sendOnce(sendText(i));
    if (!sent) {
      problem = QStringLiteral("send %1: %2").arg(i + 1).arg(send.error());
      return std::nullopt;
    }
    figures.sends.push_back(*sent);
    if (i == 0) bench::saveFirstScreen(open.grabChatView(), QStringLiteral("send"));
    // The sending manager's work after the row (publishing, status) ends before the bare side
    // sends (on its own copy of the file).
    bench::OpenChat::settle(60000);
    const std::optional<double> bareSent = bareSend.sendOnce(sendText(i));
    if (!bareSent) {
      problem = QStringLiteral("bare send %1: %2").arg(i + 1).arg(bareSend.error());
      return std::nullopt;
    }
    figures.bareSends.push_back(*bareSent);
  }
  bench::LiveArrival live(*chat);
  if (!live.grow(kLiveRows)) {
    problem = QStringLiteral("arrivals: %1").arg(live.error());
    return std::nullopt;
  }
  bench::BareMessageList bareLive(kWidth, kHeight, kAccount);
  bareLive.setWallpaper(&wallpaper);
  bench::growBare(bareLive, kLiveRows);
  for (int i = 0; i < kArrivals; ++i) {
    const std::optional<double> arrived = live.arriveOnce(i);
    if (!arrived) {
      problem = QStringLiteral("arrival %1: %2").arg(i + 1).arg(live.error());
      return std::nullopt;
    }
    figures.arrivals.push_back(*arrived);
    figures.arrivalMeasured = std::max(figures.arrivalMeasured, live.measured());
    figures.bareArrivals.push_back(bench::bareArrival(bareLive, i, screen));
  }
  for (int i = 0; i < 3; ++i) {
    const std::optional<double> reloaded = live.reloadOnce();
    if (!reloaded) {
      problem = QStringLiteral("reload: %1").arg(live.error());
      return std::nullopt;
    }
    figures.reloads.push_back(*reloaded);
  }
  return figures;
}

void printSide(const char* name, const SideResult& r) {
  std::printf(
      "%-6s first screen %8.2f ms   frame median %6.3f ms   p99 %6.3f ms   rows %6d (%d past)   RSS after %d rows "
      "%7.1f MiB, at the end %7.1f MiB\n",
      name, r.firstScreen * 1e3, percentile(r.frames, 0.5) * 1e3, percentile(r.frames, 0.99) * 1e3, r.rows,
      r.scrolledPast, kMemoryMark, r.rssAtMark, r.rss);
}

// The folder an account is kept in between runs ("--keep DIR" or DNMR_BENCH_KEEP); empty: none.
QString keepFolderAsked(int& argc, char** argv) {
  QString folder = qEnvironmentVariable("DNMR_BENCH_KEEP");
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
      folder = QString::fromLocal8Bit(argv[++i]);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return folder;
}

// What a kept account holds, written once its data is in.
const QString kPreparedFile = QStringLiteral("prepared.json");

// A media room's entry of the file.
QJsonObject roomEntry(const bench::MediaConversation& room) {
  return {{QStringLiteral("contactId"), room.contactId},
          {QStringLiteral("roomId"), room.roomId},
          {QStringLiteral("peer"), room.peer},
          {QStringLiteral("messages"), room.messages}};
}

bench::MediaConversation roomOfEntry(const QJsonObject& m) {
  return {m.value(QStringLiteral("contactId")).toInteger(), m.value(QStringLiteral("roomId")).toInteger(),
          m.value(QStringLiteral("peer")).toString(), m.value(QStringLiteral("messages")).toInt()};
}

bool readPrepared(const QString& folder, qint64& messages, bench::Conversation& conversation,
                  bench::MediaConversation& media, bench::MediaConversation& stickers,
                  bench::GroupConversation& group) {
  QFile file(folder + QLatin1Char('/') + kPreparedFile);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
  messages = o.value(QStringLiteral("messages")).toInteger(-1);
  conversation.contactId = o.value(QStringLiteral("contactId")).toInteger();
  conversation.roomId = o.value(QStringLiteral("roomId")).toInteger();
  conversation.messages = o.value(QStringLiteral("conversation")).toInt();
  conversation.peer = o.value(QStringLiteral("peer")).toString();
  media = roomOfEntry(o.value(QStringLiteral("media")).toObject());
  stickers = roomOfEntry(o.value(QStringLiteral("stickers")).toObject());
  const QJsonObject g = o.value(QStringLiteral("group")).toObject();
  group = {g.value(QStringLiteral("groupId")).toInteger(), g.value(QStringLiteral("name")).toString(),
           g.value(QStringLiteral("members")).toInt(), g.value(QStringLiteral("messages")).toInt()};
  return messages >= 0 && group.groupId > 0 && conversation.contactId > 0 && conversation.roomId > 0 &&
         media.contactId > 0 && media.roomId > 0 && stickers.contactId > 0 && stickers.roomId > 0;
}

void writePrepared(const QString& folder, qint64 messages, const bench::Conversation& conversation,
                   const bench::MediaConversation& media, const bench::MediaConversation& stickers,
                   const bench::GroupConversation& group) {
  QFile file(folder + QLatin1Char('/') + kPreparedFile);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  file.write(
      QJsonDocument(QJsonObject{{QStringLiteral("messages"), messages},
                                {QStringLiteral("contactId"), conversation.contactId},
                                {QStringLiteral("roomId"), conversation.roomId},
                                {QStringLiteral("conversation"), conversation.messages},
                                {QStringLiteral("peer"), conversation.peer},
                                {QStringLiteral("media"), roomEntry(media)},
                                {QStringLiteral("stickers"), roomEntry(stickers)},
                                {QStringLiteral("group"), QJsonObject{{QStringLiteral("groupId"), group.groupId},
                                                                      {QStringLiteral("name"), group.name},
                                                                      {QStringLiteral("members"), group.members},
                                                                      {QStringLiteral("messages"), group.messages}}}})
          .toJson());
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = benchsupport::fullFormAsked(argc, argv);
  const QString keep = keepFolderAsked(argc, argv);
  const Sizes sizes = sizesFor(full);

  // A kept account lives in a folder of its form; a run without one uses a folder of its own.
  QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/dnmr-bench-XXXXXX"));
  const QString root = keep.isEmpty()
                           ? temporary.path()
                           : QDir(keep).absoluteFilePath(full ? QStringLiteral("full") : QStringLiteral("short"));
  if (keep.isEmpty() ? !temporary.isValid() : !QDir().mkpath(root)) return 2;
  benchsupport::useRunFolder(root);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const auto logger = benchsupport::silenceLogs();
  // The bubble items, registered with the chat views as the program does at start.
  app::installMessageItems();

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
  bench::MediaConversation media;
  bench::MediaConversation stickers;
  bench::GroupConversation group;
  if (!manager.getDBQueueWithAccountName(kAccount)) {
    std::fprintf(stderr, "the account database did not open\n");
    return 1;
  }
  manager.resetForTesting();
  const bool reused = !keep.isEmpty() && readPrepared(root, data.messages, conversation, media, stickers, group) &&
                      conversation.messages == sizes.conversation && media.messages == sizes.media &&
                      stickers.messages == sizes.stickers && group.members == sizes.groupMembers &&
                      group.messages == sizes.groupMessages;
  // The pictures are drawn again on every run (a moment), under the same names.
  const std::vector<bench::MediaAsset> assets = bench::writeMediaFiles(kAccount, error);
  const std::vector<bench::MediaAsset> stickerAssets =
      assets.empty() ? std::vector<bench::MediaAsset>() : bench::writeStickerFiles(error);
  if (assets.empty() || stickerAssets.empty()) {
    std::fprintf(stderr, "writing the media files failed: %s\n", qPrintable(error));
    return 1;
  }
  std::vector<bench::MediaAsset> allAssets = assets;
  allAssets.insert(allAssets.end(), stickerAssets.begin(), stickerAssets.end());
  bench::MediaScroll::installStickerLookUp(allAssets);
  if (!reused) {
    if (!bench::writeAccountData(path, passPhrase, kAccount, sizes.account, data, error) ||
        !bench::writeConversation(path, passPhrase, kAccount, sizes.conversation, conversation, error) ||
        !bench::writeMediaConversation(path, passPhrase, kAccount, sizes.media, assets, media, error) ||
        !bench::writeStickerConversation(path, passPhrase, kAccount, sizes.stickers, stickerAssets, stickers, error) ||
        !bench::writeGroupConversation(path, passPhrase, kAccount, sizes.groupMembers, sizes.groupMessages, assets,
                                       group, error)) {
      std::fprintf(stderr, "writing the account's data failed: %s\n", qPrintable(error));
      return 1;
    }
    if (!keep.isEmpty()) writePrepared(root, data.messages, conversation, media, stickers, group);
  }
  malloc_trim(0);
  std::printf(
      "Account %s in %.1f s: %d rooms, %lld messages, the conversation %d of them, the media one %d, the sticker one "
      "%d; a group of %d members with %d messages\n",
      reused ? "reused" : "prepared", prepared.nsecsElapsed() / 1e9, sizes.account.rooms + 3,
      static_cast<long long>(data.messages + sizes.conversation + sizes.media + sizes.stickers), sizes.conversation,
      sizes.media, sizes.stickers, sizes.groupMembers, sizes.groupMessages);
  std::fflush(stdout);

  // The rest runs with the account open; it is closed on every way out.
  const int status = [&]() -> int {
    if (!manager.getDBQueueWithAccountName(kAccount)) {
      std::fprintf(stderr, "the account database did not open again\n");
      return 1;
    }
    // The messages were written bare, so the program's search index builds their entries in the
    // background once the account is open: done here, so that its batches on the write queue run
    // into none of the timings.
    {
      QElapsedTimer indexing;
      indexing.start();
      const auto indexer = manager.searchIndexerWithAccountName(kAccount);
      if (!indexer || !indexer->drain()) {
        std::fprintf(stderr, "the search index of the account was not built\n");
        return 1;
      }
      std::printf("The program's search index of the written messages built in %.1f s, before the timings\n",
                  indexing.nsecsElapsed() / 1e9);
      std::fflush(stdout);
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
      if (!bench::pagesAgree(kScroll, room, bare, conversation.roomId, withUndecrypted, offset, problem)) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
      }
    }

    // DNMR_BENCH_ONLY=send leaves out every case before the opens and sends (for a profile of
    // Enter alone); the open figures are then compared with no bare scroll run.
    const bool sendOnly = qEnvironmentVariable("DNMR_BENCH_ONLY") == QLatin1String("send");
    const SideResult list =
        sendOnly ? SideResult{} : bench::runList(kScroll, room, sizes.conversation, sizes.rowsToScroll);
    const std::optional<SideResult> plain = sendOnly
                                                ? std::optional<SideResult>(SideResult{})
                                                : bench::runBare(kScroll, bare, conversation.roomId, sizes.conversation,
                                                                 sizes.rowsToScroll, withUndecrypted);
    if (!plain) {
      std::fprintf(stderr, "bare: %s\n", qPrintable(bare.error()));
      return 1;
    }
    QString problem;
    if (!sendOnly) {
      std::printf("\n%zu frames of %.0f points (a screen), pages of %d, screen %d x %d\n", list.frames.size(),
                  kFrameStep, kPage, kWidth, kHeight);
      printSide("list", list);
      printSide("bare", *plain);
      const double bareMedian = percentile(plain->frames, 0.5);
      const double bareP99 = percentile(plain->frames, 0.99);
      const double listP99 = percentile(list.frames, 0.99);
      std::printf("list/bare: first screen %.2f, frame median %.2f, p99 %.2f\n",
                  plain->firstScreen > 0 ? list.firstScreen / plain->firstScreen : 0.0,
                  bareMedian > 0 ? percentile(list.frames, 0.5) / bareMedian : 0.0,
                  bareP99 > 0 ? listP99 / bareP99 : 0.0);
      std::fflush(stdout);
      if (!bench::runGroupCase(path, passPhrase, kAccount, group, assets, sizes.group, withUndecrypted, kWidth, kHeight,
                               problem)) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
      }
      // Again while an upgraded file's search index is built (every message in its backlog): the
      // indexer's batches on the write queue beside the list's reads; once with the user's input
      // noted as the program notes it (the indexer holds back), once with none (it runs unhindered).
      for (const bool noted : {true, false}) {
        if (!bench::restartSearchBacklog(kAccount, problem)) {
          std::fprintf(stderr, "%s\n", qPrintable(problem));
          return 1;
        }
        const qint64 backlog = bench::searchBacklogLeft(kAccount);
        std::optional<bench::NotedInput> input;
        if (noted) input.emplace();
        const SideResult busy = bench::runList(kScroll, room, sizes.conversation, sizes.rowsToScroll);
        std::printf("\nwith the search index's backlog being built (%lld rows left at the start), %s:\n",
                    static_cast<long long>(backlog), noted ? "the user's input noted" : "no input noted");
        printSide("list", busy);
        std::printf(
            "backlog/none: frame median %.2f, p99 %.2f\n",
            percentile(list.frames, 0.5) > 0 ? percentile(busy.frames, 0.5) / percentile(list.frames, 0.5) : 0.0,
            listP99 > 0 ? percentile(busy.frames, 0.99) / listP99 : 0.0);
        std::fflush(stdout);
        if (!bench::runGroupCase(path, passPhrase, kAccount, group, assets, sizes.group, withUndecrypted, kWidth,
                                 kHeight, problem)) {
          std::fprintf(stderr, "%s\n", qPrintable(problem));
          return 1;
        }
        input.reset();
        std::printf("rows still in the backlog after both: %lld\n",
                    static_cast<long long>(bench::searchBacklogLeft(kAccount)));
        if (!manager.searchIndexerWithAccountName(kAccount)->drain()) {
          std::fprintf(stderr, "the search index was not built again\n");
          return 1;
        }
      }
      const bench::MediaCaseSettings settings{kAccount, kWidth, kHeight, kMediaStep, sizes.mediaMark};
      if (!bench::runMediaCase(settings, media, assets, problem)) {
        std::fprintf(stderr, "media: %s\n", qPrintable(problem));
        return 1;
      }
      if (!bench::runStickerCase({kAccount, kWidth, kHeight, kMediaStep, sizes.stickers / 4}, sizes.stickerHold,
                                 stickers, stickerAssets, problem)) {
        std::fprintf(stderr, "stickers: %s\n", qPrintable(problem));
        return 1;
      }
      if (!bench::runFeedCase(1000, kWidth, kHeight, 120, problem) ||
          !bench::runFeedWidthCase(1000, kWidth, kHeight, problem) ||
          !bench::runFeedWidthCase(10000, kWidth, kHeight, problem)) {
        std::fprintf(stderr, "feed: %s\n", qPrintable(problem));
        return 1;
      }
      std::fflush(stdout);
    }
    const std::optional<OpenFigures> opens = runOpens(path, passPhrase, conversation.roomId, withUndecrypted, problem);
    if (!opens) {
      std::fprintf(stderr, "%s\n", qPrintable(problem));
      return 1;
    }
    const auto part = [&](double bench::OpenTiming::*field) {
      std::vector<double> values;
      for (const bench::OpenTiming& t : opens->opens) values.push_back(t.*field);
      return values;
    };
    const std::vector<double> openTotals = part(&bench::OpenTiming::painted);
    const double openMedian = percentile(openTotals, 0.5);
    const double bareFirstMedian = percentile(opens->bare, 0.5);
    std::printf(
        "\nopen from the chat list (click to the first painted screen), %d opens, each on a fresh view:\n"
        "  open   median %8.2f ms   worst %8.2f ms   (view in the pane %.2f ms, page applied %.2f ms; "
        "longest GUI-thread step %.2f ms, worst %.2f ms)\n"
        "  bare   median %8.2f ms   worst %8.2f ms   (first screen on a fresh reader after each open; the bare "
        "loop's own %.2f ms)\n"
        "open/bare first screen: median %.2f, worst %.2f\n",
        kOpens, openMedian * 1e3, percentile(openTotals, 1.0) * 1e3,
        percentile(part(&bench::OpenTiming::placed), 0.5) * 1e3,
        percentile(part(&bench::OpenTiming::applied), 0.5) * 1e3,
        percentile(part(&bench::OpenTiming::longestStep), 0.5) * 1e3,
        percentile(part(&bench::OpenTiming::longestStep), 1.0) * 1e3, bareFirstMedian * 1e3,
        percentile(opens->bare, 1.0) * 1e3, plain->firstScreen * 1e3,
        bareFirstMedian > 0 ? openMedian / bareFirstMedian : 0.0,
        percentile(opens->bare, 1.0) > 0 ? percentile(openTotals, 1.0) / percentile(opens->bare, 1.0) : 0.0);
    std::printf(
        "\nEnter in the open chat's input to the sent row painted, %d sends:\n"
        "  send   median %8.2f ms   worst %8.2f ms\n"
        "  bare   median %8.2f ms   worst %8.2f ms   (QPlainTextEdit, one INSERT, QTextLayout, painted)\n"
        "send/bare: median %.2f\n",
        kSends, percentile(opens->sends, 0.5) * 1e3, percentile(opens->sends, 1.0) * 1e3,
        percentile(opens->bareSends, 0.5) * 1e3, percentile(opens->bareSends, 1.0) * 1e3,
        percentile(opens->bareSends, 0.5) > 0 ? percentile(opens->sends, 0.5) / percentile(opens->bareSends, 0.5)
                                              : 0.0);
    std::printf(
        "\nA message received into the open chat of %d rows, to its row painted at the end, %d arrivals:\n"
        "  live   median %8.2f ms   worst %8.2f ms   (at most %d rows measured)\n"
        "  bare   median %8.2f ms   worst %8.2f ms   (one row laid out below the others, painted)\n"
        "  reload median %8.2f ms   (the same rows reloaded whole, for comparison)\n"
        "live/bare: median %.2f\n",
        kLiveRows, kArrivals, percentile(opens->arrivals, 0.5) * 1e3, percentile(opens->arrivals, 1.0) * 1e3,
        opens->arrivalMeasured, percentile(opens->bareArrivals, 0.5) * 1e3, percentile(opens->bareArrivals, 1.0) * 1e3,
        percentile(opens->reloads, 0.5) * 1e3,
        percentile(opens->bareArrivals, 0.5) > 0
            ? percentile(opens->arrivals, 0.5) / percentile(opens->bareArrivals, 0.5)
            : 0.0);
    const double listP99 = percentile(list.frames, 0.99);
    if (!sendOnly)
      std::printf(
          "aims: first screen under 50 ms %s, p99 frame under 8 ms %s, list memory from %d rows to the end %+.1f "
          "MiB\n",
          list.firstScreen < 0.05 ? "met" : "missed", listP99 < 0.008 ? "met" : "missed", kMemoryMark,
          list.rss - list.rssAtMark);
    return 0;
  }();
  manager.resetForTesting();
  return status;
}
