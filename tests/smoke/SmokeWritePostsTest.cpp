// Writing posts in the real program. alice opens the demo group "Weekend trip", whose posts list
// stands at the chat's right, and writes a post from its "+" menu: a text, three photos and a
// video picked in the editor's open panel; the service holds it once, under the group's key. Then
// an album of the same four files from the same menu: the service holds its uploads back, the
// list shows the pending row, and she quits. Started again, the album goes up by itself, once;
// bob's posts list of the group shows her two cards. In a second case a text of bob's goes from
// alice's chat into a one-to-one post ("Add to post", the editor opened with its text) and into her
// safe box ("Add to Safe Box", after the sync password).
#include <QDate>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "SmokeBubbles.h"
#include "SmokeGroupFixture.h"
#include "TestClips.h"
#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"
#include "core/foundation/MiscUtil.h"
#include "core/posts/PostPayload.h"

namespace {

const QString kDemoGroup = QStringLiteral("Weekend trip");
const QString kAliceId = QStringLiteral("9101");
const QString kBobId = QStringLiteral("9102");
const QString kPostText = QStringLiteral("Photos from the lake and a clip of the campfire");
const QColor kOrange(235, 140, 20);
const QColor kTeal(20, 160, 150);
const QColor kPurple(130, 60, 200);
// The posts list stands under the chat's header; its title bar's "+" button stands this far in
// from the window's right edge.
constexpr int kPanelTop = 87;
constexpr int kPanelTitleHeight = 56;
constexpr int kPendingRowHeight = 82;
// A card new to its reader is framed in green; the frame runs this far in from the list's left.
const QColor kNewFrame(0x7d, 0xe3, 0x79);
constexpr int kCardFrameInset = 12;
constexpr int kAddFromRight = 28;
// The editor's toolbar, from its window's bottom corners: the attach button at the left, Done at
// the right; the text area under the title bar and the keep-period row.
const QPoint kAttachFromBottomLeft(32, -28);
const QPoint kDoneFromBottomRight(-64, -28);
constexpr int kTextTop = 28 + 59 + 40;
// The posts menu's entries, counted from its top.
constexpr int kCreatePostEntry = 1;
constexpr int kCreateAlbumEntry = 2;
// "Add to post" and "Add to Safe Box" in the message menu of bob's texts, counted up from its
// bottom: "Delete", "Read info", "Add to Safe Box", "Add to Kanban", "Add to post" (a text goes
// into no album).
constexpr int kAddToPostEntry = 5;
constexpr int kSafeBoxEntry = 3;
// The safe box: the key backup alice's phone left under her sync password, and the password sheet.
const QString kSyncPassword = QStringLiteral("Harbour lights 1987");
const QString kSafeBoxKey = QStringLiteral("9e2c41f07a5b3d68c1e0f29a4b7d3c5e8f1a0b2c3d4e5f60718293a4b5c6d7e8");
constexpr qint64 kKeyId = 314;
const QSize kSheetSize(500, 662);
const QPoint kAlertOk(-83, -32);
const QString kForwarded = QStringLiteral("Meet at the north gate at nine");

class SmokeWritePosts : public smoke::GroupTest {
 protected:
  void SetUp() override {
    smoke::GroupTest::SetUp();
    if (HasFatalFailure()) return;
    postsControl = root + QStringLiteral("/posts-control.json");
    safeBoxControl = root + QStringLiteral("/safebox-control.json");
    testSettings.insert(QStringLiteral("DNMR_EMULATOR_POSTS_FILE"), postsControl);
    testSettings.insert(QStringLiteral("DNMR_EMULATOR_SAFEBOX_FILE"), safeBoxControl);
    ASSERT_TRUE(holdNoteUploads(false));
    ASSERT_TRUE(writeSafeBoxControl());
  }

