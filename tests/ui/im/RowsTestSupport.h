#pragma once
// Fixture of the row tests of the chat view: records in memory and in the room, the rows' ids and
// a way to start a read of the view's own kind.
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include "IMViewTestSupport.h"
#include "platform/NetworkClock.h"

struct IMViewRowsTestAccess {
  static void read(IMViewController& vc, IMViewController::PageRead read, IMViewController::PageApply apply) {
    vc.readRecordsOffThread(std::move(read), std::move(apply));
  }
};

namespace imtest {

inline QString json(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

inline QString textPayload(const QString& text) {
  return json({{QStringLiteral("msg"), text}});
}

// Noon of a local calendar day, `daysAgo` days before today, plus `seconds`.
inline double localNoon(int daysAgo, double seconds = 0) {
  const QDate day = QDate::currentDate().addDays(-daysAgo);
  return QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch() / 1000.0 + seconds;
}

class IMRowsTest : public IMViewTest {
 protected:
  // A record in memory, as the database gives it.
  ChatPtr record(qint64 id, int kind, const QString& sender, double time, std::optional<double> serverTime = {},
                 const QString& text = textPayload(QStringLiteral("hi"))) {
    auto chat = std::make_shared<Chat>();
    chat->setID(id);
    chat->chatroomId = static_cast<int>(roomId);
    chat->messageType = kind;
    chat->sender = sender;
    chat->time = time;
    chat->server_time = serverTime;
    chat->sendStatus = 2;
    chat->setText(text);
    if (serverTime) chat->global_id = 1000 + id;
    return chat;
  }
  // An own message still being sent, written `age` seconds ago.
  ChatPtr sending(qint64 id, double age) {
    ChatPtr chat = record(id, 0, accountName, platform::NetworkClock::sharedNetworkClock().now() - age);
    chat->sendStatus = 1;
    chat->fromDevice = 1;
    chat->global_id.reset();
    return chat;
  }
  // A loaded, hidden view whose first read is answered.
  IMViewController& loadedView(const ChatRoomPtr& r = nullptr) {
    IMViewController& vc = makeView(r);
    vc.loadViewIfNeeded();
    EXPECT_TRUE(testsupport::spinUntil([&] { return !vc.pageReadPending(); }));
    return vc;
  }
  static QList<qint64> rowIds(const QList<IMMessageUIModelPtr>& rows) {
    QList<qint64> out;
    for (const auto& r : rows) out.append(r->tag ? r->tag->chatId().value_or(-1) : -1);
    return out;
  }
  static QList<bool> dateLabels(const QList<IMMessageUIModelPtr>& rows) {
    QList<bool> out;
    for (const auto& r : rows) out.append(r->showDateLabel);
    return out;
  }
  // Stored messages of the peer, one a minute from `start`, all read; their ids.
  QList<qint64> addPeerTexts(int count, double start = 1700000000) {
    QList<qint64> ids;
    for (int i = 0; i < count; ++i) {
      roomtest::Msg m;
      m.room = roomId;
      m.time = start + 60 * i;
      m.serverTime = start + 60 * i;
      m.globalId = 5000 + i;
      m.text = textPayload(QStringLiteral("message %1").arg(i));
      ids.append(addMessage(m));
    }
    return ids;
  }
};

}  // namespace imtest
