#pragma once
// Fixture of the live-update tests: a loaded chat view, hooks of later work that record their
// calls, and the engine's notifications posted the way the message hub posts them (records as
// MessageProtocol, rooms as ChatRoom, delivered through the main queue).
#include <QVariantList>

#include "RowsTestSupport.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/AlbumMedia.h"
#include "ui/chat/PinMsgCell.h"
#include "ui/chat/PinMsgLabel.h"
#include "ui/chat/PinMsgView.h"
#include "ui/im/IMViewPins.h"

namespace imtest {

class LiveTest : public IMRowsTest {
 protected:
  void SetUp() override {
    IMRowsTest::SetUp();
    if (HasFatalFailure()) return;
  }

  static QVariant asPosted(const std::shared_ptr<MessageProtocol>& record) { return QVariant::fromValue(record); }

  // "NOTIFICATION_MESSAGE_UPDATED_IMMEDIATE" with the type and record (or room), then settled.
  void postImmediate(int type, const QVariant& subject) {
    platform::NotificationCenter::defaultCenter().post(
        foundation::kMessageUpdatedImmediateNotification, QVariant(),
        {{QStringLiteral("type"), type}, {QStringLiteral("chat"), subject}});
    ASSERT_TRUE(testsupport::drain());
  }
  void postBatch(const QString& name, const ChatRoomPtr& r, const QList<std::shared_ptr<MessageProtocol>>& records) {
    QVariantList chats;
    for (const auto& record : records) chats << asPosted(record);
    platform::NotificationCenter::defaultCenter().post(
        name, QVariant(), {{QStringLiteral("room"), QVariant::fromValue(r)}, {QStringLiteral("chats"), chats}});
    ASSERT_TRUE(testsupport::drain());
  }
  void postChanges(const QList<std::shared_ptr<MessageProtocol>>& records) {
    postBatch(foundation::kMessageUpdatedMultiNotification, view->roomInfo, records);
  }
  void postArrivals(const QList<std::shared_ptr<MessageProtocol>>& records) {
    postBatch(foundation::kMessageIncomingMultiNotification, view->roomInfo, records);
  }

  // The view's rows: the given records, sorted, in place of what the first page brought.
  void showRows(const QList<ChatPtr>& records) {
    view->messages.clear();
    view->messages = view->chatModelsToIMMessageUIModel(records);
    view->tableView()->setDataSource(view.get());
  }
  // Peer texts one minute apart, delivered.
  QList<ChatPtr> peerTexts(int count, qint64 firstId = 1, double start = 1700000000) {
    QList<ChatPtr> out;
    for (int i = 0; i < count; ++i)
      out << record(firstId + i, 0, QStringLiteral("peer"), start + 60 * i, start + 60 * i,
                    textPayload(QStringLiteral("message %1").arg(firstId + i)));
    return out;
  }

  // The ids of the view's pinned list, newest first, once its reload ran.
  QList<qint64> pinIds() {
    testsupport::spinFor(0);
    QList<qint64> ids;
    for (const ChatPtr& pin : view->pins().pinChats) ids << pin->chatId().value_or(-1);
    return ids;
  }

  // The peer is typing: an arrival of the peer ends it (the count goes to 0).
  void peerTyping() { view->isTypingShowSecCount = 10; }
  bool typingEnded() const { return view->isTypingShowSecCount == 0; }
};

}  // namespace imtest