  static bool writeAtomically(const QString& path, const QJsonObject& object) {
    QFile file(path + QStringLiteral(".tmp"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    file.close();
    QFile::remove(path);
    return QFile::rename(path + QStringLiteral(".tmp"), path);
  }
  static QJsonObject readJson(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
  }
  // Whether the emulator holds back the uploads of pending posts' files (unstored, unanswered;
  // dropped once released), and how many it holds.
  bool holdNoteUploads(bool hold) const {
    return writeAtomically(postsControl, QJsonObject{{"holdNoteUploads", hold}});
  }
  int heldUploads() const { return readJson(postsControl + QStringLiteral(".state")).value("held").toInt(); }
  // The key backup of alice's phone, which the safe box unlocks with the sync password.
  bool writeSafeBoxControl() const {
    const QJsonObject record{{"key", kSafeBoxKey}, {"hash_id", kKeyId}, {"create_date", 1767225600000LL}};
    const QJsonObject backup{
        {"encrypted_key", HashKey::encodeStr(MiscUtil::dictionaryToString(record), crypto::sha256(kSyncPassword),
                                             HashKey::safeboxHashContentKey(), 2)},
        {"password_hash", crypto::sha224(kSyncPassword)},
        {"hash_id", kKeyId},
        {"last_create_time", 1767225600000LL}};
    return writeAtomically(safeBoxControl, QJsonObject{{"backups", QJsonObject{{kAliceId, backup}}}});
  }

  // alice's posts and albums as the emulator keeps them (its state file, written soon after each
  // change).
  QList<QJsonObject> alicesNotes() const {
    QList<QJsonObject> notes;
    const QJsonObject posts = readJson(emulatorDir() + QStringLiteral("/state.json")).value("posts").toObject();
    for (const QJsonValue& entry : posts.value("notes").toObject().value("entries").toArray()) {
      const QJsonObject note = entry.toArray().at(1).toObject();
      if (note.value("owner").toVariant().toString() == kAliceId) notes << note;
    }
    return notes;
  }
  QList<QJsonObject> alicesNotes(bool albums, const QString& roomId) const {
    QList<QJsonObject> found;
    for (const QJsonObject& note : alicesNotes())
      if (note.value("album").toBool() == albums && note.value("roomId").toString() == roomId) found << note;
    return found;
  }
  static QString textOf(const QJsonObject& note) {
    return posts::PostPayload::decode(note.value("payload").toString(), note.value("roomId").toString()).msg;
  }

  // alice's pending posts (table Note) and the files of them that went up, read from her database.
  std::pair<int, int> pendingOfAlice() {
    int notes = -1, uploaded = 0;
    smoke::readAccountDatabase(root, alice.keychain, QStringLiteral("alice"), [&](database::Connection& db) {
      auto rs = db.executeQuery(QStringLiteral("SELECT count(*) FROM Note"), {});
      if (rs.next()) notes = static_cast<int>(rs.longLongIntForColumn(0));
      rs.close();
      auto files = db.executeQuery(QStringLiteral("SELECT count(*) FROM NoteFile WHERE object_id <> ''"), {});
      if (files.next()) uploaded = static_cast<int>(files.longLongIntForColumn(0));
      files.close();
    });
    return {notes, uploaded};
  }

  // The text of alice's stored post draft of the room, from her database; null without one.
  QString draftOf(const QString& room) {
    QString text;
    smoke::readAccountDatabase(root, alice.keychain, QStringLiteral("alice"), [&](database::Connection& db) {
      auto rs = db.executeQuery(QStringLiteral("SELECT value FROM Draft WHERE identify_id = ?"), {room});
      if (rs.next())
        text = QJsonDocument::fromJson(rs.stringForColumn(QStringLiteral("value")).toUtf8())
                   .object()
                   .value(QStringLiteral("msg"))
                   .toString();
      rs.close();
    });
    return text;
  }

  // The demo group's room id, from alice's database.
  QString groupRoom() {
    for (const GroupInfoPtr& group : groupsOf(alice, QStringLiteral("alice")))
      if (group->groupName == kDemoGroup && group->groupId) return posts::PostPayload::roomIDForGroup(*group->groupId);
    return {};
  }

  // The posts list at the main window's right.
  QRect panelOf(const QString& main) const {
    const QRect frame = desktop.geometry(main);
    return QRect(frame.right() + 1 - chatposts::kPanelWidth, frame.top() + kPanelTop, chatposts::kPanelWidth,
                 frame.height() - kPanelTop);
  }

  // Opens the demo group, above or below the one-to-one chat of the history, and its posts panel;
  // shown, it reads the group's unread texts.
  void openDemoGroup(smoke::Client& client, const QString& account, const QString& main) {
    ASSERT_TRUE(desktop.focus(main));
    const int left = smoke::demoHistoryUnread(account) - smoke::kDemoGroupUnread;
    const auto read = [&] { return unreadCount(client, account) <= left; };
    ASSERT_TRUE(clickDemoGroup(main, account));
    if (!testsupport::spinUntil(read, 15000)) {
      ASSERT_TRUE(clickDemoGroup(main, account));
    }
    EXPECT_TRUE(testsupport::spinUntil(read, 45000)) << qPrintable(account) << "'s open group left its texts unread";
    settledShot();
    ensurePostsPanel(main, true);
  }

  // Presses the posts list's "+" and chooses the menu's entry; the editor window that opens.
  QString editorFromAddMenu(const QString& main, int entry, const QString& shot) {
    const QRect panel = panelOf(main);
    const QSet<QString> before = desktop.visibleWindows(alice.app);
    EXPECT_TRUE(desktop.click(QPoint(panel.right() + 1 - kAddFromRight, panel.top() + kPanelTitleHeight / 2)));
    const QString menu = newWindow(alice, before, 10000);
    if (menu.isEmpty()) screenshot(QStringLiteral("smoke-write-posts-no-menu.png"));
    EXPECT_FALSE(menu.isEmpty()) << "the posts list's + opened no menu";
    if (menu.isEmpty()) return {};
    settledShot(shot);
    const QSet<QString> withMenu = desktop.visibleWindows(alice.app);
    choose(entry);
    if (HasFatalFailure()) return {};
    return editorAfter(withMenu);
  }
  // The post editor window once it shows: a group's names what it creates; a one-to-one chat's,
  // whose room is no contact record, has no title.
  QString editorAfter(const QSet<QString>& before, const QString& title = QStringLiteral("Create")) {
    QString editor;
    testsupport::spinUntil(
        [&] {
          for (const QString& id : desktop.visibleWindows(alice.app))
            if (!before.contains(id) && desktop.title(id).contains(title)) editor = id;
          return !editor.isEmpty();
        },
        30000);
    return editor;
  }

  // Attaches the files with the editor's attach button: their paths, quoted, typed into the
  // open panel.
  void attach(const QString& editor, const QStringList& paths) {
    ASSERT_TRUE(desktop.focus(editor));
    const QImage before = settledShot();
    const QSet<QString> windows = desktop.visibleWindows(alice.app);
    ASSERT_TRUE(desktop.click(desktop.geometry(editor).bottomLeft() + kAttachFromBottomLeft));
    const QString panel = newWindow(alice, windows);
    ASSERT_FALSE(panel.isEmpty()) << "the attach button opened no panel";
    ASSERT_TRUE(desktop.focus(panel));
    settledShot(QStringLiteral("smoke-write-posts-panel.png"));
    ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+a")));
    QStringList quoted;
    for (const QString& path : paths) quoted << QLatin1Char('"') + path + QLatin1Char('"');
    ASSERT_TRUE(desktop.type(quoted.join(QLatin1Char(' '))));
    ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(panel); }, 15000))
        << "the open panel stayed";
    // The picked files are sorted off the GUI thread, then shown.
    changedShot(before, desktop.geometry(editor));
  }

