// The post window base: the room id, saving a post's file, the two chooser set-ups and the
// closing of its windows.
#include <QFile>
#include <QFileDialog>
#include <QSignalSpy>

#include "PostWindowsFixture.h"
#include "core/foundation/BundleEx.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

using postwindowstest::PostWindowsTest;

namespace {

// An id of nullopt leaves the contact without a user id, and the account name is then all that
// tells it apart: "#secretbase_alice" gives the own id twice, while the default "peer" gives no
// room at all.
ContactPtr peerWithId(std::optional<qint64> id, const QString& account = QStringLiteral("peer")) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = account;
  contact->userId = id;
  return contact;
}

// A file that cannot be opened reads as empty bytes, the same as an empty file. The callers
// compare with non-empty contents, so a save that wrote nothing still fails there.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The own id needs two digits for the "9" row to mean something: with an own id of 10, number
// order gives "9-10", while text order would put "10" first.
TEST_F(PostWindowsTest, RoomIdTextPutsTheSmallerIdFirstComparedAsNumbers) {
  const qint64 own = me();
  ASSERT_GE(own, 10) << "the numeric case needs an own id of two digits or more";
  const QString ownText = QString::number(own);
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 77;
  struct Case {
    const char* what;
    qint32 usage;
    ContactPtr contact;
    PostBaseViewController::RoomInfo room;
    QString expected;
  };
  // Usage 1 reads the contact and usage 2 the group. The feed and album rows fill in both and
  // still expect a null string, so a usage that wrongly fell through to either branch would show
  // up as "77" or as a pair of ids.
  const QList<Case> cases = {
      {"larger peer", 1, peerWithId(own + 13), {}, ownText + "-" + QString::number(own + 13)},
      {"smaller peer", 1, peerWithId(own - 3), {}, QString::number(own - 3) + "-" + ownText},
      {"9 before 10 and more", 1, peerWithId(9), {}, "9-" + ownText},
      {"same id", 1, peerWithId(own), {}, ownText + "-" + ownText},
      {"own secret base", 1, peerWithId(std::nullopt, "#secretbase_alice"), {}, ownText + "-" + ownText},
      {"peer without id", 1, peerWithId(std::nullopt), {}, QString()},
      {"no peer", 1, nullptr, {}, QString()},
      {"group", 2, nullptr, group, "77"},
      {"group room without a group", 2, nullptr, {}, QString()},
      {"feed", 0, peerWithId(5), group, QString()},
      {"album", 3, peerWithId(5), group, QString()},
  };
  // One window serves all the rows, so the usage, contact and room are set anew each time, also to
  // null. A contact left from the row before would otherwise give "no peer" an id.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window->usageType = c.usage;
    window->contact = c.contact;
    window->roomInfo = c.room;
    const QString made = window->createRoomIDString();
    EXPECT_EQ(made, c.expected);
    // QString compares a null and an empty string as equal, so the line above cannot tell them
    // apart. Where no room exists the result has to be null, not merely empty.
    EXPECT_EQ(made.isNull(), c.expected.isNull());
  }
}

