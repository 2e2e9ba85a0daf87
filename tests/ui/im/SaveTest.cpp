// Saving a message's file, photo, video or voice recording, revealing it, and copying a picture
// or caption: the names the panel proposes, what reaches the chosen place (and what a failed copy
// leaves there), the place recorded on the message, downloads first where nothing is stored, and
// the clipboard.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "IMViewTestSupport.h"
#include "LogCapture.h"
#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/AlbumMedia.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatMessageSave.h"

namespace {

// Saves, reveals and copies messages through the view's save object, while the panel, the file
// manager and the downloads are replaced by lambdas that record what they were asked. Download
// callbacks are parked in fixture members, and a test calls them to play success, failure or
// progress. A test stores its rows first, shows the view, sets the panel's answer and then acts.
// Since work may finish later, it spins until a result appears or drains the queue before it
// compares files, stored payloads, rows or the clipboard. The last two tests call the name and
// copy helpers without a view.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly empties an existing file, and the file is closed on return, so the bytes
// are there for the code under test. A failed ASSERT leaves this helper but not the test that
// called it.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QString mediaPath(const QString& name) {
  return DNMRMediaFileManager::getFilePathByFileName(name);
}

// Holds what the replaced services were asked and what they shall answer. GoogleTest makes a new
// fixture for each test, so lists, counters and callbacks start out empty.
class Save : public imtest::IMViewTest {
 protected:
  void SetUp() override {
    imtest::IMViewTest::SetUp();
    // A fatal failure in the base SetUp returns from that method alone; without this check the
    // setup would go on with a half-built view fixture.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(places.isValid());
    chatsave::Services s;
    // The panel answers at once, before the save call goes on. An empty choice plays a cancelled
    // panel: the name is recorded but the chosen callback is not called.
    s.savePanel = [this](QWidget*, const QString& proposed, std::function<void(const QString&)> chosen) {
      proposals << proposed;
      if (!choice.isEmpty()) chosen(choice);
    };
    s.revealFile = [this](const QUrl& file) { revealed << file; };
    // The request is noted and its callback kept, so the test decides when the photo arrives. An
    // empty path stands for a failed download. A second request overwrites the first callback,
    // while the list keeps both records.
    s.downloadPhoto = [this](const chatsave::Record& photo, std::function<void(const QString&)> done) {
      photoDownloads << photo;
      photoDone = std::move(done);
    };
    s.downloadFile = [this](const chatsave::Record& message, std::function<void(qint64, qint64)> progress,
                            std::function<void()> failed, std::function<void(const QString&)> succeeded) {
      fileDownloads << message;
      fileProgress = std::move(progress);
      fileFailed = std::move(failed);
      fileSucceeded = std::move(succeeded);
    };
    chatsave::setServices(s);
  }
  // The lambdas capture this fixture, so they are taken out before it is destroyed; a later save
  // would otherwise call into a dead object.
  void TearDown() override {
    chatsave::setServices({});
    imtest::IMViewTest::TearDown();
  }

  // Stores one message with the payload as compact JSON. The counter gives each row its own time
  // and global id: the first gets 1700000000 and 800, the second 1700000001 and 801. It goes up
  // last, after the time has been taken from it.
  qint64 addKind(int kind, const QJsonObject& payload) {
    roomtest::Msg m;
    m.room = roomId;
    m.kind = kind;
    m.time = 1700000000.0 + rows;
    m.serverTime = m.time;
    m.globalId = 800 + rows++;
    m.text = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    return addMessage(m);
  }
  // The shown view with its rows in.
  IMViewController& shown() {
    // Waits for exactly as many rows as addKind has stored, so call it after the test's last
    // addKind.
    makeView();
    showView();
    EXPECT_TRUE(testsupport::spinUntil([&] { return view->messages.size() == rows; }));
    return *view;
  }
  // Searches the view's present rows on each call, so a test sees the row as it is now and not one
  // it kept from before a save. Null if there is none, which the waiting conditions check first.
  IMMessageUIModelPtr rowOf(qint64 id) {
    for (const IMMessageUIModelPtr& row : view->messages)
      if (row->tag && row->tag->chatId() == id) return row;
    return nullptr;
  }
  // Reads the record from the database, not from the row, so it shows what was really stored. A
  // missing record or payload gives an empty object, in which a lookup finds nothing.
  QJsonObject storedPayload(qint64 id) {
    const ChatPtr chat = Chat::read(id);
    return chat && chat->txtDict() ? *chat->txtDict() : QJsonObject();
  }
  QString place(const QString& name) { return places.filePath(name); }

