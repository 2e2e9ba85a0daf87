#pragma once
// Fixture of the broadcast chat view tests: the signed-in account of the room tests with one
// broadcast list (a tag of two members), its stored messages, and a view over that list made the
// way the opener makes it. Sends are recorded, never reach a servicer.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <mutex>
#include <vector>

#include "ChatRoomTestSupport.h"
#include "MessageRows.h"
#include "TestSupport.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/groups/BroadcastChat.h"
#include "core/rooms/Tag.h"
#include "ui/broadcast/BroadcastIMViewController.h"

namespace broadcasttest {

constexpr int kTagId = 21;
// Local times of stored messages: one a minute from here on.
constexpr double kFirstTime = 1'700'000'000;

// The sends handed to the web servicer, in order.
struct RecordedSends {
  std::mutex mutex;
  std::vector<std::pair<BroadcastChatPtr, TagPtr>> sends;
  size_t count() {
    std::lock_guard lock(mutex);
    return sends.size();
  }
  BroadcastChatPtr last() {
    std::lock_guard lock(mutex);
    return sends.empty() ? nullptr : sends.back().first;
  }
};

class BroadcastViewTest : public roomtest::ChatRoomTest {
 protected:
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    recorded = std::make_shared<RecordedSends>();
    BroadcastIMViewController::SendCalls calls;
    calls.sendMessageWithChat = [sends = recorded](const BroadcastChatPtr& record, const TagPtr& tag) {
      std::lock_guard lock(sends->mutex);
      sends->sends.emplace_back(record, tag);
    };
    BroadcastIMViewController::setSendCallsForTesting(calls);
    // The send cache of a started account.
    DNMRIMSystem::defaultIMSystem().setBroadcastCache(DNMRIMSystem::BroadcastCache());
  }
  void TearDown() override {
    view.reset();
    BroadcastIMViewController::setLater({});
    BroadcastIMViewController::setSendCallsForTesting({});
    DNMRIMSystem::defaultIMSystem().setBroadcastCache(std::nullopt);
    roomtest::ChatRoomTest::TearDown();
  }

  // The list row with `members` members.
  void addTag(int members = 2, const QString& name = QStringLiteral("Friends")) {
    inDB([&](database::Connection& db) {
      Tag tag;
      tag.tag_id = kTagId;
      tag.tag_name = name;
      tag.member_count = members;
      tag.status = Tag::kStatusSynced;
      ASSERT_TRUE(tag.createWithDB(db));
    });
  }
  TagPtr tag() {
    TagPtr found;
    inDB([&](database::Connection& db) { found = Tag::loadWithTagID(kTagId, db); });
    return found;
  }
  // A stored own message of this device, the n-th minute after kFirstTime; serverTime < 0: none.
  BroadcastChatPtr addMessage(int n, int kind = 0, const QJsonObject& payload = {}, int status = 2,
                              double serverTime = 0, int fromDevice = 1) {
    const QJsonObject body = payload.isEmpty() && kind == 0
                                 ? QJsonObject{{QStringLiteral("msg"), QStringLiteral("message %1").arg(n)}}
                                 : payload;
    auto row = messagerows::group<BroadcastChat>(kTagId)
                   .sender(accountName)
                   .kind(kind)
                   .text(QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)))
                   .status(status)
                   .readCount(1)
                   .fromDevice(fromDevice)
                   .time(kFirstTime + 60.0 * n);
    if (serverTime >= 0) row.serverTime(serverTime > 0 ? serverTime : kFirstTime + 60.0 * n);
    if (status >= 2 || kind != 0) row.globalId(5000 + n);
    BroadcastChatPtr chat = row.build();
    EXPECT_TRUE(chat->create());
    return chat;
  }
  BroadcastIMViewController& makeView(QSize size = QSize(700, 600)) {
    view = std::make_unique<BroadcastIMViewController>();
    view->roomInfo_ = tag();
    view->resize(size);
    return *view;
  }
  // Loads the view (as the opener does before showing it) and waits for its page.
  void loadView() {
    view->loadViewIfNeeded();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !view->loadPending(); }));
  }
  void showView() {
    loadView();
    view->show();
    ASSERT_TRUE(testsupport::spinUntil([&] { return view->goDownButton() != nullptr; }));
  }
  // The row ids of the rows, in order.
  std::vector<qint64> rowIds() const {
    std::vector<qint64> ids;
    for (const auto& row : view->messages) ids.push_back(row->tag ? row->tag->chatId().value_or(-1) : -1);
    return ids;
  }

  std::shared_ptr<RecordedSends> recorded;
  std::unique_ptr<BroadcastIMViewController> view;
};

}  // namespace broadcasttest
