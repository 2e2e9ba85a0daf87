// The downloader against the emulator's file host: the metadata document, the catalogue refresh
// built on it, the remote settings' trigger and the start-up pass over the emoji GIFs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <atomic>
#include <mutex>

#include "NetworkDrain.h"
#include "ServiceEmulator.h"
#include "TestSupport.h"
#include "core/api/RemoteSettingManager.h"
#include "core/emoji/EmojiDownloader.h"
#include "core/emoji/EmojiFiles.h"
#include "core/emoji/EmojiJsonInfo.h"
#include "core/emoji/EmojiKeys.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Deployment.h"
#include "platform/UserDefaults.h"

namespace {

platform::UserDefaults& defaults() {
  return platform::UserDefaults::standard();
}

const QString kMetadataPath = QStringLiteral("/emoji/metadata.json");
const QString kGifPrefix = QStringLiteral("/emoji/original/");

// Builds a catalogue entry as the host would serve it; QJsonValue::Undefined leaves the name out.
// The function shares its name with the emoji namespace, which works because a name before "::" is
// looked up among namespaces and types, not functions.
QJsonObject emoji(const QString& value, const QJsonValue& name) {
  QJsonObject object{{QStringLiteral("value"), value}, {QStringLiteral("keywords"), QJsonArray{value}}};
  if (!name.isUndefined()) object.insert(QStringLiteral("name"), name);
  return object;
}

class EmojiDownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emulator = std::make_unique<testsupport::ServiceEmulator>();
    // A fatal failure in SetUp skips the test body, but TearDown still runs.
    ASSERT_TRUE(emulator->isRunning()) << emulator->problem().toStdString();
    for (const QString& key : {emoji::kEmojiJSONInfoKey, emoji::kEmojiJSONInfoVersionKey})
      defaults().removeObjectForKey(key);
    folder = DNMRMediaFileManager::getEmojiPath();
    QDir(folder).removeRecursively();
    // The second call is needed to bring the folder back after its removal: tests below open files
    // in it without creating it first.
    folder = DNMRMediaFileManager::getEmojiPath();
    // Lines may arrive while the test thread is reading, hence the lock. The writer captures this,
    // so it has to be taken out before the fixture is destroyed.
    emoji::EmojiConsole::setWriter([this](const QString& line) {
      std::lock_guard lock(linesMutex);
      lines << line;
    });
  }
  void TearDown() override {
    // Draining comes first: requests still running need both the emulator and the console writer,
    // which are taken away on the lines below.
    testsupport::drainWithNetwork();
    emoji::EmojiConsole::setWriter({});
    emulator.reset();
  }

  // The metadata fetch, waited for.
  EmojiDownloader::JsonResult fetch() {
    // The callback shares ownership of the result. If the wait times out and this function
    // returns, a late answer still writes into live memory and not into a dead stack frame.
    auto result = std::make_shared<std::optional<EmojiDownloader::JsonResult>>();
    EmojiDownloader().downloadEmojiJSON([result](const EmojiDownloader::JsonResult& r) { *result = r; });
    EXPECT_TRUE(testsupport::spinUntil([&] { return result->has_value(); }, 15000));
    return result->value_or(EmojiDownloader::JsonResult{});
  }
  std::optional<bool> refresh() {
    // -1 means no answer yet, 0 a refresh reported as failed and 1 one that succeeded. A timeout
    // returns nullopt, so comparing with false does not mistake a missing answer for a failure.
    auto stored = std::make_shared<std::atomic<int>>(-1);
    EmojiJsonInfo().downloadEmojiJsonInfoWithCompletion([stored](bool ok) { *stored = ok ? 1 : 0; });
    if (!testsupport::spinUntil([&] { return *stored >= 0; }, 15000)) return std::nullopt;
    return *stored == 1;
  }
  // Writes the JSON directly instead of going through encodeList, so a test can also cache names
  // that the downloader has to refuse.
  void cacheCatalogue(const QJsonArray& emojis) {
    defaults().setObject(QJsonDocument(emojis).toJson(QJsonDocument::Compact), emoji::kEmojiJSONInfoKey);
  }
  QStringList requestedGifs() {
    QStringList out;
    for (const QJsonValue& r : emulator->requests(kGifPrefix))
      out << r.toObject().value(QStringLiteral("path")).toString();
    // Sorted so that comparisons do not depend on the order in which the downloads reached the
    // host.
    out.sort();
    return out;
  }
  // Returns a copy made under the lock, so callers can search it while more lines come in.
  QStringList consoleLines() {
    std::lock_guard lock(linesMutex);
    return lines;
  }
  // Hidden files are listed too, so a temporary file with a leading dot would also be noticed.
  QStringList folderEntries() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

  std::unique_ptr<testsupport::ServiceEmulator> emulator;
  QString folder;
  std::mutex linesMutex;
  QStringList lines;
};

