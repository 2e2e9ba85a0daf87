/*
 * Runs the video side of DNMRMediaFileManager on small clips written for each test: size, duration
 * and type queries, conversion to MP4, cancelling, and compression of several files. Conversions
 * report from other threads into an Outcome, which the test thread waits on before it reads the
 * results. The finished file is then opened with GStreamer's discoverer, so codec, size and audio
 * are judged from the file and not from what the exporter says. The MediaVideo fixture empties the
 * account's media folder before each test, which lets a test tell from the files there whether an
 * export cleaned up.
 */
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>
#include <atomic>
#include <mutex>

#include "LogCapture.h"
#include "TestClips.h"
#include "TestSupport.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/AppFolders.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"

namespace {

using LogLines = testlog::LogCapture;

// Upper limit for one wait on an export: 120000 ms is two minutes. It bounds a conversion that
// never completes and is no measure of expected speed.
constexpr int kExportWaitMs = 120000;

// What an MP4 holds, as GStreamer reads it back.
struct Described {
  // Stays false when the file could not be opened or analysed. The other fields then hold their
  // defaults, so tests check this one before trusting a zero or an empty string.
  bool read = false;
  QString container;
  QString videoCodec;
  QString videoProfile;
  QSize videoSize;
  // Empty when the video stream carries no orientation tag, which is different from a tag that
  // says rotate-0.
  QString orientation;
  int audioStreams = 0;
  QString audioCodec;
  int audioMpegVersion = 0;
  int audioChannels = 0;
  int audioRate = 0;
};

// Gives the bare media type, such as video/x-h264, without the fields that follow it in the caps.
// Null or empty caps give a null string. The structure belongs to the caps, so the name is copied
// before the caller releases them.
QString structureName(const GstCaps* caps) {
  return caps && gst_caps_get_size(caps) ? QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)))
                                         : QString();
}

// Analyses the file synchronously, with a limit of 10 seconds, and describes the first video and
// the first audio stream. On a discoverer error the result goes back with read still false.
Described describe(const QString& path) {
  Described result;
  GstDiscoverer* discoverer = gst_discoverer_new(10 * GST_SECOND, nullptr);
  if (!discoverer) return result;
  // The encoded bytes need a named variable, because constData() points into them and must stay
  // valid during the discover call. Encoding also turns characters such as spaces into the escapes
  // a URI needs.
  const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
  GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.constData(), nullptr);
  if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
    result.read = true;
    GstDiscovererStreamInfo* top = gst_discoverer_info_get_stream_info(info);
    if (GstCaps* caps = gst_discoverer_stream_info_get_caps(top)) {
      // The whole caps string is kept here, fields included, so a test compares its start and not
      // the full text.
      result.container = QString::fromUtf8(gst_caps_to_string(caps));
      gst_caps_unref(caps);
    }
    gst_discoverer_stream_info_unref(top);
    GList* videos = gst_discoverer_info_get_video_streams(info);
    if (videos) {
      auto* video = static_cast<GstDiscovererVideoInfo*>(videos->data);
      GstCaps* caps = gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(video));
      result.videoCodec = structureName(caps);
      // The profile string is owned by the caps, so it is copied into the result before the unref
      // below.
      if (const gchar* profile = gst_structure_get_string(gst_caps_get_structure(caps, 0), "profile")) {
        result.videoProfile = QString::fromUtf8(profile);
      }
      gst_caps_unref(caps);
      result.videoSize = QSize(static_cast<int>(gst_discoverer_video_info_get_width(video)),
                               static_cast<int>(gst_discoverer_video_info_get_height(video)));
      // The tag getter hands out an allocated copy that must be freed, while the tag list itself
      // stays owned by the stream info. Starting from null keeps g_free harmless when there is no
      // tag.
      gchar* orientation = nullptr;
      const GstTagList* tags = gst_discoverer_stream_info_get_tags(GST_DISCOVERER_STREAM_INFO(video));
      if (tags && gst_tag_list_get_string(tags, GST_TAG_IMAGE_ORIENTATION, &orientation)) {
        result.orientation = QString::fromUtf8(orientation);
      }
      g_free(orientation);
    }
    // Frees the list together with the stream references it holds, so nothing taken from video may
    // be used after this. An empty list is null, which is accepted too.
    gst_discoverer_stream_info_list_free(videos);
    GList* audios = gst_discoverer_info_get_audio_streams(info);
    result.audioStreams = static_cast<int>(g_list_length(audios));
    if (audios) {
      auto* audio = static_cast<GstDiscovererAudioInfo*>(audios->data);
      GstCaps* caps = gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(audio));
      result.audioCodec = structureName(caps);
      // audio/mpeg names both MP3 (version 1) and AAC (version 4), so the codec name alone does
      // not prove AAC.
      gst_structure_get_int(gst_caps_get_structure(caps, 0), "mpegversion", &result.audioMpegVersion);
      gst_caps_unref(caps);
      result.audioChannels = static_cast<int>(gst_discoverer_audio_info_get_channels(audio));
      result.audioRate = static_cast<int>(gst_discoverer_audio_info_get_sample_rate(audio));
    }
    gst_discoverer_stream_info_list_free(audios);
  }
  if (info) gst_discoverer_info_unref(info);
  g_object_unref(discoverer);
  return result;
}

