// Fetching new messages through the message engine against the bare floor of the same work, in
// one run: envelopes delivered to one account on the local service emulator, fetched in pages
// of 1,000 by the real engine (DNMRIMSystem, DNMRIMWebServicer) into a recording receiver, and
// by a plain HTTPS GET loop writing with bare SQLCipher statements. At the end the run checks
// that both sides stored the same envelopes and positions and prints envelopes per second and
// the ratio.
//
// Then the push: one account's engine sends single envelopes to the signed-in account, whose web
// socket hears of each and whose engine fetches it into the recording receiver; the time from
// the send call to the stored row, against one HTTPS POST and one bare INSERT. The run checks
// that every pushed envelope was stored exactly once and prints medians, 90th percentiles and
// the ratio of the medians.
//
// The short form runs by default; the full form with --full or DNMR_BENCH_FULL=1.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "../common/BenchSupport.h"
#include "BareSide.h"
#include "FetchRecords.h"
#include "ProgramSide.h"
#include "PushSide.h"
#include "Recorder.h"
#include "ServiceEmulator.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/api/DomainController.h"
#include "core/database/DataBaseManager.h"
#include "core/engine/MessageApiRecords.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

struct World {
  bool full = false;
  int envelopes = 0;
  int repetitions = 0;
  int payloadSize = 256;
  int fetchTimeoutMs = 0;
  QString account = QStringLiteral("benchfetch");
  QString bareAccount = QStringLiteral("benchfetchbare");
  QString sender = QStringLiteral("benchsender");
  QString topic = QStringLiteral("user/benchfetch/MessageBox");
  qint64 firstSequenceId = 0;
  qint64 lastSequenceId = 0;
  bool programRan = false;
  bool bareRan = false;

  // The push: `pushSender` sends to `pushReceiver`, the signed-in account.
  int pushes = 0;
  int pushTimeoutMs = 20000;
  QString pushSender = QStringLiteral("alice");
  QString pushReceiver = QStringLiteral("bob");
  QString pushBareAccount = QStringLiteral("benchpushbare");
  QString pushTopic = QStringLiteral("user/bob/MessageBox");
  qint64 pushProgramSent = 0;
  std::vector<double> pushProgramSeconds;
  std::vector<double> pushBareSeconds;
  bool pushProgramRan = false;
  bool pushBareRan = false;

  std::unique_ptr<testsupport::ServiceEmulator> emulator;
  std::unique_ptr<bench::RecordingEngine> engine;
  std::unique_ptr<bench::ProgramSide> program;
  std::unique_ptr<bench::BareSide> bare;
  std::unique_ptr<bench::PushSide> push;
  std::unique_ptr<bench::BareSide> pushBare;

  QStringList problems;
  void problem(const QString& text) {
    if (!problems.contains(text)) problems.append(text);
  }
};

World& world() {
  static World w;
  return w;
}

// --- The two sides: each repetition starts from a device that checked while the box was empty ---

void BM_FetchProgram(benchmark::State& state) {
  World& w = world();
  w.programRan = true;
  QString error;
  if (!w.program->reset(error)) {
    w.problem(error);
    return state.SkipWithError("reset failed");
  }
  for (auto _ : state) {
    if (!w.program->fetch(w.envelopes, w.fetchTimeoutMs, error)) {
      w.problem(error);
      state.SkipWithError("fetch failed");
      break;
    }
  }
  state.SetItemsProcessed(w.envelopes);
}

void BM_FetchBare(benchmark::State& state) {
  World& w = world();
  w.bareRan = true;
  QString error;
  if (!w.bare->reset(error)) {
    w.problem(error);
    return state.SkipWithError("reset failed");
  }
  for (auto _ : state) {
    if (!w.bare->fetch(error)) {
      w.problem(error);
      state.SkipWithError("fetch failed");
      break;
    }
  }
  state.SetItemsProcessed(w.envelopes);
}

// --- The push: one envelope at a time, each iteration one send ---