TEST_F(EmojiDownloaderTest, MetadataAddressIsTheFileHostsWithItsFixedQuery) {
  const QUrl url = EmojiDownloader::jsonURL();
  EXPECT_EQ(url.scheme(), QStringLiteral("https"));
  EXPECT_EQ(url.host(), emulator->hosts().first());
  EXPECT_EQ(url.port(), emulator->port());
  EXPECT_EQ(url.path(), kMetadataPath);
  EXPECT_EQ(url.query(), QStringLiteral("random=1"));
  EXPECT_EQ(EmojiDownloader::jsonURL(), url) << "the same value afterwards";

  // The checks above cover the address alone; a real fetch shows that the query also reaches the
  // host.
  ASSERT_TRUE(fetch().success());
  const QJsonObject request = emulator->lastRequest(kMetadataPath);
  EXPECT_EQ(request.value(QStringLiteral("query")).toObject().value(QStringLiteral("random")).toString(),
            QStringLiteral("1"));
}

TEST_F(EmojiDownloaderTest, MetadataBodiesThatAreNotAJsonObjectFail) {
  // Served before any control call, so this is the emulator's own document. It proves that the
  // failures below come from the changed bodies.
  const EmojiDownloader::JsonResult served = fetch();
  ASSERT_TRUE(served.success());
  ASSERT_TRUE(served.model->emojis.has_value());
  EXPECT_FALSE(served.model->emojis->isEmpty());

  emulator->control(QStringLiteral("emoji.setMetadata"), {{QStringLiteral("document"), QJsonArray{emoji("1", "a")}}});
  EXPECT_FALSE(fetch().success()) << "a JSON array";

  // Sent as base64 because the byte 0xff is not valid UTF-8 and could not travel inside the JSON
  // control message. The domain and code checked below tell bad data apart from a network error.
  emulator->control(QStringLiteral("emoji.setMetadata"),
                    {{QStringLiteral("base64"), QString::fromLatin1(QByteArray("{\"version\": \xff}").toBase64())}});
  const EmojiDownloader::JsonResult notUtf8 = fetch();
  EXPECT_FALSE(notUtf8.success());
  EXPECT_EQ(notUtf8.error.domain, emoji::kDataErrorDomain);
  EXPECT_EQ(notUtf8.error.code, static_cast<qint64>(emoji::DataError::invalidData));

  emulator->control(QStringLiteral("emoji.setMetadata"), {{QStringLiteral("document"), QJsonObject{}}});
  const EmojiDownloader::JsonResult empty = fetch();
  ASSERT_TRUE(empty.success()) << "an empty object is an empty document";
  EXPECT_FALSE(empty.model->emojis.has_value());

  // The status is not looked at: an error page holding an object is a document.
  emulator->respond({{QStringLiteral("path"), kMetadataPath},
                     {QStringLiteral("status"), 500},
                     {QStringLiteral("json"), QJsonObject{{QStringLiteral("version"), 4}}}});
  EXPECT_TRUE(fetch().success());

  // Done last, because later fetches in this test would go to the dead host as well. Here the
  // error carries the URL domain instead of the data one.
  emulator->setDeployment({{EmojiDownloader::kFileHostKey, testsupport::ServiceEmulator::deadHost()}});
  const EmojiDownloader::JsonResult unreachable = fetch();
  EXPECT_FALSE(unreachable.success());
  EXPECT_EQ(unreachable.error.domain, platform::urlerror::kDomain);
}

