/*
 * Tests platform::NetworkClock in two ways: its static functions get hand-made timestamps, packets
 * and strings, and whole clocks poll small SNTP servers on loopback. The helpers encode time and
 * packets on their own, and SntpResponder uses them to answer with a chosen offset, wait or
 * defect. The responders run on the main event loop, so a reply can arrive only while a test spins
 * it. After spinning, a test reads isSynchronized, offset and pollRounds to see which answer the
 * clock adopted.
 */
#include "platform/NetworkClock.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>
#include <cmath>

#include "common/TestSupport.h"
#include "platform/Bundle.h"

using platform::NetworkClock;

namespace {

// NTP timestamps encoded independently of the clock's own code, so an error there cannot cancel out.
quint64 ntpAt(double unixSeconds) {
  // 2208988800 is the number of seconds from 1900 to 1970. At this size a double still resolves
  // about half a microsecond, which is enough for the 1e-6 comparisons below.
  const double ntp = unixSeconds + 2208988800.0;
  const double whole = std::floor(ntp);
  // Drops the era: Unix second 2085978496 adds up to exactly 4294967296, which is stored as 0.
  const auto seconds = static_cast<quint64>(whole) & 0xffffffffULL;
  const auto fraction = static_cast<quint64>((ntp - whole) * 4294967296.0);
  return (seconds << 32) | fraction;
}

double systemSeconds() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// Big-endian, filled from the back: for 0x0102 the byte 0x02 lands at at + 7 and 0x01 at at + 6.
// The packet should already hold at + 8 bytes.
void putTimestamp(QByteArray& packet, int at, quint64 value) {
  for (int i = 7; i >= 0; --i) {
    packet[at + i] = static_cast<char>(value & 0xff);
    value >>= 8;
  }
}

quint64 getTimestamp(const QByteArray& packet, int at) {
  quint64 value = 0;
  // Where char is signed, a byte such as 0x80 would widen to a negative number without the quint8
  // cast and set all higher bits.
  for (int i = 0; i < 8; ++i) value = (value << 8) | static_cast<quint8>(packet[at + i]);
  return value;
}

// The defaults describe a synchronised stratum 2 server, but with timestamps of 0. Tests have to
// fill these in, because a zero originate or transmit makes the reply unusable.
struct ReplyFields {
  int leap = 0;
  int mode = 4;
  int stratum = 2;
  QByteArray refId = "GPS";
  quint64 originate = 0;
  quint64 receive = 0;
  quint64 transmit = 0;
};

QByteArray serverPacket(const ReplyFields& f) {
  QByteArray packet(48, '\0');
  // Two bits of leap, three of version, three of mode: the defaults give 0x24, and leap 3 makes it
  // 0xE4.
  packet[0] = static_cast<char>((f.leap << 6) | (4 << 3) | f.mode);
  packet[1] = static_cast<char>(f.stratum);
  for (int i = 0; i < f.refId.size() && i < 4; ++i) packet[12 + i] = f.refId[i];
  putTimestamp(packet, 24, f.originate);
  putTimestamp(packet, 32, f.receive);
  putTimestamp(packet, 40, f.transmit);
  return packet;
}

// A small SNTP server on loopback, run by the main event loop (so it only answers while the test spins).
class SntpResponder {
 public:
  // Silent counts the request but sends nothing; the other kinds besides Good spoil an otherwise
  // valid reply in onRead.
  enum class Behaviour { Good, KissOfDeath, WrongOriginate, WrongMode, Unsynchronised, Silent };

  double offset = 0.0;  // seconds the server's clock is ahead of ours
  Behaviour behaviour = Behaviour::Good;
  int answerAfterMs = 0;
  bool delayIsProcessing = false;  // true: the wait is reported as server time (T2 at receipt), not round trip
  int requests = 0;

  SntpResponder() {
    socket_.bind(QHostAddress(QHostAddress::LocalHost), 0);
    QObject::connect(&socket_, &QUdpSocket::readyRead, [this] { onRead(); });
  }
  QString address() const { return QStringLiteral("127.0.0.1:%1").arg(socket_.localPort()); }