// Envelope n of the push, the same on both sides: a text message of about the fetch's payload size.
QJsonObject pushEnvelope(qint64 n) {
  const World& w = world();
  QString text;
  for (int k = 0; k < w.payloadSize - 64; ++k) text.append(QLatin1Char(static_cast<char>('a' + (n + k) % 26)));
  return QJsonObject{{QStringLiteral("id"), n},
                     {QStringLiteral("type"), 0},
                     {QStringLiteral("time"), QString::number(1700000000000 + n)},
                     {QStringLiteral("text"), text}};
}

QString pushEnvelopeText(qint64 n) {
  return QString::fromUtf8(QJsonDocument(pushEnvelope(n)).toJson(QJsonDocument::Compact));
}

void BM_PushProgram(benchmark::State& state) {
  World& w = world();
  w.pushProgramRan = true;
  QString error;
  if (!w.push->start(w.pushTimeoutMs, error)) {
    w.problem(error);
    return state.SkipWithError("the engines did not start");
  }
  for (auto _ : state) {
    double seconds = 0;
    ++w.pushProgramSent;
    if (!w.push->push(pushEnvelopeText(w.pushProgramSent), w.pushTimeoutMs, seconds, error)) {
      w.problem(error);
      state.SkipWithError("push failed");
      break;
    }
    state.SetIterationTime(seconds);
    w.pushProgramSeconds.push_back(seconds);
  }
  if (!w.push->finish(w.pushTimeoutMs, error)) w.problem(error);
}

void BM_PushBare(benchmark::State& state) {
  World& w = world();
  w.pushBareRan = true;
  QString error;
  // The connection may have been closed while the other steps ran: open it again, untimed.
  if (!w.pushBare->clearReceived(error) || !w.pushBare->warmUp(error)) {
    w.problem(error);
    return state.SkipWithError("the file or the connection failed");
  }
  qint64 n = 0;
  for (auto _ : state) {
    ++n;
    // The request body as the engine sends it, made before the clock starts as the engine's input is.
    const QString payload = pushEnvelopeText(n);
    const auto input = DNMRWebApi_SendMessage_Input::initWithPayload(payload, w.pushTopic);
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("messages"), QJsonArray{QJsonObject::fromVariantMap(
                                                                   input ? input->toDictionary() : QVariantMap())}}})
            .toJson(QJsonDocument::Compact);
    const auto started = std::chrono::steady_clock::now();
    if (!w.pushBare->sendAndStore(body, n, w.pushTopic, payload, error)) {
      w.problem(error);
      state.SkipWithError("push failed");
      break;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    state.SetIterationTime(seconds);
    w.pushBareSeconds.push_back(seconds);
  }
}

// --- The checks: both sides stored every envelope once, as delivered, with the same positions ---

QString rowText(const bench::ReceivedRow& r) {
  return QStringLiteral("%1 #%2 global %3 from %4 at %5, %6 payload bytes")
      .arg(r.topic)
      .arg(r.sequenceId)
      .arg(r.globalId)
      .arg(r.sender)
      .arg(r.serverTime)
      .arg(r.payload.size());
}

// Payload n as the emulator makes it (message.deliverMany): {"id":n,"text":"..."}, the text the
// alphabet repeated from letter n mod 26, long enough for the payload size in all.
QString expectedPayload(qint64 n, int payloadSize) {
  const QString head = QStringLiteral("{\"id\":%1,\"text\":\"").arg(n);
  const qsizetype length = std::max<qsizetype>(1, payloadSize - head.size() - 2);
  QString text;
  text.reserve(length);
  for (qsizetype k = 0; k < length; ++k) text.append(QLatin1Char(static_cast<char>('a' + (n + k) % 26)));
  return head + text + QStringLiteral("\"}");
}

