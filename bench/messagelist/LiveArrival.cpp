/*
 * Times a received message from its arrival until it is painted in an open chat, and the same step
 * on a bare list. On the chat side, grow pads the model list with older copies, arriveOnce posts a
 * new record through the notification center and spins the event loop until the table has painted
 * it as its last row, and reloadOnce does the same for a full reload. These three work on one
 * shared view and leave the reason in error_ when they fail. growBare and bareArrival use the same
 * texts but call the list directly, with no notification and no event loop in between.
 */
#include "LiveArrival.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>

#include "BareMessageList.h"
#include "OpenChat.h"
#include "PaintShowing.h"
#include "core/database/records/Chat.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/IMTableView.h"
#include "ui/im/IMViewController.h"

namespace bench {

namespace {

constexpr int kArrivalTimeoutMs = 30000;
// Copies count up from here and arrivals from kFirstArrivalId, so the two id ranges stay apart for
// up to ten million copies.
constexpr qint64 kFirstCopyId = 50'000'000;
constexpr qint64 kFirstArrivalId = 60'000'000;

QString arrivalText(int i) {
  return QStringLiteral("Just landed, see you at the hotel in an hour #%1").arg(i + 1);
}

QByteArray payloadOf(const QString& text) {
  return QJsonDocument(QJsonObject{{QStringLiteral("msg"), text}}).toJson(QJsonDocument::Compact);
}

// A shown text record to copy, as the peer's.
ChatPtr peerRecord(const IMViewController& chat) {
  const std::shared_ptr<Contact> peer = chat.peerContact();
  // Searched from the newest row back. A tag that is no Chat is skipped, and an unset message type
  // counts as 0.
  for (qsizetype i = chat.messages.size() - 1; i >= 0; --i) {
    const ChatPtr record = std::dynamic_pointer_cast<Chat>(chat.messages.at(i)->tag);
    if (!record || record->messageType.value_or(0) != Chat::kTypeText) continue;
    ChatPtr copy = record->copy();
    if (peer) copy->sender = peer->accountName;
    return copy;
  }
  return nullptr;
}

}  // namespace

bool LiveArrival::grow(int count) {
  const ChatPtr model = peerRecord(chat_);
  if (!model || chat_.messages.isEmpty()) {
    error_ = QStringLiteral("the chat shows no text to copy");
    return false;
  }
  const double first = chat_.messages.first()->tag ? chat_.messages.first()->tag->time.value_or(0) : 0;
  QList<ChatPtr> older;
  // With 40 rows shown and a count of 1000, 960 copies are made. When the view already holds more
  // rows than count, nothing is added and the row check at the end fails.
  const qsizetype missing = count - chat_.messages.size();
  for (qsizetype k = 0; k < missing; ++k) {
    ChatPtr copy = model->copy();
    copy->setID(kFirstCopyId + k);
    copy->global_id = kFirstCopyId + k;
    // Copies lie one minute apart and lead up to the first shown message: of 960 copies, k = 0 is
    // 960 minutes older than it and k = 959 one minute. The list stays in time order once they are
    // put in front.
    copy->time = first - 60.0 * static_cast<double>(missing - k);
    copy->server_time = copy->time;
    // The text is repeated once, twice and three times in turn, so the rows differ in length.
    // growBare uses the same rule, which keeps both sides comparable.
    copy->setText(QString::fromUtf8(payloadOf(arrivalText(static_cast<int>(k)).repeated(1 + k % 3))));
    older << copy;
  }
  chat_.messages = chat_.chatModelsToIMMessageUIModel(older) + chat_.messages;
  chat_.reloadMessageTable();
  chat_.tableViewScrollToBottom();
  if (!OpenChat::settle(60000) || chat_.tableView()->numberOfRows() != count || !chat_.tableView()->isAtBottom()) {
    error_ = QStringLiteral("the chat did not come to %1 rows at its end (%2)")
                 .arg(count)
                 .arg(chat_.tableView()->numberOfRows());
    return false;
  }
  return true;
}

std::optional<double> LiveArrival::arriveOnce(int i) {
  const ChatPtr model = peerRecord(chat_);
  if (!model) {
    error_ = QStringLiteral("no text to copy");
    return std::nullopt;
  }
  ChatPtr record = model->copy();
  record->setID(kFirstArrivalId + i);
  record->global_id = kFirstArrivalId + i;
  record->time = QDateTime::currentMSecsSinceEpoch() / 1000.0;
  record->server_time = record->time;
  record->setText(QString::fromUtf8(payloadOf(arrivalText(i))));
  IMTableView& table = *chat_.tableView();
  const qsizetype before = chat_.messages.size();
  // The last row must carry this very record object, and exactly one row must have been added. A
  // second message coming in meanwhile makes this false.
  const auto rowIn = [&] {
    return chat_.messages.size() == before + 1 && chat_.messages.last()->tag == record &&
           table.numberOfRows() == chat_.messages.size() && table.isAtBottom();
  };
  PaintShowing painted([&table]() -> QWidget* { return table.viewport(); }, rowIn);
  const int asked = table.asksForTesting().heights;
  QElapsedTimer timer;
  timer.start();
  const QVariantList chats{QVariant::fromValue(std::shared_ptr<MessageProtocol>(record))};
  platform::NotificationCenter::defaultCenter().post(
      foundation::kMessageIncomingMultiNotification, QVariant(),
      {{QStringLiteral("room"), QVariant::fromValue(chat_.roomInfo)}, {QStringLiteral("chats"), chats}});
  const bool shown = OpenChat::spinUntil([&] { return painted.painted(); }, kArrivalTimeoutMs) && rowIn();
  const double seconds = timer.nsecsElapsed() / 1e9;
  // Taken before settling, so heights asked for by later work do not count towards this arrival.
  measured_ = table.asksForTesting().heights - asked;
  if (!shown) {
    error_ = QStringLiteral("the received row was not painted at the end (rows %1 -> %2)")
                 .arg(before)
                 .arg(chat_.messages.size());
    return std::nullopt;
  }
  // Outside the timing: lets work left over from this arrival finish before the next one is timed.
  OpenChat::settle(60000);
  return seconds;
}

std::optional<double> LiveArrival::reloadOnce() {
  IMTableView& table = *chat_.tableView();
  // The table may already rest at its bottom with the old rows, so isAtBottom alone could accept a
  // paint made before or during the reload. The flag holds the condition false until both calls
  // have returned.
  bool reloaded = false;
  PaintShowing painted([&table]() -> QWidget* { return table.viewport(); },
                       [&] { return reloaded && table.isAtBottom(); });
  QElapsedTimer timer;
  timer.start();
  chat_.reloadMessageTable();
  chat_.tableViewScrollToBottom();
  reloaded = true;
  const bool shown = OpenChat::spinUntil([&] { return painted.painted(); }, kArrivalTimeoutMs);
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (!shown) {
    error_ = QStringLiteral("the reloaded rows were not painted");
    return std::nullopt;
  }
  OpenChat::settle(60000);
  return seconds;
}

void growBare(BareMessageList& list, int count) {
  for (int k = 0; k < count; ++k) {
    BarePageRow row;
    row.id = kFirstCopyId + k;
    row.owner = QStringLiteral("peer");
    row.text = arrivalText(k).repeated(1 + k % 3);
    list.addNewest(row);
  }
  list.scrollToEnd();
}

// The row is built before the timer starts, so the seconds cover adding it, scrolling to the end
// and painting the screen.
double bareArrival(BareMessageList& list, int i, QImage& screen) {
  BarePageRow row;
  row.id = kFirstArrivalId + i;
  row.owner = QStringLiteral("peer");
  row.text = arrivalText(i);
  QElapsedTimer timer;
  timer.start();
  list.addNewest(row);
  list.scrollToEnd();
  list.paint(screen);
  return timer.nsecsElapsed() / 1e9;
}

}  // namespace bench
