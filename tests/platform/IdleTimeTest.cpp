// The desktop's idle time over D-Bus (GNOME's idle monitor, then the screen saver), against
// python3-dbusmock objects on a private bus, and the application's own input time after them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <optional>

#include "DesktopNotificationsTestSupport.h"
#include "TestSupport.h"
#include "platform/IdleTime.h"

namespace {

using dbusmocktest::kStartTimeoutMs;
using dbusmocktest::PrivateBus;
using platform::IdleTime;

// A bus on which no service can be activated: only the mocks a test starts answer.
QString bareBusConfig() {
  // The written file's path is returned; the tests take a null string as failure and stop before
  // starting a bus. The policy lets any client own any name, which the mocks need to claim the
  // real services' names.
  return testsupport::writeFreshFile(
      QStringLiteral("bus"), QStringLiteral("bus.conf"),
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>\n"
      "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
      "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
}

// One python3-dbusmock object with a single method, owning a name on the private bus.
class MockObject {
 public:
  // Starts the mock process and waits until its name is registered on the bus. The bus is kept by
  // reference, so it must outlive this object; the tests declare the bus first, and reverse
  // destruction order then ends the mock before it.
  MockObject(PrivateBus& bus, const QString& service, const QString& path, const QString& interface)
      : bus_(bus), service_(service), path_(path) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the child's --session at the private bus; otherwise the mock would claim its name on
    // the desktop's own session bus.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("dbusmock"),
                                                        QStringLiteral("--session"), service, path, interface});
    // A Python that cannot be started leaves up_ false, which the start helpers report through
    // isUp().
    if (!process_.waitForStarted()) return;
    const auto registered = [&] { return bus_.connection().interface()->isServiceRegistered(service_).value(); };
    // Also stops waiting when the process ends early, for example because the dbusmock module is
    // absent, instead of using up the whole timeout.
    testsupport::spinUntil([&] { return registered() || process_.state() == QProcess::NotRunning; }, kStartTimeoutMs);
    // Asked once more because the wait may have ended through process exit or timeout, not through
    // registration.
    up_ = registered();
  }
  ~MockObject() {
    // Asks the process to end, gives it five seconds and then kills it, so that no mock outlives
    // its test. The last wait lets QProcess collect the killed child before it is destroyed.
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished();
    }
  }

  bool isUp() const { return up_; }

  // Adds `method` with no arguments answering `outSignature`; `code` is the mock's Python body.
  bool addMethod(const QString& interface, const QString& method, const QString& outSignature, const QString& code) {
    const QDBusMessage reply =
        mock(QStringLiteral("AddMethod"), {interface, method, QStringLiteral(""), outSignature, code});
    // The failure is recorded here with the D-Bus error text, and the result lets the caller
    // report it too.
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    return reply.type() == QDBusMessage::ReplyMessage;
  }

  // How many calls of `method` the mock received.
  int callCount(const QString& method) {
    const QDBusMessage reply = mock(QStringLiteral("GetMethodCalls"), {method});
    // A failed query gives -1, not 0, so it cannot pass for a method that was never called.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return -1;
    // The reply holds an array with one structure of timestamp and arguments per call. The array
    // has to be walked with begin and end calls in matching pairs.
    const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
    int count = 0;
    list.beginArray();
    while (!list.atEnd()) {
      quint64 timestamp = 0;
      QVariantList args;
      list.beginStructure();
      // Neither value is used, but both must be read to bring the cursor to the end of the
      // structure; only then is the entry counted.
      list >> timestamp >> args;
      list.endStructure();
      ++count;
    }
    list.endArray();
    return count;
  }

 private:
  QDBusMessage mock(const QString& method, const QVariantList& args) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service_, path_, QStringLiteral("org.freedesktop.DBus.Mock"), method);
    call.setArguments(args);
    // Blocks until the mock replies or the call fails; a failure comes back as an error message
    // that both callers check by its type.
    return bus_.connection().call(call);
  }

  PrivateBus& bus_;
  QString service_;
  QString path_;
  QProcess process_;
  bool up_ = false;
};