// Everything one conversion reported.
struct Outcome {
  // Guards the two vectors below, which the export's threads fill while the test thread may be
  // reading.
  std::mutex mutex;
  std::vector<double> progress;
  std::vector<bool> completions;
  std::atomic<bool> completedOnTestThread{false};
  std::atomic<int> calls{0};

  // The returned callback stores each fraction and runs onFirst once, on the first report. It
  // keeps a pointer to this Outcome, so the Outcome must outlive the export.
  VideoExportSession::Progress progressCallback(std::function<void()> onFirst = nullptr) {
    return [this, onFirst](double fraction) {
      bool first = false;
      {
        std::lock_guard<std::mutex> lock(mutex);
        first = progress.empty();
        progress.push_back(fraction);
      }
      // Runs after the lock is released. In the cancel test onFirst takes sessionMutex, while the
      // test thread calls reports() with sessionMutex held; calling it under the lock would take
      // the two mutexes in opposite orders and could deadlock.
      if (first && onFirst) onFirst();
    };
  }
  VideoExportSession::Completion completion() {
    // Remembers the thread that builds the callback, so completion() has to be called on the test
    // thread for the later comparison to mean anything.
    QThread* testThread = QThread::currentThread();
    return [this, testThread](bool success) {
      if (QThread::currentThread() == testThread) completedOnTestThread = true;
      std::lock_guard<std::mutex> lock(mutex);
      completions.push_back(success);
      // Counted after the result is stored. Once waitForCompletion() sees the count, the stored
      // result is visible as well, which is why tests then read completions without the lock.
      ++calls;
    };
  }
  bool waitForCompletion() {
    return testsupport::spinUntil([this] { return calls.load() > 0; }, kExportWaitMs);
  }
  // Returns a copy made under the lock, so a caller can walk it while further reports arrive.
  std::vector<double> reports() {
    std::lock_guard<std::mutex> lock(mutex);
    return progress;
  }
};

class MediaVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    accounttest::useOwnKeychain();
    // The account name is also a folder name in the media path below; the two must match, or
    // workingFiles() would look in a folder the exports do not use.
    LoginManager::instance().setLoginAccountName(QStringLiteral("media.user"));
    dir_ = testsupport::freshDir(QStringLiteral("video"));
    mediaFolder_ = platform::AppFolders::bundleSupport() + QStringLiteral("/media.user/com.dunmar.media");
    // Compression leaves its output in this folder, so leftovers from an earlier test would break
    // the checks that it is empty or holds exactly one file.
    QDir(mediaFolder_).removeRecursively();
    QDir().mkpath(mediaFolder_);
  }
  void TearDown() override { platform::Keychain::resetForTesting(); }

  // Judging by the clips used below, the spec reads width, height, seconds, with audio, and stored
  // with a quarter turn. A failed write is recorded, but the path is still returned and the test
  // goes on.
  QString clip(const QString& name, const testclips::Clip& spec) {
    const QString path = dir_ + QLatin1Char('/') + name;
    EXPECT_TRUE(testclips::writeClip(path, spec)) << name.toStdString();
    return path;
  }
  QString destination(const QString& name) const { return dir_ + QLatin1Char('/') + name; }
  // The export's working files in the account's media folder.
  QStringList workingFiles() const { return QDir(mediaFolder_).entryList(QDir::Files); }

  QString dir_;
  QString mediaFolder_;
};