  // Scrolls the editor's body to its end with the wheel and photographs it.
  void scrollDown(const QString& editor, const QString& shot) {
    ASSERT_TRUE(desktop.focus(editor));
    const QImage before = settledShot();
    ASSERT_TRUE(desktop.pointTo(desktop.geometry(editor).center()));
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(desktop.xdotool({QStringLiteral("click"), QStringLiteral("5")}));
    changedShot(before, desktop.geometry(editor), shot);
  }

  // Presses the editor's Done.
  void done(const QString& editor) {
    ASSERT_TRUE(desktop.focus(editor));
    ASSERT_TRUE(desktop.click(desktop.geometry(editor).bottomRight() + kDoneFromBottomRight));
  }

  // Right-clicks the point of alice's open chat and chooses the entry `up` from the menu's bottom.
  void fromMessageMenu(const QPoint& at, int up, const QString& shot) {
    const QString menu = openMenuAt(alice, at);
    ASSERT_FALSE(menu.isEmpty()) << "no message menu\n" << qPrintable(alice.output());
    for (int i = 0; i < up; ++i) ASSERT_TRUE(desktop.key(QStringLiteral("Up")));
    settledShot(shot);
    ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(menu); }, 15000));
  }

  // How many cards the posts list shows framed as new: runs of the frame's green down a column
  // just inside the cards' left edges.
  static int newCardsIn(const QImage& shot, const QRect& list) {
    int cards = 0, run = 0;
    const int x = list.left() + kCardFrameInset;
    for (int y = list.top(); y <= list.bottom() + 1; ++y) {
      const bool green = y <= list.bottom() && smoke::distance(shot.pixel(x, y), kNewFrame.rgb()) < 40;
      if (green) {
        ++run;
        continue;
      }
      if (run >= 100) ++cards;
      run = 0;
    }
    return cards;
  }

  // How many messages from bob alice's database holds, read while her client runs.
  int messagesFromBob() {
    int count = 0;
    smoke::readAccountDatabase(root, alice.keychain, QStringLiteral("alice"), [&](database::Connection& db) {
      auto rs =
          db.executeQuery(QStringLiteral("SELECT count(*) FROM Message WHERE owner = ?"), {QStringLiteral("bob")});
      if (rs.next()) count = static_cast<int>(rs.longLongIntForColumn(0));
      rs.close();
    });
    return count;
  }

  // The last lines of alice's log files (her cache folder) that name the word, for failures.
  QString aliceLog(const QString& word) const {
    QStringList lines, files;
    QDirIterator logs(root + QStringLiteral("/cache"), {QStringLiteral("*.log")}, QDir::Files,
                      QDirIterator::Subdirectories);
    while (logs.hasNext()) files.append(logs.next());
    std::sort(files.begin(), files.end());
    for (const QString& name : files) {
      QFile file(name);
      if (!file.open(QIODevice::ReadOnly)) continue;
      for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (line.contains(word, Qt::CaseInsensitive)) lines.append(line.left(300));
    }
    return lines.mid(std::max<qsizetype>(0, lines.size() - 60)).join(QLatin1Char('\n'));
  }

  QString postsControl;
  QString safeBoxControl;
};

