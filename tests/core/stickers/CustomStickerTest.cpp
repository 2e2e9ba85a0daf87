// The custom stickers against the service emulator: the list and its file, saving another's
// sticker, the remote-control reload, replies that must not empty the list, and refused ids.
#include <QMutex>

#include "KeywordCustomFixture.h"
#include "LogCapture.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"

using namespace keywordcustomtest;

namespace {

// The servicer works on a queue of its own, so the tests wait for a notification, a request or a
// log line and then drain the queue before they look at its state. To show that something sent no
// request, they send a known one afterwards and count: a total of one means nothing went before
// it.
class CustomStickerTest : public KeywordCustomTest {
 protected:
  void addCustom(const QString& account, const QString& stickerId) {
    emulator->control("stickers.addCustom", {{"account", account}, {"stickerId", stickerId}});
  }
  // Gives "set/sticker" texts such as "9999/plain1", so that one comparison covers the set id, the
  // sticker id and the order.
  static QStringList idsOf(const QList<StickerPtr>& list) {
    QStringList out;
    for (const StickerPtr& s : list) out << QStringLiteral("%1/%2").arg(s->stickerSetID()).arg(s->stickerID());
    return out;
  }
  // Loads the list and waits until it was assigned.
  void loadAndWait() {
    // Counting starts before the load, or a quick reply could post its notification unseen.
    Counted assigned(DNMRStickerServicer::notificationKeyStickerSetsUpdate());
    servicer->loadSelfCustomStickersFromServer();
    ASSERT_TRUE(testsupport::spinUntil([&] { return assigned.count() == 1; }, 15000));
    servicer->drainQueue();
  }
  // The save's message once its completion ran (a null text on success).
  QString saveAndWait(const QString& stickerId) {
    // The completion holds shared copies of these, since it may still run after the wait below
    // timed out and this function returned. The text is written before the flag is set, so whoever
    // sees the flag finds the text.
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto message = std::make_shared<QString>();
    auto mutex = std::make_shared<QMutex>();
    servicer->saveCustomStickersWithStickerId(stickerId, [=](const QString& text) {
      QMutexLocker lock(mutex.get());
      *message = text;
      done->store(true);
    });
    // After a timeout the function goes on and returns a null text, which reads like a success;
    // the failed expectation is what marks the test.
    EXPECT_TRUE(testsupport::spinUntil([&] { return done->load(); }, 30000));
    QMutexLocker lock(mutex.get());
    return *message;
  }
  void postRemoteControl(const QVariantMap& userInfo) {
    platform::NotificationCenter::defaultCenter().post(foundation::kCustomStickerUpdateNotification, QVariant(),
                                                       userInfo);
  }
  // List calls so far (not the copies).
  qsizetype listCalls() {
    qsizetype n = 0;
    // The full path is compared because the copy call's path, "/stickershop/v3/custom/copy",
    // begins with the same text. Each match adds 1, each other request 0.
    for (const QJsonValue& r : emulator->requests(kCustomPath)) n += r.toObject().value("path") == kCustomPath;
    return n;
  }
  void scriptList(const QJsonObject& script) {
    QJsonObject s = script;
    s.insert("method", "GET");
    s.insert("path", kCustomPath);
    emulator->respond(s);
  }
};

TEST_F(CustomStickerTest, TheListComesFromTheServiceAndIsStored) {
  addCustom(kAlice, "st3_gif1");
  addCustom(kAlice, "plain1");
  addCustom(kBob, "st3_bobs");
  loadAndWait();
  const QList<StickerPtr> list = servicer->selfCustomStickerSets();
  // The order is that of adding, and bob's sticker stays out of alice's list.
  EXPECT_EQ(idsOf(list), (QStringList{"9999/st3_gif1", "9999/plain1"}));
  ASSERT_EQ(list.size(), 2);
  // Both stickers were added with nothing but an id, yet the first must come out as a GIF and the
  // second as a PNG.
  EXPECT_EQ(list.at(0)->stickerType(), stickers::kStickerTypeCustomGif);
  EXPECT_TRUE(list.at(0)->customGifURL().toString().endsWith("/9999/st3_gif1.gif"));
  EXPECT_EQ(list.at(1)->stickerType(), stickers::kStickerTypePng);
  EXPECT_TRUE(list.at(0)->name().isEmpty());
  // The file holds alice's entry, which a new servicer reads back.
  EXPECT_EQ(idsOf(servicerFor(kAlice)->localSelfCustomStickers()), idsOf(list));
  // Bob has a sticker on the service, but his list was never loaded, so alice's load must have
  // left nothing stored for him.
  EXPECT_TRUE(servicerFor(kBob)->localSelfCustomStickers().isEmpty());

  // Stickers removed and added on the service show at the next load, an empty list included.
  emulator->control("stickers.removeCustom", {{"account", kAlice}, {"stickerId", "st3_gif1"}});
  addCustom(kAlice, "st3_gif2");
  loadAndWait();
  EXPECT_EQ(idsOf(servicer->selfCustomStickerSets()), (QStringList{"9999/plain1", "9999/st3_gif2"}));
  emulator->control("stickers.removeCustom", {{"account", kAlice}, {"stickerId", "plain1"}});
  emulator->control("stickers.removeCustom", {{"account", kAlice}, {"stickerId", "st3_gif2"}});
  // This returns only because an empty list is assigned and announced like any other.
  loadAndWait();
  EXPECT_TRUE(servicer->selfCustomStickerSets().isEmpty());
  EXPECT_TRUE(servicerFor(kAlice)->localSelfCustomStickers().isEmpty());
}

TEST_F(CustomStickerTest, SavingAnothersStickerReloadsTheList) {
  addCustom(kBob, "st3_bobs");
  EXPECT_TRUE(saveAndWait("st3_bobs").isNull());
  // The completion of the save does not promise that the new list is there, so the reload gets a
  // wait of its own.
  ASSERT_TRUE(testsupport::spinUntil([&] { return servicer->selfCustomStickerSets().size() == 1; }, 15000));
  EXPECT_EQ(idsOf(servicer->selfCustomStickerSets()), QStringList{"9999/st3_bobs"});
  const QJsonObject copied = emulator->lastRequest("/stickershop/v3/custom/copy");
  EXPECT_EQ(copied.value("json").toObject().value("stickerId"), "st3_bobs");
}

TEST_F(CustomStickerTest, AFailedSaveGivesItsTextAndDoesNotReload) {
  const QString unknown = foundation::localized("msg_unknown_error");
  // The number in brackets is the HTTP status if that is the failure: the first row gives 500
  // although its body says status 0. The last row has no script, so the emulator answers by
  // itself, and the 4 comes from a reply that HTTP counts as a success.
  const std::vector<std::tuple<const char*, QJsonObject, QString>> rows = {
      {"HTTP 500", {{"status", 500}, {"json", QJsonObject{{"status", 0}}}}, unknown + " (500)"},
      {"connection lost", {{"drop", true}}, foundation::localized("msg_timeout")},
      // A refusal in a 200 reply is a failure too, not a save.
      {"no such sticker", {}, unknown + " (4)"},
  };
  for (const auto& [name, script, text] : rows) {
    SCOPED_TRACE(name);
    emulator->clearRequests();
    if (!script.isEmpty()) {
      QJsonObject s = script;
      s.insert("method", "POST");
      s.insert("path", "/stickershop/v3/custom/copy");
      s.insert("times", -1);
      emulator->respond(s);
    }
    EXPECT_EQ(saveAndWait("st3_nowhere"), text);
    // The last row relies on this: with the script of the row before still in place, it would see
    // a lost connection and not the refusal.
    emulator->control("clearResponses");
    // Marker: the only list call is this one.
    servicer->loadSelfCustomStickersFromServer();
    // Waits for at least one call, so that an unwanted reload, which makes two, shows in the exact
    // count below and not as a timeout.
    ASSERT_TRUE(testsupport::spinUntil([&] { return listCalls() >= 1; }, 15000));
    servicer->drainQueue();
    EXPECT_EQ(listCalls(), 1);
  }
}

TEST_F(CustomStickerTest, TheRemoteControlReloadsOnlyForItsAccount) {
  servicer->observeCustomStickerUpdates();
  addCustom(kAlice, "st3_new");
  const QString key = QString::fromLatin1(foundation::kCustomStickerUpdateUserNameKey);
  // Neither another account's name nor a missing name may cause a reload.
  postRemoteControl({{key, kBob}});
  postRemoteControl({});
  // The last post is the one that reloads; the two before sent nothing.
  Counted assigned(DNMRStickerServicer::notificationKeyStickerSetsUpdate());
  postRemoteControl({{key, kAlice}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return assigned.count() == 1; }, 15000));
  EXPECT_EQ(idsOf(servicer->selfCustomStickerSets()), QStringList{"9999/st3_new"});
  // Three posts, one list call: the two that were ignored would have raised this to three.
  EXPECT_EQ(listCalls(), 1);

