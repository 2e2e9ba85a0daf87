// The one-time set-up every fuzz target runs before its first input: a private folder for HOME,
// the XDG folders and the keychain file (nothing of the machine's own is read or written), no
// time servers, no request leaving the process, a QCoreApplication (a QApplication on the
// offscreen platform for the targets that paint), and log lines formatted as
// in the program but written nowhere, so that runs are fast and quiet.
#include "FuzzSupport.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/null_sink.h>

#include <QCoreApplication>
#ifdef DNMR_FUZZ_GUI
#include <QApplication>
#endif
#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "core/foundation/Log.h"

namespace fuzzsupport {

QByteArray bytes(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

QString text(const uint8_t* data, size_t size) {
  return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

void fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzzsupport

namespace {

// Kept for the whole run; removed when the process ends normally.
QTemporaryDir* privateRoot() {
  static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/dnmr-fuzz-XXXXXX"));
  return &root;
}

void usePrivateFolders() {
  QTemporaryDir* root = privateRoot();
  if (!root->isValid()) {
    std::fprintf(stderr, "fuzz: cannot make a private folder under %s\n", qPrintable(QDir::tempPath()));
    std::exit(2);
  }
  const QString base = root->path();
  for (const char* sub : {"home", "config", "data", "cache", "runtime"})
    QDir().mkpath(base + QLatin1Char('/') + QLatin1String(sub));
  QFile::setPermissions(base + QStringLiteral("/runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QByteArray b = base.toUtf8();
  qputenv("HOME", b + "/home");
  qputenv("XDG_CONFIG_HOME", b + "/config");
  qputenv("XDG_DATA_HOME", b + "/data");
  qputenv("XDG_CACHE_HOME", b + "/cache");
  qputenv("XDG_RUNTIME_DIR", b + "/runtime");
  // The keychain is a file of this run, never the Secret Service of the session.
  qputenv("DNMR_KEYCHAIN_FILE", b + "/keychain.json");
  qputenv("DNMR_NTP_SERVERS", "");
}

void silenceLogs() {
  static const auto logger = std::make_shared<spdlog::logger>("fuzz", std::make_shared<spdlog::sinks::null_sink_mt>());
  logger->set_level(spdlog::level::off);
  dnmrlog::installQtMessageHandler();
  dnmrlog::install(logger, [] {});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  usePrivateFolders();
  silenceLogs();
  // QCoreApplication keeps references to both; the fuzzer's own arguments stay untouched. Kept
  // to the end of the process: threads of the program's subsystems may still use it at exit.
  static int appArgc = 1;
  static char* appArgv[] = {(*argc > 0 ? (*argv)[0] : const_cast<char*>("fuzz")), nullptr};
#ifdef DNMR_FUZZ_GUI
  // Laid out and painted off any screen, with the fonts of the machine.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QCoreApplication* const application = new QApplication(appArgc, appArgv);
#else
  static QCoreApplication* const application = new QCoreApplication(appArgc, appArgv);
#endif
  Q_UNUSED(application);
  // Hosts come from the inputs (remote settings probe every host they list): every request
  // goes to a proxy on a loopback port where nothing listens, so none leaves the process.
  QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 1));
  return 0;
}
