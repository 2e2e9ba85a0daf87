// The sticker servicer against the service emulator: the shop list and its daily refresh, the
// default sets, downloads with their pictures (their progress, a failed picture and its retry),
// the user's order across a restart, the back-off of
// failed refreshes and its end at logout, refused ids, and a late reply meeting a user's change.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QJsonDocument>
#include <QThread>

#include "KeywordCustomFixture.h"
#include "TestSupport.h"
#include "core/foundation/PropertyList.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"

using keywordcustomtest::kAlice;

namespace {

QList<qint64> idsOf(const StickerSetList& sets) {
  QList<qint64> ids;
  for (const auto& set : sets) ids << set->stickerSetID;
  return ids;
}

// Every file under the sticker folder, relative to it.
QStringList filesUnderStickerRoot() {
  const QString root = DNMRMediaFileManager::getStickerRootPath();
  QStringList out;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(root).relativeFilePath(it.next());
  out.sort();
  return out;
}

class StickerServicerTest : public keywordcustomtest::KeywordCustomTest {
 protected:
  void SetUp() override {
    KeywordCustomTest::SetUp();
    if (HasFatalFailure()) return;
    auto& defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(QString::fromLatin1(stickers::kStickerInfoUpdateTimeKey));
    defaults.removeObjectForKey(QString::fromLatin1(stickers::kDefaultStickerSetsFilledKey));
    shopPath =
        QStringLiteral("/stickershop/%1/product/").arg(AccountPreferenceManager::instance().getAccountID(kAlice));
  }

  // Starts the servicer as the registry does and waits for the launch's shop reply.
  void start(const DNMRStickerServicer::Ptr& s) {
    s->preProcess();
    s->launchSchedule();
    s->drainQueue();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !s->isGetingStickershopProductInfo(); }, 15000));
    s->drainQueue();
  }

  bool waitForFiles(const QStringList& relative) {
    return testsupport::spinUntil(
        [&] {
          const QStringList present = filesUnderStickerRoot();
          for (const QString& f : relative) {
            if (!present.contains(f)) return false;
          }
          return true;
        },
        15000);
  }

  QString shopPath;
};

TEST_F(StickerServicerTest, FirstStartListsTheShopAndFillsTheDefaultSetsWithTheirPictures) {
  start(servicer);
  EXPECT_EQ(emulator->requests(shopPath).size(), 1);
  EXPECT_TRUE(emulator->lastRequest(shopPath).value("path").toString().endsWith("/product/0"));
  EXPECT_EQ(idsOf(servicer->stickerSets()), (QList<qint64>{1, 2, 3}));
  EXPECT_FALSE(servicer->haveNewSticker());
  EXPECT_EQ(servicer->state(), DNMRStickerServicer::kStateReady);
  EXPECT_EQ(idsOf(servicer->downloadedStickers()), QList<qint64>{1});
  EXPECT_TRUE(platform::UserDefaults::standard()
                  .objectForKey(QString::fromLatin1(stickers::kDefaultStickerSetsFilledKey))
                  .toStringList()
                  .contains(kAlice));
  EXPECT_TRUE(platform::UserDefaults::standard()
                  .objectForKey(QString::fromLatin1(stickers::kStickerInfoUpdateTimeKey))
                  .isValid());

  // The default set's pictures, and nothing half-written beside them.
  ASSERT_TRUE(waitForFiles({"1/p-1-main.png", "1/p-1-tab.png", "1/p-1-1.png", "1/p-1-2.png", "1/p-1-3.png"}));
  QStringList pictures = filesUnderStickerRoot().filter(QRegularExpression("^1/"));
  EXPECT_EQ(pictures.size(), 5) << pictures.join(", ").toStdString();
  EXPECT_FALSE(QImage(DNMRMediaFileManager::getStickerRootPath() + "/1/p-1-1.png").isNull());

  // The stored list is the account's entry of an XML property list.
  QFile file(DNMRMediaFileManager::getStickershopProductInfoPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("<?xml"));
  EXPECT_EQ(foundation::plist::readPropertyList(bytes)->value(kAlice).toObject().value("products").toArray().size(), 3);
}

