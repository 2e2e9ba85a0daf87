/*
 * Runs the emulator as a child Node process and talks to it in lines of JSON: commands go to its
 * input, answers come from its output. start() launches it, waits for one ready line with the port
 * and CA file, then builds the deployment settings from these and points the program at the
 * written file. The request, scripting and account methods go through control(), which blocks
 * until its answer arrives or time runs out. Failures go to the reporter rather than being thrown,
 * and problem_ keeps the reason for a failed start.
 */
#include "ServiceEmulator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QtGlobal>

#include "TestSupport.h"
#include "platform/Deployment.h"

namespace testsupport {

namespace {

// Limits the launch and the wait for the ready line separately, so a start can block for up to 60
// seconds in all.
constexpr int kStartTimeoutMs = 30000;
constexpr int kControlTimeoutMs = 15000;

// A function-local static is built on first use, so a reporter can be set before main() without
// depending on the order of static initialisation. While it is empty, reportFailure() only logs.
ServiceEmulator::FailureReporter& failureReporter() {
  static ServiceEmulator::FailureReporter reporter;
  return reporter;
}

void reportFailure(const QString& message) {
  if (failureReporter())
    failureReporter()(message);
  else
    qWarning("service emulator: %s", qPrintable(message));
}

QJsonObject shippedDeployment() {
  QFile file(sourcePath(QStringLiteral("config/deployment.json")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

QString nodeProgram() {
  QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
  if (node.isEmpty()) node = QStandardPaths::findExecutable(QStringLiteral("nodejs"));
  return node;
}

// Reads one line within the time left; empty when none came.
QByteArray readLine(QProcess& process, QElapsedTimer& timer, int timeoutMs) {
  // Buffered output is checked first, so a full line written just before the process ended is
  // still returned. A blank line from the process looks the same as none.
  while (!process.canReadLine()) {
    const int left = timeoutMs - static_cast<int>(timer.elapsed());
    if (left <= 0 || process.state() == QProcess::NotRunning) return {};
    process.waitForReadyRead(std::min(left, 200));
  }
  return process.readLine().trimmed();
}

}  // namespace

void ServiceEmulator::setFailureReporter(FailureReporter reporter) {
  failureReporter() = std::move(reporter);
}

ServiceEmulator::ServiceEmulator() : ServiceEmulator(Options()) {}

// options_ is declared before port_, so it is already filled when port_ reads from it; the
// parameter itself has been moved from.
ServiceEmulator::ServiceEmulator(Options options) : options_(std::move(options)), port_(options_.port) {
  start();
}

ServiceEmulator::~ServiceEmulator() {
  stop();
  platform::Deployment::overrideConfigurationFile(QString());
}

// Closing its input ends the emulator (after it saved its state, when it keeps one).
void ServiceEmulator::stop() {
  if (!process_) return;
  process_->closeWriteChannel();
  if (!process_->waitForFinished(5000)) {
    process_->kill();
    // Waits for the killed process to be gone, so that a restart does not find its port still
    // taken.
    process_->waitForFinished(5000);
  }
  process_.reset();
}

bool ServiceEmulator::restart() {
  return restart({});
}

bool ServiceEmulator::restart(const std::function<void()>& whileStopped) {
  stop();
  if (whileStopped) whileStopped();
  problem_.clear();
  start();
  return isRunning();
}

QString ServiceEmulator::stateFile() const {
  return dir_ + QStringLiteral("/state.json");
}

bool ServiceEmulator::isRunning() const {
  // port_ is 0 from launch until the ready line is read, so a process that runs but never became
  // ready does not count.
  return process_ && process_->state() == QProcess::Running && port_ > 0;
}

QString ServiceEmulator::baseUrl(int hostIndex) const {
  return QStringLiteral("https://%1:%2").arg(options_.hosts.value(hostIndex)).arg(port_);
}

void ServiceEmulator::start() {
  const QString node = nodeProgram();
  if (node.isEmpty()) {
    problem_ = QStringLiteral("node is not installed");
    reportFailure(problem_);
    return;
  }
  if (dir_.isEmpty()) dir_ = freshDir(QStringLiteral("emulator"));
  deployment_ = shippedDeployment();
  signingKey_ = deployment_.value(QStringLiteral("requestSigningKey")).toString();
  QStringList arguments{sourcePath(QStringLiteral("tests/service/emulator/main.mjs")),
                        QStringLiteral("--dir"),
                        dir_,
                        QStringLiteral("--hosts"),
                        options_.hosts.join(QLatin1Char(',')),
                        QStringLiteral("--signing-key"),
                        signingKey_};
  if (options_.keepState) arguments << QStringLiteral("--state") << stateFile();
  // A restart serves the port the clients know.
  if (port_ > 0) arguments << QStringLiteral("--port") << QString::number(port_);
  port_ = 0;
  process_ = std::make_unique<QProcess>();
  // Only standard output carries the answers; the emulator's error output goes straight to the
  // test's own, where it cannot be mistaken for one.
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_->start(node, arguments);
  if (!process_->waitForStarted(kStartTimeoutMs)) {
    problem_ = QStringLiteral("the emulator did not start: ") + process_->errorString();
    reportFailure(problem_);
    return;
  }
  QElapsedTimer timer;
  timer.start();
  const QJsonObject ready = QJsonDocument::fromJson(readLine(*process_, timer, kStartTimeoutMs)).object();
  if (!ready.value(QStringLiteral("ready")).toBool()) {
    problem_ = QStringLiteral("the emulator did not become ready");
    reportFailure(problem_);
    return;
  }
  port_ = ready.value(QStringLiteral("port")).toInt();
  caFile_ = ready.value(QStringLiteral("ca")).toString();

  // Every service of each deployment listed here gets the same hosts, so the emulator is reached
  // whichever of them is selected.
  QJsonObject lists;
  const QJsonArray hosts = QJsonArray::fromStringList(options_.hosts);
  for (const char* service : {"api", "websocket", "s3", "s3v2", "s3Persistence", "s3Post", "conference", "signaling"})
    lists.insert(QLatin1String(service), hosts);
  QJsonObject serviceHosts;
  for (const char* deployment : {"ST", "Prod", "Tessalorne", "Ostrel", "UAT"})
    serviceHosts.insert(QLatin1String(deployment), lists);
  QJsonArray sites;
  // Eight sites share the hosts in turn: with the three default ones the addresses end in .1, .2,
  // .3, .1, .2, .3, .1, .2. The remainder needs at least one host.
  for (int i = 0; i < 8; ++i)
    sites.append(QStringLiteral("https://%1:%2/").arg(options_.hosts.value(i % options_.hosts.size())).arg(port_));
  deployment_.insert(QStringLiteral("servicePort"), QString::number(port_));
  deployment_.insert(QStringLiteral("trustedCaCertificateFile"), caFile_);
  deployment_.insert(QStringLiteral("serviceHosts"), serviceHosts);
  deployment_.insert(QStringLiteral("uatApiHost"), options_.hosts.value(0));
  deployment_.insert(QStringLiteral("remoteSettingFallbackHosts"), hosts);
  deployment_.insert(QStringLiteral("webTestSites"), sites);
  deployment_.insert(QStringLiteral("notifyServerHost"), options_.hosts.value(0));
  deployment_.insert(QStringLiteral("emojiFileHost"), QStringLiteral("%1:%2").arg(options_.hosts.value(0)).arg(port_));
  deployment_.insert(QStringLiteral("giphyApiHost"), QStringLiteral("%1:%2").arg(options_.hosts.value(0)).arg(port_));
  // Applied last so that the test's keys win. A key replaces its whole value: giving serviceHosts
  // drops all the lists built above.
  for (auto it = options_.deployment.begin(); it != options_.deployment.end(); ++it)
    deployment_.insert(it.key(), it.value());
  deploymentFile_ = dir_ + QStringLiteral("/deployment.json");
  writeDeployment();
}

void ServiceEmulator::writeDeployment() {
  QFile file(deploymentFile_);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    reportFailure(QStringLiteral("cannot write ") + deploymentFile_);
    return;
  }
  file.write(QJsonDocument(deployment_).toJson());
  // Closing flushes the file, so the settings are complete on disk before they are loaded from it.
  file.close();
  if (!platform::Deployment::overrideConfigurationFile(deploymentFile_))
    reportFailure(QStringLiteral("the deployment settings were not replaced"));
}

void ServiceEmulator::setDeployment(const QJsonObject& keys) {
  // These keys last until the next restart, when start() builds deployment_ again from the shipped
  // settings; the keys in Options are applied anew each time.
  for (auto it = keys.begin(); it != keys.end(); ++it) deployment_.insert(it.key(), it.value());
  writeDeployment();
}

QJsonValue ServiceEmulator::control(const QString& command, const QJsonObject& args) {
  if (!isRunning()) {
    reportFailure(QStringLiteral("the emulator is not running: ") + problem_);
    return QJsonValue(QJsonValue::Undefined);
  }
  const int id = nextId_++;
  const QJsonObject message{
      {QStringLiteral("id"), id}, {QStringLiteral("cmd"), command}, {QStringLiteral("args"), args}};
  process_->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
  process_->waitForBytesWritten(kControlTimeoutMs);
  QElapsedTimer timer;
  timer.start();
  // Lines with another id, such as the late answer to a command that timed out, are skipped. They
  // share one 15-second limit, so stray lines do not extend the wait.
  for (;;) {
    const QByteArray line = readLine(*process_, timer, kControlTimeoutMs);
    if (line.isEmpty()) {
      reportFailure(QStringLiteral("no answer to emulator command ") + command);
      return QJsonValue(QJsonValue::Undefined);
    }
    const QJsonObject answer = QJsonDocument::fromJson(line).object();
    if (answer.value(QStringLiteral("id")).toInt() != id) continue;
    if (answer.contains(QStringLiteral("error"))) {
      reportFailure(QStringLiteral("emulator command ") + command + QStringLiteral(" failed: ") +
                    answer.value(QStringLiteral("error")).toString());
      return QJsonValue(QJsonValue::Undefined);
    }
    return answer.value(QStringLiteral("result"));
  }
}

QJsonArray ServiceEmulator::requests(const QString& pathPrefix) {
  QJsonObject args;
  if (!pathPrefix.isEmpty()) args.insert(QStringLiteral("prefix"), pathPrefix);
  return control(QStringLiteral("requests"), args).toArray();
}

QJsonObject ServiceEmulator::lastRequest(const QString& pathPrefix) {
  const QJsonArray all = requests(pathPrefix);
  return all.isEmpty() ? QJsonObject() : all.last().toObject();
}

bool ServiceEmulator::waitForRequests(const QString& pathPrefix, int count, int timeoutMs) {
  // Each poll sends a command of its own. Requests recorded earlier count too, so call
  // clearRequests() first when only new ones matter.
  return spinUntil([&] { return requests(pathPrefix).size() >= count; }, timeoutMs);
}

void ServiceEmulator::clearRequests() {
  control(QStringLiteral("clearRequests"));
}

void ServiceEmulator::respond(const QJsonObject& script) {
  control(QStringLiteral("respond"), script);
}

QJsonObject ServiceEmulator::addAccount(const QString& name, const QString& token, qint64 userId,
                                        const QJsonObject& more) {
  QJsonObject args = more;
  // Inserted after `more` was copied, so the named arguments win over the same keys in it.
  args.insert(QStringLiteral("name"), name);
  args.insert(QStringLiteral("token"), token);
  args.insert(QStringLiteral("userId"), userId);
  return control(QStringLiteral("addAccount"), args).toObject();
}

}  // namespace testsupport