 private:
  void onRead() {
    // One readyRead may stand for several datagrams, and Qt does not signal again while some are
    // left unread, so the loop empties the socket.
    while (socket_.hasPendingDatagrams()) {
      const QNetworkDatagram request = socket_.receiveDatagram();
      ++requests;
      if (behaviour == Behaviour::Silent || request.data().size() < 48) continue;
      const quint64 clientTransmit = getTimestamp(request.data(), 40);
      const quint64 receivedAt = ntpAt(systemSeconds() + offset);
      // Copied now, so a change of behaviour during the wait affects later requests but not this
      // answer. The offset, in contrast, is read again when the answer is sent.
      const Behaviour kind = behaviour;
      const bool processing = delayIsProcessing;
      auto answer = [this, request, clientTransmit, receivedAt, kind, processing] {
        ReplyFields f;
        f.transmit = ntpAt(systemSeconds() + offset);
        // Decides what the client sees as delay. With a 400 ms wait, processing mode gives T3 - T2
        // = 0.4 s, which the client subtracts, leaving nearly 0. Otherwise T2 equals T3, the full
        // 0.4 s counts as round trip, and the computed offset is 0.2 s too high because the wait
        // lies on one side.
        f.receive = processing ? receivedAt : f.transmit;
        f.originate = clientTransmit;
        if (kind == Behaviour::KissOfDeath) {
          f.stratum = 0;
          f.refId = "RATE";
        }
        // One unit is 2^-32 s, so a clock that compared just the seconds would let this reply
        // through.
        if (kind == Behaviour::WrongOriginate) f.originate = clientTransmit + 1;
        if (kind == Behaviour::WrongMode) f.mode = 5;
        if (kind == Behaviour::Unsynchronised) f.leap = 3;
        socket_.writeDatagram(serverPacket(f), request.senderAddress(), static_cast<quint16>(request.senderPort()));
      };
      if (answerAfterMs > 0) {
        // With the socket as context object, a pending answer is dropped with the responder
        // instead of running on a dangling this.
        QTimer::singleShot(answerAfterMs, &socket_, answer);
      } else {
        answer();
      }
    }
  }

  QUdpSocket socket_;
};

// A clock polling only the given loopback servers, once unless told otherwise.
void configure(NetworkClock& clock, const QStringList& servers, int queryTimeoutMs = 2000) {
  clock.setServers(servers);
  clock.setQueryTimeout(queryTimeoutMs);
  clock.setPollInterval(60 * 60 * 1000);
}

}  // namespace

// The argument is in microseconds: 1500000 is 1.5 s, so the seconds grow by one and the fraction
// is 0x80000000. The 250000 in the era case is a quarter second, 0x40000000.
TEST(NetworkClockWire, TimestampsCountFrom1900WithBinaryFraction) {
  EXPECT_EQ(NetworkClock::ntpTimestamp(0), 2208988800ULL << 32);
  EXPECT_EQ(NetworkClock::ntpTimestamp(1500000), ((2208988800ULL + 1) << 32) | 0x80000000ULL);
  // 2036-02-07 06:28:16 UTC starts NTP era 1: the seconds field wraps to 0.
  EXPECT_EQ(NetworkClock::ntpTimestamp(2085978496LL * 1000000 + 250000), 0x40000000ULL);
}

TEST(NetworkClockWire, RequestIsVersion4ClientModeWithTransmitTimestamp) {
  const quint64 t1 = ntpAt(1700000000.125);
  const QByteArray request = NetworkClock::buildRequest(t1);
  ASSERT_EQ(request.size(), 48);
  EXPECT_EQ(static_cast<quint8>(request[0]), 0x23);  // LI 0, VN 4, mode 3
  EXPECT_EQ(getTimestamp(request, 40), t1);
  EXPECT_EQ(getTimestamp(request, 24), 0u);
}

TEST(NetworkClockWire, OffsetAndDelayFromTheFourTimestamps) {
  ReplyFields f;
  const quint64 t1 = ntpAt(1000.0);
  f.originate = t1;
  f.receive = ntpAt(1010.1);
  f.transmit = ntpAt(1010.2);
  const auto sample = NetworkClock::evaluateReply(serverPacket(f), t1, ntpAt(1000.4));
  ASSERT_TRUE(sample.has_value());
  // Offset is ((T2 - T1) + (T3 - T4)) / 2 = (10.1 + 9.8) / 2 = 9.95. Delay is (T4 - T1) - (T3 -
  // T2) = 0.4 - 0.1 = 0.3, which leaves out the server's own 0.1 s.
  EXPECT_NEAR(sample->offset, 9.95, 1e-6);
  EXPECT_NEAR(sample->delay, 0.3, 1e-6);

  // Our clock ahead of the server's: a negative offset.
  f.receive = ntpAt(990.1);
  // The offset is (-9.9 - 10.1) / 2 = -10, so differences of the unsigned timestamps have to be
  // read as signed.
  f.transmit = ntpAt(990.1);
  const auto behind = NetworkClock::evaluateReply(serverPacket(f), t1, ntpAt(1000.2));
  ASSERT_TRUE(behind.has_value());
  EXPECT_NEAR(behind->offset, -10.0, 1e-6);
  EXPECT_NEAR(behind->delay, 0.2, 1e-6);
}