  QTemporaryDir places;
  // Number of rows stored by addKind, which is also the row count that shown() waits for.
  int rows = 0;
  // Full path the panel returns. Tests mostly give it without an extension, to see the right one
  // added.
  QString choice;
  QStringList proposals;
  QList<QUrl> revealed;
  QList<chatsave::Record> photoDownloads, fileDownloads;
  // These stay empty until a download is requested; calling an empty std::function throws, so
  // tests check for the request first.
  std::function<void(const QString&)> photoDone;
  std::function<void(qint64, qint64)> fileProgress;
  std::function<void()> fileFailed;
  std::function<void(const QString&)> fileSucceeded;
};

// The payload's file_path names a file in the media folder, so the save needs no download. The
// chosen "mine" gets the extension of "report.pdf" and so lands on the older mine.pdf.
TEST_F(Save, AFileReplacesWhatIsAtTheChosenPlaceAndIsRecordedForRevealing) {
  writeFile(mediaPath(QStringLiteral("f-local")), "the report's bytes");
  const qint64 id = addKind(8, {{"file_name", "report.pdf"}, {"file_path", "f-local"}, {"file_key", "k1"}});
  IMViewController& vc = shown();
  writeFile(place(QStringLiteral("mine.pdf")), "an older file");
  choice = place(QStringLiteral("mine"));

  // Not saved yet: nothing to reveal.
  vc.save().openFolderByObject(rowOf(id));
  EXPECT_TRUE(revealed.isEmpty());

  vc.save().saveAsFileByObject(rowOf(id));
  EXPECT_EQ(proposals, QStringList{QStringLiteral("report.pdf")}) << "proposed with its extension";
  // The path is awaited in the stored payload before the file is compared, as the save may still
  // be running when the call returns.
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedPayload(id).contains("ori_path"); }));
  EXPECT_EQ(readAll(place(QStringLiteral("mine.pdf"))), QByteArray("the report's bytes"));
  EXPECT_EQ(storedPayload(id).value("ori_path").toString(), place(QStringLiteral("mine.pdf")));
  EXPECT_EQ(storedPayload(id).value("file_name").toString(), QStringLiteral("report.pdf")) << "the rest stays";
  EXPECT_EQ(QDir(places.path()).entryList(QDir::Files), QStringList{QStringLiteral("mine.pdf")})
      << "no temporary file left behind";

  // The row hears where its file went, and the menu can reveal it.
  ASSERT_TRUE(testsupport::spinUntil([&] { return rowOf(id) && !rowOf(id)->saveAsFileURL().isEmpty(); }));
  vc.save().openFolderByObject(rowOf(id));
  EXPECT_EQ(revealed, QList<QUrl>{QUrl::fromLocalFile(place(QStringLiteral("mine.pdf")))});
}

