// The gallery's first picture on rooms of 200, 2,000 and 10,000 photos: the gallery content opened
// through the main window's gallery entry on that many of the room's photo messages with the first
// one chosen, in its window, timed until the main picture is painted and until the thumbnail strip
// is painted with its thumbnails (bench/gallery/GalleryOpen.h), against a bare loop that parses the
// payloads,
// decodes the picture and the strip's thumbnails with QImageReader and paints them
// (bench/gallery/BareGallery.h). The two sides take turns; printed: median and 99th percentile
// of each, the ratios, and whether the picture came within the first screen's 50 ms.
//
// Short form by default (5 opens a side); "--full" or DNMR_BENCH_FULL=1 for 21. The photos and
// the account are written at the start of each run (10,000 photo messages, each with a picture of
// 1600 x 1200 and a thumbnail of its own; the smaller galleries take the first of them). DNMR_BENCH_SCREENS=DIR saves
// both sides' last first screens as PNG.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <vector>

#include "../common/BareSql.h"
#include "../common/BenchSupport.h"
#include "../messagelist/ListFigures.h"
#include "BareGallery.h"
#include "GalleryAlbum.h"
#include "GalleryClick.h"
#include "GalleryOpen.h"
#include "core/database/DataBaseManager.h"
#include "core/database/MessageSearchIndexer.h"
#include "core/rooms/ChatRoom.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

// The room's photo messages, and how many of them each gallery gets.
constexpr int kPhotos = 10000;
constexpr int kSizes[] = {200, 2000, 10000};
// The smaller room a click opens (the larger is the whole room).
constexpr int kClickSmall = 1000;
// The message list's first-screen aim.
constexpr double kAimSeconds = 0.050;

const QString kAccount = QStringLiteral("benchgallery");

std::vector<double> field(const std::vector<bench::GalleryTiming>& runs, double bench::GalleryTiming::*member) {
  std::vector<double> values;
  for (const bench::GalleryTiming& run : runs) values.push_back(run.*member);
  return values;
}

void printLine(const char* side, const char* what, const std::vector<double>& values) {
  std::printf("  %-7s %-50s median %8.2f ms   p99 %8.2f ms\n", side, what, bench::percentile(values, 0.5) * 1e3,
              bench::percentile(values, 0.99) * 1e3);
}

double ratio(const std::vector<double>& a, const std::vector<double>& b, double p) {
  const double below = bench::percentile(b, p);
  return below > 0 ? bench::percentile(a, p) / below : 0.0;
}