TEST(NetworkClockWire, OffsetAcrossTheEraChange) {
  // Client just before the 2036 wrap, server just after it.
  const double wrap = 2085978496.0;
  ReplyFields f;
  // The seconds field is 0xffffffff here and 1 in the server's timestamps, so a plain comparison
  // would put the server almost an era back. Differences modulo 2^64, read as signed, give 2.0 and
  // 1.8 s, whose mean is 1.9.
  const quint64 t1 = NetworkClock::ntpTimestamp(static_cast<qint64>((wrap - 0.5) * 1e6));
  f.originate = t1;
  f.receive = ntpAt(wrap + 1.5);
  f.transmit = ntpAt(wrap + 1.5);
  const quint64 t4 = NetworkClock::ntpTimestamp(static_cast<qint64>((wrap - 0.3) * 1e6));
  const auto sample = NetworkClock::evaluateReply(serverPacket(f), t1, t4);
  ASSERT_TRUE(sample.has_value());
  EXPECT_NEAR(sample->offset, 1.9, 1e-5);
  EXPECT_NEAR(sample->delay, 0.2, 1e-5);
}

TEST(NetworkClockWire, RejectsUnusableReplies) {
  const quint64 t1 = ntpAt(5000.0);
  const quint64 t4 = ntpAt(5000.1);
  auto good = [&] {
    ReplyFields f;
    f.originate = t1;
    f.receive = ntpAt(5000.05);
    f.transmit = ntpAt(5000.06);
    return f;
  };
  struct Case {
    const char* name;
    std::function<void(ReplyFields&)> change;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"good", [](ReplyFields&) {}, true},
      {"leap second warning is fine", [](ReplyFields& f) { f.leap = 1; }, true},
      {"stratum 15", [](ReplyFields& f) { f.stratum = 15; }, true},
      {"unsynchronised", [](ReplyFields& f) { f.leap = 3; }, false},
      {"client mode", [](ReplyFields& f) { f.mode = 3; }, false},
      {"broadcast mode", [](ReplyFields& f) { f.mode = 5; }, false},
      {"kiss-of-death",
       [](ReplyFields& f) {
         f.stratum = 0;
         f.refId = "DENY";
       },
       false},
      {"stratum 16", [](ReplyFields& f) { f.stratum = 16; }, false},
      {"zero transmit", [](ReplyFields& f) { f.transmit = 0; }, false},
      {"wrong originate", [t1](ReplyFields& f) { f.originate = t1 - 1; }, false},
      {"zero originate", [](ReplyFields& f) { f.originate = 0; }, false},
  };
  for (const Case& c : cases) {
    ReplyFields f = good();
    c.change(f);
    QString reason;
    const auto sample = NetworkClock::evaluateReply(serverPacket(f), t1, t4, &reason);
    EXPECT_EQ(sample.has_value(), c.accepted) << c.name;
    if (!c.accepted) {
      EXPECT_FALSE(reason.isEmpty()) << c.name;
    }
  }
  EXPECT_FALSE(NetworkClock::evaluateReply(serverPacket(good()).left(47), t1, t4).has_value());
}

TEST(NetworkClockWire, ParsesServerEntries) {
  struct Case {
    QString entry;
    bool valid;
    QString host;
    quint16 port;
  };
  // Without a port, 123 applies. Several colons outside brackets mean a bare IPv6 address, so
  // "fe80::1" keeps its last part and an IPv6 port needs brackets. A port that is empty, 0, above
  // 65535 or followed by other characters voids the entry instead of falling back to 123.
  const std::vector<Case> cases = {
      {"pool.example.org", true, "pool.example.org", 123},
      {"127.0.0.1:10123", true, "127.0.0.1", 10123},
      {" time.example.net:123 ", true, "time.example.net", 123},
      {"[::1]:4123", true, "::1", 4123},
      {"[::1]", true, "::1", 123},
      {"fe80::1", true, "fe80::1", 123},
      {"", false, "", 0},
      {"host:", false, "", 0},
      {":123", false, "", 0},
      {"host:0", false, "", 0},
      {"host:70000", false, "", 0},
      {"host:12x", false, "", 0},
      {"[::1", false, "", 0},
      {"[::1]x", false, "", 0},
  };
  for (const Case& c : cases) {
    const auto server = NetworkClock::parseServer(c.entry);
    ASSERT_EQ(server.has_value(), c.valid) << c.entry.toStdString();
    if (!server) continue;
    EXPECT_EQ(server->host, c.host) << c.entry.toStdString();
    EXPECT_EQ(server->port, c.port) << c.entry.toStdString();
  }
}

