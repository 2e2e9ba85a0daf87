// Calls: a two-peer loopback call through the peer-connection layer against two plain webrtcbin
// pipelines doing the same (same test sources, encoders, caps and bit rates), in turns in one
// run. Measured per call: set-up from the offer's creation to ICE connected on both sides and to
// the caller's first received video frame; CPU time of the process over a fixed number of
// received video frames with audio and video flowing both ways; resident memory before, during
// and after the call and its peak. Prints each repetition, then the medians and ratios, then
// the resident size after each of ten short calls in a row. The short form (default) runs two
// calls a side over 90 frames and the ten calls of the layer; "--full" (or DNMR_BENCH_FULL=1)
// five over 300 frames (10 s at 30 fps) and the ten calls of both sides.
#include <malloc.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "../common/BenchSupport.h"
#include "BenchCall.h"

namespace {

constexpr int kWarmFrames = 30;  // frames before the CPU window opens (the encoders settle)

// Runs the event loop until `done` holds or the time is up, looking every 10 ms (a timer, not a
// busy loop, so the waiting costs both sides alike and next to nothing).
// Until `count` reaches `target`; false when it stopped growing for `idleMs` (a stall). A loaded
// machine may slow the frames down; only frames that stop coming are a fault.
bool waitForCount(const std::function<qint64()>& count, qint64 target, int idleMs) {
  QEventLoop loop;
  QTimer tick;
  QElapsedTimer sinceGrowth;
  sinceGrowth.start();
  qint64 last = count();
  bool ok = last >= target;
  if (ok) return true;
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    const qint64 now = count();
    if (now != last) {
      last = now;
      sinceGrowth.restart();
    }
    ok = now >= target;
    if (ok || sinceGrowth.elapsed() > idleMs) loop.quit();
  });
  tick.start(10);
  loop.exec();
  return ok;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
  if (done()) return true;
  QEventLoop loop;
  QTimer tick;
  QElapsedTimer clock;
  clock.start();
  bool ok = false;
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    ok = done();
    if (ok || clock.elapsed() > timeoutMs) loop.quit();
  });
  tick.start(10);
  loop.exec();
  return ok;
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A number field of /proc/self/status ("VmHWM:", "Threads:"); -1 when it cannot be read.
double statusField(const char* name) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(name)) return line.simplified().split(' ').value(1).toDouble();
  return -1;
}
// The peak resident size (VmHWM) in MiB, and its reset to the present size.
double peakMegabytes() {
  return statusField("VmHWM:") / 1024.0;
}
void resetPeak() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

struct Sample {
  double toIce = 0;                                    // s
  double toFrame = 0;                                  // s
  double cpuCores = 0;                                 // process CPU s per wall s over the window
  double cpuPerFrame = 0;                              // s per received frame of the caller
  double before = 0, during = 0, after = 0, peak = 0;  // MiB
  bool settled = false;                                // the call's threads had ended when "after" was read
};