TEST_F(EmojiDownloaderTest, RefreshStoresTheCatalogueAndOnlyARaisedVersion) {
  // The document's version, 20240617, is lower than this marker, so the refresh stores the
  // catalogue but leaves the number. The two writes are decided separately.
  defaults().setInteger(20260309, emoji::kEmojiJSONInfoVersionKey);  // a day number above the document's
  EXPECT_EQ(refresh(), true);
  const auto cached = EmojiResourceDataModel::decodeList(defaults().dataForKey(emoji::kEmojiJSONInfoKey));
  ASSERT_TRUE(cached.has_value());
  EXPECT_EQ(cached->first()->name, QStringLiteral("emoji_ok_hand"));
  EXPECT_EQ(defaults().integerForKey(emoji::kEmojiJSONInfoVersionKey), 20260309) << "a lower version leaves the marker";

  // Now 5 is below 20240617, and the marker is raised to the document's version.
  defaults().setInteger(5, emoji::kEmojiJSONInfoVersionKey);
  EXPECT_EQ(refresh(), true);
  EXPECT_EQ(defaults().integerForKey(emoji::kEmojiJSONInfoVersionKey), 20240617);

  // Without "emojis" the catalogue becomes null (read back as none) and the refresh reports NO;
  // without "version" the marker stays.
  emulator->control(QStringLiteral("emoji.setMetadata"), {{QStringLiteral("document"), QJsonObject{}}});
  EXPECT_EQ(refresh(), false);
  // The bytes "null" replace the earlier catalogue; the key itself is not removed.
  EXPECT_EQ(defaults().dataForKey(emoji::kEmojiJSONInfoKey), QByteArrayLiteral("null"));
  EXPECT_EQ(defaults().integerForKey(emoji::kEmojiJSONInfoVersionKey), 20240617);
}

TEST_F(EmojiDownloaderTest, FailedRefreshRemovesTheMarkerAndKeepsTheCatalogue) {
  cacheCatalogue({emoji("1", "kept")});
  defaults().setInteger(20260309, emoji::kEmojiJSONInfoVersionKey);
  emulator->setDeployment({{EmojiDownloader::kFileHostKey, testsupport::ServiceEmulator::deadHost()}});
  EXPECT_EQ(refresh(), false);
  // The marker is removed rather than set to 0. Left at 20260309 it would equal the day fixed
  // below, and the next ask would answer the old cache instead of sending the caller to download
  // again.
  EXPECT_FALSE(defaults().objectForKey(emoji::kEmojiJSONInfoVersionKey).isValid());
  EXPECT_TRUE(defaults().dataForKey(emoji::kEmojiJSONInfoKey).contains("kept"));

  // The next ask stores today's number again and answers nothing.
  EmojiJsonInfo::setTodayForTesting([] { return QDate(2026, 3, 9); });
  bool answered = false, empty = false;
  EmojiJsonInfo().getEmojiJsonInfoWithCompletion([&](std::optional<EmojiResourceList> list) {
    answered = true;
    empty = !list;
  });
  // The callback has already run, so the fixed day can go before the checks, and a failing check
  // cannot leave it behind.
  EmojiJsonInfo::setTodayForTesting({});
  EXPECT_TRUE(answered && empty);
  EXPECT_EQ(defaults().integerForKey(emoji::kEmojiJSONInfoVersionKey), 20260309);
}

TEST_F(EmojiDownloaderTest, AnnouncedEmojiVersionStartsARefreshOnlyWhenAboveTheStoredOne) {
  EmojiJsonInfo::install();
  auto manager = api::RemoteSettingManager::create();
  // The settings' own version stays at 1 in both announcements, and just emoji_version changes.
  // The second one still takes effect, so the trigger depends on the emoji number alone.
  auto announce = [&](qint64 version) {
    const QJsonObject settings{
        {QStringLiteral("version"), 1},
        {QStringLiteral("device"), api::RemoteSettingManager::getDevice()},
        {QStringLiteral("function_config"), QJsonObject{{QStringLiteral("emoji_version"), version}}}};
    manager->handleRemoteSettingValue(QString::fromUtf8(QJsonDocument(settings).toJson()));
  };
  defaults().setInteger(20240617, emoji::kEmojiJSONInfoVersionKey);
  announce(20240617);
  // A count of zero means something only after pending work has finished; checked straight away it
  // would also pass for a request about to be sent.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests(kMetadataPath).size(), 0) << "an equal version";
  // One above the stored number is enough to start the refresh.
  announce(20240618);
  EXPECT_TRUE(emulator->waitForRequests(kMetadataPath, 1));
  // The starter is set on the class and not on this manager, so it would stay in place for later
  // tests unless cleared.
  api::RemoteSettingManager::setEmojiDownloadStarter({});
}

