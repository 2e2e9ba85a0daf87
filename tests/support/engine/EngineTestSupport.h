#pragma once
// Shared fixture of the engine tests: the emulator, accounts on it and on this computer (token,
// device, user id in a keychain file of the test's own), a signed-in account with its keyed
// database, and servicers and areas that record what the engine asks of them.
#include <QDir>
#include <QFile>
#include <QStringList>
#include <mutex>

#include "ApiTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/engine/DNMRIMServicerProtocol.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/GetMessageResult.h"
#include "core/engine/MessageBoxReceiver.h"
#include "core/engine/SocketServicerSeams.h"
#include "core/groups/GroupInfo.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"

namespace enginetest {

// A thread-safe journal of what happened, in order.
class Journal {
 public:
  void add(const QString& entry) {
    std::lock_guard lock(mutex_);
    entries_ << entry;
  }
  QStringList entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }
  int count(const QString& entry) const { return entries().count(entry); }

 private:
  mutable std::mutex mutex_;
  QStringList entries_;
};

// A servicer that writes "<kind> launch <account> <token>" and "<kind> terminate <account>".
class RecordingServicer : public DNMRIMServicerProtocol,
                          public engine::ServicerEmailSetting,
                          public engine::ServicerPreProcessing {
 public:
  RecordingServicer(QString kind, std::shared_ptr<Journal> journal) : kind_(std::move(kind)), journal_(journal) {}
  void launchSchedule() override {
    journal_->add(QStringLiteral("%1 launch %2 %3 %4 %5")
                      .arg(kind_, userName(), token())
                      .arg(user_id())
                      .arg(uuid().isEmpty() ? QStringLiteral("-") : uuid()));
    if (onLaunch) onLaunch();
  }
  void terminateSchedule() override { journal_->add(QStringLiteral("%1 terminate %2").arg(kind_, userName())); }
  void setEmail(const QString& email) override { journal_->add(QStringLiteral("%1 email %2").arg(kind_, email)); }
  void preProcess() override { journal_->add(QStringLiteral("%1 preProcess").arg(kind_)); }

  // Called at the end of each launch.
  std::function<void()> onLaunch;

 private:
  QString kind_;
  std::shared_ptr<Journal> journal_;
};