TEST_F(SmokeWritePosts, APostAndAnAlbumFromTheGroupsPostsListGoUpOnceTheAlbumAcrossARestart) {
  QString code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  QString aliceMain = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(aliceMain.isEmpty());
  start(bob, {QStringLiteral("--profile"), QStringLiteral("bob")});
  ASSERT_FALSE(HasFatalFailure());
  const QString bobMain = signedInClient(bob, QStringLiteral("bob"), password, code);
  ASSERT_FALSE(bobMain.isEmpty());
  EXPECT_GE(settledUnreadCount(alice, QStringLiteral("alice")), 0);
  EXPECT_GE(settledUnreadCount(bob, QStringLiteral("bob")), 0);
  const QString room = groupRoom();
  ASSERT_FALSE(room.isEmpty()) << "alice's computer has no demo group";

  // Three photos and a short video on her computer.
  const QString folder = root + QStringLiteral("/pictures");
  const QStringList files{smoke::solidPng(folder, QStringLiteral("lake.png"), QSize(640, 480), kOrange),
                          smoke::solidPng(folder, QStringLiteral("forest.png"), QSize(480, 640), kTeal),
                          smoke::solidPng(folder, QStringLiteral("tent.png"), QSize(600, 400), kPurple),
                          folder + QStringLiteral("/campfire.mp4")};
  ASSERT_TRUE(testclips::writeClip(files.last(), testclips::Clip{320, 240, 2, true}));
  for (const QString& file : files) ASSERT_TRUE(QFile::exists(file)) << qPrintable(file);

  // The group, with its posts list at the right; its "+" menu's "create a post" opens the editor.
  openDemoGroup(alice, QStringLiteral("alice"), aliceMain);
  ASSERT_FALSE(HasFatalFailure());
  settledShot(QStringLiteral("smoke-write-posts-group.png"));
  QString editor = editorFromAddMenu(aliceMain, kCreatePostEntry, QStringLiteral("smoke-write-posts-menu.png"));
  ASSERT_FALSE(editor.isEmpty()) << "no post editor\n" << qPrintable(alice.output());
  ASSERT_TRUE(desktop.focus(editor));
  ASSERT_TRUE(desktop.click(desktop.geometry(editor).topLeft() + QPoint(200, kTextTop)));
  ASSERT_TRUE(desktop.type(kPostText));
  attach(editor, files);
  ASSERT_FALSE(HasFatalFailure());
  settledShot(QStringLiteral("smoke-write-posts-editor.png"));
  // The window opens small; its body scrolls down to the photos and the video.
  scrollDown(editor, QStringLiteral("smoke-write-posts-editor-photos.png"));
  ASSERT_FALSE(HasFatalFailure());

  // Done sends the post while the editor waits; it closes once the service has it.
  done(editor);
  ASSERT_FALSE(HasFatalFailure());
  QList<QJsonObject> posted;
  ASSERT_TRUE(testsupport::spinUntil([&] { return !(posted = alicesNotes(false, room)).isEmpty(); }, 60000))
      << "the service holds no post of alice's in the group\n"
      << qPrintable(alice.output());
  EXPECT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(editor); }, 30000))
      << "the editor stayed open after its post went up";
  ASSERT_EQ(posted.size(), 1);
  EXPECT_EQ(textOf(posted.first()), kPostText);
  EXPECT_FALSE(posted.first().value("payload").toString().contains(kPostText)) << "the text went up in the clear";
  const QJsonArray postFiles = posted.first().value("files").toArray();
  ASSERT_EQ(postFiles.size(), 4);
  int thumbs = 0;
  for (const QJsonValue& file : postFiles) thumbs += file.toObject().value("thumb").isObject();
  EXPECT_EQ(thumbs, 1) << "the video went up without its thumbnail, or a photo with one";

  // The album of the same four files, from the menu's "Create Album": the service holds its
  // uploads, the list shows it pending.
  ASSERT_TRUE(holdNoteUploads(true));
  editor = editorFromAddMenu(aliceMain, kCreateAlbumEntry, QStringLiteral("smoke-write-posts-menu-album.png"));
  ASSERT_FALSE(editor.isEmpty()) << "no album editor\n" << qPrintable(alice.output());
  attach(editor, files);
  ASSERT_FALSE(HasFatalFailure());
  settledShot(QStringLiteral("smoke-write-posts-album-editor.png"));
  ASSERT_TRUE(desktop.focus(aliceMain));
  const QImage beforeDone = settledShot();
  // An album without a name is named for the day it was made.
  const QString albumDay = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
  done(editor);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(testsupport::spinUntil([&] { return heldUploads() >= 1; }, 60000))
      << "no upload of the album reached the service\n"
      << qPrintable(alice.output());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(editor); }, 30000))
      << "the album editor stayed open";
  // The pending row's mark turns while it waits: the list is photographed once it shows the row.
  ASSERT_TRUE(desktop.focus(aliceMain));
  const QRect firstRow = panelOf(aliceMain).adjusted(0, kPanelTitleHeight, 0, 0);
  const QImage listBefore = beforeDone.copy(QRect(firstRow.topLeft(), QSize(firstRow.width(), kPendingRowHeight)));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const QImage now = screenshot(QStringLiteral("smoke-write-posts-pending.png"));
        return !alikeButCaret(listBefore, now.copy(QRect(firstRow.topLeft(), listBefore.size())));
      },
      30000))
      << "the posts list shows no pending row (smoke-write-posts-pending.png)";
  EXPECT_EQ(pendingOfAlice(), std::make_pair(1, 0));

  // She quits while the uploads wait; the pending album stays in her database. The service drops
  // what it held.
  quit(alice, aliceMain);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(pendingOfAlice(), std::make_pair(1, 0));
  ASSERT_TRUE(holdNoteUploads(false));
  ASSERT_TRUE(testsupport::spinUntil([&] { return heldUploads() == 0; }, 15000));
  EXPECT_TRUE(alicesNotes(true, room).isEmpty());

  // Started again, the album goes up by itself, once, with its four files.
  start(alice, {});
  ASSERT_FALSE(HasFatalFailure());
  aliceMain = signInAgain(alice, QStringLiteral("alice"), password);
  ASSERT_FALSE(aliceMain.isEmpty());
  QList<QJsonObject> albums;
  ASSERT_TRUE(testsupport::spinUntil([&] { return !(albums = alicesNotes(true, room)).isEmpty(); }, 120000))
      << "the album did not go up after the restart\n"
      << qPrintable(alice.output());
  ASSERT_TRUE(testsupport::spinUntil([&] { return pendingOfAlice().first == 0; }, 30000))
      << "the pending album stayed in her database";
  albums = alicesNotes(true, room);
  ASSERT_EQ(albums.size(), 1);
  EXPECT_EQ(alicesNotes(false, room).size(), 1);
  const QJsonArray albumFiles = albums.first().value("noteFiles").toArray();
  ASSERT_EQ(albumFiles.size(), 4);
  int albumThumbs = 0;
  for (const QJsonValue& file : albumFiles) albumThumbs += !file.toObject().value("thumbObjectId").toString().isEmpty();
  EXPECT_EQ(albumThumbs, 1);
  EXPECT_EQ(textOf(albums.first()), albumDay);

  // bob's posts list of the group shows her two cards, both new to him (framed green), with their
  // covers (the lake's orange: the first file of each). Her notices made the group his newest chat.
  // (The chat's notice bubble asks for the same picture as a card: both are answered.)
  ASSERT_TRUE(desktop.focus(bobMain));
  openNewestChat(bobMain);
  ASSERT_FALSE(HasFatalFailure());
  ensurePostsPanel(bobMain, true);
  ASSERT_FALSE(HasFatalFailure());
  const QRect bobsPanel = panelOf(bobMain).adjusted(0, kPanelTitleHeight, 0, 0);
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return newCardsIn(screenshot(QStringLiteral("smoke-write-posts-bob.png")), bobsPanel) == 2; }, 60000))
      << "bob's posts list does not show her two cards (smoke-write-posts-bob.png)";
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return !smoke::findColour(screenshot(QStringLiteral("smoke-write-posts-bob.png")), bobsPanel, kOrange, 8)
                    .isNull();
      },
      60000))
      << "her cards show no cover (smoke-write-posts-bob.png)";
  settledShot(QStringLiteral("smoke-write-posts-bob.png"));
}