TEST(NetworkClockConfig, ServersComeFromTheBundleKey) {
  const QString path = testsupport::freshDir(QStringLiteral("ntp")) + QStringLiteral("/bundle.json");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"CFBundleIdentifier": "com.example.test", "NTP_SERVERS": ["a.example.org", "b.example.org:4123"]})");
  file.close();
  ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(path));
  // The test main names no servers through the environment; without that the bundle key counts.
  const QByteArray saved = qgetenv("DNMR_NTP_SERVERS");
  // Must come back empty although the bundle names two servers: an environment setting that names
  // none still takes precedence over the bundle key.
  const QStringList fromEnvironment = NetworkClock::serversFromConfiguration();
  qunsetenv("DNMR_NTP_SERVERS");
  const QStringList servers = NetworkClock::serversFromConfiguration();
  qputenv("DNMR_NTP_SERVERS", "127.0.0.1:4123,[::1]:4124");
  const QStringList named = NetworkClock::serversFromConfiguration();
  // The variable belongs to the whole process, so it is put back before anything is compared.
  qputenv("DNMR_NTP_SERVERS", saved);
  platform::Bundle::overrideConfigurationFile(QString());
  EXPECT_TRUE(fromEnvironment.isEmpty());
  EXPECT_EQ(servers, QStringList({"a.example.org", "b.example.org:4123"}));
  EXPECT_EQ(named, QStringList({"127.0.0.1:4123", "[::1]:4124"}));
}

TEST(NetworkClockPolling, AdoptsTheServerOffsetAndUsesTheSystemClockBefore) {
  SntpResponder server;
  server.offset = 3600.25;
  NetworkClock clock;
  configure(clock, {server.address()});
  clock.start();

  // The responder only answers while the main loop spins, so nothing can have arrived yet.
  EXPECT_FALSE(clock.isSynchronized());
  EXPECT_EQ(clock.offset(), 0.0);
  EXPECT_NEAR(clock.now(), systemSeconds(), 0.05);

  ASSERT_TRUE(testsupport::spinUntil([&] { return clock.isSynchronized(); }));
  EXPECT_EQ(server.requests, 1);
  EXPECT_NEAR(clock.offset(), 3600.25, 0.05);
  EXPECT_NEAR(clock.networkDate(), systemSeconds() + 3600.25, 0.05);
  EXPECT_NEAR(static_cast<double>(clock.nowMs()) / 1000.0, systemSeconds() + 3600.25, 0.05);
}

TEST(NetworkClockPolling, SilentServerLeavesTheSystemClock) {
  SntpResponder server;
  server.offset = 100.0;
  server.behaviour = SntpResponder::Behaviour::Silent;
  NetworkClock clock;
  configure(clock, {server.address()}, 200);
  clock.start();

  ASSERT_TRUE(testsupport::spinUntil([&] { return clock.pollRounds() >= 1; }));
  EXPECT_GE(server.requests, 1);
  EXPECT_FALSE(clock.isSynchronized());
  EXPECT_EQ(clock.offset(), 0.0);
  EXPECT_NEAR(clock.now(), systemSeconds(), 0.05);
}

TEST(NetworkClockPolling, IgnoresBadRepliesAndWaitsForAGoodOne) {
  // The bad server answers at once (lowest delay), so the clock would pick it if it accepted it.
  for (auto bad : {SntpResponder::Behaviour::KissOfDeath, SntpResponder::Behaviour::WrongOriginate,
                   SntpResponder::Behaviour::WrongMode, SntpResponder::Behaviour::Unsynchronised}) {
    SntpResponder liar;
    liar.offset = 500.0;
    liar.behaviour = bad;
    SntpResponder honest;
    honest.offset = -200.0;
    honest.answerAfterMs = 150;
    NetworkClock clock;
    configure(clock, {liar.address(), honest.address()}, 600);
    clock.start();
    ASSERT_TRUE(testsupport::spinUntil([&] { return clock.pollRounds() >= 1; })) << static_cast<int>(bad);
    EXPECT_GE(liar.requests, 1);
    EXPECT_TRUE(clock.isSynchronized()) << static_cast<int>(bad);
    // The tolerance has to cover the honest server's wait: its 150 ms count as round trip and
    // shift the offset by half, to about -199.925.
    EXPECT_NEAR(clock.offset(), -200.0, 0.3) << static_cast<int>(bad);
  }
}