  // Stopped, the servicer no longer listens.
  servicer->terminateSchedule();
  // Sets the count back to zero, so that the check below sees only calls made after the stop.
  emulator->clearRequests();
  postRemoteControl({{key, kAlice}});
  servicer->loadSelfCustomStickersFromServer();  // marker: the only list call
  ASSERT_TRUE(emulator->waitForRequests(kCustomPath, 1));
  servicer->drainQueue();
  EXPECT_EQ(listCalls(), 1);
}

TEST_F(CustomStickerTest, RepliesWithoutTheListKeepIt) {
  addCustom(kAlice, "st3_kept");
  loadAndWait();
  // Each reply lacks one thing: the stickers, a good status or the set id. The last two carry an
  // empty array, which would empty the list if it were taken.
  const std::vector<std::tuple<const char*, QJsonObject, QString>> rows = {
      {"no stickers",
       {{"json", QJsonObject{{"status", 1}, {"productId", 9999}}}},
       "stickerServicer custom stickers reply without its list or set id"},
      {"status 0",
       {{"json", QJsonObject{{"status", 0}, {"productId", 9999}, {"stickers", QJsonArray{}}}}},
       "stickerServicer custom stickers refused: status 0"},
      {"no set id",
       {{"json", QJsonObject{{"status", 1}, {"stickers", QJsonArray{}}}}},
       "stickerServicer custom stickers reply without its list or set id"},
  };
  for (const auto& [name, script, line] : rows) {
    SCOPED_TRACE(name);
    testlog::LogCapture log;
    Counted assigned(DNMRStickerServicer::notificationKeyStickerSetsUpdate());
    scriptList(script);
    servicer->loadSelfCustomStickersFromServer();
    // A refused reply posts no notification, so its log line is the sign that it was handled.
    ASSERT_TRUE(log.waitFor(line));
    servicer->drainQueue();
    EXPECT_EQ(assigned.count(), 0);
    EXPECT_EQ(idsOf(servicer->selfCustomStickerSets()), QStringList{"9999/st3_kept"});
    EXPECT_EQ(idsOf(servicer->localSelfCustomStickers()), QStringList{"9999/st3_kept"});
  }
}