// With no file_path in the payload the save must ask for a download. The earlier ori_path and the
// file already at notes.txt are the two things that a failure must not touch.
TEST_F(Save, AFailedCopyLeavesTheChosenPlaceAndTheRecordedPathAsTheyWere) {
  const qint64 id = addKind(8, {{"file_name", "notes.txt"}, {"file_key", "k-9"}, {"ori_path", "/earlier/notes.txt"}});
  IMViewController& vc = shown();
  writeFile(place(QStringLiteral("notes.txt")), "keep me");
  choice = place(QStringLiteral("notes"));

  // The download reports a file that is gone by the time it is copied.
  vc.save().saveAsFileByObject(rowOf(id));
  ASSERT_TRUE(fileSucceeded);
  // No file was written under this name, so the copy fails at its source, after the place has been
  // chosen.
  fileSucceeded(mediaPath(QStringLiteral("vanished")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.alertWindowController() != nullptr; })) << "the failure is told";
  // Lets queued work run after the alert, so that a late write would still be caught by the checks
  // below.
  EXPECT_TRUE(testsupport::drain());
  EXPECT_EQ(readAll(place(QStringLiteral("notes.txt"))), QByteArray("keep me"));
  EXPECT_EQ(storedPayload(id).value("ori_path").toString(), QStringLiteral("/earlier/notes.txt"));
  EXPECT_EQ(QDir(places.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});
}

TEST_F(Save, AFileNeverDownloadedIsDownloadedWithItsProgressThenSaved) {
  const qint64 id = addKind(8, {{"file_name", "slides.key"}, {"file_key", "k-77"}});
  IMViewController& vc = shown();
  QList<QVariantMap> progress;
  auto& center = platform::NotificationCenter::defaultCenter();
  // The observer writes to a local list by reference, so it is removed by its token before the
  // list goes out of scope.
  const auto token = center.addObserver(foundation::kVideoDownloadProgressNotification, {}, nullptr,
                                        [&](const platform::Notification& n) { progress << n.object.toMap(); });
  choice = place(QStringLiteral("deck"));

  vc.save().saveAsFileByObject(rowOf(id));
  ASSERT_EQ(fileDownloads.size(), 1);
  EXPECT_EQ(fileDownloads[0]->chatId(), id);
  // 50 of 200 bytes must be announced as 0.25. The call after it has a total of 0, which gives no
  // fraction, so a single announcement is expected below.
  fileProgress(50, 200);
  fileProgress(10, 0);  // an unknown total is not reported
  const QString downloaded = mediaPath(QStringLiteral("downloaded-slides"));
  // The file has to exist before success is reported, because the save copies from the path it is
  // given.
  writeFile(downloaded, "slides");
  fileSucceeded(downloaded);
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedPayload(id).contains("ori_path"); }));
  center.removeObserver(token);
  ASSERT_EQ(progress.size(), 1);
  EXPECT_DOUBLE_EQ(progress[0].value("progress").toDouble(), 0.25);
  EXPECT_EQ(progress[0].value("download_key").toString(), QStringLiteral("k-77"));
  EXPECT_EQ(readAll(place(QStringLiteral("deck.key"))), QByteArray("slides"));
  EXPECT_EQ(storedPayload(id).value("ori_path").toString(), place(QStringLiteral("deck.key")));
  // The save is over once its row has heard of it, so no announcement reaches a later test.
  ASSERT_TRUE(testsupport::spinUntil([&] { return rowOf(id) && !rowOf(id)->saveAsFileURL().isEmpty(); }));
}

