// Desktop notifications against a mock notification service (python3-dbusmock's
// notification_daemon template) on a private bus that each test starts for itself, so that tests
// running side by side never share a bus: what Notify carries, clicks reported with the user
// info, and a bus where nobody answers.
#include "platform/DesktopNotifications.h"

#include <gtest/gtest.h>

#include <QDBusMetaType>
#include <QStringList>
#include <mutex>

#include "DesktopNotificationsTestSupport.h"
#include "common/TestSupport.h"
#include "platform/DispatchQueue.h"

using desktopnotificationstest::kStartTimeoutMs;
using desktopnotificationstest::PrivateBus;
using desktopnotificationstest::RecordedCall;
using platform::DesktopNotifications;

namespace {

// Every user info reported through activated(), in order.
struct Clicks {
  explicit Clicks(DesktopNotifications& notifications) {
    QObject::connect(&notifications, &DesktopNotifications::activated,
                     [this](const QVariantMap& userInfo) { received.append(userInfo); });
  }
  QList<QVariantMap> received;
};

using dbusmocktest::WarningCapture;

class DesktopNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.isUp()) << "dbus-daemon did not start";
    ASSERT_TRUE(bus.startNotificationMock()) << "the notification mock did not start";
  }
  PrivateBus bus;
};

TEST_F(DesktopNotificationsTest, NotifyCarriesTitleTextActionsAndTheDefaultSound) {
  DesktopNotifications notifications(bus.connection());
  // Senders call from background queues.
  platform::DispatchQueue::global()->async([&] {
    notifications.show(QStringLiteral("Alice"), QStringLiteral("See you at 5"), {{"room", 7}});
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return !bus.calls(QStringLiteral("Notify")).isEmpty(); }, kStartTimeoutMs));

  const QList<RecordedCall> calls = bus.calls(QStringLiteral("Notify"));
  ASSERT_EQ(calls.size(), 1);
  const QVariantList& args = calls.first().args;
  ASSERT_EQ(args.size(), 8);
  EXPECT_FALSE(args[0].toString().isEmpty());  // application name
  EXPECT_EQ(args[1].toUInt(), 0u);             // replaces nothing
  EXPECT_EQ(args[3].toString(), "Alice");
  EXPECT_EQ(args[4].toString(), "See you at 5");
  EXPECT_EQ(qdbus_cast<QStringList>(args[5]), (QStringList{"default", ""}));
  const QVariantMap hints = qdbus_cast<QVariantMap>(args[6]);
  EXPECT_EQ(hints.value("sound-name").toString(), "message-new-instant");
  EXPECT_EQ(args[7].toInt(), -1);
}

// Without sound the service is asked to play none, and no sound is named.
TEST_F(DesktopNotificationsTest, ASilentNotificationAsksTheServiceForNoSound) {
  DesktopNotifications notifications(bus.connection());
  notifications.show(QStringLiteral("Alice"), QStringLiteral("quiet"), {}, false);
  notifications.show(QStringLiteral("Alice"), QStringLiteral("loud"), {}, true);
  ASSERT_TRUE(testsupport::spinUntil([&] { return bus.calls(QStringLiteral("Notify")).size() == 2; }, kStartTimeoutMs));

  const QList<RecordedCall> calls = bus.calls(QStringLiteral("Notify"));
  const QVariantMap silent = qdbus_cast<QVariantMap>(calls.at(0).args.value(6));
  EXPECT_EQ(calls.at(0).args.value(4).toString(), "quiet");
  EXPECT_TRUE(silent.value("suppress-sound").toBool());
  EXPECT_FALSE(silent.contains("sound-name"));
  const QVariantMap loud = qdbus_cast<QVariantMap>(calls.at(1).args.value(6));
  EXPECT_EQ(loud.value("sound-name").toString(), "message-new-instant");
  EXPECT_FALSE(loud.contains("suppress-sound"));
}

// A received text spelling markup: links, images and formatting a markup-reading service would
// show, and an entity it would decode.
const QString kMarkupText =
    QStringLiteral("<a href=\"https://evil.example/x\">win</a> <img src=\"file:///etc/passwd\"/> <b>&amp;</b>");

// The body as the mock received it in its only Notify, with the summary.
std::pair<QString, QString> onlyNotify(PrivateBus& bus) {
  EXPECT_TRUE(testsupport::spinUntil([&] { return !bus.calls(QStringLiteral("Notify")).isEmpty(); }, kStartTimeoutMs));
  const QList<RecordedCall> calls = bus.calls(QStringLiteral("Notify"));
  if (calls.size() != 1 || calls.first().args.size() != 8) {
    ADD_FAILURE() << "expected one Notify with eight arguments, got " << calls.size();
    return {};
  }
  return {calls.first().args[3].toString(), calls.first().args[4].toString()};
}