// A receive servicer that takes every page (unless told to refuse) and records the sequence ids
// it was handed, in a table of the account's database, inside the fetch's unit of work.
// It also records the read receipts the web socket hands it.
class RecordingReceiver : public DNMRIMServicerProtocol,
                          public engine::MessageBoxReceiver,
                          public engine::SocketReadReceipts {
 public:
  explicit RecordingReceiver(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  void launchSchedule() override {}
  void terminateSchedule() override {}

  std::atomic<bool> refuse{false};
  // Called inside each page's unit of work before it is recorded (tests that stop the process).
  std::function<void(const engine::FetchedPage&)> beforeRecord;
  // Called inside each page's unit of work with its handle, before it is recorded; false refuses
  // the page (tests of the order of pages and positions).
  std::function<bool(const engine::FetchedPage&, database::Connection&)> inUnit;
  // Called when a page is decrypted ahead of its unit of work, off the write queue.
  std::function<void(const engine::FetchedPage&, const QString& topic)> onPrepare;

  void preparePage(const engine::FetchedPage& page, const QString& topic) override {
    if (onPrepare) onPrepare(page, topic);
  }

  bool patchReceive_receiveMessageBox(const engine::FetchedPage& p, const QString& t,
                                      database::Connection& db) override {
    return take("messageBox", p, t, db);
  }
  bool patchReceive_receiveChatRoomMessageBox(const engine::FetchedPage& p, const QString& t,
                                              database::Connection& db) override {
    return take("chatRoom", p, t, db);
  }
  bool patchReceive_receiveAnnouncement(const engine::FetchedPage& p, const QString& t,
                                        database::Connection& db) override {
    return take("announcement", p, t, db);
  }
  bool patchReceive_receiveBotBroadcast(const engine::FetchedPage& p, const QString& t,
                                        database::Connection& db) override {
    return take("botBroadcast", p, t, db);
  }
  bool patchReceive_receiveSecretbaseMessage(const engine::FetchedPage& p, const QString& t,
                                             database::Connection& db) override {
    return take("secretBase", p, t, db);
  }
  bool patchReceive_receiveAnonymousChatRoomMessageBox(const engine::FetchedPage& p, const QString& t,
                                                       database::Connection& db) override {
    return take("anonymous", p, t, db);
  }

  void processMessage_syncReadCountByTime(double readTime, const QString& receiver, bool notifyUpdate) override {
    journal_->add(QStringLiteral("read sync %1 %2 %3").arg(readTime, 0, 'f', 3).arg(receiver).arg(notifyUpdate));
  }
  void processMessage_processRceiveReadTime(double readTime, const QString& sender) override {
    journal_->add(QStringLiteral("read by %1 %2").arg(sender).arg(readTime, 0, 'f', 3));
  }
  void processGroupMessage_processRceiveReadTime(double readTime, const QString& sender, qint64 groupId) override {
    journal_->add(QStringLiteral("group read by %1 %2 %3").arg(sender).arg(groupId).arg(readTime, 0, 'f', 3));
  }
  void processGroupMessage_processBurnMsgRceiveReadTime(double readTime, qint64 groupId,
                                                        const QString& anonyousName) override {
    journal_->add(QStringLiteral("group burn %1 %2 %3").arg(groupId).arg(anonyousName).arg(readTime, 0, 'f', 3));
  }
  void processGroupMessage_syncReadCountByTime(double readTime, qint64 groupId, bool notifyUpdate,
                                               const QString& anonyousName) override {
    journal_->add(QStringLiteral("group read sync %1 %2 %3 %4")
                      .arg(groupId)
                      .arg(anonyousName)
                      .arg(notifyUpdate)
                      .arg(readTime, 0, 'f', 3));
  }

  // The (topic, sequence id) pairs stored so far, from the account's database.
  static QList<QPair<QString, qint64>> stored(const QString& account);

 private:
  bool take(const char* route, const engine::FetchedPage& page, const QString& topic, database::Connection& db);
  std::shared_ptr<Journal> journal_;
};

// A retained-message servicer that records what the web socket asks of it.
class RecordingRetained : public DNMRIMServicerProtocol, public engine::SocketRetainedMessages {
 public:
  explicit RecordingRetained(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  void launchSchedule() override {}
  void terminateSchedule() override {}
  void checkAnnounceAndRemoteControl() override { journal_->add(QStringLiteral("retained check")); }
  void getChatRoomMemberListAndUpdateByObject(const std::shared_ptr<GroupInfo>& group) override {
    journal_->add(QStringLiteral("retained members %1").arg(group && group->groupId ? *group->groupId : -1));
  }
  void remoteControl_getPersonalRemoteControl() override { journal_->add(QStringLiteral("retained remote control")); }

 private:
  std::shared_ptr<Journal> journal_;
};

class EngineTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static QString tokenOf(const QString& account) { return account + QStringLiteral("-login-token"); }
  static QString uuidOf(const QString& account) { return account + QStringLiteral("-device-uuid"); }
  // The account on the service and on this computer.
  void addAccount(const QString& account);
  static void signIn(const QString& account);
  // Signs the account in with a recording receiver, its engine fetching through the new-message
  // check.
  void fetchByNewMessageCheckAs(const QString& account);
  // Starts the account's engine and waits until its first fetch cycle is over.
  static std::shared_ptr<DNMRIMWebServicer> startEngineUntilIdle(const QString& account);
  // Waits until the network is quiet and the servicer's fetch cycle is over.
  static bool waitFetchIdle(DNMRIMWebServicer& web, int timeoutMs = 30000);
  // Registers a recording receiver as every account's receive servicer; answers the last one made.
  std::shared_ptr<RecordingReceiver> useRecordingReceiver();
  // Gives accounts started from now on the real web-socket servicer (tests have none by default).
  void useWebSocket();
  // Registers a recording retained-message servicer for every account.
  void useRecordingRetained();
  // The receiver made for the account's servicers (null before the account started).
  std::shared_ptr<RecordingReceiver> receiver() const;

  std::shared_ptr<Journal> journal = std::make_shared<Journal>();

 private:
  std::shared_ptr<std::shared_ptr<RecordingReceiver>> lastReceiver_ =
      std::make_shared<std::shared_ptr<RecordingReceiver>>();
};

}  // namespace enginetest
