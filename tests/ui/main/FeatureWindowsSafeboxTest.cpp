// The main window's safe box: the callbacks it installs on the account's safe-box servicer, the
// Keep button (also pressed before the servicer exists), and the password prompt the key-backup
// check opens, against the emulator.
#include <QLabel>
#include <QTest>
#include <thread>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "core/api/calls/SafeBoxCalls.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/CursorButton.h"
#include "ui/main/CustomTabbarView.h"
#include "ui/main/MainFeatureWindows.h"
#include "ui/main/MainKeys.h"
#include "ui/main/MainViewController.h"

namespace {

using mainview::FeatureRequest;

// Plays the part of the safe-box servicer around a real main view. SetUp installs hooks that
// record each servicer being set up, each request for its list and each request for window
// content, and keep the callbacks the main window hands out. Tests press the Keep button or post
// notifications, then call those callbacks as the servicer would and look at the windows. A
// servicer exists only after a test starts the engine, which lets the tests cover a press made too
// early. The password check sends real requests to the emulator.
class FeatureWindowsSafeboxTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A failed ASSERT in the base's SetUp returns from that function alone, so without this check
    // the rest would run on a half-built fixture.
    if (HasFatalFailure()) return;
    MainViewController::resetHooksForTesting();
    auto& engine = DNMRIMSystem::defaultIMSystem();
    // Registers an empty factory for the web servicer. The engine is a singleton, so TearDown has
    // to register the real one again for later tests.
    engine.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kIMWebServicer), {});
    // The lambda keeps its own copy of journal and does not capture the fixture, because the
    // factory is handed to an engine that outlives it.
    engine.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kSafeBoxServicer), [journal = journal] {
      return std::make_shared<enginetest::RecordingServicer>(QStringLiteral("safebox"), journal);
    });
    MainViewController::FeatureWindows windows;
    // Each call adds to setUps and overwrites callbacks, so the size of setUps counts the
    // installations and callbacks holds the latest set.
    windows.setupSafeboxServicer = [this](const DNMRIMServicerPtr& servicer, const mainview::SafeboxCallbacks& c) {
      setUps.push_back(servicer);
      callbacks = c;
    };
    windows.getKeepList = [this](const DNMRIMServicerPtr& servicer) { keepLists.push_back(servicer); };
    // Makes a content hook per kind. It records the request first and then returns the content it
    // was given, or a new label if there was none.
    const auto content = [this](const char* kind) {
      return [this, kind](MainViewController*, QWidget* current, const FeatureRequest& request) -> QWidget* {
        asked.emplace_back(QString::fromLatin1(kind), request);
        askedCurrent.push_back(current);
        return current ? current : new QLabel(QString::fromLatin1(kind));
      };
    };
    windows.safeboxContent = content("safebox");
    windows.safeboxPasswordContent = content("password");
    // Installed before the view is created, so the view finds the recording hooks from its first
    // moment.
    MainViewController::setFeatureWindows(windows);
    view = new MainViewController;
    view->resize(1000, 700);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  }

  void TearDown() override {
    // The hooks capture this fixture, so they are removed before the view is deleted; nothing it
    // does on the way out can reach the recorders.
    MainViewController::resetHooksForTesting();
    // If SetUp stopped early the pointer is null, and deleting null does nothing.
    delete view.data();
    DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kIMWebServicer),
                                                            [] { return std::make_shared<DNMRIMWebServicer>(); });
    // Lets work still queued by the deleted view run out before the base takes the engine down.
    ASSERT_TRUE(testsupport::drain());
    EngineTest::TearDown();
  }

  MainFeatureWindows* features() const { return view->featureWindows(); }
  QString alice() const { return QStringLiteral("alice"); }
  QString userId() const { return QString::number(LoginManager::instance().user_id()); }

  // The texts the open alert shows.
  QString alertText() const {
    // Stays empty when no pop-up is open, so callers can poll this text until the expected alert
    // appears.
    QStringList texts;
    if (QWidget* alert = view->popupWindowController())
      for (const QLabel* label : alert->findChildren<QLabel*>()) texts << label->text();
    return texts.join(QLatin1Char('\n'));
  }

  // Stores a backup through the real API call. The key text, the hash and the time given here are
  // what the password prompt must receive later.
  void turnOnBackup() {
    // -1 stands for "no reply yet", so the wait below ends on any reply, and the check after it
    // separates success (1) from other statuses. It is atomic because the callback writes it while
    // this function polls.
    std::atomic<int> status{-1};
    api::SafeBoxCalls::instance().turnOnKeepBackupWithUserID(
        userId(), tokenOf(alice()), QStringLiteral("ENCRYPTED"), 17, QStringLiteral("HASH"), 1700000000000LL,
        [&status](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>&) {
          status = static_cast<int>(api::replyStatus(data.json));
        });
    ASSERT_TRUE(testsupport::spinUntil([&] { return status >= 0; }));
    ASSERT_EQ(status, 1);
  }

  // Posts the password request and waits until the check is over: the server asked (or not) and
  // its answer applied.
  void askPassword(const QString& account, bool expectRequest) {
    const auto asked = [&] { return emulator->requests(QStringLiteral("/user_service/v2/")).size(); };
    const qsizetype before = asked();
    // Both counters are read before the post; read afterwards, they might already include the
    // request being tested.
    const quint64 answers = features()->backupKeyAnswersApplied();
    platform::NotificationCenter::defaultCenter().post(foundation::kKeepPasswordNotification, QVariant(),
                                                       {{foundation::kNotifyAccountNameKey, account}});
    if (expectRequest) {
      // Waits for the answer to be applied, not merely for the request to arrive, because callers
      // look at the prompt window straight afterwards.
      ASSERT_TRUE(testsupport::spinUntil([&] { return features()->backupKeyAnswersApplied() > answers; }));
      EXPECT_EQ(asked(), before + 1);
    } else {
      // There is no event to wait for when nothing should happen. The first drain runs the
      // notification's handler, the sync finishes work it put on the view's queue, and the second
      // drain applies what that work posted back.
      ASSERT_TRUE(testsupport::drain());
      view->workQueue()->sync([] {});
      ASSERT_TRUE(testsupport::drain());
      EXPECT_EQ(asked(), before);
      EXPECT_EQ(features()->backupKeyAnswersApplied(), answers);
    }
  }

  QPointer<MainViewController> view;
  std::vector<DNMRIMServicerPtr> setUps;
  std::vector<DNMRIMServicerPtr> keepLists;
  mainview::SafeboxCallbacks callbacks;
  std::vector<std::pair<QString, FeatureRequest>> asked;
  std::vector<QPointer<QWidget>> askedCurrent;
};