TEST_F(StickerServicerTest, TheEngineStartsOneForTheAccountAndStopsItAtSignOut) {
  DNMRStickerServicer::install();
  startEngineUntilIdle(kAlice);
  const auto started = DNMRStickerServicer::current();
  ASSERT_TRUE(started);
  EXPECT_EQ(started->userName(), kAlice);
  ASSERT_TRUE(testsupport::spinUntil([&] { return started->stickerSets().size() == 3; }, 15000));
  EXPECT_EQ(started->state(), DNMRStickerServicer::kStateReady);
  DNMRIMSystem::defaultIMSystem().clearWithAccountName(kAlice);
  EXPECT_EQ(started->state(), DNMRStickerServicer::kStateStopped);
  EXPECT_FALSE(DNMRStickerServicer::current());
}

TEST_F(StickerServicerTest, DownloadAddsTheSetInFrontRecordsItAndFetchesAnimatedPictures) {
  start(servicer);
  servicer->downloadSticker(3);
  servicer->downloadSticker(404);  // no such set: nothing changes
  servicer->drainQueue();
  EXPECT_EQ(idsOf(servicer->downloadedStickers()), (QList<qint64>{3, 1}));
  ASSERT_TRUE(emulator->waitForRequests("/stickershop/v2/product/mine", 1));
  EXPECT_EQ(emulator->lastRequest("/stickershop/v2/product/mine").value("json").toObject().value("productIds"),
            QJsonArray{"3"});

  ASSERT_TRUE(waitForFiles({"3/st2_p-3-1.png", "3/st2_p-3-1.json", "3/st2_p-3-4.json", "3/p-3-main.png"}));
  QFile lottie(DNMRMediaFileManager::getStickerRootPath() + "/3/st2_p-3-1.json");
  ASSERT_TRUE(lottie.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QJsonDocument::fromJson(lottie.readAll()).object().contains("layers"));
  // Four stickers with two pictures each, plus the cover and the tab: no temporary files left.
  ASSERT_TRUE(
      testsupport::spinUntil([] { return filesUnderStickerRoot().filter(QRegularExpression("^3/")).size() == 10; }));
  EXPECT_EQ(filesUnderStickerRoot().filter(QRegularExpression("^3/")).size(), 10);

  // Deleting takes it out again; nothing is sent.
  servicer->deleteSticker(3);
  servicer->drainQueue();
  EXPECT_EQ(idsOf(servicer->downloadedStickers()), QList<qint64>{1});
}

TEST_F(StickerServicerTest, TheUsersOrderOutlivesARestart) {
  start(servicer);
  servicer->downloadSticker(2);
  servicer->downloadSticker(3);
  servicer->drainQueue();
  ASSERT_EQ(idsOf(servicer->downloadedStickers()), (QList<qint64>{3, 2, 1}));
  struct Move {
    qsizetype from, to;
    QList<qint64> result;
  };
  // Moving forward lands one before the drop index; moving back lands on it.
  for (const Move& move :
       {Move{0, 3, {2, 1, 3}}, Move{2, 0, {3, 2, 1}}, Move{0, 2, {2, 3, 1}}, Move{5, 0, {2, 3, 1}}}) {
    servicer->moveStickerSetFrom(move.from, move.to);
    servicer->drainQueue();
    EXPECT_EQ(idsOf(servicer->downloadedStickers()), move.result) << move.from << " to " << move.to;
  }
  servicer->terminateSchedule();

  const auto again = servicerFor(kAlice);
  again->preProcess();
  again->drainQueue();
  EXPECT_EQ(idsOf(again->downloadedStickers()), (QList<qint64>{2, 3, 1}));
  EXPECT_EQ(idsOf(again->stickerSets()), (QList<qint64>{1, 2, 3}));
}

