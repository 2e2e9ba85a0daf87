// A media file's round trip through the transfer hub against the bare floor of the same work, in
// one run on the local service emulator. The program: the file packed by ZipPacking into a
// password-protected archive (the deployment's method), uploaded by DataTransferHandler::
// uploadFileV5 (presign, then the form POST to the v2 storage, folder "file", postfix "@v2"),
// downloaded by StorageDownload::getFileByKey and unpacked with the password. The floor: libzip
// alone packing and unpacking the same file with the same password and method in memory, and one
// plain HTTPS POST of a presigned form of the same storage with a GET back.
//
// Every pass checks that the downloaded archive is the one uploaded and that it unpacks to the
// source bytes; a mismatch or a failed step makes the run exit with status 1, timings never do.
// The short form runs by default; the full form with --full or DNMR_BENCH_FULL=1.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zip.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "../common/BenchSupport.h"
#include "BareTransfer.h"
#include "PackingMemory.h"
#include "ServiceEmulator.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/api/DomainController.h"
#include "core/database/DataBaseManager.h"
#include "core/filetransfer/ArchiveCaps.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTransferTimeoutMs = 180000;
const QString kFolder = QStringLiteral("file");
const QString kPostfix = QStringLiteral("@v2");
const QString kMime = QStringLiteral("application/octet-stream");

// One source file: incompressible random bytes, or text that deflates well.
struct Case {
  QString name;
  QString path;
  QByteArray bytes;
  qint64 archiveSize = 0;  // of the program's last archive
};

// The parts of one pass, in seconds.
struct Sample {
  double zip = 0;
  double upload = 0;
  double download = 0;
  double unzip = 0;
  double total() const { return zip + upload + download + unzip; }
};

struct World {
  bool full = false;
  qint64 fileSize = 0;
  int repetitions = 0;
  QString account = QStringLiteral("benchtransfer");
  // A password of this run only; it is never printed.
  QByteArray password;
  int method = ZIP_EM_AES_256;
  std::vector<Case> cases;
  // Samples by step name ("random/program", ...).
  std::map<std::string, std::vector<Sample>> samples;

  std::unique_ptr<testsupport::ServiceEmulator> emulator;
  std::shared_ptr<filetransfer::DataTransferHandler> hub;
  std::unique_ptr<bench::BareHttps> bare;
  QJsonObject bareForm;  // one presigned entry, reused by every bare POST (same key each time)
  QString bareKey;
  // The stored key of the first case's last upload (the memory figures download it).
  QString lastKey;

  QStringList problems;
  void problem(const QString& text) {
    if (!problems.contains(text)) problems.append(text);
  }
};

