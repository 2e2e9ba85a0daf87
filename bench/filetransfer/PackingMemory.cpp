/*
 * Runs four steps in turn (pack into memory, pack to the upload file, download, unpack) through
 * one sampling helper and prints a row for each as growth over its own starting level. The order
 * matters: the archive made by the first step stays alive and is the input of the last one. The
 * first step to fail ends the run with its error text, and the rows printed until then stay on the
 * output.
 */
#include "PackingMemory.h"

#include <malloc.h>

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

#include "../common/BenchSupport.h"
#include "core/filetransfer/ArchiveCaps.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace bench {

namespace {

struct Level {
  double before = 0, peak = 0, after = 0, trimmed = 0;  // MiB
};

// Runs `work` while another thread samples the resident size; `work` lets its bytes go before
// it returns.
Level measured(const std::function<bool()>& work, bool& ok) {
  Level level;
  // From a level with nothing free kept: what the step itself leaves is what shows after it.
  malloc_trim(0);
  level.before = benchsupport::residentMegabytes();
  std::atomic<bool> running{true};
  // Starting at the level before the work means the peak can never come out below it.
  std::atomic<double> peak{level.before};
  std::thread sampler([&] {
    while (running.load()) {
      const double now = benchsupport::residentMegabytes();
      // A separate load and store are enough, since the sampler is the only thread that writes the
      // peak.
      if (now > peak.load()) peak.store(now);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  ok = work();
  running.store(false);
  sampler.join();
  // The last reading, taken once the sampler has ended, catches growth still held that fell
  // between two samples.
  level.peak = std::max(peak.load(), benchsupport::residentMegabytes());
  level.after = benchsupport::residentMegabytes();
  malloc_trim(0);
  level.trimmed = benchsupport::residentMegabytes();
  return level;
}

void printLevel(const char* what, const Level& l) {
  // With 100 MiB before, a peak of 350, 140 after and 105 trimmed, the row shows +250, +40 and +5.
  std::printf("  %-44s peak +%7.1f MiB   after +%7.1f MiB   after trim +%7.1f MiB\n", what, l.peak - l.before,
              l.after - l.before, l.trimmed - l.before);
}

}  // namespace

bool printPackingMemory(const QString& sourcePath, const QString& password, const std::function<bool()>& download,
                        QString& error) {
  const double sizeMiB = QFileInfo(sourcePath).size() / (1024.0 * 1024.0);
  std::printf("\nResident memory of packing and unpacking a %.0f MiB file, from the level before each step:\n",
              sizeMiB);
  bool ok = false;
  QByteArray archive;
  const Level inMemory = measured(
      [&] {
        const std::optional<QByteArray> bytes = filetransfer::ZipPacking::zipFileToUploadData(sourcePath, password);
        // QByteArray shares its buffer on assignment, so keeping the archive adds no second copy
        // to the peak.
        if (bytes) archive = *bytes;
        return bytes.has_value();
      },
      ok);
  if (!ok) {
    error = QStringLiteral("packing in memory failed");
    return false;
  }
  // The archive is kept for the unpacking below: its own size is not counted as left over.
  const double archiveMiB = archive.size() / (1024.0 * 1024.0);
  printLevel("archive in memory (its bytes kept)", inMemory);
  const Level toFile = measured(
      [&] { return !filetransfer::ZipPacking::zipFileToUploadWithFilePath(sourcePath, password).isEmpty(); }, ok);
  if (!ok) {
    error = QStringLiteral("packing to the upload file failed");
    return false;
  }
  printLevel("archive to the upload file", toFile);
  const Level downloaded = measured(download, ok);
  if (!ok) {
    error = QStringLiteral("downloading the stored archive failed");
    return false;
  }
  printLevel("stored archive downloaded (its bytes let go)", downloaded);
  const QString target = DNMRMediaFileManager::getTempPathForFileName(QStringLiteral("bench-unpacked.bin"));
  const Level unpacked = measured(
      [&] {
        return filetransfer::ZipPacking::unzipDataToFile(archive, password, filetransfer::archivecaps::kFile, target) ==
               filetransfer::ZipPacking::Unzip::Done;
      },
      ok);
  // Removed before the result is checked, so a failed unpacking leaves no partial file behind.
  QFile::remove(target);
  if (!ok) {
    error = QStringLiteral("unpacking into a file failed");
    return false;
  }
  printLevel("received archive unpacked into a file", unpacked);
  std::printf("  (the archive itself: %.1f MiB)\n", archiveMiB);
  return true;
}

}  // namespace bench