TEST_F(StickerServicerTest, TheShopIsAskedOnceACalendarDayOrWhenItsListIsEmpty) {
  start(servicer);
  const QString key = QString::fromLatin1(stickers::kStickerInfoUpdateTimeKey);
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  const double startOfToday = QDateTime::fromSecsSinceEpoch(qint64(now)).date().startOfDay().toSecsSinceEpoch();
  struct Row {
    const char* name;
    std::optional<double> stored;
    bool emptyList;
    bool asks;
  };
  const Row rows[] = {
      {"no time stored", std::nullopt, false, true},
      {"earlier today", startOfToday + 1, false, false},
      {"just before today", startOfToday - 1, false, true},
      {"in the future", now + 3 * 86400, false, false},
      {"today, but no list", now, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.emptyList) {
      servicer->resetForCurrentUser();
      servicer->drainQueue();
    }
    const auto s = servicerFor(kAlice);
    if (row.stored) {
      platform::UserDefaults::standard().setDouble(*row.stored, key);
    } else {
      platform::UserDefaults::standard().removeObjectForKey(key);
    }
    emulator->clearRequests();
    s->preProcess();
    s->launchSchedule();
    // The launch decides on the servicer's queue; a request it starts is sent from there.
    s->drainQueue();
    if (row.asks) {
      ASSERT_TRUE(emulator->waitForRequests(shopPath, 1));
    }
    ASSERT_TRUE(testsupport::spinUntil([&] { return !s->isGetingStickershopProductInfo(); }, 15000));
    s->drainQueue();
    EXPECT_EQ(emulator->requests(shopPath).size(), row.asks ? 1 : 0);
    s->terminateSchedule();
    s->drainQueue();
  }
}

TEST_F(StickerServicerTest, FailedRefreshesAreRetriedOneAtATimeWithGrowingDelays) {
  servicer->setRetryDelays(40, 1000);
  emulator->respond({{"prefix", shopPath}, {"times", 3}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  servicer->preProcess();
  servicer->launchSchedule();
  ASSERT_TRUE(emulator->waitForRequests(shopPath, 4));
  ASSERT_TRUE(testsupport::spinUntil([&] { return servicer->stickerSets().size() == 3; }, 15000));
  EXPECT_EQ(servicer->retryCount(), 0);
  const QJsonArray requests = emulator->requests(shopPath);
  ASSERT_EQ(requests.size(), 4);
  // Each retry waits at least its delay after the previous request: 40, 80, 160 ms.
  for (int i = 1; i < 4; ++i) {
    const qint64 gap =
        requests.at(i).toObject().value("time").toInteger() - requests.at(i - 1).toObject().value("time").toInteger();
    EXPECT_GE(gap, servicer->retryDelayMsFor(i)) << "retry " << i;
  }
  EXPECT_EQ(servicer->retryDelayMsFor(1), 40);
  EXPECT_EQ(servicer->retryDelayMsFor(3), 160);
  EXPECT_EQ(servicer->retryDelayMsFor(30), 1000);
}

TEST_F(StickerServicerTest, RetriesEndAtLogout) {
  servicer->setRetryDelays(30, 30);
  emulator->respond({{"prefix", shopPath}, {"times", -1}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  servicer->preProcess();
  servicer->launchSchedule();
  ASSERT_TRUE(emulator->waitForRequests(shopPath, 3));
  servicer->terminateSchedule();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !servicer->isGetingStickershopProductInfo(); }, 15000));
  const int sent = emulator->requests(shopPath).size();
  // A task due well after any retry that was pending: once it has run, that retry has had its turn.
  auto witnessed = std::make_shared<std::atomic<bool>>(false);
  servicer->queue()->after(std::chrono::milliseconds(300), [witnessed] { witnessed->store(true); });
  ASSERT_TRUE(testsupport::spinUntil([&] { return witnessed->load(); }));
  servicer->drainQueue();
  EXPECT_EQ(emulator->requests(shopPath).size(), sent);
  // Nor does a direct call send anything once stopped.
  servicer->getStickershopProductInfo();
  EXPECT_FALSE(servicer->isGetingStickershopProductInfo());
}

TEST_F(StickerServicerTest, IdsThatAreNoPlainNamesAreRefused) {
  const QJsonObject local{{"eng", QJsonObject{{"title", "T"}}}};
  const QJsonArray products{
      QJsonObject{{"productId", 5},
                  {"version", 1},
                  {"local", local},
                  {"stickers", QJsonArray{QJsonObject{{"name", "a"}, {"stickerId", "../../../escape"}},
                                          QJsonObject{{"name", "b"}, {"stickerId", "ok-1"}}}}},
      QJsonObject{{"productId", "../6"}, {"version", 1}, {"local", local}},
      QJsonObject{{"productId", -7}, {"version", 1}, {"local", local}},
  };
  emulator->respond({{"prefix", shopPath},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 1}, {"products", products}, {"defaultProducts", QJsonArray{5}}}}});
  start(servicer);
  EXPECT_EQ(idsOf(servicer->stickerSets()), QList<qint64>{5});
  // The default set's plain sticker is fetched (the emulator does not know the set: 404), the
  // other is not asked for and no file is made for it.
  ASSERT_TRUE(emulator->waitForRequests("/StickerProduct/5/ok-1.png", 1));
  servicer->drainQueue();
  EXPECT_EQ(emulator->requests("/StickerProduct/").size(), 1);
  EXPECT_EQ(filesUnderStickerRoot().filter(QRegularExpression("escape")), QStringList());
  // A peer's sticker message names ids the same way.
  EXPECT_TRUE(Sticker::initWithName({}, 5, "..")->filePath().isEmpty());
}