World& world() {
  static World w;
  return w;
}

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A value handed over from a background thread, waited for on the main thread in its event loop,
// so the waiting adds no polling delay. A value arriving after the wait gave up is dropped.
template <typename T>
class Awaited {
 public:
  std::function<void(T)> setter() const {
    auto state = state_;
    return [state](T value) {
      {
        std::lock_guard lock(state->mutex);
        if (state->value) return;
        state->value = std::move(value);
      }
      QMetaObject::invokeMethod(
          qApp,
          [state] {
            if (state->loop) state->loop->quit();
          },
          Qt::QueuedConnection);
    };
  }
  std::optional<T> wait(int timeoutMs) const {
    QEventLoop loop;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->value) return state_->value;
      state_->loop = &loop;
    }
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    std::lock_guard lock(state_->mutex);
    state_->loop = nullptr;
    return state_->value;
  }

 private:
  struct State {
    std::mutex mutex;
    std::optional<T> value;
    QEventLoop* loop = nullptr;  // touched on the main thread only
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// What came back must be what went up, and unpack to the source.
bool check(const QString& side, const Case& c, const QByteArray& sent, const QByteArray& received,
           const QByteArray& unpacked, QString& error) {
  if (received != sent) {
    error = QStringLiteral("%1 side, %2: the downloaded archive (%3 bytes) is not the uploaded one (%4 bytes)")
                .arg(side, c.name)
                .arg(received.size())
                .arg(sent.size());
    return false;
  }
  if (unpacked != c.bytes) {
    error = QStringLiteral("%1 side, %2: the unpacked file (%3 bytes) differs from the source (%4 bytes)")
                .arg(side, c.name)
                .arg(unpacked.size())
                .arg(c.bytes.size());
    return false;
  }
  return true;
}

// --- The program: ZipPacking, uploadFileV5 on the hub's queue, getFileByKey, unzipData ---

struct Download {
  std::optional<QByteArray> data;
  qint64 code = 0;
};

// The stored object fetched by the hub's storage download; nullopt when it never completed.
std::optional<Download> programDownload(const QString& key) {
  Awaited<Download> downloaded;
  {
    const auto done = downloaded.setter();
    world().hub->storage().getFileByKey(key, {},
                                        [done](const std::optional<QByteArray>& data, qint64 code, const QString&) {
                                          done(Download{data, code});
                                        });
  }
  return downloaded.wait(kTransferTimeoutMs);
}

bool programPass(Case& c, Sample& sample, QString& error) {
  World& w = world();
  const QString password = QString::fromLatin1(w.password);
  auto started = Clock::now();
  const QString archivePath = filetransfer::ZipPacking::zipFileToUploadWithFilePath(c.path, password);
  const std::optional<QByteArray> archive =
      archivePath.isEmpty() ? std::nullopt : DNMRMediaFileManager::instance().getDatabyPath(archivePath);
  sample.zip = since(started);
  if (!archive) {
    error = QStringLiteral("program side, %1: packing failed").arg(c.name);
    return false;
  }
  c.archiveSize = archive->size();

  auto object = std::make_shared<filetransfer::UploadObject>();
  object->fileData = *archive;
  object->fields = QStringLiteral("file_key");
  object->fileName = QFileInfo(c.path).fileName();
  object->mime = kMime;
  Awaited<qint64> uploaded;
  started = Clock::now();
  {
    const auto hub = w.hub;
    const auto done = uploaded.setter();
    hub->internalQueue()->async([hub, object, done] {
      hub->uploadFileV5(
          {object}, kFolder, kPostfix, nullptr,
          [done](qint64 code, const std::optional<QList<filetransfer::UploadObjectPtr>>&) { done(code); });
    });
  }
  const std::optional<qint64> code = uploaded.wait(kTransferTimeoutMs);
  sample.upload = since(started);
  if (code != filetransfer::kUploadBatchStored || !object->s3Key.endsWith(kPostfix)) {
    error = QStringLiteral("program side, %1: the upload ended with %2")
                .arg(c.name, code ? QString::number(*code) : QStringLiteral("no completion"));
    return false;
  }

  if (&c == &w.cases.front()) w.lastKey = object->s3Key;

  started = Clock::now();
  const std::optional<Download> download = programDownload(object->s3Key);
  sample.download = since(started);
  if (!download || download->code != 1 || !download->data) {
    error = QStringLiteral("program side, %1: the download ended with %2")
                .arg(c.name, download ? QString::number(download->code) : QStringLiteral("no completion"));
    return false;
  }

  started = Clock::now();
  const std::optional<QByteArray> unpacked =
      filetransfer::ZipPacking::unzipData(*download->data, password, filetransfer::archivecaps::kFile);
  sample.unzip = since(started);
  if (!unpacked) {
    error = QStringLiteral("program side, %1: unpacking failed").arg(c.name);
    return false;
  }
  return check(QStringLiteral("program"), c, *archive, *download->data, *unpacked, error);
}

// --- The floor: libzip in memory, one POST of a presigned form, one GET ---

bool barePass(const Case& c, Sample& sample, QString& error) {
  World& w = world();
  auto started = Clock::now();
  const std::optional<QByteArray> archive = bench::bareZip(c.path, w.password, w.method, error);
  sample.zip = since(started);
  if (!archive) return false;

  started = Clock::now();
  const bool posted = w.bare->post(w.bareForm, QFileInfo(c.path).fileName(), kMime, *archive, error);
  sample.upload = since(started);
  if (!posted) return false;

  started = Clock::now();
  const std::optional<QByteArray> received =
      w.bare->get(w.bareForm.value(QStringLiteral("url")).toString() + w.bareKey, error);
  sample.download = since(started);
  if (!received) return false;

  started = Clock::now();
  const std::optional<QByteArray> unpacked = bench::bareUnzip(*received, w.password, error);
  sample.unzip = since(started);
  if (!unpacked) return false;
  return check(QStringLiteral("bare"), c, *archive, *received, *unpacked, error);
}

// One pass per iteration, timed by its parts (the checks and the emulator's bookkeeping are not).
void runSide(benchmark::State& state, const std::string& name, size_t caseIndex, bool program) {
  World& w = world();
  Case& c = w.cases[caseIndex];
  std::vector<Sample>& samples = w.samples[name];
  for (auto _ : state) {
    Sample sample;
    QString error;
    const bool ok = program ? programPass(c, sample, error) : barePass(c, sample, error);
    // The emulator records every request with its body; forget them so memory stays flat.
    w.emulator->clearRequests();
    if (!ok) {
      w.problem(error);
      state.SkipWithError("a step failed");
      break;
    }
    state.SetIterationTime(sample.total());
    samples.push_back(sample);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * c.bytes.size());
}

// --- Results ---

using benchsupport::RatioReporter;
using benchsupport::Result;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 0 ? (values[n / 2 - 1] + values[n / 2]) / 2 : values[n / 2];
}