TEST_F(FeatureWindowsSafeboxTest, TheKeepWindowOpensWhenTheServicerSaysTheItemsAreThereAfterTheButton) {
  QAbstractButton* keep = view->tabbarView()->fullSafeBoxButton();
  // No servicer yet (the engine has not started): nothing is asked.
  QTest::mouseClick(keep, Qt::LeftButton);
  EXPECT_TRUE(setUps.empty());
  EXPECT_TRUE(keepLists.empty());
  EXPECT_FALSE(features()->safeboxWindow().wc);

  // Starting the engine for the account is what makes its safe-box servicer available.
  DNMRIMSystem::defaultIMSystem().startWithAccountName(alice());
  const DNMRIMServicerPtr servicer = DNMRIMSystem::defaultIMSystem().getSafeBoxServicerWithAccountName(alice());
  ASSERT_TRUE(servicer);
  QTest::mouseClick(keep, Qt::LeftButton);
  ASSERT_EQ(setUps.size(), 1u) << "the first read of the servicer installs the callbacks";
  EXPECT_EQ(setUps[0], servicer);
  ASSERT_EQ(keepLists.size(), 1u);
  EXPECT_EQ(keepLists[0], servicer);
  // The press leaves this flag set. The servicer's show callback opens the window while the flag
  // is set and clears it, which is why the second callback further down opens nothing.
  EXPECT_TRUE(features()->didTapSafebox());
  EXPECT_FALSE(features()->safeboxWindow().wc) << "the window waits for the servicer";

  // The list arrives on another thread: the window opens once.
  std::thread([show = callbacks.onSafeboxWindowShow] { show(); }).join();
  // join() proves just that the callback returned. The window appears later on the GUI thread, so
  // the test has to wait for it.
  ASSERT_TRUE(testsupport::spinUntil([&] { return features()->safeboxWindow().wc; }));
  CustomTittleWindowController* window = features()->safeboxWindow().wc;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(window->windowTitle(), foundation::localized(QStringLiteral("Keep")));
  EXPECT_FALSE(features()->didTapSafebox());
  EXPECT_EQ(asked.size(), 1u);

  // The servicer's own refresh opens nothing.
  window->closeWindow();
  std::thread([show = callbacks.onSafeboxWindowShow] { show(); }).join();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(asked.size(), 1u);

  // The servicer announcing itself (from its own thread) gets the callbacks again.
  std::thread([] {
    platform::NotificationCenter::defaultCenter().post(foundation::kKeepSetupNotification, QVariant());
  }).join();
  ASSERT_TRUE(testsupport::spinUntil([&] { return setUps.size() == 2; }));
  // The announcement installs the callbacks on the same servicer object again; this time no press
  // was involved.
  EXPECT_EQ(setUps[1], servicer);

  // No backup on the server: the sync hint.
  callbacks.onSafeboxNeedSync();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->popupWindowController(); }));
  EXPECT_TRUE(alertText().contains(
      platform::stringWithFormat(foundation::localized(mainwindow::kSafeboxNeedSyncKey), MiscUtil::getAppName())))
      << alertText().toStdString();

  // A backup the local key does not match: a new prompt each time; the right password opens the
  // safe box, a wrong one shows its text.
  const QVariantMap backup{{QStringLiteral("encrypted_key"), QStringLiteral("E")},
                           {QStringLiteral("password_hash"), QStringLiteral("H")},
                           {QStringLiteral("last_create_time"), 5}};
  callbacks.onSafeboxNeedPassword(backup);
  callbacks.onSafeboxNeedPassword(backup);
  // Entry 0 is the Keep window from before; entries 1 and 2 are the two prompts.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[1].first, QStringLiteral("password"));
  EXPECT_EQ(asked[1].second.backupKey, backup);
  EXPECT_FALSE(askedCurrent[1]);
  EXPECT_FALSE(askedCurrent[2]) << "every prompt is new";
  CustomTittleWindowController* prompt = features()->enterPasswordWindow().wc;
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->minimumSize(), QSize(500, 662));
  EXPECT_TRUE(prompt->isVisible());
  asked[2].second.wrong(QStringLiteral("Wrong password"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return alertText().contains(QStringLiteral("Wrong password")); }));
  asked[2].second.success();
  // The window closed earlier is shown again by the success callback, so closing had hidden it and
  // not destroyed it.
  EXPECT_TRUE(window->isVisible());
}