TEST_F(StickerServicerTest, ALaterReplyMarksNewSetsDropsWithdrawnOnesAndFollowsItsOrder) {
  start(servicer);
  servicer->downloadSticker(2);
  servicer->checkAndUpdateHistoryWithSticker(Sticker::initWithName("Dogs 1", 2, "p-2-1"));
  servicer->checkAndUpdateHistoryWithSticker(Sticker::initWithName("Cats 1", 1, "p-1-1"));
  servicer->checkAndUpdateHistoryWithSticker(Sticker::initWithName("Dogs 1", 2, "p-2-1"));
  servicer->drainQueue();
  ASSERT_EQ(idsOf(servicer->downloadedStickers()), (QList<qint64>{2, 1}));
  ASSERT_EQ(servicer->history()->stickers.size(), 2);  // sent twice, kept once, at the front
  EXPECT_EQ(servicer->history()->stickers[0]->stickerID(), "p-2-1");

  emulator->control("stickers.putProduct", {{"productId", 4}, {"title", "Birds"}, {"version", 4}});
  emulator->control("stickers.putProduct", {{"productId", 2}, {"title", "Dogs"}, {"version", 5}, {"status", 2}});
  emulator->control("stickers.setOrder", {{"order", QJsonArray{3, 4, 1, 2}}});
  emulator->clearRequests();
  servicer->onQueue([](DNMRStickerServicer& s) { s.getStickershopProductInfo(); });
  ASSERT_TRUE(emulator->waitForRequests(shopPath, 1));
  EXPECT_TRUE(emulator->lastRequest(shopPath).value("path").toString().endsWith("/product/3"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !servicer->isGetingStickershopProductInfo(); }, 15000));
  servicer->drainQueue();

  EXPECT_EQ(idsOf(servicer->stickerSets()), (QList<qint64>{3, 4, 1}));
  EXPECT_TRUE(servicer->findStickerSetByID(4)->isNew);
  EXPECT_FALSE(servicer->findStickerSetByID(1)->isNew);
  EXPECT_TRUE(servicer->haveNewSticker());
  servicer->setStickerSetByID(4, false);
  EXPECT_FALSE(servicer->haveNewSticker());
  // The withdrawn set leaves the downloaded list and its stickers the history.
  EXPECT_EQ(idsOf(servicer->downloadedStickers()), QList<qint64>{1});
  ASSERT_EQ(servicer->history()->stickers.size(), 1);
  EXPECT_EQ(servicer->history()->stickers[0]->stickerSetID(), 1);
  EXPECT_EQ(servicer->localHistory()->stickers.size(), 1);
}