TEST_F(PostWindowsTest, SavedFileKeepsItsExtensionAndThePanelProposesTheBareName) {
  struct Case {
    QString name;
    QString proposed;
    QString typed;
    QString savedAs;
    QByteArray bytes;
  };
  // The extension comes from the stored name, not from what is typed: "my report" for report.pdf
  // becomes "my report.pdf". README has none, so nothing is added. "final.TXT" matches .txt
  // without regard to case and keeps the spelling that was typed.
  const QList<Case> cases = {
      {"report.pdf", "report", "my report", "my report.pdf", "%PDF-1.4 report"},
      {"README", "README", "readme copy", "readme copy", "plain words"},
      // Typed with the extension, the name keeps it once.
      {"summary.txt", "summary", "final.TXT", "final.TXT", "summary"},
      // A picture comes as bytes, written in one piece.
      {"photo.jpg", "photo", "holiday", "holiday.jpg", QByteArray("\xff\xd8\xff\xe0 picture", 14)},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    // Each case stores its file under an id of its own, save-1, save-2 and so on, so no case can
    // pass on the bytes of another.
    const posts::PostFilePtr file = storedFile(QStringLiteral("save-%1").arg(++n), c.name, c.bytes);
    // The answer has to be in place before openFile, which asks for the name at once. The
    // proposals are cleared because the list outlives the loop and the check below expects exactly
    // one.
    answer = saveDir.filePath(c.typed);
    proposals.clear();
    // The spy is made before the save starts, so that a quick finish is not missed, and anew for
    // each case, so that a size of 1 means this save alone.
    QSignalSpy finished(window.data(), &PostBaseViewController::fileSaveFinished);
    window->openFile(file, nullptr);
    ASSERT_EQ(proposals, QStringList{c.proposed});
    // The mask is up while the file comes.
    EXPECT_TRUE(window->progressMaskView()->isVisible());
    ASSERT_TRUE(testsupport::spinUntil([&] { return finished.size() == 1; }, 20000));
    // The signal carries the final path first, with the extension already added, and then whether
    // the save succeeded.
    EXPECT_EQ(finished.at(0).at(0).toString(), saveDir.filePath(c.savedAs));
    EXPECT_TRUE(finished.at(0).at(1).toBool());
    EXPECT_EQ(readAll(saveDir.filePath(c.savedAs)), c.bytes);
    EXPECT_FALSE(window->progressMaskView()->isVisible());
  }
}

TEST_F(PostWindowsTest, DefaultSavePanelOpensWithoutWaiting) {
  // An empty function brings back the real panel, in place of the prepared answer the other tests
  // use.
  PostBaseViewController::setSavePanelForTesting({});
  window->openFile(storedFile(QStringLiteral("panel"), QStringLiteral("paper.pdf"), "p"), nullptr);
  // The dialog can be found here only because openFile has returned while it is still open. A
  // panel that ran its own event loop would hold the test on the line before.
  auto* dialog = window->findChild<QFileDialog*>();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  // No name has been accepted yet, so no download is running and the mask stays down.
  EXPECT_FALSE(window->progressMaskView()->isVisible());
  dialog->reject();
}

TEST_F(PostWindowsTest, SaveOverAnExistingFileReplacesItWhole) {
  const QString target = saveDir.filePath(QStringLiteral("notes.txt"));
  {
    // The block closes the old file before the save begins, so its long text is on disk by then.
    // The new content is three bytes, and a write that did not cut the file would leave the old
    // tail behind them.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and much longer text that must not survive in part");
  }
  // Typed without the extension, "notes" becomes "notes.txt" and so lands on the existing file.
  answer = saveDir.filePath(QStringLiteral("notes"));
  QSignalSpy finished(window.data(), &PostBaseViewController::fileSaveFinished);
  window->openFile(storedFile(QStringLiteral("save-over"), QStringLiteral("notes.txt"), "new"), nullptr);
  ASSERT_TRUE(testsupport::spinUntil([&] { return finished.size() == 1; }, 20000));
  EXPECT_TRUE(finished.at(0).at(1).toBool());
  EXPECT_EQ(readAll(target), QByteArray("new"));
}

TEST_F(PostWindowsTest, CancelledPanelAndFailedDownloadWriteNothing) {
  // Cancelled: no download is asked for.
  answer = QString();
  window->openFile(storedFile(QStringLiteral("never"), QStringLiteral("a.txt"), "x"), nullptr);
  // A request sent by mistake needs time to reach the emulator. Reading the log without this wait
  // could pass just because it had not arrived yet.
  EXPECT_TRUE(testsupport::drainWithNetwork());
  for (const QJsonValue& entry : emulator->control(QStringLiteral("postfiles.log")).toArray())
    EXPECT_NE(entry.toObject().value("path").toString(), QStringLiteral("/%1/never").arg(me()));
  EXPECT_FALSE(window->progressMaskView()->isVisible());

  // A file the storage does not hold: nothing written, the mask gone and the user told.
  auto missing = std::make_shared<posts::PostFile>();
  missing->objectID = QStringLiteral("not-stored");
  missing->creatorID = me();
  missing->fileName = QStringLiteral("lost.txt");
  answer = saveDir.filePath(QStringLiteral("lost"));
  QSignalSpy finished(window.data(), &PostBaseViewController::fileSaveFinished);
  window->openFile(missing, nullptr);
  // A failed download ends with the same signal as a good one, sent once with false, so a listener
  // need not wait for anything else.
  ASSERT_TRUE(testsupport::spinUntil([&] { return finished.size() == 1; }, 20000));
  EXPECT_FALSE(finished.at(0).at(1).toBool());
  EXPECT_FALSE(QFile::exists(saveDir.filePath(QStringLiteral("lost.txt"))));
  EXPECT_FALSE(window->progressMaskView()->isVisible());
  EXPECT_TRUE(testsupport::confirmText(window).contains(QStringLiteral("lost.txt")));

  window->openFile(nullptr, nullptr);
  // The two proposals are those for "a.txt" and "lost.txt". A null file returns before the panel
  // is asked, so the count stays at 2.
  EXPECT_EQ(proposals.size(), 2);
}

