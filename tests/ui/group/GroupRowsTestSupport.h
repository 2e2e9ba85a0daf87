#pragma once
// Fixture of the group row tests: the signed-in account of the room tests, an ordinary and an
// anonymous group, a chat view base standing in for the group view, and item services that keep
// what the builders hand to the bubble items.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <vector>

#include "ChatRoomTestSupport.h"
#include "TestSupport.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/settings/InAppSettingManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/group/GroupIMViewRows.h"

namespace grouptest {

inline QString json(const QJsonObject& o) {
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The base of the chat views (the rows' item delegate) with a fixed bubble width; counts table
// reloads.
class TestGroupView : public BaseMessageViewController {
 public:
  double imMessageItemGetMaxWidth(IMMessageItem*) override { return 500; }
  void reloadMessageTable() override { ++reloads; }
  int reloads = 0;
};

// What the group view answers the rows.
class TestContext : public GroupRowContext {
 public:
  explicit TestContext(TestGroupView& v) : view(v) {}
  BaseMessageViewController& baseView() override { return view; }
  QString senderId() const override { return view.senderId; }
  std::shared_ptr<GroupInfo> roomInfo() const override { return group; }
  QList<IMMessageUIModelPtr>& messages() override { return rows; }
  bool showBubbleColor() const override { return !group || group->type.value_or(0) != 1; }
  void checkIsBottomAndScrollToBottom(bool onlyWhenAtBottom) override { scrolls.push_back(onlyWhenAtBottom); }
  IMMessageItemDelegate* itemDelegate() override { return &view; }
  IMMessageTextItemDelegate* textItemDelegate() override { return &view; }

  TestGroupView& view;
  std::shared_ptr<GroupInfo> group;
  QList<IMMessageUIModelPtr> rows;
  std::vector<bool> scrolls;
};

// A plain item standing for the real one, so rows show that an item was made.
class KeptItem : public IMMessageItem {
 public:
  MessageItemView* mediaView() override { return nullptr; }
  QSizeF mediaViewDisplaySize() override { return {120, 80}; }
};

class GroupRowsTest : public roomtest::ChatRoomTest {
 protected:
  static constexpr qint64 kGroupId = 42;
  static inline const QString kAnonymousName = QStringLiteral("anonymous_fox");

  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    if (HasFatalFailure()) return;
    // The posts side list opens only in the tests about it.
    InAppSettingManager::setShowPostList(false);
    view = std::make_unique<TestGroupView>();
    context = std::make_unique<TestContext>(*view);
    useGroup(false);
    imrowitems::Services s;
    s.photoItem = [this](const imrowitems::PhotoItemValues& v) {
      photos.push_back(v);
      return std::make_shared<KeptItem>();
    };
    s.videoItem = [this](const imrowitems::VideoItemValues& v) {
      videos.push_back(v);
      return std::make_shared<KeptItem>();
    };
    s.voiceRecordItem = [this](const imrowitems::VoiceRecordItemValues& v) {
      voices.push_back(v);
      return std::make_shared<KeptItem>();
    };
    s.stickerItem = [this](const imrowitems::StickerItemValues& v) {
      stickers.push_back(v);
      return std::make_shared<KeptItem>();
    };
    s.contactItem = [this](const imrowitems::ContactItemValues& v) {
      contacts.push_back(v);
      return std::make_shared<KeptItem>();
    };
    s.conferenceCallItem = [this](const imrowitems::ConferenceCallItemValues& v) {
      calls.push_back(v);
      return std::make_shared<KeptItem>();
    };
    imrowitems::setServices(std::move(s));
    rows = std::make_unique<GroupIMViewRows>(*context);
  }
  void TearDown() override {
    rows.reset();
    context.reset();
    view.reset();
    imrowitems::setServices({});
    roomtest::ChatRoomTest::TearDown();
  }

  // An ordinary group (the user speaks as the login account) or an anonymous one (as its
  // anonymous name).
  void useGroup(bool anonymous) {
    auto g = std::make_shared<GroupInfo>();
    g->groupId = kGroupId;
    g->type = anonymous ? 1 : 0;
    g->relation = 1;
    g->anonymous_name = anonymous ? kAnonymousName : QString();
    context->group = g;
    view->senderId = anonymous ? kAnonymousName : accountName;
  }
  QString me() const { return view->senderId; }

  struct Rec {
    int kind = 0;
    QString sender;
    QJsonObject payload;
    double time = 1700000000;
    std::optional<double> serverTime;
    int status = 2;
    int fromDevice = 2;
    std::optional<qint64> globalId;
    QString rawText;  // used instead of the payload when set

    Rec& by(const QString& s) { return sender = s, *this; }
    Rec& with(const QJsonObject& p) { return payload = p, *this; }
    Rec& at(double t) { return time = t, *this; }
    Rec& atServer(std::optional<double> t) { return serverTime = t, *this; }
    Rec& status_(int s) { return status = s, *this; }
    Rec& sending() { return fromDevice = 1, status = 1, *this; }  // a text still being sent
    Rec& global(qint64 id) { return globalId = id, *this; }
    Rec& raw(const QString& t) { return rawText = t, *this; }
  };
  static Rec kind(int k) {
    Rec r;
    r.kind = k;
    return r;
  }
  // The record stored in the account's database, as a page load would give it.
  std::shared_ptr<GroupChat> add(const Rec& r) {
    auto c = std::make_shared<GroupChat>();
    c->setGroupID(static_cast<int>(kGroupId));
    c->messageType = r.kind;
    c->sender = r.sender.isNull() ? QStringLiteral("peer") : r.sender;
    c->setText(r.rawText.isNull() ? json(r.payload) : r.rawText);
    c->time = r.time;
    c->server_time = r.serverTime;
    c->sendStatus = r.status;
    c->fromDevice = r.fromDevice;
    c->global_id = r.globalId;
    c->readCount = 1;
    c->show = 1;
    EXPECT_TRUE(c->create());
    return c;
  }
  // A file of the account's media folder; its stored name.
  QString mediaFile(const QString& name, const QByteArray& data = QByteArrayLiteral("data")) {
    const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return name;
  }

  std::unique_ptr<TestGroupView> view;
  std::unique_ptr<TestContext> context;
  std::unique_ptr<GroupIMViewRows> rows;
  std::vector<imrowitems::PhotoItemValues> photos;
  std::vector<imrowitems::VideoItemValues> videos;
  std::vector<imrowitems::VoiceRecordItemValues> voices;
  std::vector<imrowitems::StickerItemValues> stickers;
  std::vector<imrowitems::ContactItemValues> contacts;
  std::vector<imrowitems::ConferenceCallItemValues> calls;
};

}  // namespace grouptest