TEST_F(StickerServicerTest, ALateReplyKeepsTheUsersReorder) {
  start(servicer);
  servicer->downloadSticker(2);
  servicer->downloadSticker(3);
  servicer->drainQueue();
  ASSERT_EQ(idsOf(servicer->downloadedStickers()), (QList<qint64>{3, 2, 1}));

  // The shop has a newer set 2; its reply is held until the user has reordered.
  emulator->control("stickers.putProduct", {{"productId", 2}, {"title", "Dogs"}, {"count", 5}, {"version", 9}});
  emulator->respond({{"prefix", shopPath}, {"hold", "shop"}});
  servicer->onQueue([](DNMRStickerServicer& s) { s.getStickershopProductInfo(); });
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return emulator->control("held", {{"name", "shop"}}).toInt() == 1;
      },
      15000));
  servicer->moveStickerSetFrom(0, 3);
  servicer->drainQueue();
  ASSERT_EQ(idsOf(servicer->downloadedStickers()), (QList<qint64>{2, 1, 3}));

  emulator->control("release", {{"name", "shop"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !servicer->isGetingStickershopProductInfo(); }, 15000));
  servicer->drainQueue();
  const StickerSetList downloaded = servicer->downloadedStickers();
  EXPECT_EQ(idsOf(downloaded), (QList<qint64>{2, 1, 3}));
  // The newer set 2 took the old one's place.
  EXPECT_EQ(downloaded[0]->stickers.size(), 5);
  EXPECT_EQ(downloaded[0]->version.toInteger(), 9);
}

}  // namespace

TEST_F(StickerServicerTest, ASetsFetchCountsItsPicturesAndAFailedOneIsFetchedAgainOnRetry) {
  start(servicer);
  emulator->control("stickers.failPicture", {{"setId", 2}, {"file", "p-2-2.png"}});
  // Every announcement of set 2 with the state it then reads, on the GUI thread as the store
  // takes them.
  QList<DNMRStickerServicer::SetDownloadState> seen;
  bool offGui = false;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      DNMRStickerServicer::notificationKeyStickerSetDownloadUpdate(), {}, platform::DispatchQueue::main(),
      [&](const platform::Notification& n) {
        offGui = offGui || QThread::currentThread() != qApp->thread();
        if (n.userInfo.value(QString::fromLatin1(stickers::kSetDownloadSetIdKey)).toLongLong() != 2) return;
        if (const auto state = servicer->downloadStateOf(2)) seen << *state;
      });
  EXPECT_FALSE(servicer->downloadStateOf(2));
  // The pictures are held until the start has been announced.
  emulator->respond({{"prefix", "/StickerProduct/2/"}, {"hold", "pictures"}, {"times", 4}});
  servicer->downloadSticker(2);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return !seen.isEmpty() && emulator->control("held", {{"name", "pictures"}}).toInt() == 4;
      },
      15000));
  EXPECT_EQ(seen.first().done, 0);
  EXPECT_FALSE(seen.first().failed);
  emulator->control("release", {{"name", "pictures"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !seen.isEmpty() && seen.last().failed; }, 15000));
  // The cover, the tab and two stickers; one answered 500.
  EXPECT_EQ(seen.last().total, 4);
  EXPECT_EQ(seen.last().done, 3);
  // Each state is read when its announcement is handled, so later ones may already be ahead.
  for (qsizetype i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].done, seen[i - 1].done);
  for (const auto& state : seen) {
    // Failed only once every picture answered: the three that arrived, the one that did not.
    if (state.failed) {
      EXPECT_EQ(state.done, 3);
    }
  }
  EXPECT_FALSE(filesUnderStickerRoot().contains("2/p-2-2.png"));
  EXPECT_EQ(idsOf(servicer->downloadedStickers()), (QList<qint64>{2, 1}));

  // Fixed at the store: the retry fetches only the missing picture and keeps the list's order.
  emulator->control("stickers.failPicture", {{"setId", 2}, {"file", "p-2-2.png"}, {"failing", false}});
  servicer->moveStickerSetFrom(1, 0);
  servicer->retryStickerSetFiles(2);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const auto state = servicer->downloadStateOf(2);
        return state && !state->failed && state->total == 1 && state->done == 1;
      },
      15000));
  EXPECT_TRUE(waitForFiles({"2/p-2-2.png"}));
  EXPECT_EQ(idsOf(servicer->downloadedStickers()), (QList<qint64>{1, 2}));

  // Removing the set forgets its fetch.
  servicer->deleteSticker(2);
  servicer->drainQueue();
  EXPECT_FALSE(servicer->downloadStateOf(2));
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_FALSE(offGui);
}