TEST_F(Save, BidiControlsInAReceivedNameAreShownAndNeverWritten) {
  writeFile(mediaPath(QStringLiteral("f-bidi")), "not a pdf");
  // Shown as it is, the name would read "invoiceexe.pdf".
  const QString shownAsPdf = QStringLiteral("invoice\u202Efdp.exe");
  const qint64 id = addKind(8, {{"file_name", shownAsPdf}, {"file_path", "f-bidi"}, {"file_key", "k-b"}});
  IMViewController& vc = shown();
  // Covers the embedding and override controls U+202A to U+202E, the isolates U+2066 to U+2069 and
  // three single direction marks, the ends of both ranges included.
  const auto hasBidiControl = [](const QString& text) {
    for (const QChar c : text) {
      const char16_t u = c.unicode();
      if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F || u == 0x061C)
        return true;
    }
    return false;
  };

  // The user keeps the proposed name, or types one with controls of their own.
  for (const QString& typed : {QString(), QStringLiteral("mine\u2067\u200F.exe")}) {
    SCOPED_TRACE(typed.toStdString());
    proposals.clear();
    // Clears the previous pass's file, so that the one file found below comes from this pass.
    for (const QString& f : QDir(places.path()).entryList(QDir::Files)) QFile::remove(places.filePath(f));
    // The choice is empty here, so this first save ends like a cancelled panel and merely yields
    // the proposed name, from which the real choice is built.
    vc.save().saveAsFileByObject(rowOf(id));
    ASSERT_EQ(proposals.size(), 1);
    EXPECT_FALSE(hasBidiControl(proposals[0]));
    // The control is spelled out as visible text in its place, so the name keeps its order and its
    // true ending, .exe.
    EXPECT_EQ(proposals[0], QStringLiteral("invoice[U+202E]fdp.exe"));
    choice = place(typed.isEmpty() ? proposals[0] : typed);
    vc.save().saveAsFileByObject(rowOf(id));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !QDir(places.path()).entryList(QDir::Files).isEmpty(); }));
    const QStringList files = QDir(places.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_FALSE(hasBidiControl(files[0])) << files[0].toStdString();
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(".exe")));
    EXPECT_EQ(readAll(places.filePath(files[0])), QByteArray("not a pdf"));
    // Done once the row has heard where the file went.
    ASSERT_TRUE(testsupport::spinUntil(
        [&] { return rowOf(id) && rowOf(id)->saveAsFileURL() == QUrl::fromLocalFile(places.filePath(files[0])); }));
    // Makes the next pass start with a cancelled panel again.
    choice.clear();
  }
}

TEST_F(Save, TheDefaultPanelOpensInTheDownloadFolderWithTheWholeName) {
  // Takes over the installed services and drops just the panel, so the built-in dialog opens while
  // the other calls are still recorded.
  chatsave::Services s = chatsave::services();
  s.savePanel = nullptr;
  chatsave::setServices(s);
  const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  ASSERT_FALSE(downloads.isEmpty());
  // canonicalPath() is empty for a folder that does not exist, so the folder is made before the
  // paths are compared.
  ASSERT_TRUE(QDir().mkpath(downloads));
  // If the two folders were the same, a dialog that merely opened in the working folder would pass
  // the check below.
  ASSERT_NE(QDir(downloads).canonicalPath(), QDir::current().canonicalPath());
  writeFile(mediaPath(QStringLiteral("f-dl")), "bytes");
  const qint64 id = addKind(8, {{"file_name", "minutes.odt"}, {"file_path", "f-dl"}, {"file_key", "k-d"}});
  IMViewController& vc = shown();

  vc.save().saveAsFileByObject(rowOf(id));
  QFileDialog* panel = nullptr;
  ASSERT_TRUE(testsupport::spinUntil([&] {
    // The dialog is looked up among the view's children, as the save call does not return it.
    const QList<QFileDialog*> panels = vc.findChildren<QFileDialog*>();
    panel = panels.isEmpty() ? nullptr : panels.last();
    return panel != nullptr;
  }));
  EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(downloads).canonicalPath());
  ASSERT_EQ(panel->selectedFiles().size(), 1);
  EXPECT_EQ(QFileInfo(panel->selectedFiles()[0]).fileName(), QStringLiteral("minutes.odt"));
  // Closes the dialog without a choice, so nothing is written to the real download folder.
  panel->reject();
}

