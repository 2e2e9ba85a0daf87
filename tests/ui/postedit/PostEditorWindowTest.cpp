// The post editor window against the emulator: new feed, group and one-to-one posts and albums,
// editing a post's text and files, the draft question and the draft offered back, a failed save
// keeping everything, and the limits of text, album name and picked files.
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include "PostEditorFixture.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/posts/PostPayload.h"
#include "ui/foundation/ToastTipView.h"

namespace posteditortest {
namespace {

using posts::PostPayload;

class PostEditorWindowTest : public PostEditorTest {
 protected:
  QList<QVariantMap> draftRows() { return rows("SELECT * FROM Draft"); }
  QList<QVariantMap> noteRows() { return rows("SELECT * FROM Note"); }
  static qint64 lastNoteId(const QJsonObject& note) { return note["noteId"].toString().toLongLong(); }
};

// A new moment: the keep and audience rows show, the keep menu lists 13 periods with "never"
// checked, Done stays off for blank text, and the post goes to the feed with its text.
TEST_F(PostEditorWindowTest, NewMomentPostWithText) {
  open({});
  EXPECT_TRUE(editor->postKeepContentView()->isVisible());
  EXPECT_TRUE(editor->postDirectionContentView()->isVisible());
  EXPECT_FALSE(editor->albumTitleView()->isVisible());
  EXPECT_EQ(editor->doneButton()->text(), foundation::localized("btn_post"));
  EXPECT_EQ(editor->payloadTextView()->placeholderText(), "Type your moment here");
  QMenu* menu = editor->createKeepMenu();
  ASSERT_EQ(menu->actions().size(), 13);
  EXPECT_TRUE(menu->actions().first()->isChecked());
  EXPECT_EQ(menu->actions().first()->data().toLongLong(), 1261440000);
  menu->actions().at(6)->trigger();  // one day
  EXPECT_EQ(editor->keepTime, 86400);
  delete menu;

  type("  \n ");
  EXPECT_FALSE(editor->doneButton()->isEnabled());
  type("hello moment");
  EXPECT_TRUE(editor->doneButton()->isEnabled());
  editor->onPrivateItem();
  EXPECT_EQ(editor->postDirectButton()->text(), "Private");
  ASSERT_EQ(save(), true);
  const QJsonObject note = lastNote();
  EXPECT_EQ(note["roomId"].toString(), "2");
  EXPECT_EQ(note["expireTime"].toInteger(), 86400000);
  EXPECT_EQ(PostPayload::decode(note["payload"].toString(), "2").msg, "  \n hello moment");
  EXPECT_TRUE(testsupport::spinUntil([&] { return !windowOpen(); }));
}

// A group post with three picked photos and a video handed over: the mosaic shows one tile above
// three, and the post carries the four files, zipped in the group's room.
TEST_F(PostEditorWindowTest, GroupPostWithThreePhotosAndAVideo) {
  const GroupInfoPtr group = storeGroup({.id = 61});
  const PostFilePtr clip = presetVideo("clip.mp4");
  open({.usage = posts::PostUsageTypeGroupRoom, .room = group, .medias = {QVariant::fromValue(clip)}});
  EXPECT_FALSE(editor->postDirectionContentView()->isVisible());
  EXPECT_TRUE(editor->postKeepContentView()->isVisible());
  pick({pictureFile("a.png", 40, 30), pictureFile("b.jpg", 30, 40, Qt::darkBlue, "JPEG"),
        pictureFile("c.png", 20, 20, Qt::darkRed)});
  EXPECT_EQ(offered, QList<QStringList>{QStringList()});  // any file in post mode
  ASSERT_EQ(editor->tempPostPhotos.size(), 4);
  EXPECT_EQ(editor->tempPostPhotos.first(), clip);
  const auto tiles = editor->photoCollectionView()->tiles();
  ASSERT_EQ(tiles.size(), 4);
  EXPECT_EQ(tiles[0].frame.height(), 136);
  EXPECT_EQ(tiles[1].frame.height(), 144);
  EXPECT_TRUE(editor->photoCollectionView()->editAllButton()->isVisible());
  // Everything in a new post counts as added, the handed-over video too.
  EXPECT_EQ(editor->addedInfoLabel()->text(), "4 items have been added. Total of 4 items");
  type("team photos");
  ASSERT_EQ(save(), true);
  const QJsonObject note = lastNote();
  EXPECT_EQ(note["roomId"].toString(), "61");
  EXPECT_EQ(note["files"].toArray().size(), 4);
  const PostPayload::Decoded decoded = PostPayload::decode(note["payload"].toString(), "61");
  ASSERT_TRUE(decoded.decrypted);
  EXPECT_EQ(decoded.msg, "team photos");
  EXPECT_FALSE(decoded.zipPassword.isEmpty());
}

// A one-to-one album: the picker offers only pictures, an empty name becomes today's date, the
// window closes at once and the upload finishes after the editor has gone.
TEST_F(PostEditorWindowTest, OneToOneAlbumUploadsAfterTheEditorCloses) {
  ContactPtr bob;
  ASSERT_TRUE(db()->inDatabase([&](database::Connection& c) {
    Contact::autoAddContact("bob", idOf("bob"), c);
    ChatRoom::getOrCreateChatRoomByAccountName("bob", 0, c);
  }));
  bob = Contact::readByAccountName("bob");
  ASSERT_TRUE(bob);
  open({.usage = posts::PostUsageTypeSingleAlbum, .contact = bob});
  EXPECT_TRUE(editor->albumTitleView()->isVisible());
  EXPECT_FALSE(editor->payloadContentView()->isVisible());
  EXPECT_FALSE(editor->postKeepContentView()->isVisible());
  EXPECT_EQ(editor->albumTitleTextView()->placeholderText(), QDate::currentDate().toString("yyyy/MM/dd"));
  pick({pictureFile("one.png", 50, 40), pictureFile("two.png", 40, 50, Qt::darkYellow)});
  ASSERT_EQ(offered.size(), 1);
  EXPECT_EQ(offered.first(), BVPostEditViewController::albumExtensions());
  ASSERT_EQ(save(), true);
  EXPECT_TRUE(testsupport::spinUntil([&] { return !windowOpen(); }));
  delete window.data();  // the editor goes with its window
  ASSERT_TRUE(editor.isNull());
  ASSERT_TRUE(testsupport::spinUntil([&] { return noteRows().isEmpty(); }, 30000));
  const QJsonObject album = lastNote();
  EXPECT_EQ(album["type"].toString(), "album");
  EXPECT_EQ(album["roomId"].toString(), PostPayload::roomIDForPair(me(), idOf("bob")));
  EXPECT_EQ(PostPayload::albumNoticeColumn(album["payload"].toString(), album["roomId"].toString(), "msg"),
            QDate::currentDate().toString("yyyy/MM/dd"));
  EXPECT_EQ(album["noteFiles"].toArray().size(), 2);
}

// Editing a group post: its text and files come in, a removed server file goes on the delete
// list, a picked file is added, and the changed text reaches the service; the delegate is told.
TEST_F(PostEditorWindowTest, EditingAPostsTextAndFiles) {
  const GroupInfoPtr group = storeGroup({.id = 62});
  model->usageType = posts::PostUsageTypeGroupRoom;
  model->roomInfo = group;
  ASSERT_EQ(
      result([&](auto done) { model->createPost("before", {picked("old.txt", "old bytes")}, {}, {}, false, done); }),
      true);
  const QJsonObject created = lastNote();
  PostPtr post = postOf(lastNoteId(created), "62", created["payload"].toString());
  post->type = "post";
  auto oldFile = std::make_shared<PostFile>();
  oldFile->objectID = created["files"].toArray()[0].toObject()["objectId"].toString();
  oldFile->fileName = "old.txt";
  oldFile->size = 9;
  post->files = {oldFile};

  open({.usage = posts::PostUsageTypeGroupRoom, .room = group, .editPost = post});
  EXPECT_EQ(editor->doneButton()->text(), foundation::localized("btn_save"));
  EXPECT_EQ(editor->payloadTextView()->toPlainText(), "before");
  EXPECT_FALSE(editor->postDirectionContentView()->isVisible());  // not a feed post
  EXPECT_FALSE(editor->postKeepContentView()->isVisible());
  ASSERT_EQ(editor->tempPostFiles, QList<PostFilePtr>{oldFile});
  editor->postFileContentView()->onFileCloseButton(0);
  EXPECT_EQ(editor->tempDeletePostFile, QList<PostFilePtr>{oldFile});
  EXPECT_TRUE(editor->tempPostFiles.isEmpty());
  pick({plainFile("new.txt", "new bytes")});
  editor->payloadTextView()->setPlainText("after");
  QList<PostPtr> told;
  QObject::connect(editor, &BVPostEditViewController::postDidEdit, editor, [&](const PostPtr& p) { told << p; });
  ASSERT_EQ(save(), true);
  EXPECT_EQ(told, QList<PostPtr>{post});
  const QJsonObject edited = lastNote();
  EXPECT_EQ(PostPayload::decode(edited["payload"].toString(), "62").msg, "after");
  ASSERT_EQ(edited["files"].toArray().size(), 1);
  EXPECT_NE(edited["files"].toArray()[0].toObject()["objectId"].toString(), oldFile->objectID);
}

// Closing a new post with text asks about the draft; OK keeps it and the next editor of the
// room offers it back; Discard removes it; an edit window never asks.
TEST_F(PostEditorWindowTest, DraftQuestionOnCloseAndTheDraftOfferedBack) {
  open({});
  type("unfinished thought");
  pick({plainFile("notes.txt", "some notes")});
  window->closeWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::upConfirm(editor) != nullptr; }));
  EXPECT_TRUE(windowOpen());
  EXPECT_EQ(testsupport::confirmText(editor), foundation::localized(BVPostEditViewController::kDraftQuestionKey));
  ASSERT_TRUE(testsupport::answerConfirm(editor, 0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !windowOpen(); }, 10000));
  ASSERT_EQ(draftRows().size(), 1);

  open({});
  ASSERT_TRUE(testsupport::spinUntil([&] { return editor->payloadTextView()->toPlainText() == "unfinished thought"; }));
  ASSERT_EQ(editor->tempPostFiles.size(), 1);
  EXPECT_EQ(editor->tempPostFiles.first()->fileName, "notes.txt");
  window->closeWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::upConfirm(editor) != nullptr; }));
  ASSERT_TRUE(testsupport::answerConfirm(editor, 1));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !windowOpen(); }, 10000));
  EXPECT_TRUE(draftRows().isEmpty());

  // Starting content skips the draft; an edit window closes without asking.
  PostPtr post = postOf(5, "0");
  post->type = "post";
  open({.editPost = post});
  type("changed");
  window->closeWindow();
  EXPECT_TRUE(testsupport::spinUntil([&] { return !windowOpen(); }));
  EXPECT_EQ(testsupport::upConfirm(editor), nullptr);
}

