#pragma once
// Fixture of the reaction tests: the input fixture's person room (the one the sending manager
// sends into), a view that records its alerts, stored reactions on a message, and the reactions
// the sending manager stored read back from the database.
#include <QJsonDocument>
#include <QJsonObject>

#include "InputTestSupport.h"
#include "core/foundation/MessageKinds.h"
#include "ui/cells/IMFeedbackSelectView.h"
#include "ui/chat/BaseMessagePreview.h"
#include "ui/im/IMViewReactions.h"

namespace reactionstest {

class AlertRecordingView : public IMViewController {
 public:
  void showAlert(const QString& message) override { alerts << message; }
  QStringList alerts;
};

class ReactionsTest : public inputtest::InputTest {
 protected:
  void TearDown() override {
    IMViewController::setLater({});
    chatpreview::setServices({});
    inputtest::InputTest::TearDown();
  }
  std::unique_ptr<IMViewController> newView() override { return std::make_unique<AlertRecordingView>(); }
  QStringList alerts() { return static_cast<AlertRecordingView&>(vc()).alerts; }

  // The shown view with its rows loaded.
  IMViewController& shownWithRows(int rows) {
    IMViewController& v = shownInput();
    EXPECT_TRUE(testsupport::spinUntil([&] { return v.messages.size() == rows; }));
    return v;
  }
  std::shared_ptr<MessageProtocol> record(int row) { return vc().messages.at(row)->tag; }

  // A stored reaction of `owner` on the message with the global id.
  void addReaction(qint64 onGlobalId, const QString& owner, int value, double time, qint64 globalId) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(
          db.executeUpdate(QStringLiteral("INSERT INTO FeedbackMessge (global_id, feedback_type, feedback_value, "
                                          "feedback_global_id, sever_time, owner, chatroom_id) VALUES (?, 1, "
                                          "?, ?, ?, ?, ?)"),
                           {globalId, value, onGlobalId, time, owner, roomId}));
    });
  }
  // The reaction payloads the sending manager stored, oldest first.
  QList<QJsonObject> sentReactions() {
    EXPECT_TRUE(testsupport::drain());
    QList<QJsonObject> out;
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT msg FROM Message WHERE chat_room_id = ? AND msg_type = ? ORDER BY id"),
                          {roomId, foundation::kTypeReaction});
      while (rs.next()) out << QJsonDocument::fromJson(rs.stringForColumn(QStringLiteral("msg")).toUtf8()).object();
      rs.close();
    });
    return out;
  }
  // The open picker (null when none).
  IMFeedbackSelectView* picker() { return vc().reactions().existingFeedbackSelectView(); }
  bool pickerOpen() { return picker() && picker()->isVisible() && picker()->view()->isVisible(); }
};

}  // namespace reactionstest