// Both decoded from the same file by the same decoder: the same pixels.
bool samePicture(const QImage& a, const QImage& b) {
  return !a.isNull() && a.size() == b.size() &&
         a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// One gallery size: its opens against the bare side's, printed; 0 when the aim is met, 3 when it
// is missed, 1 on a failure.
int measure(const ChatRoomPtr& room, const QString& mediaFolder, int shown, int repetitions) {
  bench::GalleryOpen program(room, kPhotos, shown);
  bench::BareGallery bare(mediaFolder);
  const auto programOnce = [&]() -> std::optional<bench::GalleryTiming> {
    std::optional<bench::GalleryTiming> timing = program.openOnce();
    if (!timing) std::fprintf(stderr, "gallery: %s\n", qPrintable(program.error()));
    return timing;
  };
  const auto bareOnce = [&]() -> std::optional<bench::BareGalleryTiming> {
    std::optional<bench::BareGalleryTiming> timing =
        bare.openOnce(program.payloads(), program.grabWindow().size(), program.pictureArea(), program.stripCells());
    if (!timing) std::fprintf(stderr, "bare: %s\n", qPrintable(bare.error()));
    return timing;
  };
  // Untimed, once each: the image plugins, fonts and styles loaded, as in a running program.
  if (!programOnce() || !bareOnce()) return 1;

  std::vector<bench::GalleryTiming> opens;
  std::vector<double> barePicture;
  std::vector<double> bareStrip;
  for (int i = 0; i < repetitions; ++i) {
    std::optional<bench::GalleryTiming> timing;
    std::optional<bench::BareGalleryTiming> plain;
    // The first side changes at every repetition; the bare side needs what the gallery showed
    // once, which the untimed open gave.
    if (i % 2 == 0) {
      if (!(timing = programOnce()) || !(plain = bareOnce())) return 1;
    } else {
      if (!(plain = bareOnce()) || !(timing = programOnce())) return 1;
    }
    if (!samePicture(program.shownPicture(), bare.picture()) ||
        program.shownPicture().size() != bench::kAlbumPictureSize) {
      std::fprintf(stderr, "the gallery's picture (%d x %d) is not the first photo's (%d x %d)\n",
                   program.shownPicture().width(), program.shownPicture().height(), bare.picture().width(),
                   bare.picture().height());
      return 1;
    }
    opens.push_back(*timing);
    barePicture.push_back(plain->items + plain->picture);
    bareStrip.push_back(plain->items + plain->strip);
  }

  const QString screens = qEnvironmentVariable("DNMR_BENCH_SCREENS");
  if (!screens.isEmpty() && QDir().mkpath(screens)) {
    program.grabWindow().save(QDir(screens).filePath(QStringLiteral("gallery-program-%1.png").arg(shown)));
    bare.frame().save(QDir(screens).filePath(QStringLiteral("gallery-bare-%1.png").arg(shown)));
  }

  const std::vector<double> pictures = field(opens, &bench::GalleryTiming::picture);
  const std::vector<double> strips = field(opens, &bench::GalleryTiming::strip);
  std::printf(
      "\nGallery on %d photos, the first chosen, %d opens a side, each on a fresh content with the image cache "
      "emptied; window %d x %d, picture area %d x %d, %d strip cells on screen:\n",
      shown, repetitions, program.grabWindow().width(), program.grabWindow().height(), program.pictureArea().width(),
      program.pictureArea().height(), program.stripCells());
  const QByteArray entries = QByteArray::number(shown);
  printLine("gallery", "the entry's call (content on its records)", field(opens, &bench::GalleryTiming::made));
  printLine("gallery", "first paint of the content", field(opens, &bench::GalleryTiming::firstPaint));
  printLine("gallery", "main picture painted", pictures);
  printLine("gallery", "strip painted with its thumbnails", strips);
  printLine("gallery", "longest GUI-thread step", field(opens, &bench::GalleryTiming::longestStep));
  printLine("bare", (entries + " entries, picture decoded and painted").constData(), barePicture);
  printLine("bare", (entries + " entries, strip's thumbnails decoded, painted").constData(), bareStrip);
  std::printf("gallery/bare: picture median %.2f, p99 %.2f; strip median %.2f, p99 %.2f\n",
              ratio(pictures, barePicture, 0.5), ratio(pictures, barePicture, 0.99), ratio(strips, bareStrip, 0.5),
              ratio(strips, bareStrip, 0.99));
  const bool met = bench::percentile(pictures, 0.5) < kAimSeconds;
  std::printf("aim at %d photos: the first picture within 50 ms %s (median %.2f ms)\n", shown, met ? "met" : "NOT met",
              bench::percentile(pictures, 0.5) * 1e3);
  return met ? 0 : 3;
}

// The bare side of a click: the room's photo rows read whole with bare SQLCipher (every column of
// every row, as a read of the records does), their payloads kept; the seconds, or nullopt.
std::optional<double> bareRead(const QString& path, const QByteArray& passPhrase, qint64 roomId, QStringList& payloads,
                               QString& error) {
  sqlite3* db = bench::sqlOpenKeyed(path, passPhrase, error);
  if (!db) return std::nullopt;
  QElapsedTimer timer;
  timer.start();
  sqlite3_stmt* s = nullptr;
  payloads.clear();
  if (sqlite3_prepare_v2(
          db,
          "SELECT * FROM Message WHERE chat_room_id = ? AND (msg_type = 2 OR msg_type = 102) AND show = 1 "
          "ORDER BY IFNULL(server_time, time) ASC, time ASC, id ASC",
          -1, &s, nullptr) != SQLITE_OK) {
    error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    return std::nullopt;
  }
  sqlite3_bind_int64(s, 1, roomId);
  const int msgColumn = [&] {
    for (int c = 0; c < sqlite3_column_count(s); ++c)
      if (qstrcmp(sqlite3_column_name(s, c), "msg") == 0) return c;
    return -1;
  }();
  qint64 bytes = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(s); ++c) bytes += sqlite3_column_bytes(s, c);
    payloads << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, msgColumn)));
  }
  const double seconds = timer.nsecsElapsed() / 1e9;
  sqlite3_finalize(s);
  sqlite3_close(db);
  if (bytes == 0) error = QStringLiteral("the bare read found no photo rows");
  return bytes == 0 ? std::nullopt : std::optional<double>(seconds);
}

