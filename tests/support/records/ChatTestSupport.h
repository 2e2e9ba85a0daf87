#pragma once
// Fixture of the message-record tests: a signed-in account with its database and media folder,
// and a fake message hub and due-date list registered for the test's duration.
#include <QFile>
#include <QString>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "MessageRows.h"
#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace chattest {

struct FakeHub : MessageUpdateHub, DuedateMessageList {
  struct Post {
    std::shared_ptr<MessageProtocol> record;
    int type;
  };
  mutable std::mutex mutex;
  std::vector<Post> posts;
  std::vector<std::pair<std::shared_ptr<Announce>, int>> announcePosts;
  int readUpdates = 0;
  std::vector<std::shared_ptr<MessageProtocol>> queued;
  std::vector<std::shared_ptr<MessageProtocol>> duedated;

  void postMessageUpdateNotification(const std::shared_ptr<MessageProtocol>& record, int type) override {
    std::lock_guard lock(mutex);
    posts.push_back({record, type});
  }
  void postAnnounceUpdateNotification(const std::shared_ptr<Announce>& record, int type) override {
    std::lock_guard lock(mutex);
    announcePosts.emplace_back(record, type);
  }
  void postMessageReadUpdate() override {
    std::lock_guard lock(mutex);
    ++readUpdates;
  }
  void pushMessageNeedUpdateInQueue(const std::shared_ptr<MessageProtocol>& record) override {
    std::lock_guard lock(mutex);
    queued.push_back(record);
  }
  void autoDelete_AddDuedateMessage(const std::shared_ptr<MessageProtocol>& record) override {
    std::lock_guard lock(mutex);
    duedated.push_back(record);
  }
};

class ChatTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    hub = std::make_shared<FakeHub>();
    // The real hub registers itself once per process: put back what was there.
    previousHub = MessageHooks::messageUpdateHub();
    previousDuedates = MessageHooks::duedateMessageList();
    MessageHooks::setMessageUpdateHub(hub);
    MessageHooks::setDuedateMessageList(hub);
  }
  void TearDown() override {
    MessageHooks::setMessageUpdateHub(previousHub);
    MessageHooks::setDuedateMessageList(previousDuedates);
    recordtest::SignedInTest::TearDown();
  }

  // A stored message of the signed-in account's room 7.
  ChatPtr stored(int kind, const QString& payload, int sendStatus = 2) {
    return messagerows::chat(7)
        .sender(accountName)
        .kind(kind)
        .status(sendStatus)
        .readCount(0)
        .fromDevice(1)
        .time(1700000000.5)
        .text(payload)
        .store();
  }

  // A file in the account's media folder; its path.
  static QString mediaFile(const QString& name) {
    const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    return path;
  }

  // Every deletion queued so far has run on the media queue and reported back.
  static void drainMediaQueue() {
    DNMRMediaFileManager::instance().queue()->sync([] {});
    ASSERT_TRUE(testsupport::drain());
  }

  std::shared_ptr<FakeHub> hub;
  std::shared_ptr<MessageUpdateHub> previousHub;
  std::shared_ptr<DuedateMessageList> previousDuedates;
};

}  // namespace chattest