void expectNonDecreasingEndingAtOne(const std::vector<double>& reports) {
  // Stops this helper before back() is called on an empty vector. ASSERT returns from the helper
  // alone, so the calling test carries on with its later checks.
  ASSERT_FALSE(reports.empty());
  for (size_t i = 0; i < reports.size(); ++i) {
    EXPECT_GE(reports[i], 0.0);
    EXPECT_LE(reports[i], 1.0);
    if (i > 0) {
      EXPECT_GE(reports[i], reports[i - 1]);
    }
  }
  EXPECT_DOUBLE_EQ(reports.back(), 1.0);
}

}  // namespace

TEST(MediaVideoSize, DisplaySizeIsTurnedBoundedAndEven) {
  EXPECT_EQ(DNMRMediaFileManager::videoMaxResizeLength(), 1280);
  struct Case {
    QSize natural;
    bool quarterTurned;
    QSize expected;
  };
  // The turn is applied first, then the longer side is brought down to 1280 in proportion, then
  // odd sides are made even. For 1921x1081 the factor is 1280/1921, so 1081 becomes about 720.3
  // and ends as 720. 321x241 is below the bound and still changes, to 322x242.
  const Case cases[] = {
      {{1080, 1920}, false, {720, 1280}},  // a portrait phone video
      {{1920, 1080}, true, {720, 1280}},   // the same, stored sideways with a quarter turn
      {{1920, 1080}, false, {1280, 720}},
      {{640, 480}, false, {640, 480}},
      {{640, 480}, true, {480, 640}},
      {{1280, 720}, false, {1280, 720}},  // on the bound: kept
      {{1921, 1081}, false, {1280, 720}},
      {{321, 241}, false, {322, 242}},  // H.264 needs even sides
      {{0, 0}, false, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.natural.width()).arg(c.natural.height()).toStdString());
    EXPECT_EQ(DNMRMediaFileManager::boundedVideoSize(c.natural, c.quarterTurned), c.expected);
  }
}

TEST_F(MediaVideo, ReadsDurationFrameSizeAndType) {
  const QString path = clip(QStringLiteral("plain.mp4"), {320, 240, 2.9, true, false});
  const QUrl url = QUrl::fromLocalFile(path);
  EXPECT_EQ(DNMRMediaFileManager::durationFromURL(url), 2);  // 2.9 s: the fraction is dropped
  EXPECT_EQ(DNMRMediaFileManager::videoDisplaySize(url), QSize(320, 240));
  EXPECT_FALSE(DNMRMediaFileManager::isVideoPortrait(url));
  const QImage thumbnail = DNMRMediaFileManager::thumbnailImageFromURL(url);
  EXPECT_EQ(thumbnail.size(), QSize(320, 240));
  EXPECT_EQ(DNMRMediaFileManager::fileTypeWithURL(url), std::optional<int>(6));
  EXPECT_EQ(DNMRMediaFileManager::fileSizrFromPath(path), static_cast<quint64>(QFileInfo(path).size()));
  // A missing file also gives 0, so equality with QFileInfo alone would hold if the clip had never
  // been written.
  EXPECT_GT(DNMRMediaFileManager::fileSizrFromPath(path), 0u);
}

// The clip is stored as 320x180 with a quarter turn. Portrait, display size and thumbnail must all
// follow the turned picture, 180x320, and not the stored frame.
TEST_F(MediaVideo, QuarterTurnedVideoIsPortraitAndShownUpright) {
  const QString path = clip(QStringLiteral("turned.mp4"), {320, 180, 1, false, true});
  const QUrl url = QUrl::fromLocalFile(path);
  EXPECT_TRUE(DNMRMediaFileManager::isVideoPortrait(url));
  EXPECT_EQ(DNMRMediaFileManager::videoDisplaySize(url), QSize(180, 320));
  EXPECT_EQ(DNMRMediaFileManager::thumbnailImageFromURL(url).size(), QSize(180, 320));
}