TEST_F(CustomStickerTest, IdsThatAreNoPlainNamesAreRefused) {
  // Only "st3_ok-1" may pass, which shows that a hyphen and an underscore are allowed. An id
  // becomes part of the sticker's URL, as in "/9999/st3_gif1.gif", so slashes, dots that climb
  // folders, spaces and empty or absent ids are refused.
  const QJsonArray stickers{QJsonObject{{"stickerId", "../../escape"}},
                            QJsonObject{{"stickerId", "st3_ok-1"}},
                            QJsonObject{{"stickerId", "a/b"}},
                            QJsonObject{{"stickerId", ""}},
                            QJsonObject{{"name", "no id"}},
                            QJsonObject{{"stickerId", "sp ace"}}};
  testlog::LogCapture log;
  scriptList({{"json", QJsonObject{{"status", 1}, {"productId", 9999}, {"stickers", stickers}}}});
  loadAndWait();
  EXPECT_EQ(idsOf(servicer->selfCustomStickerSets()), QStringList{"9999/st3_ok-1"});
  // Six entries less the good one make five refusals; a bad entry is skipped and does not cost the
  // rest of the list.
  EXPECT_EQ(log.count("stickerServicer custom sticker with a malformed id refused"), 5);
  EXPECT_EQ(idsOf(servicer->localSelfCustomStickers()), QStringList{"9999/st3_ok-1"});
}

