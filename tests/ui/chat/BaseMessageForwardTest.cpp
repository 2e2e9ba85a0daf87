// The chat base's contact card, choosers, forward hand-over and direct re-send.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMutex>
#include <QTest>
#include <QThread>

#include "ChatRoomTestSupport.h"
#include "TestSupport.h"
#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"
#include "platform/NetworkClock.h"
#include "ui/cells/IMMessagePhotoItem.h"
#include "ui/chat/BaseMessageForward.h"
#include "ui/chat/BaseMessageForwardMode.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatMessageSubject.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

using forwarding::ContactCardRequest;
using forwarding::ForwardInfo;
using forwarding::ResendCall;

namespace {

ContactPtr person(const QString& name) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = name;
  contact->displayName = name;
  return contact;
}

QJsonObject member(const QString& name, int position, double banExpired = 0) {
  return {{"userName", name}, {"position", position}, {"banExpiredTime", banExpired}};
}

GroupInfoPtr groupWith(const QJsonArray& members, qint64 type = 0, const QString& anonymousName = QString()) {
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 5;
  group->type = type;
  group->anonymous_name = anonymousName;
  group->memberList = QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact));
  return group;
}

std::shared_ptr<MessageProtocol> record(bool group, int type, const QString& payload, const QString& sender = "sam",
                                        int room = 5) {
  std::shared_ptr<MessageProtocol> message;
  if (group) {
    message = std::make_shared<GroupChat>();
  } else {
    message = std::make_shared<Chat>();
  }
  message->messageType = type;
  message->sender = sender;
  message->chatroomId = room;
  message->setText(payload);
  return message;
}

std::shared_ptr<AlbumMedia> photo(const QString& payload, bool group, const QString& sender = "sam") {
  auto media = std::make_shared<AlbumMedia>();
  media->messageType = 2;
  media->sender = sender;
  media->chatroomId = 5;
  media->setIsGroup(group);
  media->setText(payload);
  return media;
}

class BaseMessageForwardTest : public roomtest::ChatRoomTest {
 protected:
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    view = std::make_unique<BaseMessageViewController>();
  }
  void TearDown() override {
    view.reset();
    BaseMessageForward::setServices({});
    BaseMessageForward::setResendPerformerForTesting({});
    BaseMessageForward::setAnonymousGroupCheckForTesting({});
    testsupport::drain();
    roomtest::ChatRoomTest::TearDown();
  }
  ChooseContactViewController* contentOf(QWidget* window) {
    auto* custom = qobject_cast<CustomTittleWindowController*>(window);
    return custom ? qobject_cast<ChooseContactViewController*>(custom->contentViewController()) : nullptr;
  }
  std::unique_ptr<BaseMessageViewController> view;
};

TEST_F(BaseMessageForwardTest, ContactCardAdminViewFollowsBothPositions) {
  const QString me = accountName;
  const QJsonArray members{member(me, 9), member("owner", 11), member("admin", 10), member("banned", 0, 1800000000),
                           member("plain", 0)};
  struct Case {
    const char* name;
    ContactPtr contact;
    GroupInfoPtr group;
    bool admin;
    std::optional<bool> banned;
    std::optional<bool> markedAdmin;
  };
  const Case cases[] = {
      {"no group", person("plain"), nullptr, false, {}, {}},
      {"bot", person("@bot"), groupWith(members), false, {}, {}},
      {"the owner", person("owner"), groupWith(members), false, {}, {}},
      {"another admin", person("admin"), groupWith(members), true, false, true},
      {"a banned member", person("banned"), groupWith(members), true, true, false},
      {"not in the member list", person("stranger"), groupWith(members), true, {}, {}},
      {"viewer without rights", person("plain"), groupWith({member(me, 0), member("plain", 0)}), false, {}, {}},
      // In an anonymous group the viewer is known by the anonymous name only.
      {"anonymous, by account name", person("plain"), groupWith(members, 1, "ghost"), false, {}, {}},
      {"anonymous, by anonymous name", person("plain"),
       groupWith({member("ghost", 11), member("plain", 0)}, 1, "ghost"), true, false, false},
  };
  for (const Case& c : cases) {
    const std::optional<ContactCardRequest> request = forwarding::contactCardRequest(c.contact, 3, c.group, me, true);
    ASSERT_TRUE(request) << c.name;
    EXPECT_EQ(request->viewAsGroupAdmin, c.admin) << c.name;
    EXPECT_EQ(request->viewShowRemoveUser, c.admin) << c.name;
    EXPECT_EQ(request->selectContactIsBanned, c.banned) << c.name;
    EXPECT_EQ(request->selectContactIsAdmin, c.markedAdmin) << c.name;
    EXPECT_EQ(request->reason, 3);
  }
  EXPECT_FALSE(forwarding::contactCardRequest(nullptr, 0, nullptr, me, false));
  EXPECT_FALSE(forwarding::contactCardRequest(person(me), 0, groupWith(members), me, false));
}