TEST_F(MediaVideo, FilesThatAreNoVideoGiveNothing) {
  // Capturing must begin before the calls whose messages are checked below.
  LogLines log;
  const QString missing = destination(QStringLiteral("missing.mp4"));
  const QUrl missingUrl = QUrl::fromLocalFile(missing);
  // A missing file is answered with an empty value from each query: 0, a null image, false, a 0x0
  // size or no type. Callers have to test for these values.
  EXPECT_EQ(DNMRMediaFileManager::durationFromURL(missingUrl), 0);
  EXPECT_EQ(DNMRMediaFileManager::fileSizrFromPath(missing), 0u);
  EXPECT_TRUE(DNMRMediaFileManager::thumbnailImageFromURL(missingUrl).isNull());
  EXPECT_FALSE(DNMRMediaFileManager::isVideoPortrait(missingUrl));
  EXPECT_EQ(DNMRMediaFileManager::videoDisplaySize(missingUrl), QSize(0, 0));
  EXPECT_FALSE(DNMRMediaFileManager::fileTypeWithURL(missingUrl).has_value());
  EXPECT_TRUE(log.contains(QStringLiteral("fileTypeWithURL - error:no readable local file")));

  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const QString png = destination(QStringLiteral("picture.png"));
  const QString jpeg = destination(QStringLiteral("picture.jpg"));
  ASSERT_TRUE(picture.save(png) && picture.save(jpeg));
  const QString text = testsupport::writeFreshFile(QStringLiteral("text"), QStringLiteral("notes.txt"), "just words\n");
  // PNG and JPEG share one type code, text has another, and the MP4 clip in the earlier test a
  // third. A missing file has no code at all.
  EXPECT_EQ(DNMRMediaFileManager::fileTypeWithURL(QUrl::fromLocalFile(png)), std::optional<int>(2));
  EXPECT_EQ(DNMRMediaFileManager::fileTypeWithURL(QUrl::fromLocalFile(jpeg)), std::optional<int>(2));
  EXPECT_EQ(DNMRMediaFileManager::fileTypeWithURL(QUrl::fromLocalFile(text)), std::optional<int>(8));
  // A still picture has no frames to export or show.
  EXPECT_TRUE(DNMRMediaFileManager::thumbnailImageFromURL(QUrl::fromLocalFile(jpeg)).isNull());
  EXPECT_EQ(DNMRMediaFileManager::durationFromURL(QUrl::fromLocalFile(text)), 0);
}

