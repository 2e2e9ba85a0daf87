// Keeping chat messages in the safe box as the application wires it for the one-to-one menu and
// the group view: the rule, keeping with the key at hand (stored, both notifications, "Saved
// Successfully"), the sync-password sheet for a backup, and the sync request without one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>

#include "EngineTestSupport.h"
#include "MessageRows.h"
#include "TestSupport.h"
#include "app/SafeBoxChatWiring.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/AlbumMedia.h"
#include "core/safebox/SafeBoxMessage.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatMessageMenu.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageMenu.h"
#include "ui/im/IMViewController.h"
#include "ui/safebox/EnterSafeBoxPasswordViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// Records alerts instead of showing them, so a test can wait on the list and no dialog has to be
// answered. The using-declaration keeps the other showAlert overloads visible, which overriding a
// single one would hide.
class AlertView : public DNMRAlertBaseViewController {
 public:
  using DNMRAlertBaseViewController::showAlert;
  void showAlert(const QString& message) override { alerts << message; }
  QStringList alerts;
};

ChatMessageSubject rowOf(const std::shared_ptr<MessageProtocol>& record) {
  auto row = std::make_shared<IMMessageUIModel>(record->sender, QString(), 0.0);
  row->tag = record;
  // A record without a type becomes -1, which keeps it apart from type 0, the text message. The
  // subject's second member stays null because this is a row and not an album photo.
  row->msgType = record->messageType.value_or(-1);
  return ChatMessageSubject{row, nullptr};
}

// The sheet sits inside a top-level window of its own, so it is found by searching the
// application's windows and not through the view. Hidden windows are skipped, so a closed sheet
// that still exists is not reported.
EnterSafeBoxPasswordViewController* openSheet() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<CustomTittleWindowController*>(top);
    if (!window || !window->isVisible()) continue;
    if (auto* sheet = qobject_cast<EnterSafeBoxPasswordViewController*>(window->contentViewController())) return sheet;
  }
  return nullptr;
}

// Installs the application's wiring on top of the engine fixture and records, in order, the names
// of the two notifications that keeping a message posts. Tests read them through postsNow() and
// use storeKey() to choose whether the key is at hand.
class SafeBoxChatWiringTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    app::installSafeBoxChat();
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const QString& name : {foundation::kKeepAddUploadNotification, foundation::kKeepDownloadFinishNotification}) {
      // The callback captures the fixture, so its token must be removed before the fixture is
      // destroyed. The lock lets a post arrive on another thread while the test reads the list.
      tokens.push_back(center.addObserver(name, {}, nullptr, [this, name](const platform::Notification&) {
        std::lock_guard lock(mutex);
        posts << name;
      }));
    }
  }
  void TearDown() override {
    // Observers go first, so nothing that runs during the drain can add to `posts`.
    for (auto token : tokens) platform::NotificationCenter::defaultCenter().removeObserver(token);
    testsupport::drain();
    // A sheet left open by this test would otherwise be found by openSheet() in the next one.
    if (EnterSafeBoxPasswordViewController* sheet = openSheet()) sheet->window()->close();
    ChatMessageMenu::setLater({});
    EngineTest::TearDown();
  }
  // Returns a copy taken under the lock, so the caller can compare it while further posts arrive.
  QStringList postsNow() {
    std::lock_guard lock(mutex);
    return posts;
  }
  // Puts a key in the database directly, without a password or the service. The 7 is the same
  // number as the hash_id of the backup used in the last test.
  static void storeKey() {
    DataBaseManager::instance().getDBQueue()->inDatabase([](database::Connection& db) {
      ASSERT_TRUE(HashKey::setSafeboxHashKey(QString(64, QChar('a')), 7, 1700000000.0, db));
    });
  }
  QString userId() const { return QString::number(LoginManager::instance().user_id()); }

  std::vector<platform::NotificationCenter::ObserverToken> tokens;
  std::mutex mutex;
  QStringList posts;
};