TEST_F(PostWindowsTest, WindowGoneBeforeTheDownloadEndsWritesNothing) {
  const posts::PostFilePtr file = storedFile(QStringLiteral("held-file"), QStringLiteral("late.txt"), "late");
  // The hold is set up before openFile, otherwise the reply could be delivered before the window
  // is deleted.
  emulator->respond({{"path", QStringLiteral("/%1/held-file").arg(me())}, {"hold", "late"}, {"times", 1}});
  answer = saveDir.filePath(QStringLiteral("late"));
  window->openFile(file, nullptr);
  // Waiting until the emulator holds the request makes sure that the download is truly under way.
  // Deleting the window earlier would test only a download that never began.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return emulator->control(QStringLiteral("held"), {{"name", "late"}}).toInt() >= 1;
      },
      15000));
  delete window.data();
  // The reply is let go only after the window is gone, and the drain then gives it time to arrive.
  // A handler that still wrote the file would be seen by the check below.
  emulator->control(QStringLiteral("release"), {{"name", "late"}});
  EXPECT_TRUE(testsupport::drainWithNetwork());
  EXPECT_FALSE(QFile::exists(saveDir.filePath(QStringLiteral("late.txt"))));
}

TEST_F(PostWindowsTest, ChooserWindowIsReusedWithItsFirstTitleAndType) {
  QList<choose::Entry> sent;
  // The first argument ends up in hideSecretGroup: true here, false in the second call, which has
  // to change the setting in the chooser that is already open.
  window->showForwardChooseViewControllerFromPost(true, [&](const QList<choose::Entry>& chosen) { sent = chosen; });
  CustomTittleWindowController* chooserWindow = window->chooseForwardWindowController();
  ChooseContactViewController* chooser = window->chooseForwardViewController();
  ASSERT_TRUE(chooserWindow && chooser);
  EXPECT_TRUE(chooserWindow->isVisible());
  EXPECT_EQ(chooserWindow->titleStr(), foundation::localized("forward_title"));
  EXPECT_EQ(chooser->chooseType, 2);
  EXPECT_TRUE(chooser->hideSecretGroup);

  window->showForwardChooseViewControllerFromPost(false, [&](const QList<choose::Entry>& chosen) { sent = chosen; });
  EXPECT_EQ(window->chooseForwardWindowController(), chooserWindow);
  EXPECT_FALSE(chooser->hideSecretGroup);

  // The audience chooser while the forward one is open: the same window, only its settings anew.
  window->showContactChooseViewController(std::nullopt, [&](const QList<choose::Entry>& chosen) { sent = chosen; });
  EXPECT_EQ(window->chooseForwardWindowController(), chooserWindow);
  // Title and type stay those of the forward set-up, since they are given when the window is made.
  // The button text and the hide settings belong to each call and do change.
  EXPECT_EQ(window->chooseForwardViewController(), chooser);
  EXPECT_EQ(chooserWindow->titleStr(), foundation::localized("forward_title"));
  EXPECT_EQ(chooser->chooseType, 2);
  EXPECT_EQ(chooser->confirmButtonStr(), foundation::localized("btn_select"));
  EXPECT_TRUE(chooser->hideGroup && chooser->hideBot && chooser->hideRecent && chooser->hideSecretGroup);
  EXPECT_FALSE(chooser->allowEmptySelection);

  // Send hands the choice over unchanged and closes the window, which forgets it.
  const ContactPtr bob = friendContact(QStringLiteral("bob"), QStringLiteral("Bob"));
  chooser->selectedContacts = {choose::Entry(bob)};
  chooser->okBtnAction();
  // The choice is checked without spinning, so the callback has to run inside okBtnAction. Only
  // the closing of the window may come later, hence the wait below.
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(choose::contactOf(sent.first()), bob);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !window->chooseForwardWindowController(); }));
}