TEST_F(BaseMessageForwardTest, ContactCardOpensOneWindowWithTheRegisteredContent) {
  // Without a registered card nothing opens.
  view->showContactInfo(person("plain"), 8, nullptr);
  EXPECT_FALSE(view->editContactWindowController);

  QList<ContactCardRequest> requests;
  forwarding::Services services;
  services.editContactViewController = [&](const ContactCardRequest& request) {
    requests << request;
    return new QLabel(request.contact->accountName);
  };
  BaseMessageForward::setServices(services);
  view->showContactInfo(person(accountName), 8, nullptr);  // one's own: nothing
  EXPECT_TRUE(requests.isEmpty());

  const QJsonArray members{member(accountName, 10), member("plain", 0)};
  view->showContactInfo(person("plain"), 8, groupWith(members));
  ASSERT_EQ(requests.size(), 1);
  EXPECT_TRUE(requests[0].viewAsGroupAdmin);
  EXPECT_EQ(requests[0].groupDelegate.data(), view.get());
  QPointer<QWidget> window = view->editContactWindowController;
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Contact Info"));
  view->baseForward().showContactInfo(person("other"), 2);
  EXPECT_EQ(view->editContactWindowController.data(), window.data());
  EXPECT_FALSE(requests[1].viewAsGroupAdmin);
  EXPECT_EQ(requests[1].reason, 2);

  view->baseForward().closeContactInfoCard();
  EXPECT_FALSE(view->editContactWindowController);
}

TEST_F(BaseMessageForwardTest, ContactChooserIsReusedAndHandsOverContactsOnly) {
  QStringList first, second;
  view->showContactChooseViewControllerAndCallback([&](const QList<ContactPtr>& contacts) {
    for (const auto& c : contacts) first << c->accountName;
  });
  QPointer<CustomTittleWindowController> window = view->chooseContactWindowController;
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Choose Contacts"));
  ChooseContactViewController* chooser = contentOf(window);
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->chooseType, choose::kChooseTypeContactsOnly);
  EXPECT_EQ(view->chooseContactViewController.data(), chooser);

  view->showContactChooseViewControllerAndCallback([&](const QList<ContactPtr>& contacts) {
    for (const auto& c : contacts) second << c->accountName;
  });
  EXPECT_EQ(view->chooseContactWindowController.data(), window.data());
  chooser->selectedContactsAddObj(person("ann"));
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 3;
  chooser->selectedContactsAddObj(group);
  chooser->okBtnAction();
  EXPECT_TRUE(first.isEmpty());
  EXPECT_EQ(second, (QStringList{"ann"}));
  EXPECT_FALSE(view->chooseContactWindowController);
}