TEST_F(SafeBoxChatWiringTest, MenuRuleKeepsSentMessagesOnly) {
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  // Forty days back, 40 * 86400 = 3456000 seconds, which the rule treats as expired for a message
  // that lacks its file.
  const double old = now - 40 * 86400;
  struct Case {
    const char* what;
    std::shared_ptr<MessageProtocol> record;
    bool keep;
  };
  qint64 gid = 7000;
  // A time of 0 means now, and the same value goes into the local and the server time. The counter
  // is raised before use, so the first record gets global id 7001 and no two records share one.
  auto stored = [&](int kind, const QJsonObject& payload, double time = 0) {
    return messagerows::chat(2)
        .kind(kind)
        .sender("bob")
        .globalId(++gid)
        .show(1)
        .time(time ? time : now)
        .serverTime(time ? time : now)
        .text(MiscUtil::dictionaryToString(payload))
        .store();
  };
  // Refused cases differ from kept ones in one respect where possible: the two expired images
  // differ in image_path, and the read-to-delete text in its delete time. The sending text has no
  // global id and status 1. The last record is built but not stored, so the database holds nothing
  // for it.
  const std::vector<Case> cases = {
      {"text", stored(0, {{"msg", "hi"}}), true},
      {"image", stored(2, {{"image_path", "a.jpg"}}), true},
      {"voice", stored(3, {{"voice_path", "a.m4a"}}), true},
      {"video", stored(6, {{"video_path", "a.mp4"}, {"thumb_path", "a.jpg"}}), true},
      {"file", stored(8, {{"file_path", "a.pdf"}, {"file_name", "a.pdf"}}), true},
      {"sticker", stored(33, {{"stickerId", "s"}}), false},
      {"sending", messagerows::chat(2).kind(0).sender("alice").status(1).time(now).text("{\"msg\":\"x\"}").store(),
       false},
      {"read-to-delete",
       messagerows::chat(2)
           .kind(0)
           .sender("bob")
           .globalId(++gid)
           .show(1)
           .time(now)
           .readToDeleteTime(30)
           .text("{\"msg\":\"x\"}")
           .store(),
       false},
      {"expired without file", stored(2, {{"image_key", "k"}}, old), false},
      {"expired with its file", stored(2, {{"image_key", "k"}, {"image_path", "b.jpg"}}, old), true},
      {"deleted meanwhile", messagerows::chat(2).kind(0).sender("bob").globalId(++gid).time(now).text("{}").build(),
       false},
  };
  IMViewController vc;
  const chatmenu::Hooks& menu = ChatMessageMenu::later();
  // The hooks come from installSafeBoxChat() in SetUp. They are asserted first because calling an
  // empty one would throw and end the test without saying which was missing.
  ASSERT_TRUE(menu.canKeepMessage);
  ASSERT_TRUE(menu.keepMessageByChat);
  GroupIMViewController group;
  for (const Case& c : cases) {
    EXPECT_EQ(menu.canKeepMessage(vc, rowOf(c.record)), c.keep) << c.what;
    // A group view without an anonymous group asks the same rule.
    EXPECT_EQ(group.messageMenu().allows(chatmenu::Entry::SafeBox, rowOf(c.record)), c.keep) << c.what;
  }

  // An album photo is judged without a row and without having been stored. Type 2, the image type
  // of the table above, may be kept, type 0 may not, and a subject with neither row nor photo is
  // refused.
  auto photo = std::make_shared<AlbumMedia>();
  photo->messageType = 2;
  photo->global_id = ++gid;
  photo->time = now;
  EXPECT_TRUE(app::safeboxchat::canKeepMessage(ChatMessageSubject{nullptr, photo}));
  photo->messageType = 0;
  EXPECT_FALSE(app::safeboxchat::canKeepMessage(ChatMessageSubject{nullptr, photo}));
  EXPECT_FALSE(app::safeboxchat::canKeepMessage(ChatMessageSubject{}));
}