void verifySide(const QString& side, const bench::Snapshot& s) {
  World& w = world();
  if (static_cast<qint64>(s.rows.size()) != w.envelopes) {
    w.problem(
        QStringLiteral("%1 side stored %2 envelopes, %3 were delivered").arg(side).arg(s.rows.size()).arg(w.envelopes));
    return;
  }
  for (size_t i = 0; i < s.rows.size(); ++i) {
    const bench::ReceivedRow& r = s.rows[i];
    const qint64 n = static_cast<qint64>(i) + 1;
    if (r.sequenceId != w.firstSequenceId + n - 1 || r.topic != w.topic || r.sender != w.sender ||
        r.payload != expectedPayload(n, w.payloadSize)) {
      w.problem(QStringLiteral("%1 side: envelope %2 is stored as %3").arg(side).arg(n).arg(rowText(r)));
      return;
    }
  }
  if (s.positions.size() != 1 || s.positions[0].topic != w.topic || s.positions[0].sequenceId != w.lastSequenceId)
    w.problem(QStringLiteral("%1 side: the stored positions do not end at %2").arg(side).arg(w.lastSequenceId));
  if (s.tasks.size() != 1 || s.tasks[0].type != 1 || s.tasks[0].currentSequenceId != w.lastSequenceId)
    w.problem(
        QStringLiteral("%1 side: the cycle rows are not one finished cycle at %2").arg(side).arg(w.lastSequenceId));
}

void verify() {
  World& w = world();
  bench::Snapshot program;
  bench::Snapshot bare;
  QString error;
  // A side a filter left out still fetches, untimed, so that the two can be compared.
  if (!w.programRan && !(w.program->reset(error) && w.program->fetch(w.envelopes, w.fetchTimeoutMs, error)))
    w.problem(error);
  if (!w.bareRan && !(w.bare->reset(error) && w.bare->fetch(error))) w.problem(error);
  if (!w.program->snapshot(program, error) || !w.bare->snapshot(bare, error)) {
    w.problem(error);
    return;
  }
  verifySide(QStringLiteral("program"), program);
  verifySide(QStringLiteral("bare"), bare);
  if (program.rows != bare.rows) {
    for (size_t i = 0; i < std::min(program.rows.size(), bare.rows.size()); ++i) {
      if (program.rows[i] == bare.rows[i]) continue;
      w.problem(QStringLiteral("the sides differ at row %1: program %2, bare %3")
                    .arg(i + 1)
                    .arg(rowText(program.rows[i]), rowText(bare.rows[i])));
      break;
    }
    if (program.rows.size() != bare.rows.size())
      w.problem(QStringLiteral("the sides stored %1 and %2 rows").arg(program.rows.size()).arg(bare.rows.size()));
  }
  if (program.positions != bare.positions) w.problem(QStringLiteral("the sides stored different positions"));
  if (program.tasks != bare.tasks) w.problem(QStringLiteral("the sides left different cycle rows"));
}

// Every pushed envelope stored exactly once, in the order sent, as it was sent. A side the filter
// left out is not checked: the push has nothing to compare between the sides.
void verifyPush() {
  World& w = world();
  QString error;
  if (w.pushProgramRan) {
    bench::Snapshot program;
    if (!w.push->snapshot(program, error)) {
      w.problem(error);
    } else if (static_cast<qint64>(program.rows.size()) != w.pushProgramSent) {
      w.problem(QStringLiteral("push: the receiver stored %1 envelopes, %2 were sent")
                    .arg(program.rows.size())
                    .arg(w.pushProgramSent));
    } else {
      for (size_t i = 0; i < program.rows.size(); ++i) {
        const bench::ReceivedRow& r = program.rows[i];
        const bool later = i == 0 || r.sequenceId > program.rows[i - 1].sequenceId;
        if (!later || r.topic != w.pushTopic || r.sender != w.pushSender ||
            r.payload != pushEnvelopeText(static_cast<qint64>(i) + 1)) {
          w.problem(QStringLiteral("push: envelope %1 is stored as %2").arg(i + 1).arg(rowText(r)));
          break;
        }
      }
    }
  }
  if (w.pushBareRan) {
    bench::Snapshot bare;
    if (!w.pushBare->snapshot(bare, error)) {
      w.problem(error);
    } else if (bare.rows.size() != w.pushBareSeconds.size()) {
      w.problem(QStringLiteral("push: the bare side stored %1 rows for %2 sends")
                    .arg(bare.rows.size())
                    .arg(w.pushBareSeconds.size()));
    } else {
      for (size_t i = 0; i < bare.rows.size(); ++i) {
        const bench::ReceivedRow& r = bare.rows[i];
        const bool later = r.globalId > 0 && (i == 0 || r.globalId > bare.rows[i - 1].globalId);
        if (!later || r.payload != pushEnvelopeText(static_cast<qint64>(i) + 1)) {
          w.problem(QStringLiteral("push: the bare side's row %1 is %2").arg(i + 1).arg(rowText(r)));
          break;
        }
      }
    }
  }
}