TEST_F(SmokeWritePosts, ATextOfTheChatGoesIntoAPostAndIntoTheSafeBox) {
  const QString main = startAliceWithBobsChatOpen();
  ASSERT_FALSE(main.isEmpty());
  const int bobsBefore = messagesFromBob();
  const QImage chatBefore = settledShot();
  QString output;
  ASSERT_EQ(smoke::demoSend(environment(),
                            {QStringLiteral("--as"), QStringLiteral("bob"), QStringLiteral("--to"),
                             QStringLiteral("alice"), kForwarded},
                            &output),
            0)
      << qPrintable(output);
  // His text is the newest of his bubbles once it is in her computer and shown.
  ASSERT_TRUE(testsupport::spinUntil([&] { return messagesFromBob() > bobsBefore; }, 60000))
      << "bob's text did not arrive";
  const QRect frame = desktop.geometry(main);
  const QList<smoke::OtherBubble> bubbles = smoke::otherBubbles(
      changedShot(chatBefore, smoke::messageArea(desktop, main), QStringLiteral("smoke-write-posts-chat.png")), frame);
  ASSERT_FALSE(bubbles.isEmpty());

  // "Add to post": select mode with the text ticked; the bar's confirm opens the editor with it.
  fromMessageMenu(bubbles.last().centre(), kAddToPostEntry, QStringLiteral("smoke-write-posts-message-menu.png"));
  ASSERT_FALSE(HasFatalFailure());
  const QImage selecting = settledShot(QStringLiteral("smoke-write-posts-select.png"));
  const QRect bar(frame.left() + smoke::kChatPaneLeft, frame.bottom() - 70, frame.width() - smoke::kChatPaneLeft, 70);
  const QRect confirm = smoke::pixelsIn(selecting, bar, smoke::ownBubbleColour);
  ASSERT_FALSE(confirm.isEmpty()) << "no confirm button in the select bar (smoke-write-posts-select.png)";
  const QSet<QString> windows = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(confirm.center()));
  const QString editor = editorAfter(windows, QString());
  if (editor.isEmpty()) screenshot(QStringLiteral("smoke-write-posts-no-editor.png"));
  ASSERT_FALSE(editor.isEmpty()) << "the confirm opened no editor (smoke-write-posts-no-editor.png)\n"
                                 << qPrintable(aliceLog(QStringLiteral("note")));
  settledShot(QStringLiteral("smoke-write-posts-preset.png"));
  done(editor);
  ASSERT_FALSE(HasFatalFailure());
  const QString pair = kAliceId + QLatin1Char('-') + kBobId;
  QList<QJsonObject> posted;
  ASSERT_TRUE(testsupport::spinUntil([&] { return !(posted = alicesNotes(false, pair)).isEmpty(); }, 60000))
      << "the service holds no post of the chat\n"
      << qPrintable(alice.output());
  ASSERT_EQ(posted.size(), 1);
  // Each message's text joins the preset followed by a line feed.
  EXPECT_EQ(textOf(posted.first()), kForwarded + QLatin1Char('\n'));
  EXPECT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(editor); }, 30000));

  // "Add to Safe Box": the sync password first, then the kept text reaches the service under her key.
  // The post's notice, her own, has moved his text up the chat.
  ASSERT_TRUE(desktop.focus(main));
  const QList<smoke::OtherBubble> moved =
      smoke::otherBubbles(settledShot(QStringLiteral("smoke-write-posts-chat-posted.png")), frame);
  ASSERT_FALSE(moved.isEmpty());
  fromMessageMenu(moved.last().centre(), kSafeBoxEntry, QStringLiteral("smoke-write-posts-safebox-menu.png"));
  ASSERT_FALSE(HasFatalFailure());
  QString sheet;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        for (const QString& id : desktop.visibleWindows(alice.app))
          if (desktop.geometry(id).size() == kSheetSize) sheet = id;
        return !sheet.isEmpty();
      },
      30000))
      << "no sync-password sheet\n"
      << qPrintable(alice.output());
  ASSERT_TRUE(desktop.focus(sheet));
  ASSERT_TRUE(desktop.type(kSyncPassword));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  QJsonArray keeps;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        keeps = readJson(safeBoxControl + QStringLiteral(".state")).value("keeps").toObject().value(kAliceId).toArray();
        return !keeps.isEmpty();
      },
      90000))
      << "the service holds no kept item\n"
      << qPrintable(alice.output());
  ASSERT_EQ(keeps.size(), 1);
  const QJsonObject keep = keeps.first().toObject();
  EXPECT_EQ(keep.value("type").toInt(), 0);
  const QString plain = HashKey::decodeStr(keep.value("msg").toString(), HashKey::safeboxHashContentKey(), kSafeBoxKey);
  // A text item's payload is the chat message's text, JSON with its words under "msg".
  const QJsonDocument payload = QJsonDocument::fromJson(plain.toUtf8());
  EXPECT_EQ(payload.isObject() ? payload.object().value("msg").toString() : plain, kForwarded);
  // The alert that tells it was kept, closed with its OK.
  QString alert;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        for (const QString& id : desktop.visibleWindows(alice.app))
          if (id != main && desktop.geometry(id).size() != kSheetSize) alert = id;
        return !alert.isEmpty();
      },
      30000))
      << "no alert after the keep";
  settledShot(QStringLiteral("smoke-write-posts-kept.png"));
  ASSERT_TRUE(desktop.click(desktop.geometry(alert).bottomRight() + kAlertOk));
}

