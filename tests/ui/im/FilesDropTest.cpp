// Files reaching the chat: the drop overlay shown while files are dragged over the view and hidden
// after, a drop handing its files and pictures on, the file button's open panel, and photos going
// out through the real sending manager as one album, one photo, or one message each.
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QMimeData>

#include "FilesTestSupport.h"
#include "core/database/MessageHooks.h"
#include "core/engine/IMManager.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/im/IMViewFiles.h"

namespace {

using filestest::FilesTest;

class FilesDrop : public FilesTest {
 protected:
  void enter(QWidget* target, const QMimeData* mime) {
    QDragEnterEvent event(QPoint(50, 50), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
  void leave(QWidget* target) {
    QDragLeaveEvent event;
    QApplication::sendEvent(target, &event);
  }
  // Qt delivers drop events only during a real drag: the overlay's drop operation stands in.
  void drop(IMDragView* overlay, const QMimeData* mime) { EXPECT_TRUE(overlay->performDragOperation(mime)); }
  // The kinds of the rows stored in the person room, oldest first.
  QList<int> storedKinds() {
    EXPECT_TRUE(testsupport::drain());
    QList<int> out;
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT msg_type FROM Message WHERE chat_room_id = ? ORDER BY id"), {roomId});
      while (rs.next()) out << rs.intForColumn(QStringLiteral("msg_type"));
      rs.close();
    });
    return out;
  }
};

TEST_F(FilesDrop, TheOverlayShowsWhileFilesAreDraggedOverTheChat) {
  IMViewController& vc = shownInput();
  ASSERT_TRUE(vc.files().dragView());
  EXPECT_TRUE(vc.files().dragView()->isHidden());
  QMimeData files;
  files.setUrls({text(QStringLiteral("notes.txt"))});

  // Over the message table: the overlay covers the chat.
  enter(vc.tableView()->viewport(), &files);
  EXPECT_TRUE(vc.files().dragView()->isVisible());
  EXPECT_EQ(vc.files().dragView()->geometry(), vc.rect());
  testsupport::saveSnapshot(&vc, QStringLiteral("im_drop_overlay"));
  // The drag moves onto the overlay (the chat view took its entry over the table): it stays.
  leave(&vc);
  enter(vc.files().dragView(), &files);
  testsupport::spinFor(300);
  EXPECT_TRUE(vc.files().dragView()->isVisible());
  // It leaves the chat: hidden 0.2 s later, not at once.
  leave(vc.files().dragView());
  testsupport::spinFor(20);
  EXPECT_TRUE(vc.files().dragView()->isVisible());
  EXPECT_TRUE(testsupport::spinUntil([&] { return vc.files().dragView()->isHidden(); }, 1000));

  // A drop ends the drag at once: the next drag shows the overlay again.
  enter(vc.tableView()->viewport(), &files);
  drop(vc.files().dragView(), &files);
  EXPECT_TRUE(vc.files().dragView()->isHidden());
  EXPECT_FALSE(vc.globalDragging);
  enter(vc.tableView()->viewport(), &files);
  EXPECT_TRUE(vc.files().dragView()->isVisible());
  enter(vc.files().dragView(), &files);
  leave(vc.files().dragView());
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.files().dragView()->isHidden(); }, 1000));
  calls.clear();

  // A text drag shows nothing.
  QMimeData words;
  words.setText(QStringLiteral("just words"));
  enter(vc.tableView()->viewport(), &words);
  EXPECT_TRUE(vc.files().dragView()->isHidden());
}

