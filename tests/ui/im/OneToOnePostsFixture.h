#pragma once
// The one-to-one chat's side of the posts side list cases: a chat of alice with bob.
#include <QLabel>

#include "../chat/PostSideCases.h"
#include "core/database/records/Chat.h"
#include "ui/chat/ChatPostList.h"
#include "ui/im/IMViewController.h"

namespace postside {

class OneToOnePosts : public PostSideTest {
 public:
  void SetUp() override {
    PostSideTest::SetUp();
    if (HasFatalFailure()) return;
    bobContact = addContact(QStringLiteral("bob"), QStringLiteral("Bob"), QString(), bobUserId);
    room = addRoom(bobContact);
  }
  void TearDown() override {
    view.reset();
    IMViewController::setLater({});
    PostSideTest::TearDown();
  }

  // --- What the shared cases ask ---
  BaseMessageViewController& shownView(QSize size = QSize(900, 600)) {
    if (view && view->isVisible()) return *view;
    // A view made by the test (not shown yet) is the one shown.
    if (!view) view = std::make_unique<IMViewController>();
    ChatRoomPtr r = ChatRoom::readByID(room);
    if (r) r->updateNewPropertyFromDB();
    view->roomInfo = r;
    view->setDelegate(&delegate);
    view->resize(size);
    view->show();
    EXPECT_TRUE(testsupport::spinUntil([&] { return view->configedForTesting() && !view->pageReadPending(); }));
    return *view;
  }
  // The main window's request names the peer.
  void expectRequestTarget(const RecordingDelegate::Request& request) {
    EXPECT_EQ(request.contact ? request.contact->accountName : QString(), QStringLiteral("bob"));
  }
  ChatPostList& list() { return view->postList(); }
  PostListView* panel() { return qobject_cast<PostListView*>(view->postList().panelWidget()); }
  IMHeadView* head() { return view->headView; }
  QString roomId() const { return chatposts::oneToOneRoomId(own, bobUserId, false); }
  static int postUsage() { return 1; }
  static int albumUsage() { return 3; }
  qint64 storeText(const QString& text) { return store(0, QJsonObject{{QStringLiteral("msg"), text}}); }
  qint64 storePhoto(const QString& mediaName) {
    return store(2, QJsonObject{{QStringLiteral("image_path"), mediaName},
                                {QStringLiteral("width"), 40},
                                {QStringLiteral("height"), 30}});
  }
  ChatMessageSubject subjectOf(qint64 chatId) {
    for (const IMMessageUIModelPtr& row : view->messages)
      if (row->tag && row->tag->chatId() == chatId) return ChatMessageSubject{row, nullptr};
    // Photo rows are built by the row items' later work, not set here: a row over the stored message.
    const std::shared_ptr<MessageProtocol> record = Chat::read(chatId);
    EXPECT_TRUE(record) << "message " << chatId;
    if (!record) return {};
    auto row = std::make_shared<IMMessageUIModel>(record->sender, QString(), record->time);
    row->tag = record;
    row->msgType = row->tag ? row->tag->messageType.value_or(-1) : -1;
    return ChatMessageSubject{row, nullptr};
  }

  qint64 store(int kind, const QJsonObject& payload) {
    ++stored;
    return insert(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, time, server_time, read_count, "
                                 "status, owner, msg, global_id) VALUES (?, ?, 1, ?, ?, 1, 2, 'bob', ?, ?)"),
                  {room, kind, 1700000000 + 60 * stored, 1700000000 + 60 * stored,
                   QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), 8000 + stored});
  }
  void typingNotice(const QString& account) {
    platform::NotificationCenter::defaultCenter().post(foundation::kUserTypingNotification, QVariant(),
                                                       {{QStringLiteral("userName"), account}});
    testsupport::spinFor(0);
  }

  qint64 bobContact = 0;
  qint64 room = 0;
  int stored = 0;
  std::unique_ptr<IMViewController> view;
};

}  // namespace postside