QString timeText(double seconds) {
  if (seconds >= 1.0) return QString::asprintf("%.3f s", seconds);
  return QString::asprintf("%.1f ms", seconds * 1e3);
}

QString methodName(int method) {
  switch (method) {
    case ZIP_EM_AES_256:
      return QStringLiteral("AES-256");
    case ZIP_EM_AES_192:
      return QStringLiteral("AES-192");
    case ZIP_EM_AES_128:
      return QStringLiteral("AES-128");
    case ZIP_EM_TRAD_PKWARE:
      return QStringLiteral("traditional");
    default:
      return QStringLiteral("method %1").arg(method);
  }
}

void printTable(const std::map<std::string, Result>& results) {
  const World& w = world();
  std::printf(
      "\nFile round trip through the transfer hub against the bare floor, %s form (%.0f MB, %s, median of %d)\n",
      w.full ? "full" : "short", static_cast<double>(w.fileSize) / (1024 * 1024), qPrintable(methodName(w.method)),
      w.repetitions);
  std::printf("%-34s %14s %14s  %s\n", "step", "program", "bare floor", "program/bare");
  for (const Case& c : w.cases) {
    const std::string programName = (c.name + QStringLiteral("/program")).toStdString();
    const std::string bareName = (c.name + QStringLiteral("/bare")).toStdString();
    const auto have = [&](const std::string& name) {
      const auto it = results.find(name);
      const auto samples = w.samples.find(name);
      return it != results.end() && it->second.ran && !it->second.failed && samples != w.samples.end() &&
             !samples->second.empty();
    };
    const bool haveProgram = have(programName);
    const bool haveBare = have(bareName);
    const auto part = [&](const std::string& name, bool present, double Sample::*field) {
      if (!present) return std::optional<double>();
      std::vector<double> values;
      for (const Sample& s : w.samples.at(name)) values.push_back(s.*field);
      return std::optional<double>(median(values));
    };
    const auto row = [&](const QString& label, std::optional<double> program, std::optional<double> bare) {
      QString ratio = QStringLiteral("-");
      if (program && bare && *bare > 0) ratio = QString::asprintf("%.2fx", *program / *bare);
      std::printf("%-34s %14s %14s  %s\n", qPrintable(label),
                  qPrintable(program ? timeText(*program) : QStringLiteral("-")),
                  qPrintable(bare ? timeText(*bare) : QStringLiteral("-")), qPrintable(ratio));
    };
    std::printf("%s (archive %.2f MB)\n", qPrintable(c.name), static_cast<double>(c.archiveSize) / (1024 * 1024));
    row(QStringLiteral("  zip"), part(programName, haveProgram, &Sample::zip), part(bareName, haveBare, &Sample::zip));
    row(QStringLiteral("  upload (program: presign + POST)"), part(programName, haveProgram, &Sample::upload),
        part(bareName, haveBare, &Sample::upload));
    row(QStringLiteral("  download"), part(programName, haveProgram, &Sample::download),
        part(bareName, haveBare, &Sample::download));
    row(QStringLiteral("  unzip"), part(programName, haveProgram, &Sample::unzip),
        part(bareName, haveBare, &Sample::unzip));
    const auto total = [&](const std::string& name, bool present) {
      return present ? std::optional<double>(results.at(name).seconds) : std::nullopt;
    };
    row(QStringLiteral("  round trip"), total(programName, haveProgram), total(bareName, haveBare));
  }
  std::printf(
      "program: ZipPacking, uploadFileV5 (presign + form POST, a new client per file), getFileByKey, unzipData;\n"
      "bare: libzip in memory, one POST of a presigned form and one GET on a kept-alive connection\n");
}