TEST_F(MediaVideo, ConvertsToBoundedH264AacMp4WithProgress) {
  // Wider than the bound, so the export has to scale: 1280/1600 is 0.8, and 900 times 0.8 gives
  // the 720 expected below.
  const QString source = clip(QStringLiteral("wide.mp4"), {1600, 900, 1, true, false});
  const QString target = destination(QStringLiteral("out.mp4"));
  Outcome outcome;
  const VideoExportSession::Ptr session = DNMRMediaFileManager::convertVideoToMP4(
      QUrl::fromLocalFile(source), target, outcome.progressCallback(), outcome.completion());
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->url(), QUrl::fromLocalFile(source));
  ASSERT_TRUE(outcome.waitForCompletion());
  EXPECT_EQ(outcome.completions, std::vector<bool>{true});
  // Completion arrives on a thread other than the test's, so a caller that touches thread-bound
  // objects must pass the work on itself.
  EXPECT_FALSE(outcome.completedOnTestThread.load());
  expectNonDecreasingEndingAtOne(outcome.reports());

  const Described out = describe(target);
  ASSERT_TRUE(out.read);
  // GStreamer uses video/quicktime for the whole MP4 family and adds the variant as a further
  // field, hence the comparison of the start only.
  EXPECT_TRUE(out.container.startsWith(QLatin1String("video/quicktime"))) << out.container.toStdString();
  EXPECT_EQ(out.videoCodec, QStringLiteral("video/x-h264"));
  EXPECT_EQ(out.videoProfile, QStringLiteral("main"));
  EXPECT_EQ(out.videoSize, QSize(1280, 720));
  EXPECT_EQ(out.audioStreams, 1);
  EXPECT_EQ(out.audioCodec, QStringLiteral("audio/mpeg"));
  EXPECT_EQ(out.audioMpegVersion, 4);
  EXPECT_EQ(out.audioChannels, 2);
  EXPECT_EQ(out.audioRate, 44100);
  // The working output was moved to the destination, not left behind.
  EXPECT_TRUE(workingFiles().isEmpty()) << workingFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(MediaVideo, TurnedSourceWithoutAudioBecomesUprightVideoOnlyMp4) {
  const QString source = clip(QStringLiteral("turned-silent.mp4"), {320, 180, 1, false, true});
  const QString target = destination(QStringLiteral("upright.mp4"));
  Outcome outcome;
  // A null progress callback is accepted; completion is still reported.
  ASSERT_NE(DNMRMediaFileManager::convertVideoToMP4(QUrl::fromLocalFile(source), target, nullptr, outcome.completion()),
            nullptr);
  ASSERT_TRUE(outcome.waitForCompletion());
  EXPECT_EQ(outcome.completions, std::vector<bool>{true});
  const Described out = describe(target);
  ASSERT_TRUE(out.read);
  EXPECT_EQ(out.videoSize, QSize(180, 320));  // the frames themselves are turned
  // With the frames already turned, a remaining quarter-turn tag would make a player turn them a
  // second time. No tag and rotate-0 both mean that they are shown as stored.
  EXPECT_TRUE(out.orientation.isEmpty() || out.orientation == QLatin1String("rotate-0"))
      << out.orientation.toStdString();
  EXPECT_EQ(out.audioStreams, 0);
}

TEST_F(MediaVideo, CancelledConversionCompletesFalseOnceAndLeavesNoFile) {
  // Four seconds at 640x480 is more work than the other clips give, which leaves time for the
  // cancel to land while the export is running.
  const QString source = clip(QStringLiteral("long.mp4"), {640, 480, 4, true, false});
  const QString target = destination(QStringLiteral("cancelled.mp4"));
  Outcome outcome;
  std::shared_ptr<VideoExportSession> session;
  std::mutex sessionMutex;
  // Cancelled from its first progress report: the export is running then.
  session = DNMRMediaFileManager::convertVideoToMP4(QUrl::fromLocalFile(source), target, outcome.progressCallback([&] {
    std::lock_guard<std::mutex> lock(sessionMutex);
    if (session) session->cancel();
  }),
                                                    outcome.completion());
  {
    std::lock_guard<std::mutex> lock(sessionMutex);
    ASSERT_NE(session, nullptr);
    // A first report that came before the handle was stored.
    if (!outcome.reports().empty()) session->cancel();
  }
  ASSERT_TRUE(outcome.waitForCompletion());
  // One entry, false: cancelling still completes, and does so once, so a caller waiting for
  // completion is not left hanging.
  EXPECT_EQ(outcome.completions, std::vector<bool>{false});
  EXPECT_TRUE(session->isCancelled());
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_TRUE(workingFiles().isEmpty()) << workingFiles().join(QLatin1Char(' ')).toStdString();
  // 1.0 belongs to a finished export, as the successful conversion shows, so a cancelled one must
  // stay below it.
  for (double fraction : outcome.reports()) EXPECT_LT(fraction, 1.0);
}

TEST_F(MediaVideo, MissingSourceOrPathStartsNothing) {
  LogLines log;
  std::atomic<int> calls{0};
  // A null session is the whole answer: completion is not called for a refused start, so a caller
  // must check the returned pointer and not wait.
  auto completion = [&calls](bool) { ++calls; };
  EXPECT_EQ(DNMRMediaFileManager::convertVideoToMP4(QUrl(), destination(QStringLiteral("a.mp4")), nullptr, completion),
            nullptr);
  EXPECT_TRUE(log.contains(QStringLiteral("Conver video to mp4 fail! videoURL is nil")));
  EXPECT_EQ(DNMRMediaFileManager::convertVideoToMP4(QUrl::fromLocalFile(destination(QStringLiteral("x.mp4"))),
                                                    QString(), nullptr, completion),
            nullptr);
  EXPECT_TRUE(log.contains(QStringLiteral("Conver video to mp4 fail! path is nil")));
  EXPECT_EQ(calls.load(), 0);
  EXPECT_TRUE(workingFiles().isEmpty());
}