TEST_F(BaseMessageForwardTest, ForwardChooserAnswersWithTheSourceOptionOrNo) {
  struct Answer {
    QStringList targets;
    bool source = false;
    int calls = 0;
  };
  for (const bool option : {true, false}) {
    Answer answer;
    view->showForwardChooseViewControllerWithSBContact(true, option, [&](const QList<choose::Entry>& targets, bool s) {
      for (const auto& t : targets) answer.targets << choose::contactOf(t)->accountName;
      answer.source = s;
      ++answer.calls;
    });
    CustomTittleWindowController* window = view->chooseForwardWindowController();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Forward To"));
    ChooseContactViewController* chooser = view->baseForward().chooseForwardViewController();
    ASSERT_EQ(contentOf(window), chooser);
    EXPECT_EQ(chooser->chooseType, choose::kChooseTypeAll);
    EXPECT_TRUE(chooser->showSBcontact);
    EXPECT_EQ(chooser->showOptionView, option);
    EXPECT_EQ(chooser->customOptionViewTitle, QStringLiteral("Show message source"));
    chooser->selectedContactsAddObj(person("ann"));
    chooser->okBtnAction();
    EXPECT_EQ(answer.calls, 1) << option;
    EXPECT_EQ(answer.targets, (QStringList{"ann"}));
    // The check box starts on (never stored); without the strip the answer is no.
    EXPECT_EQ(answer.source, option);
    EXPECT_FALSE(view->chooseForwardWindowController());
  }
  // The form without the option is the same with the strip hidden.
  view->baseForward().showForwardChooseViewControllerWithSBContact(false, [](const QList<choose::Entry>&, bool) {});
  EXPECT_FALSE(view->baseForward().chooseForwardViewController()->showOptionView);
  EXPECT_FALSE(view->baseForward().chooseForwardViewController()->showSBcontact);
}

TEST_F(BaseMessageForwardTest, ForwardButtonHandsTheMessagesToTheForwardingModel) {
  const auto chat = record(false, 0, R"({"msg":"hi"})");
  view->onForwardButton({person("ann")}, true, {forwarding::Message(chat)});  // nothing registered: logged only

  struct Call {
    QStringList targets;
    bool source;
    int messages;
  };
  QList<Call> calls;
  forwarding::Services services;
  services.forwardMessages = [&](BaseMessageViewController& base, const QList<choose::Entry>& targets, bool source,
                                 const QList<forwarding::Message>& messages) {
    EXPECT_EQ(&base, view.get());
    Call call{{}, source, static_cast<int>(messages.size())};
    for (const auto& t : targets) {
      call.targets << (choose::contactOf(t) ? choose::contactOf(t)->accountName : QStringLiteral("group"));
    }
    calls << call;
  };
  BaseMessageForward::setServices(services);
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 4;
  view->onForwardButton({person("ann"), group}, true, {forwarding::Message(chat), forwarding::Message(chat)});
  view->baseForward().onForwardButton({person("bo")}, chat);
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[0].targets, (QStringList{"ann", "group"}));
  EXPECT_TRUE(calls[0].source);
  EXPECT_EQ(calls[0].messages, 2);
  EXPECT_FALSE(calls[1].source);
  EXPECT_EQ(calls[1].messages, 1);
}

TEST_F(BaseMessageForwardTest, OnlyImageVoiceVideoAndFileCarryFiles) {
  for (int type = -1; type < 1000; ++type) {
    const bool expected = type == 2 || type == 3 || type == 6 || type == 8;
    EXPECT_EQ(BaseMessageForward::isMessageTypeWithFile(type), expected) << type;
  }
}