// Neither row has a stored file. The first has a key, so a download is asked for and then fails;
// the second has nothing to ask with and must end in a log line.
TEST_F(Save, AnExpiredFileIsToldAndAFileWithoutKeyIsNotLookedFor) {
  const qint64 expired = addKind(8, {{"file_name", "old.zip"}, {"file_key", "k-old"}});
  const qint64 keyless = addKind(8, {{"file_name", "lost.zip"}, {"file_key", ""}});
  IMViewController& vc = shown();
  // With a choice set, a panel opened by mistake would be answered and could leave a file, which
  // the last check would find.
  choice = place(QStringLiteral("x"));
  QStringList alerts;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kPopupNormalAlertNotification, {}, nullptr,
      [&](const platform::Notification& n) { alerts << n.userInfo.value("msg").toString(); });

  vc.save().saveAsFileByObject(rowOf(expired));
  ASSERT_TRUE(fileFailed);
  fileFailed();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !alerts.isEmpty(); }));
  EXPECT_EQ(alerts[0], foundation::localized("msg_file_expired_title") + "\n" +
                           foundation::localized("msg_file_expired_subtitle"));

  testlog::LogCapture log;
  vc.save().saveAsFileByObject(rowOf(keyless));
  // The count is still 1 from the expired file's request, so the keyless row has added none.
  EXPECT_EQ(fileDownloads.size(), 1) << "no download without a storage key";
  EXPECT_TRUE(log.contains(QStringLiteral("file not find")));
  EXPECT_TRUE(testsupport::drain());
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_TRUE(QDir(places.path()).entryList(QDir::Files).isEmpty());
}

// A voice recording keeps its stored name, while photos and videos are proposed by its first eight
// characters: "vid-abcdefghijk.mov" becomes "vid-abcd.mp4". The chosen "pick" then takes the
// proposed extension, so the video's bytes land in pick.mp4.
TEST_F(Save, EachKindProposesItsNameAndWritesItsFile) {
  writeFile(mediaPath(QStringLiteral("rec-2024.m4a")), "voice");
  writeFile(mediaPath(QStringLiteral("vid-abcdefghijk.mov")), "video");
  writeFile(mediaPath(QStringLiteral("0123456789abc.jpg")), "photo");
  struct Case {
    const char* name;
    int kind;
    QJsonObject payload;
    QString proposed;
    QString written;  // the file at the chosen place, empty: nothing written
    QByteArray bytes;
  };
  const QList<Case> cases{
      {"voice", 3, {{"voice_path", "rec-2024.m4a"}}, "rec-2024.m4a", "pick.m4a", "voice"},
      {"video", 6, {{"video_path", "vid-abcdefghijk.mov"}, {"thumb_path", "t"}}, "vid-abcd.mp4", "pick.mp4", "video"},
      {"video not stored", 6, {{"video_path", "missing-video.mov"}, {"thumb_path", "t"}}, "missing-.mp4", "", ""},
      {"photo", 2, {{"image_path", "0123456789abc.jpg"}, {"thumb_path", "t"}}, "01234567.jpg", "pick.jpg", "photo"},
      {"text", 0, {{"msg", "hi"}}, "", "", ""},
  };
  QList<qint64> ids;
  // The ids keep the order of the cases, so both lists share one index below.
  for (const Case& c : cases) ids << addKind(c.kind, c.payload);
  IMViewController& vc = shown();
  choice = place(QStringLiteral("pick"));
  for (int i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    proposals.clear();
    for (const QString& f : QDir(places.path()).entryList(QDir::Files)) QFile::remove(places.filePath(f));
    ASSERT_TRUE(rowOf(ids[i]));
    vc.save().saveAsFileByObject(rowOf(ids[i]));
    // Some cases write nothing and so have no result to wait for; draining the queue serves them
    // and the others alike.
    EXPECT_TRUE(testsupport::drain());
    // An empty proposal on the text row means that no panel opens. The video that is not stored
    // still gets its panel, though no file follows.
    EXPECT_EQ(proposals, c.proposed.isEmpty() && c.kind == 0 ? QStringList() : QStringList{c.proposed});
    const QStringList files = QDir(places.path()).entryList(QDir::Files);
    if (c.written.isEmpty()) {
      EXPECT_TRUE(files.isEmpty());
    } else {
      EXPECT_EQ(files, QStringList{c.written});
      EXPECT_EQ(readAll(place(c.written)), c.bytes);
    }
  }
  // The photo's file was in the media folder, so it was not downloaded.
  EXPECT_TRUE(photoDownloads.isEmpty());
}