// What is typed into a new post is its room's draft at once, with the picked file, so a program
// killed meanwhile offers it back in its next editor; emptying the post leaves no draft.
TEST_F(PostEditorWindowTest, DraftIsKeptAsTyped) {
  open({});
  type("half a thought");
  pick({plainFile("plan.txt", "a plan")});
  const auto draftText = [&] {
    const QList<QVariantMap> found = draftRows();
    if (found.size() != 1) return QString();
    const QJsonObject value = QJsonDocument::fromJson(found.first()["value"].toString().toUtf8()).object();
    return value["msg"].toString() + QStringLiteral("|") + QString::number(value["pathList"].toArray().size());
  };
  ASSERT_TRUE(testsupport::spinUntil([&] { return draftText() == "half a thought|1"; }, 10000))
      << qPrintable(draftText());
  type(", and more");
  ASSERT_TRUE(testsupport::spinUntil([&] { return draftText() == "half a thought, and more|1"; }, 10000));

  // As after a kill: the window goes without any question, and the next editor has it all.
  editor->skipAskDraft = true;
  open({});
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return editor->payloadTextView()->toPlainText() == "half a thought, and more"; }));
  ASSERT_EQ(editor->tempPostFiles.size(), 1);
  EXPECT_EQ(editor->tempPostFiles.first()->fileName, "plan.txt");

  editor->payloadTextView()->clear();
  editor->tempPostFiles.clear();
  editor->reloadFileContentView();
  EXPECT_TRUE(testsupport::spinUntil([&] { return draftRows().isEmpty(); }, 10000));
}

