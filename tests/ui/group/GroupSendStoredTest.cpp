// Sends from the group input through the real group sending manager: the typed text with its
// mentions and size, a screen capture and a pasted picture each become a stored row of the group.
#include <QJsonDocument>

#include "GroupInputTestSupport.h"
#include "core/groups/GroupChat.h"
#include "ui/capture/ScreenRegionCapture.h"
#include "ui/chat/ChatScreenCapture.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

namespace {

using groupinputtest::GroupInputTest;

// Drives the group input with the real sending manager and judges each send by what the database
// then holds. SetUp adds a group with one member and swaps the region capture for a fixed 60x40
// image. The test types or captures, waits until ownRows reaches the expected count, and then
// checks the row just added.
class GroupSendStored : public GroupInputTest {
 protected:
  void SetUp() override {
    GroupInputTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so this one has to stop
    // by itself.
    if (HasFatalFailure()) return;
    // The manager itself, not the recording.
    GroupIMViewController::setSendCallsForTesting({});
    addGroupWithMembers({{QStringLiteral("ann"), QStringLiteral("Ann")}});
    ScreenRegionCapture::setRegionCaptureForTesting([](ScreenRegionCapture::Completion done) {
      QImage image(60, 40, QImage::Format_RGB32);
      image.fill(Qt::darkGreen);
      done(image, QString());
    });
  }
  void TearDown() override {
    // The capture hook is static and outlives the fixture; left set, it would answer captures of
    // later tests in the same process.
    ScreenRegionCapture::setRegionCaptureForTesting({});
    GroupInputTest::TearDown();
  }
  struct Row {
    int kind;
    QJsonObject payload;
  };
  // Rows come in ascending id order, so first() is the text and last() the capture.
  QList<Row> ownRows() {
    QList<Row> rows;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(
          QStringLiteral("SELECT msg_type, msg FROM GroupMessage WHERE group_id = ? AND owner = ? ORDER BY id"),
          {grouptest::kGroupId, accountName});
      while (rs.next())
        rows << Row{rs.intForColumn(QStringLiteral("msg_type")),
                    QJsonDocument::fromJson(rs.stringForColumn(QStringLiteral("msg")).toUtf8()).object()};
      rs.close();
    });
    return rows;
  }
};

TEST_F(GroupSendStored, ATextAndACaptureBecomeRowsOfTheGroup) {
  GroupIMViewController& input = shownInput();
  // The open mention list takes the first Return: it picks Ann and turns "@an" into "@Ann " with a
  // trailing space. Only the second Return sends.
  type(QStringLiteral("hi @an"));
  ASSERT_TRUE(input.mentioningListShown());
  key(Qt::Key_Return);
  type(QStringLiteral("ready?"));
  // The size has to be chosen before the Return that sends; 0.5 of the track gives the 36 checked
  // below.
  input.composeBar()->sendMsgButtonMouseDrag(input.dragSendMsgButton, 0.5);
  key(Qt::Key_Return);
  ASSERT_TRUE(testsupport::spinUntil([&] { return ownRows().size() == 1; }, 10000));
  const Row text = ownRows().first();
  EXPECT_EQ(text.kind, 0);
  EXPECT_EQ(text.payload.value(QStringLiteral("msg")).toString(), QStringLiteral("hi @Ann ready?"));
  EXPECT_EQ(text.payload.value(QStringLiteral("parse_mode")).toString(), QStringLiteral("CUSTOM_STYLE"));
  EXPECT_DOUBLE_EQ(text.payload.value(QStringLiteral("CUSTOM_STYLE_FONTSIZE")).toDouble(), 36);

  input.screenCapture().onCaptureButton();
  // The editor's OK sends what it shows.
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return input.screenCapture().screenEditWindowController != nullptr; }, 10000));
  QImage edited(60, 40, QImage::Format_RGB32);
  edited.fill(Qt::white);
  input.screenCapture().onScreenCaptureOkButtonWithImage(edited);
  ASSERT_TRUE(testsupport::spinUntil([&] { return ownRows().size() == 2; }, 10000));
  EXPECT_EQ(ownRows().last().kind, 2);
}

}  // namespace