// Puts a mock in the idle monitor's place, answering its one method with the given signature and
// Python body. Failures are recorded with EXPECT because ASSERT cannot return from a function with
// a result, so the caller gets the mock even then.
std::unique_ptr<MockObject> startMutter(PrivateBus& bus, const QString& outSignature, const QString& code) {
  auto mock =
      std::make_unique<MockObject>(bus, QLatin1String(IdleTime::kMutterService), QLatin1String(IdleTime::kMutterPath),
                                   QLatin1String(IdleTime::kMutterInterface));
  EXPECT_TRUE(mock->isUp());
  EXPECT_TRUE(mock->addMethod(QLatin1String(IdleTime::kMutterInterface), QLatin1String(IdleTime::kMutterMethod),
                              outSignature, code));
  return mock;
}

// The same for the screen saver's service, path, interface and method.
std::unique_ptr<MockObject> startScreenSaver(PrivateBus& bus, const QString& outSignature, const QString& code) {
  auto mock = std::make_unique<MockObject>(bus, QLatin1String(IdleTime::kScreenSaverService),
                                           QLatin1String(IdleTime::kScreenSaverPath),
                                           QLatin1String(IdleTime::kScreenSaverInterface));
  EXPECT_TRUE(mock->isUp());
  EXPECT_TRUE(mock->addMethod(QLatin1String(IdleTime::kScreenSaverInterface),
                              QLatin1String(IdleTime::kScreenSaverMethod), outSignature, code));
  return mock;
}

// What one query gave: the idle time, or -1 when none came within the timeout, and whether the
// callback ran before idleSeconds returned.
struct Answer {
  double seconds = -1;
  bool answeredInsideCall = false;
};

Answer ask(IdleTime& idleTime) {
  std::optional<double> got;
  idleTime.idleSeconds([&](double seconds) { got = seconds; });
  Answer answer;
  // Must be read before spinning, since from then on a reply may arrive and an answer inside the
  // call could no longer be told from a later one.
  answer.answeredInsideCall = got.has_value();
  EXPECT_TRUE(testsupport::spinUntil([&] { return got.has_value(); }, kStartTimeoutMs));
  answer.seconds = got.value_or(-1);
  return answer;
}

