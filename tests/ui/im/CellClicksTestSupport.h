#pragma once
// Fixture of the cell-click and pinned-message tests: a loaded chat view that records its alerts,
// the later-work hooks and services recording what they are asked, and stored pin notices.
#include <QJsonObject>

#include "RowsTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/im/IMViewCellClicks.h"
#include "ui/im/IMViewPins.h"

namespace clickstest {

// A chat view whose alerts are recorded instead of shown.
class AlertingView : public IMViewController {
 public:
  using IMViewController::showAlert;
  void showAlert(const QString& message) override { alerts.append(message); }
  QStringList alerts;
};

class ClicksTest : public imtest::IMRowsTest {
 protected:
  std::unique_ptr<IMViewController> newView() override { return std::make_unique<AlertingView>(); }
  void TearDown() override {
    IMViewCellClicks::setServices({});
    imtest::IMRowsTest::TearDown();
  }
  AlertingView& alerting() { return static_cast<AlertingView&>(*view); }

  // A stored pin notice of `sender` naming the message with `pinnedGlobalId`; its row id.
  qint64 addPin(const QString& title, qint64 pinnedGlobalId, double serverTime, const QString& sender = "peer") {
    roomtest::Msg m;
    m.room = roomId;
    m.kind = Chat::kTypePin;
    m.time = m.serverTime = serverTime;
    m.globalId = 50000 + qint64(serverTime) % 100000;
    m.owner = sender;
    m.text = imtest::json({{QStringLiteral("msg"), title}, {QStringLiteral("global_id"), pinnedGlobalId}});
    return addMessage(m);
  }
  // A stored, shown text message with the global id; its row id.
  qint64 addText(const QString& text, qint64 globalId, double time, const QString& sender = "peer") {
    roomtest::Msg m;
    m.room = roomId;
    m.time = m.serverTime = time;
    m.globalId = globalId;
    m.owner = sender;
    m.text = imtest::textPayload(text);
    return addMessage(m);
  }
  static bool hidden(qint64 chatId) {
    const ChatPtr stored = Chat::readEvenHide(chatId);
    return stored && stored->show.value_or(1) == 0;
  }
  static QList<qint64> ids(const QList<ChatPtr>& chats) {
    QList<qint64> out;
    for (const ChatPtr& chat : chats) out << chat->chatId().value_or(-1);
    return out;
  }
};

}  // namespace clickstest