TEST_F(EmojiDownloaderTest, StartUpPassFetchesOnlyMissingFilesOfSafeNames) {
  QFile present(folder + QStringLiteral("/have_it.gif"));
  ASSERT_TRUE(present.open(QIODevice::WriteOnly));
  // The content is not a GIF: the pass goes by whether the file exists and does not look inside.
  present.write("mine");
  present.close();
  const QString outside = QFileInfo(folder).absolutePath() + QStringLiteral("/evil.gif");
  // A file left by an earlier run would make the existence check at the end fail for the wrong
  // reason.
  QFile::remove(outside);

  // Entries 2 and 11 are the ones to be fetched. Entry 1 exists already, 3 has no name, and the
  // others hold separators, a NUL, a leading dot or nothing. Entry 5 is the absolute path without
  // its last four characters, so adding ".gif" would give exactly the outside file.
  cacheCatalogue({emoji("1", "have_it"), emoji("2", "fetch_me"), emoji("3", QJsonValue::Undefined),
                  emoji("4", "../evil"), emoji("5", outside.chopped(4)),
                  emoji("6", QStringLiteral("a") + QChar(0) + "b"), emoji("7", "sub/dir"), emoji("8", "back\\slash"),
                  emoji("9", ".hidden"), emoji("10", ""), emoji("11", "also.fetched")});
  // Both names are registered first, because the host answers 404 for names it does not list.
  for (const char* name : {"fetch_me", "also.fetched"}) {
    emulator->control(QStringLiteral("emoji.setGif"), {{QStringLiteral("name"), QString::fromLatin1(name)},
                                                       {QStringLiteral("base64"), QStringLiteral("R0lGODlh")}});
  }
  EmojiDownloader().downloadEmojiGIF();
  // This wait covers the arrival of the two requests, not the writing of the files; the drain
  // after it lets the answers be handled before the folder is read.
  ASSERT_TRUE(emulator->waitForRequests(kGifPrefix, 2));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(requestedGifs(), (QStringList{kGifPrefix + "also.fetched.gif", kGifPrefix + "fetch_me.gif"}));
  // entryList sorts by name by default, so the expected order is fixed.
  EXPECT_EQ(folderEntries(), (QStringList{"also.fetched.gif", "fetch_me.gif", "have_it.gif"}))
      << "no temporary file left";
  EXPECT_FALSE(QFile::exists(outside));
  QFile kept(folder + QStringLiteral("/have_it.gif"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArrayLiteral("mine"));
  EXPECT_TRUE(consoleLines().contains(QStringLiteral("download finished")));

  // A complete folder costs no request.
  emulator->clearRequests();
  EmojiDownloader().downloadEmojiGIF();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(requestedGifs().isEmpty());
}

TEST_F(EmojiDownloaderTest, FailedGifLeavesNoFileAndIsAskedForAgainNextTime) {
  cacheCatalogue({emoji("1", "missing_on_host")});  // the host answers 404 for names it does not list
  EmojiDownloader().downloadEmojiGIF();
  ASSERT_TRUE(emulator->waitForRequests(kGifPrefix, 1));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // The 404 answer leaves no file, whereas the metadata fetch accepts an object served with status
  // 500.
  EXPECT_TRUE(folderEntries().isEmpty());

  // A host that does not answer: only the console hears of it.
  emulator->setDeployment({{EmojiDownloader::kFileHostKey, testsupport::ServiceEmulator::deadHost()}});
  // The file is still missing, so the second pass tries the same name again; the console line is
  // the proof of that attempt.
  EmojiDownloader().downloadEmojiGIF();
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return consoleLines().contains(QStringLiteral("URLSession issue")); }, 15000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(EmojiDownloaderTest, AnswerThatBreaksOffLeavesNoHalfFile) {
  cacheCatalogue({emoji("1", "emoji_ok_hand")});
  emulator->control(QStringLiteral("emoji.breakGif"), {{QStringLiteral("name"), QStringLiteral("emoji_ok_hand")}});
  EmojiDownloader().downloadEmojiGIF();
  // The pass is started without a callback, so the console line is what the test can wait for. The
  // broken answer is reported with the same text as an unreachable host.
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return consoleLines().contains(QStringLiteral("URLSession issue")); }, 15000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(folderEntries().isEmpty());
}