TEST_F(MediaVideo, SourceThatIsNoVideoFailsWithoutOutput) {
  const QString text = testsupport::writeFreshFile(QStringLiteral("text"), QStringLiteral("notes.txt"), "just words\n");
  const QString target = destination(QStringLiteral("none.mp4"));
  Outcome outcome;
  // Unlike an empty URL or path, a readable file that is no video does start a session. The
  // failure comes later through completion, as false.
  ASSERT_NE(DNMRMediaFileManager::convertVideoToMP4(QUrl::fromLocalFile(text), target, nullptr, outcome.completion()),
            nullptr);
  ASSERT_TRUE(outcome.waitForCompletion());
  EXPECT_EQ(outcome.completions, std::vector<bool>{false});
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_TRUE(workingFiles().isEmpty());
}

// Two exports of the same second once shared one output file and spoiled each other.
TEST_F(MediaVideo, ExportsOfTheSameSecondGetTheirOwnOutputFiles) {
  // A fixed time makes the expected name exact and gives both reservations the same second.
  const QDateTime second = QDateTime::fromString(QStringLiteral("2024-05-06T07:08:09"), Qt::ISODate);
  const QString first = DNMRMediaFileManager::reserveExportOutputPath(QStringLiteral("media.user"), second);
  const QString again = DNMRMediaFileManager::reserveExportOutputPath(QStringLiteral("media.user"), second);
  EXPECT_EQ(first, mediaFolder_ + QStringLiteral("/2024-05-06-07:08:09"));
  EXPECT_NE(first, again);
  EXPECT_TRUE(QFileInfo(again).fileName().startsWith(QStringLiteral("2024-05-06-07:08:09")));
  // The file already exists when the path is returned. That claims the name, so the second call
  // finds it taken and picks another with the same beginning.
  EXPECT_TRUE(QFileInfo::exists(first));
  EXPECT_TRUE(QFileInfo::exists(again));
  QFile::remove(first);
  QFile::remove(again);
  // An account name of two dots would lead out of the account's own folder, so no path is handed
  // out.
  EXPECT_TRUE(DNMRMediaFileManager::reserveExportOutputPath(QStringLiteral(".."), second).isNull());
}

TEST_F(MediaVideo, ConversionsStartedTogetherBothSucceed) {
  const QString source = clip(QStringLiteral("pair.mp4"), {320, 240, 1, true, false});
  // Each conversion gets its own Outcome. With a shared one, the first completion would end both
  // waits.
  Outcome one;
  Outcome two;
  const QString targetOne = destination(QStringLiteral("one.mp4"));
  const QString targetTwo = destination(QStringLiteral("two.mp4"));
  ASSERT_NE(DNMRMediaFileManager::convertVideoToMP4(QUrl::fromLocalFile(source), targetOne, nullptr, one.completion()),
            nullptr);
  // Started before the first conversion is waited for, so that the two can overlap and would clash
  // over a shared working file.
  ASSERT_NE(DNMRMediaFileManager::convertVideoToMP4(QUrl::fromLocalFile(source), targetTwo, nullptr, two.completion()),
            nullptr);
  ASSERT_TRUE(one.waitForCompletion());
  ASSERT_TRUE(two.waitForCompletion());
  EXPECT_EQ(one.completions, std::vector<bool>{true});
  EXPECT_EQ(two.completions, std::vector<bool>{true});
  for (const QString& target : {targetOne, targetTwo}) {
    const Described out = describe(target);
    EXPECT_TRUE(out.read) << target.toStdString();
    EXPECT_EQ(out.videoSize, QSize(320, 240));
    EXPECT_EQ(out.audioStreams, 1);
  }
  EXPECT_TRUE(workingFiles().isEmpty());
}