// The click on a chat photo of a room of `photos` photos to its painted picture, against the bare
// read of the room's rows and the bare decoding and painting of the picture; printed. 0 when the
// aim is met, 3 when missed, 1 on a failure.
int measureClick(bench::GalleryClick& click, const ChatRoomPtr& room, const QString& mediaFolder, const QString& path,
                 const QByteArray& passPhrase, int photos, int repetitions) {
  bench::BareGallery bare(mediaFolder);
  QStringList payloads;
  QString error;
  const auto clickOnce = [&]() -> std::optional<bench::GalleryClickTiming> {
    std::optional<bench::GalleryClickTiming> timing = click.openOnce(room, photos);
    if (!timing) std::fprintf(stderr, "gallery click: %s\n", qPrintable(click.error()));
    return timing;
  };
  const auto bareOnce = [&]() -> std::optional<double> {
    const std::optional<double> read = bareRead(path, passPhrase, *room->chatRoomId(), payloads, error);
    if (!read || payloads.size() != photos) {
      std::fprintf(stderr, "bare read: %s (%lld rows)\n", qPrintable(error), static_cast<long long>(payloads.size()));
      return std::nullopt;
    }
    const std::optional<bench::BareGalleryTiming> shown =
        bare.openOnce(payloads, click.windowSize(), click.pictureArea(), 0);
    if (!shown) std::fprintf(stderr, "bare: %s\n", qPrintable(bare.error()));
    return shown ? std::optional<double>(*read + shown->items + shown->picture) : std::nullopt;
  };
  // Untimed, once each: the gallery's window and plugins made, as in a running program.
  if (!clickOnce() || !bareOnce()) return 1;
  std::vector<bench::GalleryClickTiming> opens;
  std::vector<double> bares;
  for (int i = 0; i < repetitions; ++i) {
    std::optional<bench::GalleryClickTiming> timing;
    std::optional<double> plain;
    if (i % 2 == 0) {
      if (!(timing = clickOnce()) || !(plain = bareOnce())) return 1;
    } else {
      if (!(plain = bareOnce()) || !(timing = clickOnce())) return 1;
    }
    opens.push_back(*timing);
    bares.push_back(*plain);
  }
  std::vector<double> pictures;
  std::vector<double> wholes;
  std::vector<double> steps;
  for (const bench::GalleryClickTiming& open : opens) {
    pictures.push_back(open.picture);
    wholes.push_back(open.whole);
    steps.push_back(open.longestStep);
  }
  std::printf("\nA click on the first photo of a room of %d photos, %d opens a side, the gallery made afresh:\n",
              photos, repetitions);
  printLine("gallery", "click to the picture painted", pictures);
  printLine("gallery", "click to every photo in the gallery", wholes);
  printLine("gallery", "longest GUI-thread step", steps);
  printLine("bare", "rows read whole, picture decoded and painted", bares);
  std::printf("click/bare at %d photos: median %.2f, p99 %.2f\n", photos, ratio(pictures, bares, 0.5),
              ratio(pictures, bares, 0.99));
  const bool met = bench::percentile(pictures, 0.5) < kAimSeconds;
  std::printf("aim at %d photos: the click's picture within 50 ms %s (median %.2f ms)\n", photos,
              met ? "met" : "NOT met", bench::percentile(pictures, 0.5) * 1e3);
  return met ? 0 : 3;
}

// Leaves the room's oldest `photos` photo messages shown and hides the rest, written bare while the
// program's database is closed.
bool keepOldest(const QString& path, const QByteArray& passPhrase, qint64 roomId, int photos, QString& error) {
  sqlite3* db = bench::sqlOpenKeyed(path, passPhrase, error);
  if (!db) return false;
  const QByteArray sql =
      QStringLiteral(
          "UPDATE Message SET show = 0 WHERE chat_room_id = %1 AND id NOT IN (SELECT id FROM Message "
          "WHERE chat_room_id = %1 AND show = 1 ORDER BY IFNULL(server_time, time) ASC, time ASC, "
          "id ASC LIMIT %2)")
          .arg(roomId)
          .arg(photos)
          .toLatin1();
  const bool done = bench::sqlExec(db, sql.constData(), error);
  sqlite3_close(db);
  return done;
}