// Keeps the fraction of a second, which the bounds below depend on: 50 ms gives 0.05.
double seconds(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

TEST(IdleTimeTest, TheIdleMonitorAnswersInMillisecondsLaterAndTheScreenSaverIsNotAsked) {
  const QString config = bareBusConfig();
  ASSERT_FALSE(config.isNull());
  PrivateBus bus(config);
  ASSERT_TRUE(bus.isUp());
  const auto mutter = startMutter(bus, QStringLiteral("t"), QStringLiteral("ret = 123456"));
  // The screen saver is running and would give 999 seconds, so the result shows which service was
  // used, and the call count that the other was not even queried.
  const auto screenSaver = startScreenSaver(bus, QStringLiteral("u"), QStringLiteral("ret = 999000"));

  IdleTime idleTime(bus.connection());
  const Answer answer = ask(idleTime);
  EXPECT_FALSE(answer.answeredInsideCall);
  // The mock's 123456 milliseconds become 123.456 seconds.
  EXPECT_DOUBLE_EQ(answer.seconds, 123.456);
  EXPECT_EQ(mutter->callCount(QLatin1String(IdleTime::kMutterMethod)), 1);
  EXPECT_EQ(screenSaver->callCount(QLatin1String(IdleTime::kScreenSaverMethod)), 0);
}

// Whatever keeps the idle monitor from giving one count, the screen saver's answer is used.
TEST(IdleTimeTest, TheScreenSaverAnswersWhenTheIdleMonitorCannot) {
  struct Case {
    const char* name;
    const char* signature;  // null: no idle monitor at all
    const char* code;
  };
  // A missing service, an error reply, a wrong type and a wrong number of values each have to lead
  // to the screen saver.
  const Case cases[] = {
      {"absent", nullptr, nullptr},
      {"failing", "t", "raise dbus.exceptions.DBusException('busy', name='org.example.Busy')"},
      {"answering text", "s", "ret = '5'"},
      {"answering two numbers", "tt", "ret = (1, 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a bus of its own, so no mock from the case before can answer.
    const QString config = bareBusConfig();
    ASSERT_FALSE(config.isNull());
    PrivateBus bus(config);
    ASSERT_TRUE(bus.isUp());
    std::unique_ptr<MockObject> mutter;
    // With no signature the pointer stays null and nothing owns the idle monitor's name.
    if (c.signature) mutter = startMutter(bus, QString::fromLatin1(c.signature), QString::fromLatin1(c.code));
    const auto screenSaver = startScreenSaver(bus, QStringLiteral("u"), QStringLiteral("ret = 42500"));

    IdleTime idleTime(bus.connection());
    // 42500 milliseconds from the screen saver give 42.5 seconds; the count below shows it was
    // asked just once.
    EXPECT_DOUBLE_EQ(ask(idleTime).seconds, 42.5);
    EXPECT_EQ(screenSaver->callCount(QLatin1String(IdleTime::kScreenSaverMethod)), 1);
  }
}

// Without an answer from the desktop, the time since this application's last input stands in:
// since the object was made at first, since the last key or mouse event after that; other events
// do not count as input.
TEST(IdleTimeTest, WithoutAnAnswerTheApplicationsLastInputCounts) {
  const QString config = bareBusConfig();
  ASSERT_FALSE(config.isNull());
  PrivateBus bus(config);
  ASSERT_TRUE(bus.isUp());
  // A screen saver that answers something else than a count is no answer either.
  const auto screenSaver = startScreenSaver(bus, QStringLiteral("s"), QStringLiteral("ret = 'idle'"));

  // Two timers enclose the moment the object is made, which the test cannot read directly. The
  // object's count can be no longer than the timer started before it and no shorter than the one
  // started after it.
  QElapsedTimer beforeMade;
  beforeMade.start();
  IdleTime idleTime(bus.connection());
  QElapsedTimer afterMade;
  afterMade.start();
  testsupport::spinFor(100);

  // The lower bound is taken before asking and the upper one after the answer, so the time the
  // query itself takes cannot break either.
  double lower = seconds(afterMade);
  Answer answer = ask(idleTime);
  EXPECT_FALSE(answer.answeredInsideCall);
  EXPECT_GE(answer.seconds, lower);
  EXPECT_LE(answer.seconds, seconds(beforeMade));
  EXPECT_EQ(screenSaver->callCount(QLatin1String(IdleTime::kScreenSaverMethod)), 1);

  // Input restarts the count.
  QObject target;
  QElapsedTimer beforeInput;
  beforeInput.start();
  QEvent keyPress(QEvent::KeyPress);
  // sendEvent delivers before it returns, so the key press lies between the two timers. The
  // receiver is a plain QObject unrelated to IdleTime: input counts whichever object gets it.
  QCoreApplication::sendEvent(&target, &keyPress);
  QElapsedTimer afterInput;
  afterInput.start();
  answer = ask(idleTime);
  // Without a restart the answer would still include the time spun before the key press and exceed
  // this bound.
  EXPECT_LE(answer.seconds, seconds(beforeInput));

  // Other events leave it alone.
  testsupport::spinFor(50);
  QEvent other(QEvent::User);
  QCoreApplication::sendEvent(&target, &other);
  // Taken from the timer started after the key press, so it includes the pause. Had the user event
  // restarted the count, the answer would lack that pause.
  lower = seconds(afterInput);
  answer = ask(idleTime);
  EXPECT_GE(answer.seconds, lower);
  EXPECT_LE(answer.seconds, seconds(beforeInput));
}

TEST(IdleTimeTest, WithoutABusTheApplicationsInputCountsAndTheAnswerStillComesLater) {
  // Nothing listens at this path, so the connection object exists but is not connected, which the
  // assertion confirms before it is used.
  const QDBusConnection none =
      QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("idle-time-no-bus"));
  ASSERT_FALSE(none.isConnected());
  QElapsedTimer beforeMade;
  beforeMade.start();
  IdleTime idleTime(none);
  QElapsedTimer afterMade;
  afterMade.start();
  const double lower = seconds(afterMade);
  const Answer answer = ask(idleTime);
  // Even with no bus to wait for, the callback must not run inside idleSeconds, so callers meet
  // one order of events in every case.
  EXPECT_FALSE(answer.answeredInsideCall);
  EXPECT_GE(answer.seconds, lower);
  EXPECT_LE(answer.seconds, seconds(beforeMade));
  // Qt keeps named connections in a process-wide table; this removes the entry.
  QDBusConnection::disconnectFromBus(QStringLiteral("idle-time-no-bus"));
}

}  // namespace