TEST_F(CustomStickerTest, AListItsFileCannotHoldIsNotTaken) {
  addCustom(kAlice, "st3_kept");
  loadAndWait();
  // A folder where the file belongs makes the write fail.
  const QString path = DNMRMediaFileManager::getSelfCustomStickerPath();
  // The file has to go first, as no folder can be made where a file stands. That it can be removed
  // also shows that the load above wrote it.
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QDir().mkpath(path + "/blocked"));
  addCustom(kAlice, "st3_more");
  testlog::LogCapture log;
  Counted assigned(DNMRStickerServicer::notificationKeyStickerSetsUpdate());
  servicer->loadSelfCustomStickersFromServer();
  ASSERT_TRUE(log.waitFor("writeSelfCustomStickerSets fail"));
  servicer->drainQueue();
  EXPECT_EQ(assigned.count(), 0);
  // The service now has st3_more too, but a list is taken only once it is stored, so memory still
  // matches what was last written.
  EXPECT_EQ(idsOf(servicer->selfCustomStickerSets()), QStringList{"9999/st3_kept"});
}

TEST_F(CustomStickerTest, TheLaunchLoadsOnlyAnEmptyListAndRefreshesKeywordsForTheSignedInAccount) {
  // alice (signed in) has a stored list; bob has none.
  servicer->writeSelfCustomStickerSets({Sticker::initWithName(QString(), 9999, "st3_stored")});
  servicer->preProcess();
  servicer->launchSchedule();
  servicer->drainQueue();
  // The emulator has no sticker for alice, so a load at launch would have emptied this list.
  EXPECT_EQ(idsOf(servicer->selfCustomStickerSets()), QStringList{"9999/st3_stored"});
  ASSERT_TRUE(emulator->waitForRequests(kKeywordPath, 1));
  servicer->loadSelfCustomStickersFromServer();  // marker: the only list call so far
  ASSERT_TRUE(testsupport::spinUntil([&] { return listCalls() >= 1; }, 15000));
  servicer->drainQueue();
  EXPECT_EQ(listCalls(), 1);

  emulator->clearRequests();
  // Without this, alice's refresh earlier the same day would be reason enough for bob's launch to
  // send no keyword call. With the time removed, only his not being signed in is left as the
  // reason.
  platform::UserDefaults::standard().removeObjectForKey(QString::fromLatin1(stickers::kStickerKeywordUpdateTimeKey));
  addCustom(kBob, "st3_bobs");
  const auto bob = servicerFor(kBob);
  bob->preProcess();
  bob->launchSchedule();
  ASSERT_TRUE(testsupport::spinUntil([&] { return bob->selfCustomStickerSets().size() == 1; }, 15000));
  // A keyword call now is the marker that bob's launch sent none.
  servicer->getKeywordFromAPIWithLanguage("en", 0);
  ASSERT_TRUE(emulator->waitForRequests(kKeywordPath, 1));
  // Lets all that bob's launch queued finish, so that a keyword call of his would be in the count
  // below.
  bob->drainQueue();
  EXPECT_EQ(emulator->requests(kKeywordPath).size(), 1);
}

}  // namespace