void registerSteps() {
  const World& w = world();
  for (size_t i = 0; i < w.cases.size(); ++i) {
    for (const bool program : {true, false}) {
      const std::string name =
          (w.cases[i].name + (program ? QStringLiteral("/program") : QStringLiteral("/bare"))).toStdString();
      auto* b = benchmark::RegisterBenchmark(
          name.c_str(), [name, i, program](benchmark::State& state) { runSide(state, name, i, program); });
      b->Iterations(1)->Repetitions(w.repetitions)->Unit(benchmark::kMillisecond)->UseManualTime();
      if (w.repetitions > 1) b->ReportAggregatesOnly(true);
    }
  }
}

// --- Set-up: the emulator, a signed-in account, the source files ---

void waitForHostProbes() {
  const World& w = world();
  api::DomainConfig& config = api::DomainConfig::instance();
  const int hosts = static_cast<int>(w.emulator->hosts().size());
  testsupport::spinUntil(
      [&] {
        for (const auto& controller : {config.apiDomainController(), config.s3DomainController(),
                                       config.s3V2DomainController(), config.s3PersistenceDomainController(),
                                       config.s3PostDomainController(), config.conferenceDomainController()})
          if (controller && controller->validDomains().size() < hosts) return false;
        return true;
      },
      20000);
}

// Random bytes from a fixed seed (the same file every run), and text lines that deflate well.
QByteArray randomBytes(qint64 size) {
  QByteArray bytes(size, Qt::Uninitialized);
  QRandomGenerator generator(20240611);
  const qsizetype words = bytes.size() / qsizetype(sizeof(quint32));
  generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), words);
  for (qsizetype i = words * qsizetype(sizeof(quint32)); i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(generator.bounded(256));
  return bytes;
}

QByteArray textBytes(qint64 size) {
  static const char* const kWords[] = {"message", "photo",  "album", "upload", "storage", "archive", "password",
                                       "device",  "server", "group", "thread", "forward", "network", "receipt"};
  QByteArray text;
  text.reserve(size + 128);
  QRandomGenerator generator(7);
  qint64 line = 0;
  while (text.size() < size) {
    text.append("line ").append(QByteArray::number(++line)).append(':');
    for (int k = 0; k < 10; ++k) text.append(' ').append(kWords[generator.bounded(int(std::size(kWords)))]);
    text.append('\n');
  }
  text.truncate(size);
  return text;
}