// A post being written is kept as it is typed: quitting asks about it first (the program stays
// with the question up), and a kill meanwhile leaves the text in her database.
TEST_F(SmokeWritePosts, AnUnsentPostIsKeptAsTypedAndQuittingAsksFirst) {
  QString code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  const QString aliceMain = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(aliceMain.isEmpty());
  QString room;
  ASSERT_TRUE(testsupport::spinUntil([&] { return !(room = groupRoom()).isEmpty(); }, 60000))
      << "alice's computer has no demo group";
  // Her chat list settles before the group is opened.
  EXPECT_GE(settledUnreadCount(alice, QStringLiteral("alice")), 0);
  openDemoGroup(alice, QStringLiteral("alice"), aliceMain);
  ASSERT_FALSE(HasFatalFailure());
  const QString editor = editorFromAddMenu(aliceMain, kCreatePostEntry, QStringLiteral("smoke-post-draft-menu.png"));
  ASSERT_FALSE(editor.isEmpty()) << "no post editor\n" << qPrintable(alice.output());
  ASSERT_TRUE(desktop.focus(editor));
  ASSERT_TRUE(desktop.click(desktop.geometry(editor).topLeft() + QPoint(200, kTextTop)));
  const QString text = QStringLiteral("Half written on the train");
  ASSERT_TRUE(desktop.type(text));
  ASSERT_TRUE(testsupport::spinUntil([&] { return draftOf(room) == text; }, 30000))
      << "the typed text is not her draft: " << qPrintable(draftOf(room));

  // Ctrl+Q asks about the unsent post; the program waits for the answer.
  const QSet<QString> before = desktop.visibleWindows(alice.app);
  const QImage beforeQuit = settledShot();
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
  const QString question = newWindow(alice, before, 15000);
  const QImage asked = settledShot(QStringLiteral("smoke-post-draft-quit.png"));
  ASSERT_FALSE(question.isEmpty()) << "quitting asked nothing (smoke-post-draft-quit.png)\n"
                                   << qPrintable(alice.output());
  // The question shows on the screen, over the editor.
  const QRect box = desktop.geometry(question);
  EXPECT_NE(asked.copy(box), beforeQuit.copy(box)) << "the question is hidden (smoke-post-draft-quit.png)";
  EXPECT_EQ(alice.run.state(), QProcess::Running);
  EXPECT_TRUE(desktop.visibleWindows(alice.app).contains(editor));

  // Killed with the question up: the text stays.
  ASSERT_EQ(::kill(static_cast<pid_t>(alice.app), SIGKILL), 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return alice.run.state() == QProcess::NotRunning; }, 30000));
  EXPECT_EQ(draftOf(room), text);
  // run.sh's shell reports the kill this test made; the program's own lines stay checked.
  alice.output();
  alice.log.remove(QRegularExpression(QStringLiteral(R"(^.*run\.sh: line \d+: +\d+ Killed .*\n?)"),
                                      QRegularExpression::MultilineOption));
}

}  // namespace