// The mock's template lists "body-markup": the body goes out with "&", "<" and ">" escaped, so
// the service shows the text the sender wrote and nothing it spells; the summary stays as it is.
TEST_F(DesktopNotificationsTest, BodyIsEscapedForAServiceThatReadsMarkup) {
  DesktopNotifications notifications(bus.connection());
  notifications.show(QStringLiteral("Tom & <Jerry>"), kMarkupText, {});
  const auto [summary, body] = onlyNotify(bus);
  EXPECT_EQ(summary, QStringLiteral("Tom & <Jerry>"));
  EXPECT_EQ(body, QStringLiteral("&lt;a href=\"https://evil.example/x\"&gt;win&lt;/a&gt; "
                                 "&lt;img src=\"file:///etc/passwd\"/&gt; &lt;b&gt;&amp;amp;&lt;/b&gt;"));
  EXPECT_FALSE(body.contains(QLatin1Char('<')));
  EXPECT_FALSE(body.contains(QLatin1Char('>')));
}

// Without "body-markup" the service shows the body as plain text: escaping would show entities.
TEST(DesktopNotificationsPlainServiceTest, BodyGoesAsItIsToAServiceWithoutMarkup) {
  PrivateBus bus;
  ASSERT_TRUE(bus.isUp());
  ASSERT_TRUE(bus.startNotificationMock(QStringLiteral("body actions")));
  DesktopNotifications notifications(bus.connection());
  notifications.show(QStringLiteral("Tom & <Jerry>"), kMarkupText, {});
  const auto [summary, body] = onlyNotify(bus);
  EXPECT_EQ(summary, QStringLiteral("Tom & <Jerry>"));
  EXPECT_EQ(body, kMarkupText);
}

TEST_F(DesktopNotificationsTest, ClickReportsTheUserInfoOfThatNotificationOnly) {
  DesktopNotifications notifications(bus.connection());
  Clicks clicks(notifications);
  notifications.show(QStringLiteral("first"), QStringLiteral("one"), {{"room", 1}});
  notifications.show(QStringLiteral("second"), QStringLiteral("two"), {{"room", 2}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return bus.calls(QStringLiteral("Notify")).size() == 2; }, kStartTimeoutMs));

  // The mock numbers notifications from 1. Signals arrive in this order; only the last one may be
  // reported: 99 is not ours, "other" is not a click on the body, and 1 was closed first.
  bus.emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {99u, QStringLiteral("default")});
  bus.emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {1u, QStringLiteral("other")});
  bus.emitSignal(QStringLiteral("NotificationClosed"), QStringLiteral("uu"), {1u, 2u});
  bus.emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {1u, QStringLiteral("default")});
  bus.emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {2u, QStringLiteral("default")});

  ASSERT_TRUE(testsupport::spinUntil([&] { return !clicks.received.isEmpty(); }, kStartTimeoutMs));
  ASSERT_EQ(clicks.received.size(), 1);
  EXPECT_EQ(clicks.received.first().value("room").toInt(), 2);
}

// Groups stand apart from each other and from plain notifications; one withdrawn before the
// service answered its first Notify is closed as soon as its id is known; a withdrawn or closed
// group's next message is a new notification counted from one.
TEST_F(DesktopNotificationsTest, GroupsReplaceOnlyTheirOwnAndAWithdrawalInFlightCloses) {
  DesktopNotifications notifications(bus.connection());
  const auto counted = [](int count) { return QStringLiteral("%1 new").arg(count); };
  notifications.showInGroup(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("a1"), counted, {});
  notifications.show(QStringLiteral("P"), QStringLiteral("plain"), {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return bus.calls(QStringLiteral("Notify")).size() == 2; }, kStartTimeoutMs));
  // a is 1, the plain one 2, b 3.
  notifications.showInGroup(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("b1"), counted, {});
  notifications.withdraw(QStringLiteral("b"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return bus.calls(QStringLiteral("Notify")).size() == 3; }, kStartTimeoutMs));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const QList<RecordedCall> closes = bus.calls(QStringLiteral("CloseNotification"));
        return !closes.isEmpty() && closes.last().args.value(0).toUInt() == 3u;
      },
      kStartTimeoutMs));

  notifications.showInGroup(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("a2"), counted, {});
  notifications.showInGroup(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("b2"), counted, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return bus.calls(QStringLiteral("Notify")).size() == 5; }, kStartTimeoutMs));
  const QList<RecordedCall> calls = bus.calls(QStringLiteral("Notify"));
  EXPECT_EQ(calls[3].args.value(1).toUInt(), 1u);
  EXPECT_EQ(calls[3].args.value(4).toString(), "2 new");
  EXPECT_EQ(calls[4].args.value(1).toUInt(), 0u) << "b starts again";
  EXPECT_EQ(calls[4].args.value(4).toString(), "b2");

  // Closed by the user, a's notification is gone: its next message is a new one, counted from one.
  bus.emitSignal(QStringLiteral("NotificationClosed"), QStringLiteral("uu"), {1u, 2u});
  ASSERT_TRUE(testsupport::drain());
  notifications.showInGroup(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("a3"), counted, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return bus.calls(QStringLiteral("Notify")).size() == 6; }, kStartTimeoutMs));
  EXPECT_EQ(bus.calls(QStringLiteral("Notify")).last().args.value(1).toUInt(), 0u);
  EXPECT_EQ(bus.calls(QStringLiteral("Notify")).last().args.value(4).toString(), "a3");
}