// One call of a side; false (with the reason) when it fails or stalls.
bool runCall(const std::function<std::unique_ptr<callbench::BenchCall>()>& make, int frames, bool warmUp, Sample& s,
             QString& error) {
  s.before = benchsupport::residentMegabytes();
  const double threadsBefore = statusField("Threads:");
  resetPeak();
  std::unique_ptr<callbench::BenchCall> call = make();
  if (!call->start(callbench::Rates{}, &error)) return false;
  QElapsedTimer clock;
  clock.start();
  call->offer();
  if (!waitFor([&] { return call->iceConnected() || !call->failure().isEmpty(); }, 30000) ||
      !call->failure().isEmpty()) {
    error = call->failure().isEmpty() ? QStringLiteral("ICE did not connect") : call->failure();
    return false;
  }
  s.toIce = clock.nsecsElapsed() / 1e9;
  if (!waitFor([&] { return call->callerFrames() > 0; }, 30000)) {
    error = QStringLiteral("no video frame arrived");
    return false;
  }
  s.toFrame = clock.nsecsElapsed() / 1e9;
  if (!waitForCount([&] { return call->callerFrames(); }, kWarmFrames, 10000)) {
    error = QStringLiteral("video stalled before the window");
    return false;
  }
  const qint64 callerStart = call->callerFrames();
  const qint64 calleeStart = call->calleeFrames();
  const double cpuStart = cpuSeconds();
  QElapsedTimer window;
  window.start();
  // A stall is no new frame for 10 s; a slower rate on a loaded machine only shows in the figures.
  if (!waitForCount([&] { return call->callerFrames(); }, callerStart + frames, 10000)) {
    error = QStringLiteral("video stalled in the window");
    return false;
  }
  const double wall = window.nsecsElapsed() / 1e9;
  const double cpu = cpuSeconds() - cpuStart;
  s.cpuCores = cpu / wall;
  s.cpuPerFrame = cpu / (call->callerFrames() - callerStart);
  s.during = benchsupport::residentMegabytes();
  s.peak = std::max(s.during, peakMegabytes());
  // Both ways: the callee's pictures kept coming too (on a loaded machine they may lag behind the
  // caller's a little), and audio arrived on both sides.
  if (!waitForCount([&] { return call->calleeFrames() - calleeStart; }, frames / 2, 10000)) {
    error = QStringLiteral("the callee received %1 frames in the window").arg(call->calleeFrames() - calleeStart);
    return false;
  }
  qint64 callerAudio = -1;
  qint64 calleeAudio = -1;
  call->audioBytes([&](qint64 caller, qint64 callee) {
    callerAudio = caller;
    calleeAudio = callee;
  });
  if (!waitFor([&] { return callerAudio >= 0; }, 10000) || callerAudio <= 0 || calleeAudio <= 0) {
    error = QStringLiteral("audio did not arrive both ways (%1 and %2 bytes)").arg(callerAudio).arg(calleeAudio);
    return false;
  }
  call->close();
  call.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  // A pipeline may stop on a thread of its own: "after" waits for the call's threads to end; thread
  // pools that grew keep theirs, and such a reading is marked.
  s.settled = warmUp || waitFor([&] { return statusField("Threads:") <= threadsBefore; }, 5000);
  s.peak = std::max(s.peak, peakMegabytes());
  // Freed heap goes back to the system first, so "after" shows what the call kept.
  malloc_trim(0);
  s.after = benchsupport::residentMegabytes();
  return true;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

template <typename F>
double medianOf(const std::vector<Sample>& samples, F field) {
  std::vector<double> values;
  for (const Sample& s : samples) values.push_back(field(s));
  return median(values);
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = benchsupport::fullFormAsked(argc, argv);
  const int repetitions = full ? 5 : 2;
  const int frames = full ? 300 : 90;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const auto logger = benchsupport::silenceLogs();

  struct Side {
    const char* name;
    std::unique_ptr<callbench::BenchCall> (*make)();
    std::vector<Sample> samples;
  };
  Side sides[2] = {{"layer", &callbench::makeLayerCall, {}}, {"bare", &callbench::makeBareCall, {}}};

  bool failed = false;
  // An untimed call of each side first: plugins and codecs load once, not in the first side's call.
  for (Side& side : sides) {
    Sample ignored;
    QString error;
    if (!runCall(side.make, kWarmFrames, true, ignored, error)) {
      std::fprintf(stderr, "%s: the warm-up call failed: %s\n", side.name, qPrintable(error));
      failed = true;
    }
  }
  std::printf("%-6s %4s %9s %11s %9s %12s %9s %9s %10s %9s\n", "side", "rep", "ICE ms", "1st frame", "CPU cores",
              "CPU ms/frame", "RSS MiB", "during", "after", "peak");
  for (int rep = 0; rep < repetitions && !failed; ++rep) {
    for (int turn = 0; turn < 2 && !failed; ++turn) {
      Side& side = sides[(rep + turn) % 2];  // the first side changes at every repetition
      Sample s;
      QString error;
      if (!runCall(side.make, frames, false, s, error)) {
        std::fprintf(stderr, "%s: call %d failed: %s\n", side.name, rep + 1, qPrintable(error));
        failed = true;
        break;
      }
      side.samples.push_back(s);
      std::printf("%-6s %4d %9.1f %11.1f %9.3f %12.2f %9.1f %9.1f %9.1f%s %9.1f\n", side.name, rep + 1, s.toIce * 1e3,
                  s.toFrame * 1e3, s.cpuCores, s.cpuPerFrame * 1e3, s.before, s.during, s.after, s.settled ? " " : "*",
                  s.peak);
      std::fflush(stdout);
    }
  }
  if (failed) return 1;

  const std::vector<Sample>& layer = sides[0].samples;
  const std::vector<Sample>& bare = sides[1].samples;
  std::printf("\nMedians of %d calls a side, CPU over %d received frames (audio and video both ways):\n", repetitions,
              frames);
  std::printf("%-40s %10s %10s %12s\n", "measure", "layer", "bare", "layer/bare");
  auto line = [](const char* what, double l, double b, double scale) {
    std::printf("%-40s %10.2f %10.2f %12.2f%s\n", what, l * scale, b * scale, b > 0 ? l / b : 0,
                b > 0 && l / b > 1.5 ? "  (over 1.5)" : "");
  };
  line("set-up: offer to ICE connected, ms", medianOf(layer, [](auto& s) { return s.toIce; }),
       medianOf(bare, [](auto& s) { return s.toIce; }), 1e3);
  line("set-up: offer to first video frame, ms", medianOf(layer, [](auto& s) { return s.toFrame; }),
       medianOf(bare, [](auto& s) { return s.toFrame; }), 1e3);
  line("CPU per call, cores", medianOf(layer, [](auto& s) { return s.cpuCores; }),
       medianOf(bare, [](auto& s) { return s.cpuCores; }), 1);
  line("CPU per received frame, ms", medianOf(layer, [](auto& s) { return s.cpuPerFrame; }),
       medianOf(bare, [](auto& s) { return s.cpuPerFrame; }), 1e3);
  line("memory of one call (during - before), MiB", medianOf(layer, [](auto& s) { return s.during - s.before; }),
       medianOf(bare, [](auto& s) { return s.during - s.before; }), 1);
  line("peak over before, MiB", medianOf(layer, [](auto& s) { return s.peak - s.before; }),
       medianOf(bare, [](auto& s) { return s.peak - s.before; }), 1);
  line("left after close (after - before), MiB", medianOf(layer, [](auto& s) { return s.after - s.before; }),
       medianOf(bare, [](auto& s) { return s.after - s.before; }), 1);
  std::printf("(* after: the call's threads were still running; its pipeline may not have been freed yet)\n");

  // What closed calls leave behind: the resident size after each of ten short calls (the frames
  // of the warm-up), read once each call's threads have ended; the bare side in the full form.
  constexpr int kRepeatedCalls = 10;
  constexpr double kGrowthGoalMiB = 10;
  std::printf("\nResident size after each of %d calls, MiB (growth from the first to the last, goal %.0f):\n",
              kRepeatedCalls, kGrowthGoalMiB);
  for (Side& side : sides) {
    if (!full && &side != &sides[0]) continue;
    std::vector<double> after;
    for (int i = 0; i < kRepeatedCalls; ++i) {
      Sample s;
      QString error;
      if (!runCall(side.make, kWarmFrames, false, s, error)) {
        std::fprintf(stderr, "%s: repeated call %d failed: %s\n", side.name, i + 1, qPrintable(error));
        return 1;
      }
      after.push_back(s.after);
    }
    std::printf("%-6s", side.name);
    for (double a : after) std::printf(" %6.1f", a);
    const double growth = after.back() - after.front();
    std::printf("   %+.1f%s\n", growth, growth > kGrowthGoalMiB ? "  (over the goal)" : "");
  }
  std::fflush(stdout);
  return 0;
}