// Quitting the program with an unsent post asks about the draft first: the quit waits for the
// answer, and Keep stores the draft and lets the program end.
TEST_F(PostEditorWindowTest, QuittingAsksAboutTheDraftFirst) {
  open({});
  type("before quitting");
  bool asked = false;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, editor, [&] {
    if (asked || !testsupport::upConfirm(editor)) return;
    asked = true;
    EXPECT_EQ(testsupport::confirmText(editor), foundation::localized(BVPostEditViewController::kDraftQuestionKey));
    EXPECT_TRUE(windowOpen());
    testsupport::answerConfirm(editor, 0);
  });
  answer.start(10);
  QTimer::singleShot(0, [] { QCoreApplication::quit(); });
  // A guard, should the quit never come back: the run ends with another code.
  QTimer::singleShot(30000, [] { QCoreApplication::exit(7); });
  const int code = QCoreApplication::exec();
  answer.stop();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(windowOpen());
  const QList<QVariantMap> found = draftRows();
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(QJsonDocument::fromJson(found.first()["value"].toString().toUtf8()).object()["msg"].toString(),
            "before quitting");
}

// A refused save keeps the window, the text and the picked photo, shows the service's refusal,
// and closing still asks about the draft; a second Done can succeed.
TEST_F(PostEditorWindowTest, FailedSaveKeepsEverything) {
  const GroupInfoPtr group = storeGroup({.id = 63});
  open({.usage = posts::PostUsageTypeGroupRoom, .room = group});
  type("will be refused");
  pick({pictureFile("p.png", 30, 30)});
  emulator->respond({{"path", base() + "63"}, {"json", QJsonObject{{"status", 31}}}});
  ASSERT_EQ(save(), false);
  EXPECT_TRUE(windowOpen());
  EXPECT_EQ(editor->payloadTextView()->toPlainText(), "will be refused");
  EXPECT_EQ(editor->tempPostPhotos.size(), 1);
  EXPECT_EQ(errors, QStringList());  // the editor's own alert shows the refusal
  ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::upConfirm(editor) != nullptr; }));
  EXPECT_EQ(testsupport::confirmText(editor), "Only group admin and creator have permissions");
  testsupport::closeAlerts();
  ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::upConfirm(editor) == nullptr; }));

  window->closeWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::upConfirm(editor) != nullptr; }));
  EXPECT_EQ(testsupport::confirmText(editor), foundation::localized(BVPostEditViewController::kDraftQuestionKey));
  testsupport::closeAlerts();
  ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::upConfirm(editor) == nullptr; }));
  ASSERT_EQ(save(), true);
  EXPECT_EQ(PostPayload::decode(lastNote()["payload"].toString(), "63").msg, "will be refused");
}

