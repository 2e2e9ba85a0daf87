/*
 * Exercises the media file manager on real files: where paths lead and which folders they create,
 * which names are refused, the outcomes of reads, saves, copies and deletions, random names and
 * the image cache. The manager is one shared instance that does its folder work on a queue, so
 * tests let that queue run dry before they look at the disk. Paths asked for without an account
 * use the logged-in one, which the fixture sets before each test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QThread>

#include "LogCapture.h"
#include "TestSupport.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"

namespace {

using LogLines = testlog::LogCapture;

// Each test starts with its own keychain and "media.user" logged in, so a test may log in another
// name without putting the old one back.
class MediaFileManager : public ::testing::Test {
 protected:
  void SetUp() override {
    accounttest::useOwnKeychain();
    LoginManager::instance().setLoginAccountName(QStringLiteral("media.user"));
  }
  void TearDown() override { platform::Keychain::resetForTesting(); }

  static DNMRMediaFileManager& manager() { return DNMRMediaFileManager::instance(); }
  // All folder work queued so far has run.
  static void drain() {
    // The manager's queue runs its blocks in order, so when this empty block has run, so has the
    // work queued before it.
    ASSERT_TRUE(manager().queue()->sync([] {}));
  }
  // A file that cannot be opened gives a null array, which compares equal to an empty one. Tests
  // for absence therefore ask QFileInfo instead.
  static QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static QString support(const QString& relative) {
    return platform::AppFolders::bundleSupport() + QLatin1Char('/') + relative;
  }

  // Makes the missing parent folders too. The file is closed on return, so it is on disk for the
  // next step.
  static void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }
};

}  // namespace

TEST_F(MediaFileManager, FilePathIsInTheAccountsMediaFolder) {
  const QString folder = platform::AppFolders::bundleSupport() + QStringLiteral("/media.user/com.dunmar.media");
  // Removed first, so that the folder found below must have been made by asking for the path.
  QDir(folder).removeRecursively();
  EXPECT_EQ(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("photo.jpg")),
            folder + QStringLiteral("/photo.jpg"));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  // A caller may write at once, also through the synchronous save on its own thread.
  EXPECT_TRUE(manager().saveData(QByteArray("x"), folder + QStringLiteral("/photo.jpg")));

  LoginManager::instance().setLoginAccountName(QStringLiteral(""));
  EXPECT_TRUE(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("photo.jpg")).isNull());
}

// Names from the service or from peers (payload paths, photo keys) must stay inside their folder.
// Every refusal is logged without the name, which may carry whatever a peer put there.
TEST_F(MediaFileManager, HostileFileNamesAreRefusedAndLoggedWithoutTheName) {
  // Covers null and empty names, dot names, both kinds of separator at any place, and an embedded
  // null character. Two dots in a row are refused even inside a name, while single dots are
  // accepted further down. SECRETNAME is the marker that the log is searched for.
  const QString hostile[] = {
      QString(),
      QStringLiteral(""),
      QStringLiteral("."),
      QStringLiteral(".."),
      QStringLiteral("../SECRETNAME"),
      QStringLiteral("..SECRETNAME.gif"),
      QStringLiteral("SECRETNAME..jpg"),
      QStringLiteral("a/SECRETNAME.jpg"),
      QStringLiteral("/etc/SECRETNAME"),
      QStringLiteral("SECRETNAME/"),
      QStringLiteral("..\\SECRETNAME"),
      QStringLiteral("a\\SECRETNAME"),
      QStringLiteral("SECRETNAME") + QChar(0) + QStringLiteral(".jpg"),
  };
  // Capturing starts before the first refusal, so each of them can be found in the log.
  LogLines log;
  for (const QString& name : hostile) {
    EXPECT_TRUE(DNMRMediaFileManager::getFilePathByFileName(name).isNull()) << name.toStdString();
  }
  const QStringList lines = log.lines();
  // At least one line for each refused name; other messages may be captured as well.
  EXPECT_GE(lines.size(), static_cast<qsizetype>(std::size(hostile)));
  for (const QString& line : lines) EXPECT_FALSE(line.contains(QStringLiteral("SECRETNAME"))) << line.toStdString();

  // Every other operation that joins an outside name (sticker ids, folder names, languages).
  const QString bundleParent = QFileInfo(platform::AppFolders::bundleSupport()).absolutePath();
  // Fills the other place of the paths made of two names, so that a refusal can only be due to the
  // name under test.
  const QString ok = QStringLiteral("ok");
  for (const QString& name : hostile) {
    const std::string shown = name.toStdString();
    EXPECT_TRUE(DNMRMediaFileManager::getFilePathByFileName(name, QStringLiteral("media.user")).isNull()) << shown;
    EXPECT_TRUE(DNMRMediaFileManager::getKeepFilePathByFileName(name, QStringLiteral("media.user")).isNull()) << shown;
    EXPECT_TRUE(DNMRMediaFileManager::getProfilePathByFileName(name).isNull()) << shown;
    EXPECT_TRUE(DNMRMediaFileManager::getTempPathForFileName(name).isNull()) << shown;
    EXPECT_TRUE(DNMRMediaFileManager::getPostTempPathForFileName(name, ok).isNull()) << shown;
    EXPECT_TRUE(DNMRMediaFileManager::getPostTempPathForFileName(ok, name).isNull()) << shown;
    EXPECT_TRUE(DNMRMediaFileManager::getStickerSetPathByStickerSetID(name).isNull()) << shown;
    EXPECT_TRUE(DNMRMediaFileManager::getStickerPathByStickerSetID(name, ok).isNull()) << shown;
    EXPECT_TRUE(DNMRMediaFileManager::getStickerPathByStickerSetID(ok, name).isNull()) << shown;
    EXPECT_TRUE(DNMRMediaFileManager::getStickerKeywordPackagePath(name).isNull()) << shown;
  }
  // Nothing was made outside the program's folders on the way.
  EXPECT_FALSE(QFileInfo::exists(bundleParent + QStringLiteral("/SECRETNAME")));
  // Looks for what a name joined unchecked would have left, in the support folder itself and in
  // the folder above it.
  EXPECT_FALSE(QFileInfo::exists(support(QStringLiteral("SECRETNAME"))));
  for (const QString& line : log.lines())
    EXPECT_FALSE(line.contains(QStringLiteral("SECRETNAME"))) << line.toStdString();

  // Ordinary names, dots inside included, are joined unchanged.
  for (const QString& name : {QStringLiteral("8F2C-AB.jpg"), QStringLiteral(".hidden"), QStringLiteral("a.b.c")}) {
    EXPECT_TRUE(
        DNMRMediaFileManager::getFilePathByFileName(name).endsWith(QStringLiteral("/com.dunmar.media/") + name));
  }
  // An account name that would climb out is refused too.
  LoginManager::instance().setLoginAccountName(QStringLiteral(".."));
  // The account name becomes a folder in the path, so it has to pass a check just like the file
  // name.
  EXPECT_TRUE(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("a.jpg")).isNull());
}

TEST_F(MediaFileManager, DeleteFileReportsEachOutcome) {
  const QString file = testsupport::freshDir(QStringLiteral("del")) + QStringLiteral("/f.bin");
  touch(file);
  struct Case {
    QString path;
    std::optional<qint64> code;
    QString message;
  };
  // The order matters: the first case deletes the file, and the second gets error 151 because the
  // same path is now missing.
  const Case cases[] = {
      {file, std::nullopt, {}},
      {file, 151, QStringLiteral("file not existing")},
      {QString(), 150, QStringLiteral("Path is nil")},
  };
  for (const Case& c : cases) {
    bool called = false;
    std::optional<platform::Error> got;
    DNMRMediaFileManager::instance().deleteFileByPath(c.path, [&](const std::optional<platform::Error>& error) {
      called = true;
      got = error;
    });
    // The completion may come after the call has returned. The wait also keeps the locals it
    // writes to alive until then.
    ASSERT_TRUE(testsupport::spinUntil([&] { return called; }));
    EXPECT_EQ(got.has_value(), c.code.has_value()) << c.path.toStdString();
    if (got && c.code) {
      EXPECT_EQ(got->domain, QStringLiteral("com.DNMR.mediefilemanager"));
      EXPECT_EQ(got->code, *c.code);
      EXPECT_EQ(got->message, c.message);
    }
  }
  EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(MediaFileManager, ResetsEmptyTheSharedFolders) {
  const QString base = platform::AppFolders::bundleSupport();
  // An old file in each folder makes the emptiness checked below the work of the two resets.
  for (const char* folder : {"com.dunmar.media", "com.dunmar.temp", "com.dunmar.profile"}) {
    touch(base + QLatin1Char('/') + QString::fromLatin1(folder) + QStringLiteral("/old.bin"));
  }
  DNMRMediaFileManager::instance().resetMediaFileFolder();
  DNMRMediaFileManager::instance().resetProfileFolder();
  // The resets only queue their work, so the folders may be inspected once the queue has got this
  // far.
  ASSERT_TRUE(DNMRMediaFileManager::instance().queue()->sync([] {}));
  for (const char* folder : {"com.dunmar.media", "com.dunmar.temp", "com.dunmar.profile"}) {
    const QDir dir(base + QLatin1Char('/') + QString::fromLatin1(folder));
    // Emptied and not removed: later saves need the folder to exist.
    EXPECT_TRUE(dir.exists()) << folder;
    EXPECT_TRUE(dir.isEmpty()) << folder;
  }
  EXPECT_TRUE(QFileInfo(DNMRMediaFileManager::getEmojiPath()).isDir());
  EXPECT_EQ(DNMRMediaFileManager::getEmojiPath(), base + QStringLiteral("/Emoji"));
}

// An account named like one of the program's own entries would keep its media inside a shared
// folder that a reset empties (or beside another account's database): it gets no media path.
// Ordinary names keep the folder they have today.
TEST_F(MediaFileManager, AccountsNamedLikeTheProgramsOwnEntriesGetNoMediaPath) {
  // "Emoji" stands here in two spellings, because on a file system that ignores case both name the
  // same folder.
  for (const QString& account :
       {QStringLiteral("Emoji"), QStringLiteral("EMOJI"), QStringLiteral("com.dunmar.media"),
        QStringLiteral("com.dunmar.temp"), QStringLiteral("com.dunmar.profile"), QStringLiteral("db_01"),
        QStringLiteral("RemoteSetting.plist"), QStringLiteral("other.sqlite"), QStringLiteral("Draft"),
        QStringLiteral("StickerProduct")}) {
    LoginManager::instance().setLoginAccountName(account);
    EXPECT_TRUE(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("a.jpg")).isNull()) << account.toStdString();
  }
  LoginManager::instance().setLoginAccountName(QStringLiteral("first.last@example.com"));
  EXPECT_EQ(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("a.jpg")),
            platform::AppFolders::bundleSupport() + QStringLiteral("/first.last@example.com/com.dunmar.media/a.jpg"));
}

// Where each folder and file lives; two accounts never share a media path, the avatar does not
// depend on the account.
TEST_F(MediaFileManager, FolderLayout) {
  // There are two roots. Account media, avatars, drafts and stickers lie below the support folder;
  // temporary files, sync data and the title and preview caches lie below the caches folder.
  const QString caches = platform::AppFolders::caches();
  const QString cacheBundle = caches + QLatin1Char('/') + platform::Bundle::identifier();
  // "media.user" is logged in here, so these two paths show that an account passed in goes before
  // the logged-in one.
  const QString a = DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("f.jpg"), QStringLiteral("alice"));
  const QString b = DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("f.jpg"), QStringLiteral("bob"));
  EXPECT_EQ(a, support(QStringLiteral("alice/com.dunmar.media/f.jpg")));
  EXPECT_EQ(b, support(QStringLiteral("bob/com.dunmar.media/f.jpg")));
  EXPECT_EQ(DNMRMediaFileManager::getKeepFilePathByFileName(QStringLiteral("k.pdf"), QStringLiteral("alice")),
            support(QStringLiteral("alice/com.dunmar.keep/k.pdf")));
  EXPECT_TRUE(QFileInfo(support(QStringLiteral("alice/com.dunmar.keep"))).isDir());
  // Without an account argument the path falls back to the logged-in account.
  EXPECT_EQ(DNMRMediaFileManager::getKeepFilePathByFileName(QStringLiteral("k.pdf")),
            support(QStringLiteral("media.user/com.dunmar.keep/k.pdf")));
  // No account: no path, rather than one beside every account's folder.
  EXPECT_TRUE(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("f.jpg"), QString()).isNull());

  // Filling this table also calls the functions that make folders, and the loop after the
  // comparison relies on that for "post7", "Draft" and "set9".
  const std::pair<QString, QString> paths[] = {
      {DNMRMediaFileManager::getProfilePathByFileName(QStringLiteral("u1")),
       support(QStringLiteral("com.dunmar.profile/u1.jpg"))},
      {DNMRMediaFileManager::getTempPathForFileName(QStringLiteral("t.zip")),
       cacheBundle + QStringLiteral("/com.dunmar.temp/t.zip")},
      {DNMRMediaFileManager::getPostTempPathForFileName(QStringLiteral("p.jpg"), QStringLiteral("post7")),
       cacheBundle + QStringLiteral("/com.dunmar.temp/post7/p.jpg")},
      {DNMRMediaFileManager::getDraftInfoPath(), support(QStringLiteral("Draft/DraftInfo.plist"))},
      {DNMRMediaFileManager::getStickerPathByStickerSetID(QStringLiteral("set9"), QStringLiteral("s1")),
       support(QStringLiteral("StickerProduct/set9/s1.png"))},
      {DNMRMediaFileManager::getStickerKeywordPackagePath(QStringLiteral("zh-Hant")),
       support(QStringLiteral("StickerProduct/StickerKeywordPackage_zh-Hant.plist"))},
      {DNMRMediaFileManager::getDownlaodedStickerPath(),
       support(QStringLiteral("StickerProduct/DownloadedSticker.plist"))},
      {DNMRMediaFileManager::getGiphyInfoHistoryPath(),
       support(QStringLiteral("StickerProduct/GiphyInfoHistory.plist"))},
      {DNMRMediaFileManager::getKanbanTitleCachePathWithName(QStringLiteral("alice")),
       caches + QStringLiteral("/alice-kanbanTitleDictCache.plist")},
      {DNMRMediaFileManager::getKanbanTitleCachePathWithName(QString()),
       caches + QStringLiteral("/kanbanTitleDictCache.plist")},
      {DNMRMediaFileManager::getLinkPreviewInfoCachePath(), caches + QStringLiteral("/LinkPreviewInfoCache.plist")},
  };
  // Compares the path returned with the one written out in full, so moving a folder has to be done
  // here as well.
  for (const auto& [got, want] : paths) EXPECT_EQ(got, want);
  for (const QString& folder : {cacheBundle + QStringLiteral("/com.dunmar.temp/post7"),
                                support(QStringLiteral("Draft")), support(QStringLiteral("StickerProduct/set9"))}) {
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
  }
  // A null name gives the file without a prefix, as in the table above, but a name of two dots is
  // refused.
  EXPECT_TRUE(DNMRMediaFileManager::getKanbanTitleCachePathWithName(QStringLiteral("..")).isNull());

  // The folders the manager makes at start.
  drain();
  // The temporary folder exists twice, below the support folder and below the caches; this is the
  // first of the two.
  for (const QString& folder :
       {support(QStringLiteral("com.dunmar.temp")), support(QStringLiteral("com.dunmar.profile")),
        cacheBundle + QStringLiteral("/sync_cache")}) {
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
  }
}

// The account wipe takes the account's folder and nothing else: not another account's, not the
// folder of every account, not a shared folder an account could be named after, and not what a
// link in place of the folder points at.
TEST_F(MediaFileManager, AccountWipeRemovesOnlyThatAccountsFolder) {
  // Asking for these paths also creates the account folders, and touch then puts a file into each.
  const QString aliceFile =
      DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("a.jpg"), QStringLiteral("alice"));
  const QString aliceKeep =
      DNMRMediaFileManager::getKeepFilePathByFileName(QStringLiteral("k.pdf"), QStringLiteral("alice"));
  const QString bobFile = DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("b.jpg"), QStringLiteral("bob"));
  for (const QString& path : {aliceFile, aliceKeep, bobFile}) touch(path);
  const QString sticker =
      DNMRMediaFileManager::getStickerPathByStickerSetID(QStringLiteral("set1"), QStringLiteral("s"));
  touch(sticker);

  // Each name would hit something if it were joined unchecked: a null name the folder of all
  // accounts, ".." the one above it, "StickerProduct" the sticker stored above, and "a/../bob"
  // would resolve to bob's folder.
  for (const QString& account : {QString(), QStringLiteral(""), QStringLiteral(".."), QStringLiteral("StickerProduct"),
                                 QStringLiteral("com.dunmar.profile"), QStringLiteral("a/../bob")}) {
    manager().deleteAccountMediaFileFolder(account);
  }
  // The deletions are queued. Without this wait the files would still be found simply because
  // nothing had run yet.
  drain();
  for (const QString& path : {aliceFile, aliceKeep, bobFile, sticker}) EXPECT_TRUE(QFileInfo::exists(path));

  manager().deleteAccountMediaFileFolder(QStringLiteral("alice"));
  drain();
  // The folder goes as a whole, with the media and the keep files in it.
  EXPECT_FALSE(QFileInfo::exists(support(QStringLiteral("alice"))));
  EXPECT_TRUE(QFileInfo::exists(bobFile));

  // A link in place of the account folder goes; the folder it points at keeps its files.
  const QString outside = testsupport::freshDir(QStringLiteral("outside"));
  touch(outside + QStringLiteral("/keep.me"));
  // The link stands where the folder of an account named "linked" would be.
  ASSERT_TRUE(QFile::link(outside, support(QStringLiteral("linked"))));
  manager().deleteAccountMediaFileFolder(QStringLiteral("linked"));
  drain();
  // Asks about the link itself; exists() would follow it to the target.
  EXPECT_FALSE(QFileInfo(support(QStringLiteral("linked"))).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.me")));

  // Folders come back on first use, and through the explicit forms.
  manager().createAccountMediaFileFolder(QStringLiteral("alice"));
  // The wipe above removed alice's folder, so both subfolders must be made from nothing here.
  manager().createAccountKeepFileFolder(QStringLiteral("alice"));
  drain();
  EXPECT_TRUE(QFileInfo(support(QStringLiteral("alice/com.dunmar.media"))).isDir());
  EXPECT_TRUE(QFileInfo(support(QStringLiteral("alice/com.dunmar.keep"))).isDir());
}

namespace {
// Holds what a completion delivered. "called" tells a completion without an error from one that
// has not run, since "error" is empty in both cases.
struct Outcome {
  bool called = false;
  std::optional<platform::Error> error;
  std::optional<QByteArray> data;
  bool onMainThread = false;
  QString queueLabel;
};

// No code means that success is expected; the text is then unused and may be null. The ASSERT on
// the error's presence comes before it is read.
void expectError(const Outcome& got, std::optional<int> code, const char* text, const std::string& what) {
  ASSERT_TRUE(got.called) << what;
  ASSERT_EQ(got.error.has_value(), code.has_value()) << what;
  if (!code) return;
  EXPECT_EQ(got.error->domain, QStringLiteral("com.DNMR.mediefilemanager")) << what;
  EXPECT_EQ(got.error->code, *code) << what;
  // The text has to be compared as well, because the operations share codes: 151 stands for a
  // missing file in a deletion, for a target that cannot be removed in a save, and for a failed
  // copy.
  EXPECT_EQ(got.error->message, QString::fromLatin1(text)) << what;
}
}  // namespace

// The asynchronous read and save: each outcome and its error, in submission order, the
// completion on the queue given (the main queue when none).
TEST_F(MediaFileManager, AsynchronousReadAndSave) {
  const QString dir = testsupport::freshDir(QStringLiteral("io"));
  const QString file = dir + QStringLiteral("/f.bin");
  // A folder with a file in it, placed where a save wants to write, so the target cannot be
  // cleared away.
  const QString inTheWay = dir + QStringLiteral("/folder");
  touch(inTheWay + QStringLiteral("/inside"));
  // The label lets the completion report which queue it ran on.
  const auto completionQueue = platform::DispatchQueue::create(QStringLiteral("test.completion"));

  const auto save = [&](const QByteArray& data, const QString& path, platform::DispatchQueue::Ptr queue) {
    // The outcome is shared with the completion, so it stays valid even if the test returns early
    // on a failed ASSERT.
    auto got = std::make_shared<Outcome>();
    manager().saveData(
        data, path, true,
        [got](const std::optional<platform::Error>& error) {
          got->error = error;
          got->onMainThread = QThread::currentThread() == qApp->thread();
          got->queueLabel = platform::DispatchQueue::currentLabel();
          got->called = true;
        },
        queue);
    return got;
  };
  // Passes no queue, so these completions arrive on the main queue and need the event loop to run.
  const auto read = [&](const QString& path) {
    auto got = std::make_shared<Outcome>();
    manager().getDatabyPath(path, true,
                            [got](const std::optional<QByteArray>& data, const std::optional<platform::Error>& error) {
                              got->data = data;
                              got->error = error;
                              got->called = true;
                            });
    return got;
  };

  // Queued one after the other: the read sees the second save.
  const auto first = save("one", file, nullptr);
  const auto second = save("two", file, completionQueue);
  const auto readBack = read(file);
  // From here on each call fails for its own reason: no path, a folder in the way, a missing
  // parent folder, a missing file and again no path.
  const auto noPath = save("x", QString(), nullptr);
  const auto blocked = save("x", inTheWay, nullptr);
  const auto noParent = save("x", dir + QStringLiteral("/missing/f.bin"), nullptr);
  const auto readMissing = read(dir + QStringLiteral("/nothing"));
  const auto readNoPath = read(QString());
  // Waits for the read submitted last; since the work is done in submission order, the earlier
  // operations have been carried out by then.
  ASSERT_TRUE(testsupport::spinUntil([&] { return readNoPath->called; }));

  expectError(*first, std::nullopt, nullptr, "first save");
  EXPECT_TRUE(first->onMainThread);
  expectError(*second, std::nullopt, nullptr, "second save");
  EXPECT_EQ(second->queueLabel, QStringLiteral("test.completion"));
  expectError(*readBack, std::nullopt, nullptr, "read");
  // "two" and not "one": the read ran after both saves although none of them had been waited for.
  EXPECT_EQ(readBack->data, QByteArray("two"));
  expectError(*noPath, 150, "Unable to create file path", "save without path");
  expectError(*blocked, 151, "Unable to remove existing file", "save over a folder");
  // A refused save leaves what was in its way untouched.
  EXPECT_TRUE(QFileInfo::exists(inTheWay + QStringLiteral("/inside")));
  expectError(*noParent, 152, "Unable to save file", "save without parent");
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("f.bin")});  // no partial file
  expectError(*readMissing, 154, "File not found", "read missing");
  // Missing data is an empty optional, so it cannot be mistaken for an empty file.
  EXPECT_FALSE(readMissing->data.has_value());
  expectError(*readNoPath, 150, "Unable to create file path", "read without path");
}

// The synchronous forms have delivered their completion when they return.
TEST_F(MediaFileManager, SynchronousFormsDeliverBeforeReturning) {
  const QString dir = testsupport::freshDir(QStringLiteral("sync"));
  const QString file = dir + QStringLiteral("/s.bin");
  // The completions are sent to a queue other than the main one, so the synchronous forms have to
  // wait for work on another thread.
  const auto global = platform::DispatchQueue::global();

  // A plain local captured by reference is enough here and no wait follows, because the completion
  // has run by the time the call returns.
  Outcome saved;
  manager().syncSaveData(
      "sync", file, false,
      [&](const std::optional<platform::Error>& error) {
        saved.error = error;
        saved.called = true;
      },
      global);
  expectError(saved, std::nullopt, nullptr, "sync save");
  EXPECT_EQ(contents(file), QByteArray("sync"));

  Outcome read;
  manager().syncGetDatabyPath(
      file, false,
      [&](const std::optional<QByteArray>& data, const std::optional<platform::Error>& error) {
        read.data = data;
        read.error = error;
        read.called = true;
      },
      global);
  expectError(read, std::nullopt, nullptr, "sync read");
  EXPECT_EQ(read.data, QByteArray("sync"));

  // A failure is delivered before the return in the same way as a success.
  Outcome missing;
  manager().syncGetDatabyPath(
      dir + QStringLiteral("/none"), false,
      [&](const std::optional<QByteArray>&, const std::optional<platform::Error>& error) {
        missing.error = error;
        missing.called = true;
      },
      global);
  expectError(missing, 154, "File not found", "sync read missing");

  // On the main thread with the main queue as completion queue: delivered, not dead-locked.
  Outcome onMain;
  // The queue is left out, which means the main queue, and the test itself runs on the main
  // thread. Waiting for a block queued there would never end, so the completion has to run without
  // the event loop.
  manager().syncSaveData("main", file, false, [&](const std::optional<platform::Error>& error) {
    onMain.error = error;
    onMain.called = true;
  });
  expectError(onMain, std::nullopt, nullptr, "sync save on main");
}

// The overload without a completion works on the calling thread, so its result can be checked at
// once.
TEST_F(MediaFileManager, SaveOnCallersThread) {
  const QString dir = testsupport::freshDir(QStringLiteral("save"));
  const QString file = dir + QStringLiteral("/f.bin");
  EXPECT_TRUE(manager().saveData(QByteArray("a"), file));
  EXPECT_TRUE(manager().saveData(QByteArray("b"), file));  // replaced without force as well
  EXPECT_EQ(contents(file), QByteArray("b"));
  EXPECT_TRUE(manager().saveData(QByteArray("c"), file, true));
  EXPECT_EQ(contents(file), QByteArray("c"));
  EXPECT_TRUE(manager().saveData(QByteArray(""), dir + QStringLiteral("/empty.bin")));  // empty is not absent
  // The comparison also requires a value to be there: an empty optional is not equal to an empty
  // array.
  EXPECT_EQ(manager().getDatabyPath(dir + QStringLiteral("/empty.bin")), QByteArray(""));

  // A null array means that there is no data. The save is refused and leaves no empty file behind.
  EXPECT_FALSE(manager().saveData(QByteArray(), dir + QStringLiteral("/absent.bin")));
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/absent.bin")));
  EXPECT_FALSE(manager().saveData(QByteArray("x"), QString()));
  // Forced, with something that cannot be removed in the way: refused, and it stays.
  const QString inTheWay = dir + QStringLiteral("/folder");
  touch(inTheWay + QStringLiteral("/inside"));
  // Force removes an old file but not a folder with content, so the save has to report failure.
  EXPECT_FALSE(manager().saveData(QByteArray("x"), inTheWay, true));
  EXPECT_TRUE(QFileInfo::exists(inTheWay + QStringLiteral("/inside")));

  EXPECT_EQ(manager().getDatabyPath(file), QByteArray("c"));
  EXPECT_FALSE(manager().getDatabyPath(dir + QStringLiteral("/none")).has_value());
  EXPECT_FALSE(manager().getDatabyPath(QString()).has_value());
  EXPECT_TRUE(DNMRMediaFileManager::checkFileExistByPath(file));
  // A folder counts as existing too, so a true result does not promise a readable file.
  EXPECT_TRUE(DNMRMediaFileManager::checkFileExistByPath(dir));
  EXPECT_FALSE(DNMRMediaFileManager::checkFileExistByPath(dir + QStringLiteral("/none")));
}

TEST_F(MediaFileManager, CopyReportsEachOutcome) {
  const QString dir = testsupport::freshDir(QStringLiteral("copy"));
  const QString source = dir + QStringLiteral("/src.bin");
  ASSERT_TRUE(manager().saveData(QByteArray("data"), source));
  struct Case {
    QString from;
    QString to;
    std::optional<int> code;
    const char* text;
  };
  // The second case repeats the first one and depends on it: the target now exists, and a copy
  // does not replace it.
  const Case cases[] = {
      {source, dir + QStringLiteral("/copy.bin"), std::nullopt, nullptr},
      {source, dir + QStringLiteral("/copy.bin"), 151, "Unable to copy file"},  // the copy is there now
      {dir + QStringLiteral("/none"), dir + QStringLiteral("/other.bin"), 151, "Unable to copy file"},
      {QString(), dir + QStringLiteral("/other.bin"), 150, "Unable to create file path"},
      {source, QString(), 150, "Unable to create file path"},
  };
  for (const Case& c : cases) {
    auto got = std::make_shared<Outcome>();
    // The result is awaited below, as the completion may run after this call has returned, despite
    // its name.
    manager().syncCopyDatabyPath(c.from, c.to, [got](const std::optional<platform::Error>& error) {
      got->error = error;
      got->called = true;
    });
    ASSERT_TRUE(testsupport::spinUntil([&] { return got->called; }));
    expectError(*got, c.code, c.text, (c.from + QStringLiteral(" -> ") + c.to).toStdString());
  }
  EXPECT_EQ(contents(dir + QStringLiteral("/copy.bin")), QByteArray("data"));
  // "other.bin" was the target of two failing cases, neither of which may create it.
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/other.bin")));
}

TEST_F(MediaFileManager, RandomNames) {
  // The pattern has no end anchor, because an extension may follow. The length check covers the
  // rest: 32 digits and 4 hyphens make 36, so a name with ".jpg" has 40 characters.
  const QRegularExpression guid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
  QSet<QString> seen;
  // The name passed for an image file affects neither the random part nor the extension, which
  // stays ".jpg".
  const std::pair<QString, QString> names[] = {
      {DNMRMediaFileManager::createRadonFileName(), QString()},
      {DNMRMediaFileManager::createRadonImageName(), QStringLiteral(".jpg")},
      {DNMRMediaFileManager::createRadonImageFileName(QStringLiteral("ignored.png")), QStringLiteral(".jpg")},
      {DNMRMediaFileManager::createRadonVideoFileName(), QStringLiteral(".mp4")},
      {DNMRMediaFileManager::createRadonGifFileName(), QStringLiteral(".gif")},
      {DNMRMediaFileManager::createRadonFileNameWithExtension(QStringLiteral("m4a")), QStringLiteral(".m4a")},
      {DNMRMediaFileManager::createRadonFileNameWithExtension(QString()), QString()},
      {DNMRMediaFileManager::createRadonFileNameWithExtension(QStringLiteral("")), QStringLiteral(".")},
  };
  for (const auto& [name, suffix] : names) {
    EXPECT_TRUE(guid.match(name).hasMatch()) << name.toStdString();
    EXPECT_EQ(name.size(), 36 + suffix.size()) << name.toStdString();
    EXPECT_TRUE(name.endsWith(suffix)) << name.toStdString();
    // Every random name is a bare name, joinable to the media folder.
    EXPECT_FALSE(DNMRMediaFileManager::getFilePathByFileName(name).isNull()) << name.toStdString();
    // Only the random part is kept, so two names that differ just in their extension would count
    // as one.
    seen.insert(name.left(36));
  }
  // As many distinct random parts as there are names: none was used twice.
  EXPECT_EQ(seen.size(), static_cast<qsizetype>(std::size(names)));
  EXPECT_EQ(DNMRMediaFileManager::getProfilePhotoFileName(), QStringLiteral("user_profile"));

  LogLines log;
  const QString key = manager().createKeyWithUUID();
  // The key has another form than the file names: 40 lower-case hexadecimal digits without
  // hyphens.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(key).hasMatch()) << key.toStdString();
  EXPECT_NE(manager().createKeyWithUUID(), key);
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(key));
}

TEST_F(MediaFileManager, SizeTextsAndBuiltInWallpapers) {
  // The unit changes only above a power of 1024. 1024 is still shown in bytes, 1025 / 1024 = 1.001
  // gives "1.00 KB", 1048576 gives "1024.00 KB", and one byte more moves on to MB.
  const std::pair<double, const char*> sizes[] = {{0, "0 bytes"},    {42, "42 bytes"},        {1024, "1024 bytes"},
                                                  {1025, "1.00 KB"}, {1048576, "1024.00 KB"}, {1048577, "1.00 MB"}};
  for (const auto& [bytes, text] : sizes)
    EXPECT_EQ(DNMRMediaFileManager::getfileSizeString(bytes), QString::fromLatin1(text));

  // The built-in names have two digits and run from 00 to 19, so "wallpaper_1" and "wallpaper_20"
  // are both refused.
  for (const char* name : {"wallpaper_default", "wallpaper_00", "wallpaper_01", "wallpaper_19"})
    EXPECT_TRUE(DNMRMediaFileManager::isDefaultBGFileName(QString::fromLatin1(name))) << name;
  for (const char* name : {"wallpaper_20", "wallpaper_1", "wallpaper_tessal", "8F2C.jpg", ""})
    EXPECT_FALSE(DNMRMediaFileManager::isDefaultBGFileName(QString::fromLatin1(name))) << name;

  // The branded edition has its own default in place of "wallpaper_00".
  const QString config = testsupport::writeFreshFile(QStringLiteral("bundle"), QStringLiteral("bundle.json"),
                                                     R"({"LANGUAGE_SET": "Tessalorne"})");
  // The override applies to the whole process, so it is taken back at the end of the test;
  // otherwise later tests would run with this edition's settings.
  ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(config));
  EXPECT_TRUE(DNMRMediaFileManager::isDefaultBGFileName(QStringLiteral("wallpaper_tessal")));
  EXPECT_FALSE(DNMRMediaFileManager::isDefaultBGFileName(QStringLiteral("wallpaper_00")));
  // The edition replaces the default alone; the numbered wallpapers from 01 on stay built in.
  EXPECT_TRUE(DNMRMediaFileManager::isDefaultBGFileName(QStringLiteral("wallpaper_05")));
  platform::Bundle::overrideConfigurationFile(QString());
}

TEST_F(MediaFileManager, ImageCacheKeepsCopiesOfTheLastTen) {
  // The cache belongs to the shared manager and may hold pictures from other tests. The count of
  // ten below needs an empty start.
  manager().clearCache();
  QImage red(4, 4, QImage::Format_RGB32);
  red.fill(Qt::red);
  manager().storeImage(red, QStringLiteral("k"));
  red.fill(Qt::blue);  // the caller's change stays with the caller
  QImage got = manager().imageFromCacheForKey(QStringLiteral("k"));
  EXPECT_EQ(got.pixelColor(0, 0), QColor(Qt::red));
  // Changes the picture that was handed out; the next lookup must still find the red one.
  got.fill(Qt::green);
  EXPECT_EQ(manager().imageFromCacheForKey(QStringLiteral("k")).pixelColor(0, 0), QColor(Qt::red));
  // A null picture goes in without harm, and a lookup gives the same null result as an unknown
  // key.
  manager().storeImage(QImage(), QStringLiteral("null"));
  EXPECT_TRUE(manager().imageFromCacheForKey(QStringLiteral("null")).isNull());
  manager().removeImageForKey(QStringLiteral("k"));
  EXPECT_TRUE(manager().imageFromCacheForKey(QStringLiteral("k")).isNull());

  // Eleven pictures for ten places: storing "10" pushes out "0", and the keys "1" to "10" remain.
  for (int i = 0; i < 11; ++i) manager().storeImage(red, QString::number(i));
  EXPECT_TRUE(manager().imageFromCacheForKey(QStringLiteral("0")).isNull());  // the oldest went
  for (int i = 1; i < 11; ++i) EXPECT_FALSE(manager().imageFromCacheForKey(QString::number(i)).isNull()) << i;

  touch(support(QStringLiteral("com.dunmar.profile/u.jpg")));
  // Resetting the avatar folder has to empty the cache in memory as well, or old avatars would
  // still be served after their files are gone.
  manager().resetProfileFolder();
  drain();
  for (int i = 1; i < 11; ++i) EXPECT_TRUE(manager().imageFromCacheForKey(QString::number(i)).isNull()) << i;
  EXPECT_TRUE(QDir(support(QStringLiteral("com.dunmar.profile"))).isEmpty());
}

// The first use of the manager in a process, checked in a fresh one: a synchronous save into the
// avatar folder at once finds the folder made.
TEST(MediaFileManagerFirstUse, ASaveRightAfterTheStartFindsTheAvatarFolder) {
  // The manager is made once per process, and other tests may have used it by now. A child process
  // is the way to see its first use again; the variable tells the child to run the test below.
  testsupport::runChildTest(QStringLiteral("MediaFileManagerChild.SaveAtOnce"),
                            {{QStringLiteral("DNMR_MEDIA_FIRST_USE_CHILD"), QStringLiteral("1")}});
}

TEST(MediaFileManagerChild, SaveAtOnce) {
  // In an ordinary run the variable is unset, and the manager may already have made its folders,
  // so the test would prove nothing.
  if (qEnvironmentVariable("DNMR_MEDIA_FIRST_USE_CHILD").isEmpty())
    GTEST_SKIP() << "runs as the child of MediaFileManagerFirstUse.ASaveRightAfterTheStartFindsTheAvatarFolder";
  const QString path = DNMRMediaFileManager::getProfilePathByFileName(QStringLiteral("first"));
  // Asking for an avatar path does not create the folder, so it must still be missing here. If it
  // existed, the save below would succeed even without the manager making it.
  ASSERT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath())) << "the process's folders are not fresh";
  // The first call to instance() in this process. The save runs on this thread at once, so the
  // folder has to be there by the time instance() has returned.
  EXPECT_TRUE(DNMRMediaFileManager::instance().saveData(QByteArray("photo"), path));
  EXPECT_TRUE(QFileInfo::exists(path));
}