TEST_F(FeatureWindowsSafeboxTest, AKeepPressBeforeTheServicerExistsIsAskedOfItWhenItAnnouncesItself) {
  QAbstractButton* keep = view->tabbarView()->fullSafeBoxButton();
  QTest::mouseClick(keep, Qt::LeftButton);
  // Gives a request made by mistake the chance to arrive before the list is checked to be empty.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(keepLists.empty());

  DNMRIMSystem::defaultIMSystem().startWithAccountName(alice());
  const DNMRIMServicerPtr servicer = DNMRIMSystem::defaultIMSystem().getSafeBoxServicerWithAccountName(alice());
  ASSERT_TRUE(servicer);
  platform::NotificationCenter::defaultCenter().post(foundation::kKeepSetupNotification, QVariant());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !keepLists.empty(); })) << "the waiting press was lost";
  ASSERT_EQ(setUps.size(), 1u);
  EXPECT_EQ(setUps[0], servicer);
  EXPECT_EQ(keepLists[0], servicer);
  EXPECT_TRUE(features()->didTapSafebox()) << "the window still waits for the servicer's answer";

  // Announced again (its start): the press was asked once.
  platform::NotificationCenter::defaultCenter().post(foundation::kKeepSetupNotification, QVariant());
  // The second installation proves that the announcement was handled. Only after that does an
  // unchanged keepLists show that the early press was used up by the first one.
  ASSERT_TRUE(testsupport::spinUntil([&] { return setUps.size() == 2; }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(keepLists.size(), 1u);
}

TEST_F(FeatureWindowsSafeboxTest, ThePasswordRequestAsksTheServerOnlyForTheSignedInAccountWithoutALocalKey) {
  // Another account: nothing is asked.
  askPassword(QStringLiteral("bob"), false);
  // No backup on the server ("status" 800): only logged.
  askPassword(alice(), true);
  EXPECT_FALSE(features()->enterPasswordWindow().wc);
  // Another status: nothing.
  emulator->respond({{"path", QStringLiteral("/user_service/v2/%1/keepbackup/").arg(userId())},
                     {"json", QJsonObject{{"status", 5}}}});
  // Each call checks by itself that exactly one request went out and that its answer was applied,
  // so an absent prompt here means the answer was judged, not that it was late.
  askPassword(alice(), true);
  EXPECT_FALSE(features()->enterPasswordWindow().wc);

  // A backup: the prompt with its record, and a right password opens nothing more.
  turnOnBackup();
  askPassword(alice(), true);
  ASSERT_TRUE(features()->enterPasswordWindow().wc);
  EXPECT_TRUE(features()->enterPasswordWindow().wc->isVisible());
  // One content request in total: the three earlier calls asked for none.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].second.backupKey.value(QStringLiteral("encrypted_key")).toString(), QStringLiteral("ENCRYPTED"));
  EXPECT_EQ(asked[0].second.backupKey.value(QStringLiteral("password_hash")).toString(), QStringLiteral("HASH"));
  EXPECT_EQ(asked[0].second.backupKey.value(QStringLiteral("last_create_time")).toLongLong(), 1700000000000LL);
  // This prompt has no success callback, whereas the one opened by onSafeboxNeedPassword has one
  // that shows the safe box.
  ASSERT_FALSE(asked[0].second.success);

  // With the safe-box key on this device the server is not asked.
  DataBaseManager::instance().getDBQueue()->inDatabase([](database::Connection& db) {
    // The backup is still on the server, so the missing request afterwards is due to the locally
    // stored key alone.
    ASSERT_TRUE(HashKey::setSafeboxHashKey(QString(64, QLatin1Char('a')), 17, 1700000000000.0, db));
  });
  askPassword(alice(), false);
  EXPECT_EQ(asked.size(), 1u);
}

}  // namespace