// A draft that cannot be written is told and the window stays open with its text.
TEST_F(PostEditorWindowTest, FailedDraftWriteIsTold) {
  open({});
  type("cannot be kept");
  ASSERT_TRUE(db()->inDatabase([](database::Connection& c) { c.executeUpdate("DROP TABLE Draft"); }));
  window->closeWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::upConfirm(editor) != nullptr; }));
  std::optional<bool> written;
  QObject::connect(editor, &BVPostEditViewController::draftFinished, editor, [&](bool, bool ok) { written = ok; });
  ASSERT_TRUE(testsupport::answerConfirm(editor, 0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return written.has_value(); }, 10000));
  EXPECT_EQ(written, false);
  EXPECT_TRUE(windowOpen());
  ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::upConfirm(editor) != nullptr; }));
  EXPECT_EQ(testsupport::confirmText(editor), foundation::localized(BVPostEditViewController::kDraftFailedKey));
  EXPECT_EQ(editor->payloadTextView()->toPlainText(), "cannot be kept");
}

// Limits: the text is cut at 5,000 units; the album name refuses a 51st character and a long
// paste whole, with the toast; an edited album with more than 1,000 files on the service refuses
// picking; a missing or empty file is told and not added; a GIF goes to the files.
TEST_F(PostEditorWindowTest, Limits) {
  open({});
  editor->payloadTextView()->setPlainText(QString(4999, 'a'));
  type("bc");
  EXPECT_EQ(editor->payloadTextView()->toPlainText(), QString(4999, 'a') + "b");

  const QUrl gone = plainFile("gone.txt", "x");
  QFile::remove(gone.toLocalFile());
  pick(
      {plainFile("empty.txt", ""), gone, plainFile("anim.gif", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14))});
  ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::upConfirm(editor) != nullptr; }));
  EXPECT_EQ(testsupport::confirmText(editor), "A picked file could not be read.");
  testsupport::closeAlerts();
  ASSERT_EQ(editor->tempPostFiles.size(), 1);
  EXPECT_EQ(editor->tempPostFiles.first()->fileName, "anim.gif");
  EXPECT_TRUE(editor->tempPostPhotos.isEmpty());

  const GroupInfoPtr group = storeGroup({.id = 64});
  open({.usage = posts::PostUsageTypeGroupAlbum, .room = group});
  QTest::keyClicks(editor->albumTitleTextView(), QString(50, 'n'));
  EXPECT_EQ(editor->albumTitleTextView()->text(), QString(50, 'n'));
  QTest::keyClick(editor->albumTitleTextView(), Qt::Key_X);
  EXPECT_EQ(editor->albumTitleTextView()->text(), QString(50, 'n'));
  EXPECT_EQ(editor->findChildren<ToastTipView*>().size(), 1);
  editor->albumTitleTextView()->clear();
  editor->albumNameEdited(QString());
  editor->albumTitleTextView()->insert(QString(60, 'p'));
  EXPECT_EQ(editor->albumTitleTextView()->text(), QString());

  PostPtr album = postOf(9, "64");
  album->type = "album";
  open({.usage = posts::PostUsageTypeGroupAlbum, .room = group, .editPost = album});
  for (const qint64 count : {1001, 1000}) {
    SCOPED_TRACE(count);
    offered.clear();
    editor->serverFileCount = count;
    editor->onFileButton();
    if (count > 1000) {
      ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::upConfirm(editor) != nullptr; }));
      EXPECT_EQ(testsupport::confirmText(editor), foundation::localized("limit exceeded"));
      EXPECT_TRUE(offered.isEmpty());
      testsupport::closeAlerts();
    } else {
      EXPECT_EQ(offered.size(), 1);
    }
  }
}

}  // namespace
}  // namespace posteditortest