TEST(NetworkClockPolling, PicksTheAnswerWithTheSmallestRoundTrip) {
  // Once the low-delay answer arrives first, once last (its server reports its wait as processing).
  struct Case {
    const char* name;
    int nearWaitMs;
    bool nearWaitIsProcessing;
    int farWaitMs;
  };
  // The near server's delay is close to 0 in both rows. In the second it answers after 400 ms but
  // reports them as processing, so it beats the far server, whose 150 ms all count as round trip.
  // A clock that kept the first answer would end at about 84.075 there.
  const std::vector<Case> cases = {
      {"low delay answers first", 0, false, 300},
      {"low delay answers last", 400, true, 150},
  };
  for (const Case& c : cases) {
    SntpResponder nearServer;
    nearServer.offset = 42.0;
    nearServer.answerAfterMs = c.nearWaitMs;
    nearServer.delayIsProcessing = c.nearWaitIsProcessing;
    SntpResponder farServer;
    farServer.offset = 84.0;
    farServer.answerAfterMs = c.farWaitMs;
    NetworkClock clock;
    configure(clock, {farServer.address(), nearServer.address()});
    clock.start();
    ASSERT_TRUE(testsupport::spinUntil([&] { return clock.pollRounds() >= 1; })) << c.name;
    EXPECT_EQ(nearServer.requests, 1) << c.name;
    EXPECT_EQ(farServer.requests, 1) << c.name;
    EXPECT_NEAR(clock.offset(), 42.0, 0.1) << c.name;
  }
}

TEST(NetworkClockPolling, LaterRoundsUpdateTheOffsetAndSilentRoundsKeepIt) {
  SntpResponder server;
  server.offset = 10.0;
  NetworkClock clock;
  clock.setServers({server.address()});
  clock.setQueryTimeout(150);
  clock.setPollInterval(250);
  clock.start();
  ASSERT_TRUE(testsupport::spinUntil([&] { return clock.isSynchronized(); }));
  EXPECT_NEAR(clock.offset(), 10.0, 0.05);

  server.offset = 20.0;
  ASSERT_TRUE(testsupport::spinUntil([&] { return std::abs(clock.offset() - 20.0) < 0.05; }));

  server.behaviour = SntpResponder::Behaviour::Silent;
  const int rounds = clock.pollRounds();
  // Two more rounds, because the one under way when the server fell silent may already have its
  // answer; the second starts after the change.
  ASSERT_TRUE(testsupport::spinUntil([&] { return clock.pollRounds() >= rounds + 2; }));
  EXPECT_TRUE(clock.isSynchronized());
  EXPECT_NEAR(clock.offset(), 20.0, 0.05);
}

TEST(NetworkClockPolling, RefusedServerDoesNotHoldUpTheRound) {
  quint16 closedPort = 0;
  {
    // Binding and releasing a port yields a number that is most likely unused; the inner scope
    // closes the probe before the clock queries it.
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
    closedPort = probe.localPort();
  }
  SntpResponder server;
  server.offset = -7.5;
  NetworkClock clock;
  // The 20 s timeout is far longer than the wait below, so a round that sat out the refused query
  // would fail the test.
  configure(clock, {QStringLiteral("127.0.0.1:%1").arg(closedPort), server.address()}, 20000);
  clock.start();
  // Well before the query timeout: the refusal ends that server's query.
  ASSERT_TRUE(testsupport::spinUntil([&] { return clock.pollRounds() >= 1; }, 5000));
  EXPECT_NEAR(clock.offset(), -7.5, 0.05);
}

TEST(NetworkClockPolling, StopsCleanlyInTheMiddleOfARound) {
  SntpResponder server;
  server.behaviour = SntpResponder::Behaviour::Silent;
  {
    NetworkClock clock;
    configure(clock, {server.address(), QStringLiteral("127.0.0.1:9")});
    clock.start();
    ASSERT_TRUE(testsupport::spinUntil([&] { return server.requests >= 1; }));
    clock.stop();
    // A round cut short by stop() does not count as completed.
    EXPECT_EQ(clock.pollRounds(), 0);
    clock.start();  // a stopped clock polls again when restarted
    ASSERT_TRUE(testsupport::spinUntil([&] { return server.requests >= 2; }));
  }  // destroyed while its second round is still waiting
}