int run(const bool full) {
  const int repetitions = full ? 21 : 5;
  DataBaseManager& manager = DataBaseManager::instance();
  // The account, its schema made by the program's own open, then the album written bare.
  LoginManager::instance().setLoginAccountName(kAccount);
  manager.createDBWithAccountName(kAccount);
  if (!manager.getDBQueueWithAccountName(kAccount)) {
    std::fprintf(stderr, "the account database did not open\n");
    return 1;
  }
  manager.resetForTesting();
  QElapsedTimer prepared;
  prepared.start();
  QString error;
  bench::GalleryAlbum album;
  if (!bench::writeGalleryAlbum(DataBaseManager::databasePathForAccount(kAccount),
                                DataBaseManager::getSecureUUID().toUtf8(), kAccount, kPhotos, album, error)) {
    std::fprintf(stderr, "writing the album failed: %s\n", qPrintable(error));
    return 1;
  }
  std::printf(
      "Album of %d photos (%d x %d, thumbnails %d x %d, %.1f MiB of files, hard links past the eight drawn) written in "
      "%.1f s\n",
      kPhotos, bench::kAlbumPictureSize.width(), bench::kAlbumPictureSize.height(), bench::kAlbumThumbSize.width(),
      bench::kAlbumThumbSize.height(), album.bytesWritten / 1048576.0, prepared.nsecsElapsed() / 1e9);
  if (!manager.getDBQueueWithAccountName(kAccount)) {
    std::fprintf(stderr, "the account database did not open again\n");
    return 1;
  }
  // The messages were written bare: the search index takes them in now, not during the timings.
  const auto indexer = manager.searchIndexerWithAccountName(kAccount);
  if (!indexer || !indexer->drain()) {
    std::fprintf(stderr, "the search index of the account was not built\n");
    return 1;
  }
  const ChatRoomPtr room = ChatRoom::readByContactID(album.contactId, 0);
  if (!room) {
    std::fprintf(stderr, "the album's room was not read\n");
    return 1;
  }
  const QString mediaFolder =
      QFileInfo(DNMRMediaFileManager::getFilePathByFileName(album.pictureNames.front(), kAccount)).path();

  // Every size is measured; a missed aim is printed, a failure ends the run with 1.
  for (const int shown : kSizes)
    if (measure(room, mediaFolder, shown, repetitions) == 1) return 1;

  // From the click: the room of 10,000, then the same room with its oldest 1,000 left.
  const QString path = DataBaseManager::databasePathForAccount(kAccount);
  const QByteArray passPhrase = DataBaseManager::getSecureUUID().toUtf8();
  {
    bench::GalleryClick click;
    if (!click.prepare()) {
      std::fprintf(stderr, "gallery click: %s\n", qPrintable(click.error()));
      return 1;
    }
    if (measureClick(click, room, mediaFolder, path, passPhrase, kPhotos, repetitions) == 1) return 1;
  }
  manager.resetForTesting();
  if (!keepOldest(path, passPhrase, album.roomId, kClickSmall, error) || !manager.getDBQueueWithAccountName(kAccount)) {
    std::fprintf(stderr, "the room was not cut to %d photos: %s\n", kClickSmall, qPrintable(error));
    return 1;
  }
  const ChatRoomPtr small = ChatRoom::readByContactID(album.contactId, 0);
  bench::GalleryClick click;
  if (!small || !click.prepare()) {
    std::fprintf(stderr, "gallery click on the cut room: %s\n", qPrintable(click.error()));
    return 1;
  }
  return measureClick(click, small, mediaFolder, path, passPhrase, kClickSmall, repetitions) == 1 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = benchsupport::fullFormAsked(argc, argv);
  QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/dnmr-bench-XXXXXX"));
  if (!temporary.isValid()) return 2;
  benchsupport::useRunFolder(temporary.path());
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const auto logger = benchsupport::silenceLogs();
  const int status = run(full);
  std::fflush(stdout);
  DataBaseManager::instance().resetForTesting();
  return status;
}