// Answers past the caps are cut off: a longer catalogue is not stored, a longer GIF not written.
// An answer of exactly the cap still counts.
TEST_F(EmojiDownloaderTest, AnswersLongerThanTheirCapAreRefusedAndNothingIsKept) {
  // Pads the document with trailing spaces, which JSON allows, so it stays valid and the length
  // alone decides. The size must not be smaller than the document itself, or the padding count
  // would be negative.
  auto padded = [](qint64 size) {
    QByteArray document = QJsonDocument(QJsonObject{{QStringLiteral("version"), 99999999},
                                                    {QStringLiteral("emojis"), QJsonArray{emoji("1", "big")}}})
                              .toJson(QJsonDocument::Compact);
    return document + QByteArray(size - document.size(), ' ');
  };
  auto serveMetadata = [&](const QByteArray& body) {
    emulator->control(QStringLiteral("emoji.setMetadata"),
                      {{QStringLiteral("base64"), QString::fromLatin1(body.toBase64())}});
  };
  cacheCatalogue({emoji("1", "kept")});
  defaults().setInteger(20240617, emoji::kEmojiJSONInfoVersionKey);
  // One byte over the cap. The error code checked below shows that the length was the reason and
  // not a parsing failure.
  serveMetadata(padded(EmojiDownloader::kMaxMetadataBytes + 1));
  const EmojiDownloader::JsonResult refused = fetch();
  EXPECT_FALSE(refused.success());
  EXPECT_EQ(refused.error.code, EmojiDownloader::kTooLargeCode);
  EXPECT_EQ(refresh(), false);
  EXPECT_TRUE(defaults().dataForKey(emoji::kEmojiJSONInfoKey).contains("kept"));
  // The refused document carried 99999999, so finding that number would mean its version had been
  // taken over.
  EXPECT_NE(defaults().integerForKey(emoji::kEmojiJSONInfoVersionKey), 99999999);

  // The same document at exactly the cap is stored, which fixes the limit as inclusive.
  serveMetadata(padded(EmojiDownloader::kMaxMetadataBytes));
  EXPECT_EQ(refresh(), true);
  EXPECT_TRUE(defaults().dataForKey(emoji::kEmojiJSONInfoKey).contains("big"));

  QByteArray gif = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
  // Both bodies start with the same GIF bytes and are filled with zeros: huge ends one byte past
  // the cap and full exactly on it, so a single byte separates refused from accepted.
  const QByteArray huge = gif + QByteArray(EmojiDownloader::kMaxGifBytes + 1 - gif.size(), '\0');
  const QByteArray full = gif + QByteArray(EmojiDownloader::kMaxGifBytes - gif.size(), '\0');
  for (const auto& [name, body] : {std::pair{"huge", huge}, std::pair{"full", full}})
    emulator->control(QStringLiteral("emoji.setGif"),
                      {{QStringLiteral("name"), QString::fromLatin1(name)},
                       {QStringLiteral("base64"), QString::fromLatin1(body.toBase64())}});
  cacheCatalogue({emoji("1", "huge"), emoji("2", "full")});
  EmojiDownloader().downloadEmojiGIF();
  ASSERT_TRUE(emulator->waitForRequests(kGifPrefix, 2));
  // Waiting for one file is not enough, since huge might still be on its way. The drain that
  // follows lets both downloads end before the folder is compared.
  ASSERT_TRUE(testsupport::spinUntil([&] { return folderEntries().size() == 1; }, 15000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("full.gif")});
}

TEST_F(EmojiDownloaderTest, FileMadeWhileItsRequestRunsIsNotOverwritten) {
  cacheCatalogue({emoji("1", "emoji_ok_hand")});
  // The emulator keeps back the answer for any GIF under the name "gif" until it is released,
  // which holds the download open while the file is made.
  emulator->respond({{QStringLiteral("prefix"), kGifPrefix}, {QStringLiteral("hold"), QStringLiteral("gif")}});
  EmojiDownloader().downloadEmojiGIF();
  // Once one answer is held, the pass has already found the file missing and sent its request.
  // Creating the file earlier would test the skipping of existing files instead.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return emulator->control(QStringLiteral("held"), {{QStringLiteral("name"), QStringLiteral("gif")}}).toInt() ==
               1;
      },
      15000));
  const QString path = folder + QStringLiteral("/emoji_ok_hand.gif");
  QFile early(path);
  ASSERT_TRUE(early.open(QIODevice::WriteOnly));
  early.write("first");
  early.close();
  // The answer arrives now that the file exists, so the check has to happen again at the time of
  // writing.
  emulator->control(QStringLiteral("release"), {{QStringLiteral("name"), QStringLiteral("gif")}});
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return consoleLines().contains(QStringLiteral("檔案已存在:") + path); }, 15000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  QFile kept(path);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // "first" is what was written by hand; the downloaded bytes must not replace it, and the listing
  // below shows that no temporary file remains either.
  EXPECT_EQ(kept.readAll(), QByteArrayLiteral("first"));
  EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("emoji_ok_hand.gif")});
}