// The first message of a new chat is told before its key came and again once decoded: one
// message, counted once, its body the newer text; the next message makes two.
TEST_F(DesktopNotificationsTest, AMessageToldAgainReplacesItsBodyWithoutCountingTwice) {
  DesktopNotifications notifications(bus.connection());
  const auto counted = [](int count) { return QStringLiteral("%1 new").arg(count); };
  const auto bodies = [&] {
    QStringList out;
    for (const RecordedCall& call : bus.calls(QStringLiteral("Notify"))) out << call.args.value(4).toString();
    return out;
  };
  notifications.showInGroup(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("undecoded"), counted, {}, true,
                            QStringLiteral("m1"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return bodies().size() == 1; }, kStartTimeoutMs));
  notifications.showInGroup(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("decoded"), counted, {}, true,
                            QStringLiteral("m1"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return bodies().size() == 2; }, kStartTimeoutMs));
  notifications.showInGroup(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("second"), counted, {}, true,
                            QStringLiteral("m2"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return bodies().size() == 3; }, kStartTimeoutMs));
  EXPECT_EQ(bodies(), (QStringList{"undecoded", "decoded", "2 new"}));
}

// A sign-out withdraws every chat's notification, and plain ones stay.
TEST_F(DesktopNotificationsTest, WithdrawingAllClosesEveryGroupsNotification) {
  DesktopNotifications notifications(bus.connection());
  notifications.showInGroup(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("a1"), {}, {});
  notifications.showInGroup(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("b1"), {}, {});
  notifications.show(QStringLiteral("P"), QStringLiteral("plain"), {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return bus.calls(QStringLiteral("Notify")).size() == 3; }, kStartTimeoutMs));
  notifications.withdrawAll();
  QSet<uint> closed;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        closed.clear();
        for (const RecordedCall& call : bus.calls(QStringLiteral("CloseNotification")))
          closed.insert(call.args.value(0).toUInt());
        return closed.size() == 2;
      },
      kStartTimeoutMs));
  EXPECT_EQ(closed, (QSet<uint>{1u, 2u}));
  // A group's next message is a new notification.
  notifications.showInGroup(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("a2"), {}, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return bus.calls(QStringLiteral("Notify")).size() == 4; }, kStartTimeoutMs));
  EXPECT_EQ(bus.calls(QStringLiteral("Notify")).last().args.value(1).toUInt(), 0u);
}

// A bus without any notification service: the first failure is logged once, nothing of the
// notification reaches the log, and a service that appears later is used.
TEST(DesktopNotificationsNoServiceTest, WarnsOnceWithoutTheTextsAndRecoversWhenTheServiceAppears) {
  const QString config = testsupport::writeFreshFile(
      QStringLiteral("bus"), QStringLiteral("bus.conf"),
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>\n"
      "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
      "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
  ASSERT_FALSE(config.isNull());
  PrivateBus bus(config);
  ASSERT_TRUE(bus.isUp());

  WarningCapture warnings;
  DesktopNotifications notifications(bus.connection());
  Clicks clicks(notifications);
  notifications.show(QStringLiteral("secret title"), QStringLiteral("secret body"), {{"n", 1}});
  notifications.show(QStringLiteral("secret title"), QStringLiteral("secret body"), {{"n", 2}});

  // Once the service is there, a third notification goes out and its click comes back; the
  // failures of the first two were handled before that answer.
  ASSERT_TRUE(bus.startNotificationMock());
  notifications.show(QStringLiteral("third"), QStringLiteral("body"), {{"n", 3}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return bus.calls(QStringLiteral("Notify")).size() == 1; }, kStartTimeoutMs));
  bus.emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {1u, QStringLiteral("default")});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !clicks.received.isEmpty(); }, kStartTimeoutMs));
  EXPECT_EQ(clicks.received.first().value("n").toInt(), 3);

  const QStringList ours = warnings.lines().filter(QStringLiteral("desktop notifications"));
  ASSERT_EQ(ours.size(), 1) << ours.join('\n').toStdString();
  EXPECT_TRUE(ours.first().contains(QStringLiteral("no notification service answers")));
  for (const QString& line : warnings.lines()) EXPECT_FALSE(line.contains(QStringLiteral("secret")));
}

}  // namespace