// --- Results and the ratio table ---

using benchsupport::RatioReporter;
using benchsupport::Result;

QString timeText(double seconds) {
  if (seconds >= 1.0) return QString::asprintf("%.3f s", seconds);
  return QString::asprintf("%.1f ms", seconds * 1e3);
}

void printTable(const std::map<std::string, Result>& results) {
  const World& w = world();
  const QLocale c(QLocale::English);
  const auto program = results.find("fetch/program");
  const auto bare = results.find("fetch/bare");
  const bool haveProgram = program != results.end() && program->second.ran && !program->second.failed;
  const bool haveBare = bare != results.end() && bare->second.ran && !bare->second.failed;
  auto perSecond = [&](bool have, const Result& r) {
    return have && r.seconds > 0 ? c.toString(qRound64(w.envelopes / r.seconds)) : QStringLiteral("-");
  };
  QString ratio = QStringLiteral("-");
  if (haveProgram && haveBare && bare->second.seconds > 0) {
    const double r = program->second.seconds / bare->second.seconds;
    ratio = QString::asprintf("%.2fx%s", r, r > 1.5 ? " *" : "");
  }
  std::printf("\nFetch through the engine against the bare floor, %s form (median of %d runs)\n",
              w.full ? "full" : "short", w.repetitions);
  std::printf("%-48s %14s %14s  %s\n", "step", "engine", "bare floor", "engine/bare");
  const QString label = QStringLiteral("fetch %1 envelopes in pages of 1,000").arg(c.toString(w.envelopes));
  std::printf("%-48s %14s %14s  %s\n", qPrintable(label),
              qPrintable(haveProgram ? timeText(program->second.seconds) : QStringLiteral("-")),
              qPrintable(haveBare ? timeText(bare->second.seconds) : QStringLiteral("-")), qPrintable(ratio));
  std::printf("%-48s %14s %14s\n", "envelopes per second",
              qPrintable(perSecond(haveProgram, haveProgram ? program->second : Result())),
              qPrintable(perSecond(haveBare, haveBare ? bare->second : Result())));
  std::printf("* over the 1.5x goal\n");
}

// The median (of an even count the mean of the middle two), or with `share` the value at or below
// which that share of the samples lie (nearest rank). Never called without samples.
double percentile(std::vector<double> samples, std::optional<double> share = std::nullopt) {
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  if (!share) return n % 2 == 0 ? (samples[n / 2 - 1] + samples[n / 2]) / 2 : samples[n / 2];
  const size_t rank = static_cast<size_t>(std::ceil(*share * static_cast<double>(n)));
  return samples[std::clamp<size_t>(rank, 1, n) - 1];
}

void printPushTable(const std::map<std::string, Result>& results) {
  const World& w = world();
  const auto complete = [&](const char* name, const std::vector<double>& samples) {
    const auto it = results.find(name);
    return it != results.end() && it->second.ran && !it->second.failed && static_cast<int>(samples.size()) == w.pushes;
  };
  const bool haveProgram = complete("push/program", w.pushProgramSeconds);
  const bool haveBare = complete("push/bare", w.pushBareSeconds);
  if (!haveProgram && !haveBare) return;
  const auto at = [](bool have, const std::vector<double>& samples, std::optional<double> share) {
    return have ? QString::asprintf("%.2f ms", percentile(samples, share) * 1e3) : QStringLiteral("-");
  };
  QString ratio = QStringLiteral("-");
  if (haveProgram && haveBare) {
    const double bare = percentile(w.pushBareSeconds);
    if (bare > 0) ratio = QString::asprintf("%.2fx", percentile(w.pushProgramSeconds) / bare);
  }
  std::printf("\nPush through two engines against the bare floor, %s form (%d envelopes one at a time)\n",
              w.full ? "full" : "short", w.pushes);
  std::printf("%-48s %14s %14s  %s\n", "step", "engine", "bare floor", "engine/bare");
  std::printf("%-48s %14s %14s  %s\n", "send to stored, median", qPrintable(at(haveProgram, w.pushProgramSeconds, {})),
              qPrintable(at(haveBare, w.pushBareSeconds, {})), qPrintable(ratio));
  std::printf("%-48s %14s %14s\n", "send to stored, 90th percentile",
              qPrintable(at(haveProgram, w.pushProgramSeconds, 0.9)), qPrintable(at(haveBare, w.pushBareSeconds, 0.9)));
  std::printf("engine: POST, push, page and check side by side over the socket, stored; bare: POST, INSERT\n");
}