TEST_F(EmojiDownloaderTest, WithoutACachedCatalogueTheStartUpPassAsksNothing) {
  // Nothing stored, the cached form of a document without emojis, and a text where bytes are
  // expected: none of them yields a list.
  for (const QVariant& stored : {QVariant(), QVariant(QByteArrayLiteral("null")), QVariant(QStringLiteral("[]"))}) {
    defaults().setObject(stored, emoji::kEmojiJSONInfoKey);
    EmojiDownloader().downloadEmojiGIF();
  }
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // The prefix covers the metadata path as well as the GIFs, so this also shows that the pass does
  // not fetch a missing catalogue itself.
  EXPECT_TRUE(emulator->requests(QStringLiteral("/emoji")).isEmpty());
}

TEST(EmojiFilesTest, NamesBecomeFilesOnlyInsideTheFolder) {
  // The test does not create this folder, since destinationForName is asked for a path and not for
  // a file.
  const QString folder = QDir(testsupport::processTempRoot()).filePath(QStringLiteral("emoji-names"));
  struct Case {
    QString name;
    bool taken;
  };
  // Some names are refused although they contain no separator: "x..y", a space, an accented
  // letter, a colon, percent signs and a name of 101 characters. The two accepted ones show that
  // letters, digits, underscore, hyphen and a single dot inside are fine.
  const Case cases[] = {
      {QStringLiteral("emoji_ok_hand"), true},
      {QStringLiteral("Wave-2.v1"), true},
      {QStringLiteral(""), false},
      {QStringLiteral("."), false},
      {QStringLiteral(".."), false},
      {QStringLiteral("../x"), false},
      {QStringLiteral("a/../../x"), false},
      {QStringLiteral("/etc/passwd"), false},
      {QStringLiteral("a\\b"), false},
      {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false},
      {QStringLiteral("a b"), false},
      {QStringLiteral("caf\u00e9"), false},
      {QStringLiteral("x..y"), false},
      {QString(101, QLatin1Char('a')), false},
      {QStringLiteral("%2e%2e"), false},
      {QStringLiteral("a:b"), false},
  };
  for (const Case& c : cases) {
    const QString path = emoji::EmojiFiles::destinationForName(folder, c.name);
    EXPECT_EQ(!path.isNull(), c.taken) << c.name.toStdString();
    if (!path.isNull()) {
      // The parent must be the folder itself, so a path into a subfolder would fail as well as one
      // leading outside.
      EXPECT_EQ(QFileInfo(path).absolutePath(), QDir::cleanPath(folder));
      EXPECT_EQ(QFileInfo(path).fileName(), c.name + QStringLiteral(".gif"));
    }
    // The address follows the same rule as the path: a refused name gives an empty URL, so it can
    // be neither requested nor stored.
    EXPECT_EQ(EmojiDownloader::gifURL(c.name).isEmpty(), !c.taken) << c.name.toStdString();
  }
}

TEST(EmojiFilesTest, FailedWriteLeavesNothingBehind) {
  // A folder whose name is taken by a file cannot be written into (whoever runs the test).
  const QString root = QDir(testsupport::processTempRoot()).filePath(QStringLiteral("emoji-blocked"));
  QDir().mkpath(root);
  QFile blocker(root + QStringLiteral("/Emoji"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QString error;
  // The path runs through "Emoji", which is a plain file, so nothing can be created below it. The
  // result must be Failed together with a message in error.
  EXPECT_EQ(emoji::EmojiFiles::writeNewFile(root + QStringLiteral("/Emoji/x.gif"), "GIF89a", &error),
            emoji::EmojiFiles::WriteResult::Failed);
  EXPECT_FALSE(error.isEmpty());
  // The blocker alone may remain; a temporary file placed next to it would show up here, even a
  // hidden one.
  EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Emoji")});
}

}  // namespace