TEST_F(FilesDrop, ADropHidesTheOverlayAtOnceAndSendsWhatItCarried) {
  IMViewController& vc = shownInput();
  const QUrl notes = text(QStringLiteral("notes.txt"));
  const QUrl photo = picture(QStringLiteral("p.png"), "png");
  QMimeData files;
  files.setUrls({notes, photo});
  enter(vc.tableView()->viewport(), &files);
  ASSERT_TRUE(vc.files().dragView()->isVisible());
  drop(vc.files().dragView(), &files);
  EXPECT_TRUE(vc.files().dragView()->isHidden());
  settle();
  EXPECT_EQ(calls, (QStringList{QStringLiteral("sendFile notes.txt"), QStringLiteral("media photo peer 0")}));

  // Text only: the overlay hides and nothing else happens.
  calls.clear();
  QMimeData words;
  words.setText(QStringLiteral("just words"));
  enter(vc.tableView()->viewport(), &files);
  drop(vc.files().dragView(), &words);
  EXPECT_TRUE(vc.files().dragView()->isHidden());
  settle();
  EXPECT_TRUE(calls.isEmpty());

  // A dragged picture without files goes out as a photo.
  QMimeData pictureDrag;
  QImage image(12, 12, QImage::Format_RGB32);
  image.fill(Qt::red);
  pictureDrag.setImageData(image);
  enter(vc.tableView()->viewport(), &pictureDrag);
  drop(vc.files().dragView(), &pictureDrag);
  settle();
  EXPECT_EQ(calls, QStringList{QStringLiteral("media photo peer 0")});
}

TEST_F(FilesDrop, TheFileButtonOpensThePanelAndSendsAllChosenFilesAtOnce) {
  IMViewController& vc = shownInput();
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) text(QString::fromLatin1(name));
  QTest::mouseClick(vc.fileButton, Qt::LeftButton);
  QFileDialog* panel = vc.files().openPanelForTesting();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
  EXPECT_EQ(panel->labelText(QFileDialog::Accept), foundation::localized(QStringLiteral("btn_send")));
  panel->setDirectory(dir);
  panel->selectFile(QStringLiteral("\"a.txt\" \"b.txt\" \"c.txt\""));
  ASSERT_TRUE(testsupport::spinUntil([&] { return panel->selectedFiles().size() == 3; }))
      << panel->selectedFiles().join(", ").toStdString();
  // QFileDialog hides accept(); the dialog's own button runs the same.
  static_cast<QDialog*>(panel)->accept();
  settle();
  EXPECT_EQ(calls, (QStringList{QStringLiteral("sendFile a.txt"), QStringLiteral("sendFile b.txt"),
                                QStringLiteral("sendFile c.txt")}));
  EXPECT_TRUE(testsupport::spinUntil([&] { return vc.files().openPanelForTesting() == nullptr; }));
  // The next panel opens where those files came from.
  QTest::mouseClick(vc.fileButton, Qt::LeftButton);
  ASSERT_TRUE(vc.files().openPanelForTesting());
  EXPECT_EQ(vc.files().openPanelForTesting()->directory().absolutePath(), QDir(dir).absolutePath());
  vc.files().openPanelForTesting()->reject();
  EXPECT_TRUE(testsupport::spinUntil([&] { return vc.files().openPanelForTesting() == nullptr; }));

  // Blocked: the unblock request instead of the panel; the hot key does the same.
  calls.clear();
  vc.peerContact()->isBlock = true;
  vc.openSendFileByHotKey();
  EXPECT_EQ(vc.files().openPanelForTesting(), nullptr);
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.alertWindowController() != nullptr; }));
}

TEST_F(FilesDrop, PhotosGoAsOneAlbumOrOneByOneWithReadToDelete) {
  // The real sending manager stores what it sends.
  imfiles::setSenderForTesting(std::nullopt);
  const QList<QUrl> three{picture(QStringLiteral("1.png"), "png"), picture(QStringLiteral("2.png"), "png"),
                          picture(QStringLiteral("3.jpg"), "jpg")};
  IMViewController& vc = shownInput();
  vc.files().checkFileTypeAndSendURLs(three, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedKinds() == QList<int>{Chat::kTypeAlbum}; }));
  vc.files().checkFileTypeAndSendURLs({three.first()}, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedKinds().size() == 2; }));
  EXPECT_EQ(storedKinds().last(), Chat::kTypeImage);

  // A peer with read-to-delete on: one message a photo.
  inDB([&](database::Connection& db) {
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral("UPDATE Contact SET burn_msg_switch = 1, read_to_delete_second = 30 WHERE id = ?"), {peerId}));
  });
  window.reset();
  IMViewController& burning = shownInput();
  ASSERT_TRUE(burning.peerContact()->burnMsgSwitch);
  burning.files().checkFileTypeAndSendURLs(three, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedKinds().size() == 5; }));
  EXPECT_EQ(storedKinds().mid(2), (QList<int>{Chat::kTypeImage, Chat::kTypeImage, Chat::kTypeImage}));
}