namespace posteditortest {
namespace {

// An edited album with nothing changed posts both notices and closes at once; a post gone from
// the service is told and then reported to the delegate, which closes the editor.
TEST_F(PostEditorWindowTest, UnchangedAlbumClosesAtOnceAndAVanishedPostIsReported) {
  const GroupInfoPtr group = storeGroup({.id = 67});
  PostPtr album = postOf(321, "67");
  album->type = "album";
  open({.usage = posts::PostUsageTypeGroupAlbum, .room = group, .editPost = album});
  EXPECT_EQ(editor->albumTitleTextView()->text(), album->getMsg());
  postedittest::Posted posted({foundation::kPostCreateOrUpdateNotification, foundation::kUpdateAlbumNotification});
  editor->onDoneButton();
  EXPECT_TRUE(testsupport::spinUntil([&] { return !windowOpen(); }));
  EXPECT_EQ(posted.objectsOf(foundation::kPostCreateOrUpdateNotification).size(), 1);
  EXPECT_EQ(posted.objectsOf(foundation::kUpdateAlbumNotification), QVariantList{QVariant(qint64(321))});

  model->usageType = posts::PostUsageTypeGroupRoom;
  model->roomInfo = group;
  ASSERT_EQ(result([&](auto done) { model->createPost("soon gone", {}, {}, {}, false, done); }), true);
  const QJsonObject created = lastNote();
  PostPtr post = postOf(created["noteId"].toString().toLongLong(), "67", created["payload"].toString());
  post->type = "post";
  open({.usage = posts::PostUsageTypeGroupRoom, .room = group, .editPost = post});
  QList<PostPtr> told;
  QObject::connect(editor, &BVPostEditViewController::postDidEdit, editor, [&](const PostPtr& p) { told << p; });
  emulator->respond(
      {{"method", "PUT"}, {"path", base() + QString::number(*post->noteID)}, {"json", QJsonObject{{"status", 800}}}});
  editor->payloadTextView()->setPlainText("edited");
  ASSERT_EQ(save(), false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::upConfirm(editor) != nullptr; }));
  EXPECT_EQ(testsupport::confirmText(editor), foundation::localized("Unable to find this post."));
  EXPECT_TRUE(told.isEmpty());
  testsupport::closeAlerts();
  ASSERT_TRUE(testsupport::spinUntil([&] { return told.size() == 1; }));
  EXPECT_EQ(told.first(), post);
}

}  // namespace
}  // namespace posteditortest