bool setUp(const QString& root) {
  World& w = world();
  testsupport::ServiceEmulator::setFailureReporter(
      [](const QString& message) { world().problem(QStringLiteral("emulator: ") + message); });
  w.emulator = std::make_unique<testsupport::ServiceEmulator>();
  if (!w.emulator->isRunning()) {
    w.problem(QStringLiteral("the emulator did not start: ") + w.emulator->problem());
    return false;
  }
  api::DomainConfig::instance().clearLastDomain();
  api::DomainConfig::instance().updateWebDomain();
  waitForHostProbes();

  // The account on the service and on this computer, with a login token of this run only.
  const qint64 userId = 9100;
  const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
  const QString device = QStringLiteral("bench-device-") + w.account;
  w.emulator->addAccount(w.account, token, userId, {{"uuid", device}});
  auto& prefs = AccountPreferenceManager::instance();
  if (!prefs.setAccountKeyChainPassword(token, AccountPreferenceManager::kToken, w.account) ||
      !prefs.setUUID(device, w.account) ||
      !prefs.setAccountPreference(userId, AccountPreferenceManager::kAccountID, w.account)) {
    w.problem(QStringLiteral("the account's credentials were not stored"));
    return false;
  }
  LoginManager::instance().setLoginAccountName(w.account);
  if (!DataBaseManager::instance().getDBQueue()) {
    w.problem(QStringLiteral("the account database did not open"));
    return false;
  }
  w.hub = filetransfer::DataTransferHandler::create();

  // The method the deployment packs with; the floor uses the same.
  const std::optional<int> method = filetransfer::ZipPacking::encryptionMethod();
  if (!method) {
    w.problem(QStringLiteral("the deployment names no zip encryption method"));
    return false;
  }
  w.method = *method;
  QByteArray secret(24, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(secret.data()), secret.size() / 4);
  w.password = secret.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);

  QString error;
  w.bare = std::make_unique<bench::BareHttps>();
  if (!w.bare->trust(w.emulator->caFile(), error)) {
    w.problem(error);
    return false;
  }
  w.bareKey = QStringLiteral("file/bench-bare-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  w.bareForm = w.emulator->control(QStringLiteral("storage.form"), {{QStringLiteral("key"), w.bareKey}}).toObject();
  if (w.bareForm.value(QStringLiteral("url")).toString().isEmpty()) {
    w.problem(QStringLiteral("the emulator gave no storage form"));
    return false;
  }

  const QString folder = root + QStringLiteral("/sources");
  QDir().mkpath(folder);
  const auto addCase = [&](const QString& name, const QString& fileName, QByteArray bytes) {
    Case c{name, folder + QLatin1Char('/') + fileName, std::move(bytes)};
    QFile file(c.path);
    if (!file.open(QIODevice::WriteOnly) || file.write(c.bytes) != c.bytes.size()) return false;
    w.cases.push_back(std::move(c));
    return true;
  };
  if (!addCase(QStringLiteral("random"), QStringLiteral("random.bin"), randomBytes(w.fileSize)) ||
      !addCase(QStringLiteral("text"), QStringLiteral("text.txt"), textBytes(w.fileSize))) {
    w.problem(QStringLiteral("the source files were not written"));
    return false;
  }

  // One pass of each side and case, untimed (and checked), so that connections, host lists and
  // caches are warm before anything is timed.
  for (Case& c : w.cases) {
    Sample ignored;
    if (!programPass(c, ignored, error) || !barePass(c, ignored, error)) {
      w.problem(error);
      return false;
    }
    w.emulator->clearRequests();
  }
  return true;
}

using benchsupport::fullFormAsked;

}  // namespace

int main(int argc, char** argv) {
  World& w = world();
  w.full = fullFormAsked(argc, argv);
  // DNMR_BENCH_TRANSFER_MB sets another file size (the memory figures are for 100).
  const int sizeMB = qEnvironmentVariableIntValue("DNMR_BENCH_TRANSFER_MB");
  w.fileSize = qint64(sizeMB > 0 ? sizeMB : (w.full ? 20 : 2)) * 1024 * 1024;
  w.repetitions = w.full ? 5 : 1;

  // Everything the run writes (account files, keychain file, preferences, the emulator's
  // certificates, the source files and archives) stays in a folder of its own, removed at the end.
  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/dnmr-bench-XXXXXX"));
  if (!root.isValid()) return 2;
  benchsupport::useRunFolder(root.path());
  qputenv("DNMR_TEST_ROOT", root.path().toUtf8());

  // The allocator as the program's main sets it (app::IdleMemoryReturn::limitAllocator).
  mallopt(M_ARENA_MAX, 4);
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
  QCoreApplication app(argc, argv);
  const auto logger = benchsupport::silenceLogs();

  benchmark::Initialize(&argc, argv);
  QString memoryError;
  const auto download = [&w] {
    const std::optional<Download> got = programDownload(w.lastKey);
    return got && got->code == 1 && got->data && got->data->size() > 0;
  };
  if (setUp(root.path()) &&
      !bench::printPackingMemory(w.cases.front().path, QString::fromLatin1(w.password), download, memoryError))
    w.problem(memoryError);
  if (w.problems.isEmpty()) {
    registerSteps();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, result] : reporter.results)
      if (result.failed) w.problem(QStringLiteral("benchmark %1 failed").arg(QString::fromStdString(name)));
    printTable(reporter.results);
  }
  std::fflush(stdout);
  const int status = w.problems.isEmpty() ? 0 : 1;
  if (status != 0) {
    std::fprintf(stderr, "\nThe benchmark failed:\n");
    for (const QString& problem : std::as_const(w.problems)) std::fprintf(stderr, "  %s\n", qPrintable(problem));
  } else {
    std::printf(
        "Checks passed: on both sides every downloaded archive was the uploaded one and unpacked to the source.\n");
  }

  // Uploads and downloads still under way end with the hub; then the account and the emulator.
  w.hub.reset();
  w.bare.reset();
  w.emulator.reset();
  DataBaseManager::instance().resetForTesting();
  dnmrlog::uninstall(logger.get());
  return status;
}
