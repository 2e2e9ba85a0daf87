// Pasting into the chat input: text goes in as text; a copied file or picture goes in as nothing
// and is sent only after the confirmation that shows it.
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMimeData>

#include "InputTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/BVStyleButton.h"

namespace {

using inputtest::InputTest;

// Pastes through the real clipboard with a Ctrl+V key press and checks the input text, the
// confirmation window and what was sent. A test shows the view with shownInput, puts mime data on
// the clipboard with pasteMime, then reads the window through confirm and answers it with press.
// Files are checked against the calls list, which the base fixture's recording sender fills, while
// pictures are checked as rows read back from the Message table. The view must be shown before the
// first paste, because the key press and confirm both go through it.
class InputPaste : public InputTest {
 protected:
  // The clipboard takes ownership of the mime data, so callers make a new object for each paste
  // and never delete it.
  void pasteMime(QMimeData* mime) {
    QApplication::clipboard()->setMimeData(mime);
    key(Qt::Key_V, Qt::ControlModifier);
  }
  CustomTittleWindowController* confirm() { return vc().pasteConfirmWindowController; }
  // A failed assertion here returns from this helper only, and the calling test goes on.
  void press(const char* button) {
    ASSERT_TRUE(confirm());
    auto* b = confirm()->findChild<BVStyleButton*>(QString::fromLatin1(button));
    ASSERT_TRUE(b);
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Draining first lets pending work finish, so a row still on its way to the database is not
  // missed.
  QList<int> storedKinds() {
    EXPECT_TRUE(testsupport::drain());
    QList<int> kinds;
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT msg_type FROM Message WHERE chat_room_id = ? ORDER BY id"), {roomId});
      while (rs.next()) kinds << rs.intForColumn(QStringLiteral("msg_type"));
      rs.close();
    });
    return kinds;
  }
};

TEST_F(InputPaste, TextIsPastedAsPlainText) {
  IMViewController& input = shownInput();
  type(QStringLiteral("say "));
  auto* mime = new QMimeData;
  // Both forms are offered, and the plain one must win: "say " plus "bold words", with no markup.
  mime->setHtml(QStringLiteral("<b>bold</b> words"));
  mime->setText(QStringLiteral("bold words"));
  pasteMime(mime);
  EXPECT_EQ(input.inputText(), QStringLiteral("say bold words"));
  EXPECT_FALSE(confirm());
}

TEST_F(InputPaste, ACopiedFileIsConfirmedWithItsNameAndSizeAndSentOnlyOnSend) {
  const QString path =
      testsupport::writeFreshFile(QStringLiteral("paste"), QStringLiteral("report.pdf"), QByteArray(2048, 'x'));
  IMViewController& input = shownInput();
  type(QStringLiteral("typed"));
  // Cancel goes first, so the second round also shows that the same file can be pasted again after
  // a refusal.
  for (const char* answer : {"pasteCancelButton", "pasteSendButton"}) {
    SCOPED_TRACE(answer);
    calls.clear();
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(path)});
    // The path is offered as text beside the URL. The input staying at "typed" proves that the
    // file is recognised before the text is used.
    mime->setText(path);
    pasteMime(mime);
    EXPECT_EQ(input.inputText(), QStringLiteral("typed")) << "nothing of the file is pasted";
    ASSERT_TRUE(confirm());
    ASSERT_TRUE(testsupport::spinUntil([&] { return confirm()->isVisible(); }));
    EXPECT_EQ(confirm()->findChild<QLabel*>(QStringLiteral("pasteFileName"))->text(), QStringLiteral("report.pdf"));
    // The file holds 2048 bytes, and 2048 / 1024 gives 2.00 KB.
    EXPECT_EQ(confirm()->findChild<QLabel*>(QStringLiteral("pasteFileSize"))->text(), QStringLiteral("2.00 KB"));
    EXPECT_EQ(confirm()->findChild<QLabel*>(QStringLiteral("pasteQuestion"))->text(),
              foundation::localized(QStringLiteral("msg_send_pasted_file")));
    if (std::string(answer) == "pasteSendButton") testsupport::saveSnapshot(confirm(), QStringLiteral("im_paste_file"));
    EXPECT_TRUE(calls.isEmpty()) << "nothing is sent before the answer";
    // A QPointer turns null when its window is destroyed, so the wait below is for the deletion
    // and not just for hiding.
    QPointer<CustomTittleWindowController> shown = confirm();
    press(answer);
    EXPECT_TRUE(testsupport::spinUntil([&] { return !shown; })) << "the confirmation goes";
    const QStringList expected =
        std::string(answer) == "pasteSendButton" ? QStringList{QStringLiteral("sendFile report.pdf")} : QStringList{};
    // The file's kind and size are read off the GUI thread before it is sent.
    ASSERT_TRUE(testsupport::drain());
    EXPECT_TRUE(testsupport::spinUntil([&] { return calls == expected; })) << calls.join(", ").toStdString();
  }
}

TEST_F(InputPaste, ACopiedPictureIsShownAndSentAsAPhotoOnlyOnSend) {
  // 640 by 360 is twice the expected 320 by 180 in both directions, so a stretched or cropped
  // preview would fail the size check.
  QImage picture(640, 360, QImage::Format_RGB32);
  picture.fill(QColor(0x2a, 0x7a, 0xe2));
  IMViewController& input = shownInput();
  for (const char* answer : {"pasteCancelButton", "pasteSendButton"}) {
    SCOPED_TRACE(answer);
    auto* mime = new QMimeData;
    mime->setImageData(picture);
    pasteMime(mime);
    EXPECT_TRUE(input.inputText().isEmpty());
    ASSERT_TRUE(confirm());
    const auto* shown = confirm()->findChild<QLabel*>(QStringLiteral("pasteImage"));
    ASSERT_TRUE(shown);
    // Scaled into the confirmation keeping its proportions.
    EXPECT_EQ(shown->pixmap().size(), QSize(320, 180));
    // The picture has one colour, so its corner can stand for the pixel at the preview's centre.
    EXPECT_EQ(shown->pixmap().toImage().pixelColor(160, 90), picture.pixelColor(0, 0));
    if (std::string(answer) == "pasteSendButton")
      testsupport::saveSnapshot(confirm(), QStringLiteral("im_paste_picture"));
    // In the Send round this also proves that the earlier Cancel stored nothing.
    EXPECT_TRUE(storedKinds().isEmpty());
    press(answer);
  }
  // One photo row, from the one Send.
  EXPECT_TRUE(testsupport::spinUntil([&] { return storedKinds() == QList<int>{Chat::kTypeImage}; }));
}

}  // namespace