TEST_F(Save, APhotoNotStoredIsDownloadedBeforeThePanelOpens) {
  const qint64 id = addKind(2, {{"image_key", "img-1"}, {"thumb_path", "t"}});
  // Built in memory and not through addKind, so it adds nothing to the row count and is handed to
  // the save directly.
  const auto album = AlbumMedia::createMedia(QJsonObject{{"image_key", "img-2"}}, 2, 1, QStringLiteral("peer"), 3,
                                             QStringLiteral("album-1"), 0, false);
  IMViewController& vc = shown();
  choice = place(QStringLiteral("holiday"));
  writeFile(mediaPath(QStringLiteral("fetched-photo.jpg")), "fetched");

  vc.save().saveAsFileByObject(rowOf(id));
  // The row's stored record is read again before the request goes out, so the request is waited
  // for; the album photo's is checked right after the call.
  ASSERT_TRUE(testsupport::spinUntil([&] { return photoDownloads.size() == 1; }));
  EXPECT_EQ(photoDownloads[0]->chatId(), id) << "the stored record, read again";
  EXPECT_TRUE(proposals.isEmpty());
  photoDone(mediaPath(QStringLiteral("fetched-photo.jpg")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return QFile::exists(place(QStringLiteral("holiday.jpg"))); }));
  // The name comes from the downloaded file, cut to eight characters: "fetched-photo" gives
  // "fetched-".
  EXPECT_EQ(proposals, QStringList{QStringLiteral("fetched-.jpg")});
  EXPECT_EQ(readAll(place(QStringLiteral("holiday.jpg"))), QByteArray("fetched"));

  // An album photo likewise; a failed download offers nothing.
  proposals.clear();
  vc.save().saveAsFileByObject(album);
  ASSERT_EQ(photoDownloads.size(), 2);
  EXPECT_EQ(photoDownloads[1], album);
  // The empty path reports the failure; the panel must stay closed although a choice is still set.
  photoDone(QString());
  EXPECT_TRUE(testsupport::drain());
  EXPECT_TRUE(proposals.isEmpty());
}

TEST_F(Save, PictureAndCaptionGoToTheClipboard) {
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(QColor("#2e86de"));
  // PNG keeps colours exactly, so size and pixel can be compared with the picture drawn here.
  ASSERT_TRUE(picture.save(mediaPath(QStringLiteral("later.png")), "PNG"));
  const qint64 photo = addKind(2, {{"image_key", "img-3"}, {"thumb_path", "t"}, {"msg", "Sunset at the pier"}});
  const qint64 bare = addKind(2, {{"image_key", "img-4"}, {"thumb_path", "t"}});
  IMViewController& vc = shown();
  QClipboard* clipboard = QGuiApplication::clipboard();
  // A known text shows whether a failed download left the clipboard alone, and it holds no image,
  // so the later wait ends when the picture arrives.
  clipboard->setText(QStringLiteral("before"));

  // Not stored yet: the picture arrives once the download has finished; a failed one changes nothing.
  vc.save().copyPictureByObject(rowOf(photo));
  ASSERT_EQ(photoDownloads.size(), 1);
  photoDone(QString());
  EXPECT_TRUE(testsupport::drain());
  EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
  vc.save().copyPictureByObject(rowOf(photo));
  ASSERT_EQ(photoDownloads.size(), 2);
  photoDone(mediaPath(QStringLiteral("later.png")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !clipboard->image().isNull(); }));
  EXPECT_EQ(clipboard->image().size(), QSize(40, 30));
  EXPECT_EQ(clipboard->image().pixelColor(5, 5), QColor("#2e86de"));

  vc.save().copyCaptionByObject(rowOf(photo));
  EXPECT_EQ(clipboard->text(), QStringLiteral("Sunset at the pier"));
  vc.save().copyCaptionByObject(rowOf(bare));
  // The caption copied just before is still there, which shows that the bare photo neither
  // replaced nor cleared it.
  EXPECT_EQ(clipboard->text(), QStringLiteral("Sunset at the pier")) << "no caption, nothing written";
}