TEST_F(SafeBoxChatWiringTest, WithTheKeyTheMessageIsKeptAndAnnounced) {
  // The key has to be in place before the call, since its presence decides between keeping at once
  // and asking the service about a backup.
  storeKey();
  const auto record = messagerows::chat(2)
                          .kind(0)
                          .sender("bob")
                          .globalId(8101)
                          .time(platform::NetworkClock::sharedNetworkClock().now())
                          .text("{\"msg\":\"keep me\"}")
                          .store();
  AlertView view;
  app::safeboxchat::keepMessageByChat(view, rowOf(record));
  // Keeping finishes later than the call returns, so the test waits for the alert. Both
  // notifications must have been posted by then, upload first, because they are compared straight
  // afterwards.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view.alerts.isEmpty(); }, 10000));
  EXPECT_EQ(view.alerts, QStringList{"Saved Successfully"});
  EXPECT_EQ(postsNow(),
            (QStringList{foundation::kKeepAddUploadNotification, foundation::kKeepDownloadFinishNotification}));
  // One record with the original global id and the text taken out of its JSON shows that the
  // message itself was stored, not just announced.
  const QList<SafeBoxMessagePtr> items = SafeBoxMessage::listAll();
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0]->global_id, 8101);
  EXPECT_EQ(items[0]->getMessageString(), "keep me");
  // No sheet and no backup asked for.
  EXPECT_FALSE(openSheet());
  EXPECT_TRUE(emulator->lastRequest(QStringLiteral("/user_service/v2/%1/keepbackup").arg(userId())).isEmpty());
}

TEST_F(SafeBoxChatWiringTest, WithoutTheKeyABackupOpensTheSheetAndNoBackupAsksForSync) {
  const auto record = messagerows::chat(2)
                          .kind(0)
                          .sender("bob")
                          .globalId(8102)
                          .time(platform::NetworkClock::sharedNetworkClock().now())
                          .text("{\"msg\":\"later\"}")
                          .store();
  // The same view serves both halves of the test, so its alerts add up: the sync request is number
  // 0 and the later success number 1.
  AlertView view;

  // No backup on the server: the user is asked to turn sync on; nothing is kept.
  app::safeboxchat::keepMessageByChat(view, rowOf(record));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view.alerts.isEmpty(); }, 10000));
  EXPECT_TRUE(view.alerts[0].startsWith("To continue using Safe Box")) << view.alerts[0].toStdString();
  // The text has a placeholder, which must have been filled in before it is shown.
  EXPECT_FALSE(view.alerts[0].contains("%@"));
  EXPECT_FALSE(openSheet());

  // A backup: the sheet opens with it, and its success keeps the message.
  emulator->control(
      QStringLiteral("safebox.setBackup"),
      {{"userId", userId()},
       {"backup",
        QJsonObject{{"encrypted_key", "ENC"}, {"password_hash", "PH"}, {"hash_id", 7}, {"last_create_time", 5}}}});
  // The same record can be tried again because the first attempt kept nothing.
  app::safeboxchat::keepMessageByChat(view, rowOf(record));
  ASSERT_TRUE(testsupport::spinUntil([] { return openSheet() != nullptr; }, 10000));
  EnterSafeBoxPasswordViewController* sheet = openSheet();
  // The sheet asks for the existing password and carries the two values set in the backup above,
  // "ENC" and "PH".
  EXPECT_EQ(sheet->type, EnterSafeBoxPasswordViewController::kTypePassword);
  EXPECT_EQ(sheet->encryptedKey, "ENC");
  EXPECT_EQ(sheet->passwordHash, "PH");
  // Opening the sheet is not yet keeping: nothing is stored or posted until its success callback
  // runs.
  EXPECT_TRUE(SafeBoxMessage::listAll().isEmpty());
  EXPECT_TRUE(postsNow().isEmpty());
  testsupport::saveSnapshot(sheet->window(), QStringLiteral("safebox-chat-keep-password-sheet"));

  // The sheet restores the key, then calls its success.
  storeKey();
  ASSERT_TRUE(sheet->successCallback);
  // No password is typed. The test stores the key itself and calls the callback, which resumes
  // keeping the message that opened the sheet.
  sheet->successCallback();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.alerts.size() == 2; }, 10000));
  EXPECT_EQ(view.alerts[1], "Saved Successfully");
  EXPECT_EQ(SafeBoxMessage::listAll().size(), 1);
  // Two posts for a single keep, the same number as when the key was there from the start.
  EXPECT_EQ(postsNow().size(), 2);
}

}  // namespace