TEST_F(PostWindowsTest, SpecificFriendsChooserStartsWithTheGivenChoiceOrNone) {
  const ContactPtr bob = friendContact(QStringLiteral("bob"), QStringLiteral("Bob"));
  const ContactPtr carol = friendContact(QStringLiteral("carol"), QStringLiteral("Carol"));
  window->showContactChooseViewController(QList<choose::Entry>{bob, carol}, {});
  ChooseContactViewController* chooser = window->chooseForwardViewController();
  ASSERT_TRUE(chooser);
  // Here the audience chooser is opened first, so the window gets its own title and type 1, unlike
  // the reuse above, where the forward title and type 2 stay.
  EXPECT_EQ(window->chooseForwardWindowController()->titleStr(), foundation::localized("Specific Friends"));
  EXPECT_EQ(chooser->chooseType, 1);
  // The choice is checked only after the contact list has loaded, because a load that reset the
  // selection would lose Bob and Carol. Their order is kept too.
  ASSERT_TRUE(testsupport::spinUntil([&] { return chooser->loadCount() > 0; }, 10000));
  ASSERT_EQ(chooser->selectedContacts.size(), 2);
  EXPECT_EQ(choose::contactOf(chooser->selectedContacts.at(0)), bob);
  EXPECT_EQ(choose::contactOf(chooser->selectedContacts.at(1)), carol);

  // An empty choice is refused by the chooser; nil clears what an earlier use left.
  chooser->selectedContacts = {choose::Entry(bob)};
  window->showContactChooseViewController(std::nullopt, {});
  EXPECT_TRUE(window->chooseForwardViewController()->selectedContacts.isEmpty());
}

TEST_F(PostWindowsTest, TakenOffScreenClosesChooserLikesAndGalleryButNotTheFileList) {
  installHooks();
  window->showForwardChooseViewControllerFromPost(true, {});
  window->showPostLikeList(postOf(std::nullopt, QStringLiteral("0")));
  window->openPhotosVCFromArray({storedFile("g1", "a.jpg", "a")}, 0);
  window->openFileList({storedFile("f1", "b.txt", "b")}, nullptr, QStringLiteral("Files"));
  // All four windows have to exist before the hide, or the checks for null below would pass
  // without showing anything.
  ASSERT_TRUE(window->chooseForwardWindowController() && window->postLikeWindowController() &&
              window->postGalleryWindowController() && window->editFileListWindowController());
  // A QPointer turns null when its object is destroyed. These copies tell a window that is really
  // deleted from one the post window has merely forgotten.
  QPointer<CustomTittleWindowController> chooser = window->chooseForwardWindowController();
  QPointer<CustomTittleWindowController> likes = window->postLikeWindowController();
  QPointer<ResizableCustomTittleWindowController> gallery = window->postGalleryWindowController();
  QPointer<CustomTittleWindowController> fileList = window->editFileListWindowController();

  window->hide();
  // The accessors are null as soon as hide returns, while the objects themselves may be destroyed
  // later in the event loop. That is why the last check spins and these do not.
  EXPECT_FALSE(window->chooseForwardWindowController());
  EXPECT_FALSE(window->postLikeWindowController());
  EXPECT_FALSE(window->postGalleryWindowController());
  EXPECT_FALSE(window->postGalleryViewController());
  EXPECT_EQ(window->editFileListWindowController(), fileList.data());
  EXPECT_TRUE(fileList->isVisible());
  EXPECT_TRUE(testsupport::spinUntil([&] { return !chooser && !likes && !gallery; }));
}