// What forward mode ticks, the same rule for one-to-one and group records: media files within
// 30 calendar days, any other kind at any age, a photo row only once its picture is loaded.
TEST_F(BaseMessageForwardTest, ForwardTicksMediaWithinTheRetentionPeriodAndLoadedPhotosOnly) {
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  const auto rowOf = [](const std::shared_ptr<MessageProtocol>& message, std::shared_ptr<IMMessageItem> item) {
    auto row = std::make_shared<IMMessageUIModel>(message->sender, QString(), message->time.value_or(0));
    row->tag = message;
    row->msgType = message->messageType.value_or(-1);
    row->item = std::move(item);
    return row;
  };
  const auto photoItem = [](bool loaded) {
    auto item = std::make_shared<IMMessagePhotoItem>();
    if (loaded) item->setImage(QImage(2, 2, QImage::Format_RGB32));
    return item;
  };
  struct Case {
    const char* name;
    int type;
    double age;
    std::optional<bool> pictureLoaded;  // a photo row's bubble; none: no bubble
    bool ticked;
  };
  const Case cases[] = {
      {"file 31 days old", 8, 31 * 86400.0, std::nullopt, false},
      {"file 30 days old", 8, 30 * 86400.0, std::nullopt, true},
      {"voice 31 days old", 3, 31 * 86400.0, std::nullopt, false},
      {"video 31 days old", 6, 31 * 86400.0, std::nullopt, false},
      {"text a year old", 0, 365 * 86400.0, std::nullopt, true},
      {"photo loaded", 2, 60, true, true},
      {"photo not loaded", 2, 60, false, false},
      {"photo loaded but 31 days old", 2, 31 * 86400.0, true, false},
  };
  for (const bool group : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(group ? "group: " : "one-to-one: ") + c.name);
      const auto message = record(group, c.type, QStringLiteral("{}"));
      message->time = now - c.age;
      const auto item = c.pictureLoaded ? photoItem(*c.pictureLoaded) : nullptr;
      EXPECT_EQ(chatforward::mayForward(ChatMessageSubject{rowOf(message, item), nullptr}), c.ticked);
    }
    SCOPED_TRACE(group ? "group" : "one-to-one");
    auto albumPhoto = photo(QStringLiteral("{}"), group);
    albumPhoto->time = now - 31 * 86400.0;
    EXPECT_FALSE(chatforward::mayForward(ChatMessageSubject{nullptr, albumPhoto}));
    albumPhoto->time = now - 86400.0;
    EXPECT_TRUE(chatforward::mayForward(ChatMessageSubject{nullptr, albumPhoto}));
  }
  // A row without a record (a tip) and no subject at all.
  EXPECT_FALSE(chatforward::mayForward(
      ChatMessageSubject{std::make_shared<IMMessageUIModel>(QStringLiteral("sam"), QString(), now), nullptr}));
  EXPECT_FALSE(chatforward::mayForward(ChatMessageSubject{}));
}