void registerSteps() {
  const World& w = world();
  using Step = void (*)(benchmark::State&);
  // One send per iteration, each timed by the step itself (the waits between them are not); the
  // table takes the median and 90th percentile of the samples.
  const auto registerPush = [&](const char* name, Step fn) {
    benchmark::RegisterBenchmark(name, fn)
        ->Iterations(w.pushes)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  };
  for (const auto& [name, fn] : {std::pair<const char*, Step>{"fetch/program", BM_FetchProgram},
                                 std::pair<const char*, Step>{"fetch/bare", BM_FetchBare}}) {
    // One fetch per repetition (each needs the box to itself), the median taken, so that a
    // burst of load on the machine does not decide the ratio.
    benchmark::RegisterBenchmark(name, fn)
        ->Iterations(1)
        ->Repetitions(w.repetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  registerPush("push/program", BM_PushProgram);
  registerPush("push/bare", BM_PushBare);
}

// --- Set-up: the emulator, an account on it and on this computer, one file per side ---

// Waits until every host list has probed its hosts, so the probes stay out of the timings.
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

bool setUp() {
  World& w = world();
  testsupport::ServiceEmulator::setFailureReporter(
      [](const QString& message) { world().problem(QStringLiteral("emulator: ") + message); });
  w.emulator = std::make_unique<testsupport::ServiceEmulator>();
  if (!w.emulator->isRunning()) return false;
  api::DomainConfig::instance().clearLastDomain();
  api::DomainConfig::instance().updateWebDomain();
  waitForHostProbes();

  // The accounts on the service and on this computer, each with a login token of this run only.
  QHash<QString, QString> tokens;
  qint64 userId = 9000;
  for (const QString& account : {w.account, w.pushSender, w.pushReceiver}) {
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString device = QStringLiteral("bench-device-") + account;
    w.emulator->addAccount(account, token, ++userId, {{"uuid", device}});
    auto& prefs = AccountPreferenceManager::instance();
    if (!prefs.setAccountKeyChainPassword(token, AccountPreferenceManager::kToken, account) ||
        !prefs.setUUID(device, account) ||
        !prefs.setAccountPreference(userId, AccountPreferenceManager::kAccountID, account)) {
      w.problem(QStringLiteral("the credentials of %1 were not stored").arg(account));
      return false;
    }
    tokens.insert(account, token);
  }
  const QString token = tokens.value(w.account);
  // The push's receiver is the signed-in account: only its web socket connects. The fetch's
  // account is not, so the fetch goes over HTTPS as its floor does.
  LoginManager::instance().setLoginAccountName(w.pushReceiver);
  DataBaseManager& manager = DataBaseManager::instance();
  for (const QString& account : {w.account, w.pushSender, w.pushReceiver}) {
    if (!manager.getDBQueueWithAccountName(account)) {
      w.problem(QStringLiteral("program side: the database of %1 did not open").arg(account));
      return false;
    }
  }
  QString error;
  w.engine = std::make_unique<bench::RecordingEngine>(std::make_shared<bench::ReceiverLog>());
  w.program = std::make_unique<bench::ProgramSide>(w.account, w.engine->log());
  w.push = std::make_unique<bench::PushSide>(w.pushSender, w.pushReceiver, w.engine->log());
  if (!w.program->prepare(error)) {
    w.problem(error);
    return false;
  }
  // The bare side's file gets the schema from the same schema step; it fetches the same box.
  manager.createDBWithAccountName(w.bareAccount);
  w.bare = std::make_unique<bench::BareSide>(w.account, token, w.emulator->baseUrl(0));
  if (!w.bare->trust(w.emulator->caFile(), error) ||
      !w.bare->open(DataBaseManager::databasePathForAccount(w.bareAccount), DataBaseManager::getSecureUUID().toUtf8(),
                    error) ||
      !w.bare->warmUp(error)) {
    w.problem(error);
    return false;
  }
  // The push floor sends as the sender, into a file of its own.
  manager.createDBWithAccountName(w.pushBareAccount);
  w.pushBare = std::make_unique<bench::BareSide>(w.pushSender, tokens.value(w.pushSender), w.emulator->baseUrl(0));
  if (!w.pushBare->trust(w.emulator->caFile(), error) ||
      !w.pushBare->open(DataBaseManager::databasePathForAccount(w.pushBareAccount),
                        DataBaseManager::getSecureUUID().toUtf8(), error) ||
      !w.pushBare->warmUp(error)) {
    w.problem(error);
    return false;
  }

  const QJsonObject delivered = w.emulator
                                    ->control(QStringLiteral("message.deliverMany"), {{"account", w.account},
                                                                                      {"topic", w.topic},
                                                                                      {"sender", w.sender},
                                                                                      {"count", w.envelopes},
                                                                                      {"payloadSize", w.payloadSize}})
                                    .toObject();
  w.firstSequenceId = delivered.value(QStringLiteral("first")).toInteger();
  w.lastSequenceId = delivered.value(QStringLiteral("last")).toInteger();
  if (delivered.value(QStringLiteral("count")).toInteger() != w.envelopes ||
      w.lastSequenceId - w.firstSequenceId + 1 != w.envelopes) {
    w.problem(QStringLiteral("the emulator did not take the envelopes"));
    return false;
  }
  return true;
}

using benchsupport::fullFormAsked;

}  // namespace

int main(int argc, char** argv) {
  World& w = world();
  w.full = fullFormAsked(argc, argv);
  w.envelopes = w.full ? 100000 : 3000;
  w.repetitions = 3;
  w.fetchTimeoutMs = w.full ? 900000 : 60000;
  w.pushes = w.full ? 200 : 10;

  // Everything the run writes (account files, keychain file, preferences, the emulator's
  // certificates) stays in a folder of its own, removed at the end.
  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/dnmr-bench-XXXXXX"));
  if (!root.isValid()) return 2;
  benchsupport::useRunFolder(root.path());
  qputenv("DNMR_TEST_ROOT", root.path().toUtf8());

  QCoreApplication app(argc, argv);
  const auto logger = benchsupport::silenceLogs();

  benchmark::Initialize(&argc, argv);
  int status = 1;
  if (setUp()) {
    registerSteps();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    verify();
    verifyPush();
    for (const auto& [name, result] : reporter.results)
      if (result.failed) w.problem(QStringLiteral("benchmark %1 failed").arg(QString::fromStdString(name)));
    printTable(reporter.results);
    printPushTable(reporter.results);
    status = w.problems.isEmpty() ? 0 : 1;
  }
  std::fflush(stdout);
  if (!w.problems.isEmpty()) {
    std::fprintf(stderr, "\nThe benchmark failed:\n");
    for (const QString& problem : std::as_const(w.problems)) std::fprintf(stderr, "  %s\n", qPrintable(problem));
  } else if (status == 0) {
    std::printf("Checks passed: both sides stored every envelope once, as delivered, with the same positions.\n");
    if (w.pushProgramRan) std::printf("Every pushed envelope was stored exactly once, as it was sent.\n");
  }

  w.push.reset();
  w.program.reset();
  w.engine.reset();
  w.bare.reset();
  w.pushBare.reset();
  w.emulator.reset();
  DataBaseManager::instance().resetForTesting();
  dnmrlog::uninstall(logger.get());
  return status;
}