TEST_F(MediaVideo, CompressionAnswersTheCompletedExports) {
  std::atomic<int> calls{0};
  QList<QByteArray> data;
  QList<QUrl> urls;
  // With no videos the callback runs inside the call itself, so a caller must be ready for it
  // before compressVideoWithAssets returns.
  DNMRMediaFileManager::compressVideoWithAssets({}, [&](const QList<QByteArray>& d, const QList<QUrl>& u) {
    ++calls;
    data = d;
    urls = u;
  });
  EXPECT_EQ(calls.load(), 1);  // at once
  EXPECT_TRUE(data.isEmpty() && urls.isEmpty());

  const QString video = clip(QStringLiteral("small.mp4"), {160, 120, 1, false, false});
  const QString text = testsupport::writeFreshFile(QStringLiteral("text"), QStringLiteral("notes.txt"), "words\n");
  std::mutex mutex;
  // The empty request above has already counted one call; without the reset the wait below would
  // end at once.
  calls = 0;
  DNMRMediaFileManager::compressVideoWithAssets({QUrl::fromLocalFile(video), QUrl::fromLocalFile(text)},
                                                [&](const QList<QByteArray>& d, const QList<QUrl>& u) {
                                                  std::lock_guard<std::mutex> lock(mutex);
                                                  data = d;
                                                  urls = u;
                                                  // Counted last and under the lock. The test thread
                                                  // takes the same lock after its wait, so it reads
                                                  // both lists complete.
                                                  ++calls;
                                                });
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls.load() > 0; }, kExportWaitMs));
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(calls.load(), 1);
  ASSERT_EQ(urls.size(), 1);  // the text file's export failed and only counted as finished
  ASSERT_EQ(data.size(), 1);
  ASSERT_TRUE(urls[0].isLocalFile());
  // Compressed videos stay in the account's media folder, as there is no destination to move them
  // to. Whoever receives the URLs finds the files still there.
  EXPECT_EQ(QFileInfo(urls[0].toLocalFile()).absolutePath(), mediaFolder_);
  QFile output(urls[0].toLocalFile());
  ASSERT_TRUE(output.open(QIODevice::ReadOnly));
  // The two lists run in parallel: data[0] holds the bytes of the file at urls[0].
  EXPECT_EQ(output.readAll(), data[0]);
  EXPECT_EQ(describe(urls[0].toLocalFile()).videoSize, QSize(160, 120));
  // The one file is the good video's output; the failed export has removed its own.
  EXPECT_EQ(workingFiles().size(), 1);
}

// Without the encoder's plugin the export reports failure with the element named, and ends.
TEST_F(MediaVideo, MissingPluginFailsClearly) {
  const QString source = clip(QStringLiteral("plugin.mp4"), {160, 120, 1, false, false});
  GstRegistry* registry = gst_registry_get();
  // The lookup returns a reference of its own, which keeps the encoder alive while it is out of
  // the registry.
  GstPluginFeature* encoder = gst_registry_lookup_feature(registry, "x264enc");
  ASSERT_NE(encoder, nullptr);
  gst_registry_remove_feature(registry, encoder);
  LogLines log;
  Outcome outcome;
  const QString target = destination(QStringLiteral("noplugin.mp4"));
  const auto session =
      DNMRMediaFileManager::convertVideoToMP4(QUrl::fromLocalFile(source), target, nullptr, outcome.completion());
  // A plain condition and not an ASSERT, because an early return here would leave the encoder out
  // of the registry for later tests in the same process.
  const bool ended = session && outcome.waitForCompletion();
  // Put back before any check that can end the test. The reference from the lookup is dropped only
  // after the registry holds the feature again.
  gst_registry_add_feature(registry, encoder);
  gst_object_unref(encoder);
  ASSERT_TRUE(ended);
  EXPECT_EQ(outcome.completions, std::vector<bool>{false});
  // The log must name the missing element, since completion carries nothing but false.
  EXPECT_TRUE(log.contains(QStringLiteral("GStreamer element x264enc is missing (its plugin is not installed)")));
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_TRUE(workingFiles().isEmpty());
}