TEST_F(BaseMessageForwardTest, ResendCallsByKindWithTheSourceTheOptionAllows) {
  const QString media = R"({"image_key":"k@v2","thumb_key":"t@v2"})";
  const auto noAnonymous = [](qint64) { return false; };
  struct Case {
    int type;
    QString payload;
    std::optional<int> status;
    bool sent;
  };
  const Case cases[] = {
      {0, R"({"msg":"hello"})", std::nullopt, true},
      {2, media, 2, true},
      {3, media, 1, true},
      {6, media, 3, true},
      {8, media, 1, true},
      {34, R"({"user_name":"carl"})", std::nullopt, true},
      {12, "{}", std::nullopt, false},  // a sticker
      {1, "{}", std::nullopt, false},   // a call record
  };
  for (const Case& c : cases) {
    const std::optional<ResendCall> call =
        forwarding::resendCall({record(false, c.type, c.payload), "ann", {}}, false, noAnonymous);
    ASSERT_EQ(call.has_value(), c.sent) << c.type;
    if (!call) continue;
    EXPECT_EQ(call->messageType, c.type);
    EXPECT_EQ(call->sendStatus, c.status) << c.type;
    EXPECT_EQ(call->forwardFrom, c.type == 34 ? QString() : QStringLiteral("*")) << c.type;
  }
  EXPECT_EQ(forwarding::resendCall({record(false, 0, R"({"msg":"hello"})"), "ann", {}}, false, noAnonymous)->text,
            QStringLiteral("hello"));
  EXPECT_EQ(forwarding::resendCall({record(false, 2, media), "ann", {}}, false, noAnonymous)
                ->mediaInfo.value("image_key")
                .toString(),
            QStringLiteral("k@v2"));
  EXPECT_EQ(
      forwarding::resendCall({record(true, 34, R"({"user_name":"carl"})"), {}, 9}, true, noAnonymous)->contactUserName,
      QStringLiteral("carl"));

  // With the option on, the sender is named unless the message comes from an anonymous group.
  const auto anonymousFive = [](qint64 id) { return id == 5; };
  EXPECT_EQ(forwarding::resendCall({record(false, 0, "{}"), "ann", {}}, true, anonymousFive)->forwardFrom, "sam");
  EXPECT_EQ(forwarding::resendCall({record(true, 0, "{}"), "ann", {}}, true, anonymousFive)->forwardFrom, "*");
  EXPECT_EQ(forwarding::resendCall({record(true, 0, "{}", "sam", 6), "ann", {}}, true, anonymousFive)->forwardFrom,
            "sam");

  // Albums: photos whose payload does not parse are left out; the first photo decides the source.
  const QList<std::shared_ptr<AlbumMedia>> fromGroup{photo(media, true), photo("not json", true),
                                                     photo(media, true, "other")};
  std::optional<ResendCall> album = forwarding::resendCall({fromGroup, "ann", {}}, true, anonymousFive);
  ASSERT_TRUE(album);
  EXPECT_EQ(album->messageType, 9);
  EXPECT_EQ(album->sendStatus, 2);
  EXPECT_EQ(album->mediaInfos.size(), 2);
  EXPECT_EQ(album->forwardFrom, "*");
  album = forwarding::resendCall(
      {QList<std::shared_ptr<AlbumMedia>>{photo(media, false), photo(media, true, "x")}, "ann", {}}, true,
      anonymousFive);
  EXPECT_EQ(album->forwardFrom, "sam");
  album = forwarding::resendCall({QList<std::shared_ptr<AlbumMedia>>{photo(media, false)}, "ann", {}}, false,
                                 anonymousFive);
  EXPECT_EQ(album->forwardFrom, "*");
  EXPECT_EQ(forwarding::resendCall({QList<std::shared_ptr<AlbumMedia>>{}, "ann", {}}, true, anonymousFive)->forwardFrom,
            "*");
}

TEST_F(BaseMessageForwardTest, DirectResendGoesToAccountsOrGroupsInOrderOffTheGuiThread) {
  QMutex mutex;
  QStringList sent;
  bool onGuiThread = false;
  QThread* gui = QThread::currentThread();
  BaseMessageForward::setResendPerformerForTesting(
      [&](const ResendCall& call, const QString& accountName, std::optional<qint64> groupId) {
        const QMutexLocker lock(&mutex);
        onGuiThread = onGuiThread || QThread::currentThread() == gui;
        sent << QStringLiteral("%1:%2:%3:%4")
                    .arg(accountName.isEmpty() ? QStringLiteral("group%1").arg(groupId.value_or(-1)) : accountName)
                    .arg(call.messageType)
                    .arg(call.forwardFrom)
                    .arg(call.text);
      });
  BaseMessageForward::setAnonymousGroupCheckForTesting([&](qint64 id) {
    const QMutexLocker lock(&mutex);
    onGuiThread = onGuiThread || QThread::currentThread() == gui;
    return id == 5;
  });
  const QList<ForwardInfo> infos{
      {record(false, 0, R"({"msg":"one"})"), "ann", {}},
      {record(true, 0, R"({"msg":"two"})"), {}, 7},      // from anonymous group 5: no source
      {record(false, 0, R"({"msg":"three"})"), {}, {}},  // no target: skipped
      {record(false, 12, "{}"), "ann", {}},              // a sticker: nothing
      {QList<std::shared_ptr<AlbumMedia>>{photo(R"({"image_key":"a"})", false)}, {}, 8},
  };
  view->baseForward().sendMessageWithForwardInfos(infos, true);
  testsupport::drain();
  const QMutexLocker lock(&mutex);
  EXPECT_EQ(sent, (QStringList{"ann:0:sam:one", "group7:0:*:two", "group8:9:sam:"}));
  EXPECT_FALSE(onGuiThread);
}

}  // namespace