// The sender sees what a drop sent: after each dropped picture or file the list shows its new row
// at the bottom, also when it was scrolled up to older rows before the drop.
TEST_F(FilesDrop, TheSendersListMovesToEachDroppedPictureOrFile) {
  imfiles::setSenderForTesting(std::nullopt);
  // The hub that tells the views of stored rows, as the signed-in program has it from the start.
  // It registers itself only when first made, which an earlier case may have done (its fixture
  // then put back the hub it found): it is put in place here, and the fixture's TearDown puts
  // back the one before.
  IMManager& manager = IMManager::instance();
  MessageHooks::setMessageUpdateHub(std::shared_ptr<MessageUpdateHub>(&manager, [](MessageUpdateHub*) {}));
  for (int i = 0; i < 120; ++i)
    addText(i % 2 ? QStringLiteral("peer") : accountName, QStringLiteral("line %1").arg(i), 1700000000 + 60 * i,
            8000 + i);
  IMViewController& vc = shownInput();
  IMTableView& table = *vc.tableView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.messages.size() >= 20 && table.isAtBottom(); }));
  const auto newestShown = [&](int kind) {
    if (vc.messages.isEmpty() || vc.messages.last()->msgType != kind) return false;
    const int last = table.numberOfRows() - 1;
    const QRectF visible = table.visibleRect();
    const QRectF row = table.rectOfRow(last);
    return last == vc.messages.size() - 1 && row.top() >= visible.top() - 0.5 && row.bottom() <= visible.bottom() + 0.5;
  };
  struct Case {
    const char* name;
    QUrl url;
    int kind;
    bool scrolledUp;
    bool jumpedToTheOldest = false;  // the list holds older rows only, not the newest
  };
  const QList<Case> cases{
      {"picture", picture(QStringLiteral("p.png"), "png", QSize(400, 300)), Chat::kTypeImage, false},
      {"file", text(QStringLiteral("notes.txt")), Chat::kTypeFile, false},
      {"picture, scrolled up", picture(QStringLiteral("q.png"), "png", QSize(300, 400)), Chat::kTypeImage, true},
      {"file, scrolled up", text(QStringLiteral("more.txt")), Chat::kTypeFile, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.scrolledUp) {
      table.scrollToPoint(200);
      ASSERT_TRUE(testsupport::drain());
      ASSERT_FALSE(table.isAtBottom());
    }
    if (c.jumpedToTheOldest) {
      vc.scrollToChat(Chat::readByGlobalID(8000, 1), false);
      ASSERT_TRUE(testsupport::spinUntil([&] { return vc.messages.first()->tag->global_id == 8000; }));
      ASSERT_TRUE(vc.haveMoreNewMessage);
    }
    QMimeData dropped;
    dropped.setUrls({c.url});
    enter(table.viewport(), &dropped);
    drop(vc.files().dragView(), &dropped);
    EXPECT_TRUE(testsupport::spinUntil([&] { return newestShown(c.kind); }, 10000))
        << "newest row kind " << (vc.messages.isEmpty() ? -1 : vc.messages.last()->msgType) << ", rows "
        << vc.messages.size() << "/" << table.numberOfRows() << ", its bottom "
        << table.rectOfRow(table.numberOfRows() - 1).bottom() << ", the list's " << table.visibleRect().bottom();
    // Still there once the row has its final height (a picture's thumbnail loads later).
    ASSERT_TRUE(testsupport::drain());
    EXPECT_TRUE(newestShown(c.kind));
  }
  testsupport::saveSnapshot(&vc, QStringLiteral("im_drop_sent_shown"));
}

}  // namespace