namespace posteditortest {
namespace {

// A file of exactly 300 MiB is taken, one byte more is skipped without a message (sparse files:
// nothing is written to the disk).
TEST_F(PostEditorWindowTest, FileSizeLimitIsInclusive) {
  open({});
  const QUrl fits = plainFile("fits.bin", "x");
  const QUrl over = plainFile("over.bin", "x");
  {
    QFile a(fits.toLocalFile()), b(over.toLocalFile());
    ASSERT_TRUE(a.resize(BVPostEditViewController::kMaxFileBytes));
    ASSERT_TRUE(b.resize(BVPostEditViewController::kMaxFileBytes + 1));
  }
  pick({fits, over});
  ASSERT_EQ(editor->tempPostFiles.size(), 1);
  EXPECT_EQ(editor->tempPostFiles.first()->fileName, "fits.bin");
  EXPECT_EQ(editor->tempPostFiles.first()->size, BVPostEditViewController::kMaxFileBytes);
  EXPECT_EQ(testsupport::upConfirm(editor), nullptr);
  editor->skipAskDraft = true;
}

// Editing a post to specific friends preselects its receivers that are stored contacts.
TEST_F(PostEditorWindowTest, SpecificFriendsPostPreselectsStoredReceivers) {
  ASSERT_TRUE(db()->inDatabase([&](database::Connection& c) { Contact::autoAddContact("bob", idOf("bob"), c); }));
  PostPtr post = postOf(44, "1");
  post->type = "post";
  post->receivers = {idOf("bob"), 987654321};
  open({.editPost = post});
  EXPECT_TRUE(editor->postDirectionContentView()->isVisible());
  EXPECT_EQ(editor->publicSetting, 2);
  EXPECT_EQ(editor->postDirectButton()->text(), "Specific Friends");
  ASSERT_TRUE(testsupport::spinUntil([&] { return editor->specificContacts.size() == 1; }));
  EXPECT_EQ(editor->specificContacts.first()->accountName, "bob");
}

}  // namespace
}  // namespace posteditortest