TEST(SaveNames, ExtensionsAreSplitAtTheLastDotAndPutBack) {
  struct Case {
    QString file, name, extension;
  };
  // A dot at the very start or end does not split: ".bashrc" and "odd." stay whole with an empty
  // extension. Of two dots the last one counts, so "archive.tar.gz" gives "archive.tar" and "gz".
  for (const Case& c : {Case{"report.pdf", "report", "pdf"}, Case{"archive.tar.gz", "archive.tar", "gz"},
                        Case{"README", "README", ""}, Case{".bashrc", ".bashrc", ""}, Case{"odd.", "odd.", ""}}) {
    SCOPED_TRACE(c.file.toStdString());
    const chatsave::ProposedName p = chatsave::splitExtension(c.file);
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.extension, c.extension);
  }
  EXPECT_EQ(chatsave::pathWithExtension("/x/mine", "pdf"), QStringLiteral("/x/mine.pdf"));
  // Without an extension the path stays as it is, with no dot added.
  EXPECT_EQ(chatsave::pathWithExtension("/x/mine", ""), QStringLiteral("/x/mine"));
  // Typed with the extension, the name does not get it twice; a name that is only the
  // extension, or another extension, still gets it.
  EXPECT_EQ(chatsave::pathWithExtension("/x/mine.pdf", "pdf"), QStringLiteral("/x/mine.pdf"));
  // The comparison ignores case, and the user's own spelling is kept.
  EXPECT_EQ(chatsave::pathWithExtension("/x/mine.PDF", "pdf"), QStringLiteral("/x/mine.PDF"));
  EXPECT_EQ(chatsave::pathWithExtension("/x/.pdf", "pdf"), QStringLiteral("/x/.pdf.pdf"));
  EXPECT_EQ(chatsave::pathWithExtension("/x/mine.txt", "pdf"), QStringLiteral("/x/mine.txt.pdf"));
}

TEST(SaveCopy, ACopyReplacesTheTargetOnlyWhenItSucceeds) {
  QTemporaryDir dir;
  const QString source = dir.filePath("source.bin");
  const QString target = dir.filePath("target.bin");
  // 3145745 bytes: the odd 17 at the end leave a short last piece for a copy made in blocks of
  // 1024 bytes or a larger power of two.
  QByteArray big(3 * 1024 * 1024 + 17, '\0');
  // The varying bytes make a wrong or missing stretch show up in the comparison, which zeros alone
  // might hide.
  for (qsizetype i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
  writeFile(source, big);
  writeFile(target, "old");
  // An empty result means success; the failures below return something that is not empty.
  EXPECT_TRUE(chatsave::copyFileReplacing(source, target).isEmpty());
  EXPECT_EQ(readAll(target), big);
  // A missing source or a folder at the target: told, the target as it was.
  writeFile(target, "old");
  EXPECT_FALSE(chatsave::copyFileReplacing(dir.filePath("none"), target).isEmpty());
  EXPECT_EQ(readAll(target), QByteArray("old"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  EXPECT_FALSE(chatsave::copyFileReplacing(source, dir.filePath("folder")).isEmpty());
  EXPECT_TRUE(QFileInfo(dir.filePath("folder")).isDir());
  // Neither the good copy nor the two failed ones may leave an extra file beside source and
  // target.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"source.bin", "target.bin"}));
}

}  // namespace
