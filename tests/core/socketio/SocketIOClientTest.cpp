// The Socket.IO client against the npm socket.io server over HTTPS on loopback: the connect
// parameters the server sees, events and acknowledgements both ways, the server's refusal,
// ping/pong, lost connections coming back, and what the client does while it is not connected.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include "LogCapture.h"
#include "SocketIOTestServer.h"
#include "TestSupport.h"
#include "core/socketio/SocketIOClient.h"

using socketio::SocketIOClient;
using socketio::SocketIOStatus;
using socketio::SocketManager;
using socketio::SocketManagerOptions;
using testsupport::spinUntil;

namespace {

// Runs a SocketManager and its namespace sockets against a live server that the fixture starts,
// and checks both ends of the connection. A test builds a manager, connects a socket and spins
// until the state it needs is reached. It then compares what the client reported, mostly through
// an EventLog, with what the server recorded, which it reads through control(). Faults are
// provoked the same way: control() commands close, cut or freeze the connection while the client
// is watched. Events therefore arrive during the spins, and anything checked without a spin must
// have happened inside the preceding call.
const QString kToken = QStringLiteral("good-token");
// Upper bound for a wait that should succeed. It is far above the timings set here, so a slow
// machine does not fail a test.
constexpr int kWaitMs = 15000;

// The client events of one socket, in order: "name" followed by the data as JSON.
class EventLog {
 public:
  // The handlers hold this, so new entries reach the object that was constructed and not a copy of
  // it.
  EventLog(SocketIOClient* socket, const QStringList& events) {
    for (const QString& event : events) {
      socket->on(event, [this, event](const QJsonArray& data, const socketio::SocketAckEmitter&) {
        // Compact JSON puts name and data on one line with a single space between them. An error
        // event carrying one string becomes: error ["Authentication error"].
        entries_ << event + QLatin1Char(' ') + QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
      });
    }
  }
  QStringList entries() const { return entries_; }
  // The entries that are one of the names, in order.
  QStringList only(const QStringList& names) const {
    // Compares the whole text before the first space, so asking for "reconnect" finds "reconnect
    // [1]" but not "reconnectAttempt [1]". Repeated entries are all kept, which lets callers check
    // counts as well as order.
    QStringList out;
    for (const QString& entry : entries_) {
      if (names.contains(entry.section(QLatin1Char(' '), 0, 0))) out << entry;
    }
    return out;
  }
  // Matches a complete entry, data included; a bare event name finds nothing. Use only() to search
  // by name.
  bool has(const QString& entry) const { return entries_.contains(entry); }
  // Forgets the entries but leaves the handlers registered, so a test can drop the events of its
  // first connection and go on recording.
  void clear() { entries_.clear(); }

 private:
  QStringList entries_;
};

// The events the client raises about itself, as opposed to those the server sends. An unexpected
// error or reconnectAttempt shows up in the log because all of these are recorded together.
const QStringList kClientEvents = {QStringLiteral("connect"),   QStringLiteral("disconnect"),
                                   QStringLiteral("reconnect"), QStringLiteral("reconnectAttempt"),
                                   QStringLiteral("error"),     QStringLiteral("statusChange")};

// GoogleTest builds a new fixture for every test, so each one starts with its own server and empty
// records. The two default numbers are the ping interval and the ping timeout in milliseconds; the
// client gives up on a silent connection after their sum, 300 + 400 = 700 ms.
class SocketIOClientTest : public ::testing::Test {
 protected:
  // Short ping times, so that a silent connection is noticed quickly.
  explicit SocketIOClientTest(sockettest::SocketIOTestServer::Options options = {300, 400}) : server(options) {}

  // A fatal failure here keeps the test body from running, so a server that did not start is
  // reported once with its own explanation instead of as a series of timeouts.
  void SetUp() override { ASSERT_TRUE(server.start()) << server.problem().toStdString(); }

  // Pass relayed for tests that use the "cut" or "freeze" commands, which all connect through the
  // relay address. The short reconnect waits of 100 to 200 ms keep recovery quick, and the
  // server's TLS configuration is needed because its authority is not among the default trusted
  // ones.
  std::unique_ptr<SocketManager> makeManager(const QVariantMap& params, bool relayed = false) {
    SocketManagerOptions options;
    options.connectParams = params;
    options.forcePolling = true;
    options.forceWebsockets = true;
    options.compress = true;
    options.reconnectWaitMs = 100;
    options.reconnectWaitMaxMs = 200;
    options.sslConfiguration = server.sslConfiguration();
    return std::make_unique<SocketManager>(QUrl(relayed ? server.relayUrl() : server.url()), options);
  }

  // Asks the server anew on every call, so the result is a snapshot that can grow between two
  // calls.
  QJsonArray received() { return server.control(QStringLiteral("received")).toArray(); }
  // The events the server received of that name, as {nsp, id, event, args, acked}.
  QJsonArray receivedOf(const QString& event) {
    QJsonArray out;
    for (const QJsonValue& entry : received()) {
      if (entry.toObject().value(QStringLiteral("event")).toString() == event) out.append(entry);
    }
    return out;
  }
  // True as soon as one event of that name is on record, including one from an earlier step. To
  // wait for a repeat, compare the size of receivedOf() or send the "clear" command first.
  bool serverReceived(const QString& event) {
    return spinUntil([&] { return !receivedOf(event).isEmpty(); }, kWaitMs);
  }

  // Being a member, the server is destroyed after the local managers of a test body, so it is
  // still there when they close their connections.
  sockettest::SocketIOTestServer server;
};

TEST_F(SocketIOClientTest, ConnectsWithItsParametersAndExchangesEvents) {
  // Characters that would damage an unescaped query: & splits parameters, # starts the fragment, +
  // can be read as a space, % starts an escape, and é takes more than one byte in UTF-8.
  const QString odd = QStringLiteral("a+b&c=d e/é?#%");
  auto manager = makeManager({{"token", kToken},
                              {"userId", "alice"},
                              {"roomId", "alice-bob"},
                              {"character", 1},
                              {"device", "ios"},
                              {"uuid", "login-uuid"},
                              {"client_ver", "1.2.3"},
                              {"flag", true},
                              {"odd", odd}});
  SocketIOClient* socket = manager->defaultSocket();
  // Asking twice gives the same object, so handlers registered through one pointer are seen
  // through the other.
  EXPECT_EQ(socket, manager->defaultSocket());
  EXPECT_EQ(socket->status(), SocketIOStatus::NotConnected);
  EventLog log(socket, kClientEvents);
  QJsonArray pushed;
  socket->on(QStringLiteral("remoteRtcData"),
             [&](const QJsonArray& data, const socketio::SocketAckEmitter&) { pushed = data; });

  socket->connect();
  ASSERT_TRUE(spinUntil([&] { return socket->status() == SocketIOStatus::Connected; }, kWaitMs));
  // The full list is compared, so it also proves that no error or reconnect event came along. Both
  // status changes precede connect.
  EXPECT_EQ(log.entries(), QStringList({"statusChange [2]", "statusChange [3]", R"(connect ["/"])"}));
  EXPECT_EQ(manager->status(), SocketIOStatus::Connected);
  EXPECT_FALSE(socket->sid().isEmpty());

  const QJsonArray connections = server.control(QStringLiteral("connections")).toArray();
  ASSERT_EQ(connections.size(), 1);
  EXPECT_EQ(connections.at(0).toObject().value("id").toString(), socket->sid());
  const QJsonObject query = connections.at(0).toObject().value("query").toObject();
  // Compares the complete query, so a surplus parameter fails too. A query string has no types,
  // hence the number 1 arrives as "1" and true as "true"; EIO and transport are added by the
  // client itself.
  EXPECT_EQ(query, (QJsonObject{{"EIO", "4"},
                                {"transport", "websocket"},
                                {"token", kToken},
                                {"userId", "alice"},
                                {"roomId", "alice-bob"},
                                {"character", "1"},
                                {"device", "ios"},
                                {"uuid", "login-uuid"},
                                {"client_ver", "1.2.3"},
                                {"flag", "true"},
                                {"odd", odd}}));

  // A data list of objects, each way.
  const QJsonArray items{
      QJsonObject{{"type", "offer"}, {"sdp", "v=0\r\na=x\r\n"}, {"to", "bob"}, {"sn", 1}},
      QJsonObject{{"nested", QJsonObject{{"list", QJsonArray{1, 2.5, true, QJsonValue::Null, "é"}}}}}};
  // The elements of the list become separate arguments after the event name, not one array
  // argument, so the server's args equal items element by element.
  socket->emitEvent(QStringLiteral("sdp"), items);
  ASSERT_TRUE(serverReceived(QStringLiteral("sdp")));
  const QJsonObject sent = receivedOf(QStringLiteral("sdp")).at(0).toObject();
  EXPECT_EQ(sent.value("args").toArray(), items);
  EXPECT_EQ(sent.value("nsp").toString(), "/");
  // A plain emit carries no acknowledgement id, so the server has nothing to answer.
  EXPECT_FALSE(sent.value("acked").toBool());

  EXPECT_EQ(server.control(QStringLiteral("emit"), {{"event", "remoteRtcData"}, {"args", items}}).toInt(), 1);
  ASSERT_TRUE(spinUntil([&] { return !pushed.isEmpty(); }, kWaitMs));
  EXPECT_EQ(pushed, items);

  // Another namespace shares the one connection.
  SocketIOClient* admin = manager->socket(QStringLiteral("/admin"));
  EventLog adminLog(admin, kClientEvents);
  admin->connect();
  // The manager is already connected here; the new socket still has to join its own namespace
  // before it counts as connected.
  ASSERT_TRUE(spinUntil([&] { return admin->status() == SocketIOStatus::Connected; }, kWaitMs));
  EXPECT_TRUE(adminLog.has(R"(connect ["/admin"])"));
  admin->emitEvent(QStringLiteral("inAdmin"), {QJsonObject{{"n", 1}}});
  ASSERT_TRUE(serverReceived(QStringLiteral("inAdmin")));
  EXPECT_EQ(receivedOf(QStringLiteral("inAdmin")).at(0).toObject().value("nsp").toString(), "/admin");
  // Two sockets are connected, yet the server counts one underlying connection.
  EXPECT_EQ(server.control(QStringLiteral("engineClients")).toInt(), 1);

  // Leaving one namespace keeps the connection for the other; leaving both closes it.
  admin->disconnect();
  // Checked without a wait: disconnect() must deliver its event before it returns.
  EXPECT_TRUE(adminLog.has(R"(disconnect ["io client disconnect"])"));
  EXPECT_EQ(socket->status(), SocketIOStatus::Connected);
  socket->disconnect();
  EXPECT_EQ(socket->status(), SocketIOStatus::Disconnected);
  // The client's side is down at once, while the server learns of it over the network, which is
  // why the next check has to wait.
  EXPECT_EQ(manager->status(), SocketIOStatus::Disconnected);
  EXPECT_TRUE(spinUntil([&] { return server.control(QStringLiteral("engineClients")).toInt() == 0; }, kWaitMs));
  const QJsonArray disconnects = server.control(QStringLiteral("disconnects")).toArray();
  ASSERT_EQ(disconnects.size(), 2);
  // The first entry belongs to /admin, which left while the connection stayed open. This reason
  // shows that the server was told of the departure and did not merely lose the transport.
  EXPECT_EQ(disconnects.at(0).toObject().value("reason").toString(), "client namespace disconnect");
}

TEST_F(SocketIOClientTest, AcknowledgementsGoBothWays) {
  auto manager = makeManager({{"token", kToken}});
  SocketIOClient* socket = manager->defaultSocket();
  int answers = 0;
  socket->on(QStringLiteral("question"), [&](const QJsonArray& data, const socketio::SocketAckEmitter& ack) {
    // The list passed to ack becomes the list of answer values. With q = 2 the server gets
    // {"answer": 3} and "second".
    ack({QJsonObject{{"answer", data.at(0).toObject().value("q").toInt() + 1}}, "second"});
    ack({QJsonObject{{"answer", 0}}});  // a second answer is not sent
    // Counts runs of the handler, not answers sent; the server's single answer is checked by its
    // content.
    ++answers;
  });
  socket->connect();
  ASSERT_TRUE(spinUntil([&] { return socket->status() == SocketIOStatus::Connected; }, kWaitMs));

  // The server acknowledges with the data it got.
  std::vector<QJsonArray> done;
  const QJsonArray items{QJsonObject{{"a", 1}}, QJsonObject{{"b", QJsonArray{"x"}}}};
  socket->emitEventWithAck(QStringLiteral("ask"), items, 5000, [&](const QJsonArray& data) { done.push_back(data); });
  ASSERT_TRUE(spinUntil([&] { return !done.empty(); }, kWaitMs));
  // Comparing the whole vector checks the data and also that the callback ran once.
  EXPECT_EQ(done, std::vector<QJsonArray>{items});
  EXPECT_TRUE(receivedOf(QStringLiteral("ask")).at(0).toObject().value("acked").toBool());

  // The client acknowledges the server's event.
  const QJsonValue answer = server.control(QStringLiteral("emitWithAck"),
                                           {{"event", "question"}, {"args", QJsonArray{QJsonObject{{"q", 2}}}}});
  EXPECT_EQ(answer.toArray(), (QJsonArray{QJsonObject{{"answer", 3}}, "second"}));
  EXPECT_EQ(answers, 1);

  // No answer within the time: "NO ACK", once.
  done.clear();
  socket->emitEventWithAck(QStringLiteral("silent"), {QJsonObject{}}, 300,
                           [&](const QJsonArray& data) { done.push_back(data); });
  ASSERT_TRUE(spinUntil([&] { return !done.empty(); }, kWaitMs));
  // A timeout comes through the same callback as a real answer, so the caller tells them apart by
  // the data, the single string "NO ACK".
  EXPECT_EQ(done, std::vector<QJsonArray>{QJsonArray{"NO ACK"}});
  // Shows that the event did arrive and just was not answered. It also leaves one "silent" on
  // record, which the next step counts on.
  ASSERT_TRUE(serverReceived(QStringLiteral("silent")));

  // A wait without a time limit ends with the connection.
  done.clear();
  socket->emitEventWithAck(QStringLiteral("silent"), {}, 0, [&](const QJsonArray& data) { done.push_back(data); });
  // The earlier "silent" would satisfy serverReceived() at once, so this waits for the second one.
  // Otherwise the connection could be dropped before the event got through.
  ASSERT_TRUE(spinUntil([&] { return receivedOf(QStringLiteral("silent")).size() == 2; }, kWaitMs));
  // A limit of 0 means no limit, not an immediate timeout, so the callback is still outstanding
  // here.
  EXPECT_TRUE(done.empty());
  server.control(QStringLiteral("disconnectSockets"));
  ASSERT_TRUE(spinUntil([&] { return !done.empty(); }, kWaitMs));
  EXPECT_EQ(done, std::vector<QJsonArray>{QJsonArray{"NO ACK"}});
}

TEST_F(SocketIOClientTest, TheServersRefusalArrivesAsError) {
  auto manager = makeManager({{"token", "stolen-token"}});
  SocketIOClient* socket = manager->defaultSocket();
  EventLog log(socket, kClientEvents);
  socket->connect();
  ASSERT_TRUE(spinUntil([&] { return log.has(R"(error ["Authentication error"])"); }, kWaitMs));
  // One error, no connect and no retry: unlike a lost connection, a refusal is treated as an
  // answer and the same token is not offered again.
  EXPECT_EQ(log.only({"connect", "error", "reconnectAttempt"}), QStringList{R"(error ["Authentication error"])"});
  EXPECT_EQ(socket->status(), SocketIOStatus::Disconnected);
  // No socket wants the connection any more: it is closed and not tried again.
  EXPECT_EQ(manager->status(), SocketIOStatus::Disconnected);
  EXPECT_TRUE(spinUntil([&] { return server.control(QStringLiteral("engineClients")).toInt() == 0; }, kWaitMs));
}

TEST_F(SocketIOClientTest, PingsKeepTheConnectionAlive) {
  auto manager = makeManager({{"token", kToken}});
  SocketIOClient* socket = manager->defaultSocket();
  EventLog log(socket, kClientEvents);
  socket->connect();
  ASSERT_TRUE(spinUntil([&] { return socket->status() == SocketIOStatus::Connected; }, kWaitMs));
  const QString sid = socket->sid();
  // Ten pings of 300 ms, each well past the 700 ms the client waits for the next.
  ASSERT_TRUE(spinUntil([&] { return server.control(QStringLiteral("pongs")).toInt() >= 10; }, kWaitMs));
  // Ten pings take about 3 seconds, over four times the 700 ms limit, so a client that did not
  // count pings as signs of life would have logged a disconnect by now.
  EXPECT_EQ(log.only({"disconnect", "reconnectAttempt", "error"}), QStringList());
  // An unchanged id rules out a reconnection that the event log might have missed.
  EXPECT_EQ(socket->sid(), sid);
  const QJsonArray connections = server.control(QStringLiteral("connections")).toArray();
  ASSERT_EQ(connections.size(), 1);
  EXPECT_EQ(connections.at(0).toObject().value("id").toString(), sid);
}

// However the connection is lost, the socket comes back on its own and says so.
TEST_F(SocketIOClientTest, ALostConnectionComesBack) {
  // The lose function gets the manager because one case acts on the client; the other three go
  // through the server.
  struct Case {
    const char* name;
    std::function<void(SocketManager&)> lose;
    QStringList reasons;  // the "disconnect" reason, one of these
  };
  // A cut TCP connection may be noticed as an orderly close or as an error, so that case accepts
  // both reasons. A frozen network gives no sign at all, and only the ping timer can discover it.
  const std::vector<Case> cases = {
      {"the server closes the connection",
       [&](SocketManager&) { EXPECT_EQ(server.control(QStringLiteral("closeTransports")).toInt(), 1); },
       {"transport close"}},
      {"the TCP connection is cut",
       [&](SocketManager&) { EXPECT_EQ(server.control(QStringLiteral("cut")).toInt(), 1); },
       {"transport close", "transport error"}},
      {"the network goes silent",
       [&](SocketManager&) { EXPECT_EQ(server.control(QStringLiteral("freeze")).toInt(), 1); },
       {"ping timeout"}},
      {"the manager reconnects", [](SocketManager& manager) { manager.reconnect(); }, {"forced reconnect"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets a new manager, so reconnect counts start from 1 again.
    auto manager = makeManager({{"token", kToken}}, true);
    SocketIOClient* socket = manager->defaultSocket();
    EventLog log(socket, kClientEvents);
    socket->connect();
    ASSERT_TRUE(spinUntil([&] { return socket->status() == SocketIOStatus::Connected; }, kWaitMs));
    const QString firstSid = socket->sid();
    // Drops the events of the first connection; the four entries expected below belong to the loss
    // and the recovery alone.
    log.clear();

    c.lose(*manager);
    // "reconnect" is the last event of a recovery, so once it is logged the other three are there
    // too.
    ASSERT_TRUE(spinUntil([&] { return log.has("reconnect [1]"); }, kWaitMs)) << log.entries().join('\n').toStdString();
    const QStringList seen = log.only({"disconnect", "reconnectAttempt", "connect", "reconnect"});
    ASSERT_EQ(seen.size(), 4) << seen.join('\n').toStdString();
    // Takes the text between the first pair of quotes: disconnect ["ping timeout"] gives ping
    // timeout.
    EXPECT_TRUE(c.reasons.contains(seen.at(0).section(QLatin1Char('"'), 1, 1))) << seen.at(0).toStdString();
    EXPECT_EQ(seen.mid(1), QStringList({"reconnectAttempt [1]", R"(connect ["/"])", "reconnect [1]"}));
    EXPECT_EQ(socket->status(), SocketIOStatus::Connected);
    // The server sees a new socket after a reconnection; the old id is not resumed.
    EXPECT_NE(socket->sid(), firstSid);

    // The new connection carries events again.
    server.control(QStringLiteral("clear"));
    socket->emitEvent(QStringLiteral("afterwards"), {QJsonObject{{"case", c.name}}});
    ASSERT_TRUE(serverReceived(QStringLiteral("afterwards")));
    // The event must arrive under the new id, which proves it travelled over the new connection.
    EXPECT_EQ(receivedOf(QStringLiteral("afterwards")).at(0).toObject().value("id").toString(), socket->sid());
    manager->disconnect();
    // The next case expects its command to affect exactly 1 connection, so this one has to be gone
    // first.
    ASSERT_TRUE(spinUntil([&] { return server.control(QStringLiteral("engineClients")).toInt() == 0; }, kWaitMs));
  }
}

// The server's own disconnect and the manager's disconnect both end the connection for good.
TEST_F(SocketIOClientTest, DisconnectsThatAreNotReconnected) {
  auto manager = makeManager({{"token", kToken}}, true);
  SocketIOClient* socket = manager->defaultSocket();
  EventLog log(socket, kClientEvents);
  socket->connect();
  ASSERT_TRUE(spinUntil([&] { return socket->status() == SocketIOStatus::Connected; }, kWaitMs));

  server.control(QStringLiteral("disconnectSockets"));
  ASSERT_TRUE(spinUntil([&] { return log.has(R"(disconnect ["io server disconnect"])"); }, kWaitMs));
  // Disconnected rather than Connecting: after the server's own disconnect no retry is pending.
  EXPECT_EQ(socket->status(), SocketIOStatus::Disconnected);
  EXPECT_TRUE(spinUntil([&] { return server.control(QStringLiteral("engineClients")).toInt() == 0; }, kWaitMs));

  // Joined again, then the network is cut and the manager is told to stop while it waits to
  // reconnect: it stays down.
  socket->connect();
  // The same socket object can be connected again after a final disconnect, and its handlers still
  // work.
  ASSERT_TRUE(spinUntil([&] { return socket->status() == SocketIOStatus::Connected; }, kWaitMs));
  log.clear();
  server.control(QStringLiteral("cut"));
  ASSERT_TRUE(spinUntil([&] { return !log.only({"disconnect"}).isEmpty(); }, kWaitMs));
  // After a cut the socket waits in Connecting, which is how a pending retry differs from a final
  // disconnect.
  EXPECT_EQ(socket->status(), SocketIOStatus::Connecting);
  manager->disconnect();
  EXPECT_EQ(socket->status(), SocketIOStatus::Disconnected);
  EXPECT_EQ(manager->status(), SocketIOStatus::Disconnected);
  // Many times the longest reconnection delay (200 ms) pass without a new connection.
  EXPECT_FALSE(spinUntil([&] { return server.control(QStringLiteral("engineClients")).toInt() > 0; }, 1500));
  // The server's count alone would miss an attempt that failed on the way; the client's log would
  // show it.
  EXPECT_EQ(log.only({"reconnectAttempt", "connect"}), QStringList());

  // A connected socket's manager disconnect: "io client disconnect", and no reconnection.
  socket->connect();
  ASSERT_TRUE(spinUntil([&] { return socket->status() == SocketIOStatus::Connected; }, kWaitMs));
  log.clear();
  manager->disconnect();
  // As with a socket's own disconnect(), the event is delivered before the call returns.
  EXPECT_EQ(log.only({"disconnect"}), QStringList{R"(disconnect ["io client disconnect"])"});
  EXPECT_TRUE(spinUntil([&] { return server.control(QStringLiteral("engineClients")).toInt() == 0; }, kWaitMs));
  EXPECT_FALSE(spinUntil([&] { return server.control(QStringLiteral("engineClients")).toInt() > 0; }, 1500));
  EXPECT_EQ(socket->status(), SocketIOStatus::Disconnected);
}

TEST_F(SocketIOClientTest, EmitsWhileNotConnectedAreDropped) {
  auto manager = makeManager({{"token", kToken}}, true);
  SocketIOClient* socket = manager->defaultSocket();
  EventLog log(socket, kClientEvents);
  std::vector<QJsonArray> done;
  socket->emitEvent(QStringLiteral("early"), {QJsonObject{}});
  socket->emitEventWithAck(QStringLiteral("earlyAsk"), {}, 5000, [&](const QJsonArray& data) { done.push_back(data); });
  EXPECT_TRUE(done.empty());  // answered from the event loop, not inside the call
  ASSERT_TRUE(spinUntil([&] { return !done.empty(); }, kWaitMs));
  EXPECT_EQ(done, std::vector<QJsonArray>{QJsonArray{"NO ACK"}});

  socket->connect();
  ASSERT_TRUE(spinUntil([&] { return socket->status() == SocketIOStatus::Connected; }, kWaitMs));
  log.clear();
  server.control(QStringLiteral("cut"));
  ASSERT_TRUE(spinUntil([&] { return !log.only({"disconnect"}).isEmpty(); }, kWaitMs));
  // Sent between the loss and the recovery. It must not be kept and delivered on the new
  // connection.
  socket->emitEvent(QStringLiteral("during"), {QJsonObject{}});
  ASSERT_TRUE(spinUntil([&] { return log.has("reconnect [1]"); }, kWaitMs));
  socket->emitEvent(QStringLiteral("after"), {QJsonObject{}});
  // Waiting for the last event first makes the list below conclusive: messages on one connection
  // keep their order, so a queued "early" or "during" would have arrived before it.
  ASSERT_TRUE(serverReceived(QStringLiteral("after")));
  QStringList events;
  for (const QJsonValue& entry : received()) events << entry.toObject().value("event").toString();
  EXPECT_EQ(events, QStringList{"after"});
}

// The connect parameters carry the sign-in token: it never reaches the log, frames or not.
TEST_F(SocketIOClientTest, TheTokenIsNeverLogged) {
  const QString secret = QStringLiteral("good-token");
  // Created before the manager so that the log lines of connecting, where the parameters are used,
  // are captured too.
  testlog::LogCapture capture;
  SocketManagerOptions options;
  options.log = true;
  options.connectParams = {{"token", secret}, {"userId", "alice"}};
  options.sslConfiguration = server.sslConfiguration();
  SocketManager manager(QUrl(server.url()), options);
  SocketIOClient* socket = manager.defaultSocket();
  socket->connect();
  ASSERT_TRUE(spinUntil([&] { return socket->status() == SocketIOStatus::Connected; }, kWaitMs));
  socket->emitEvent(QStringLiteral("hello"), {QJsonObject{{"x", 1}}});
  ASSERT_TRUE(serverReceived(QStringLiteral("hello")));
  manager.disconnect();
  const QString all = capture.lines().join('\n');
  // Proves that logging was on. Without it the two checks that follow would also pass on an empty
  // log.
  EXPECT_TRUE(all.contains(QStringLiteral(R"(["hello",{"x":1}])"))) << all.toStdString();  // frames are logged
  // The token has no characters that need escaping, so a logged URL would contain it in exactly
  // this form.
  EXPECT_FALSE(all.contains(secret)) << all.toStdString();
  // The parameter name must be absent too, so the query as a whole stays out of the log and not
  // just the token's value.
  EXPECT_FALSE(all.contains(QStringLiteral("userId"))) << all.toStdString();
}

}  // namespace

namespace {

// Without the server's authority among the trusted ones the connection fails; it is never
// made anyway. With reconnection off the failure is final.
TEST_F(SocketIOClientTest, AnUntrustedServerIsNotConnectedTo) {
  testlog::LogCapture capture;
  SocketManagerOptions options;
  options.connectParams = {{"token", kToken}};
  options.reconnects = false;
  // The options are filled in by hand because makeManager() would supply the server's TLS
  // configuration, and the connection would then succeed.
  SocketManager manager(QUrl(server.url()), options);
  SocketIOClient* socket = manager.defaultSocket();
  EventLog log(socket, kClientEvents);
  socket->connect();
  ASSERT_TRUE(spinUntil([&] { return !log.only({"error"}).isEmpty(); }, kWaitMs));
  EXPECT_EQ(log.only({"error", "connect", "reconnectAttempt"}), QStringList{R"(error ["transport error"])"});
  EXPECT_EQ(socket->status(), SocketIOStatus::Disconnected);
  EXPECT_EQ(manager.status(), SocketIOStatus::Disconnected);
  // The event says just "transport error"; the TLS cause is found in the log.
  EXPECT_FALSE(capture.lines("socketio TLS error").isEmpty()) << capture.lines().join('\n').toStdString();
  // The handshake fails before any request is sent, so the server has no connection on record and
  // never sees the token.
  EXPECT_EQ(server.control(QStringLiteral("connections")).toArray().size(), 0);
}

}  // namespace

namespace {

// A call that ends in a handler releases its connection there: the manager may be deleted by a
// handler of an event, of "disconnect", or by an acknowledgement callback, and the connection
// closes.
TEST_F(SocketIOClientTest, AHandlerMayDeleteTheManager) {
  // The arrange function registers release as a handler and then provokes the call that runs it.
  struct Case {
    const char* name;
    std::function<void(SocketIOClient*, const std::function<void()>&)> arrange;
  };
  const std::vector<Case> cases = {
      {"an event",
       [&](SocketIOClient* socket, const std::function<void()>& release) {
         // Captures release by value: the parameter refers to a temporary that is gone once
         // arrange returns, while the handler runs later, from the event loop.
         socket->on("bye", [release](const QJsonArray&, const socketio::SocketAckEmitter&) { release(); });
         server.control(QStringLiteral("emit"), {{"event", "bye"}, {"args", QJsonArray{QJsonObject{}}}});
       }},
      {"the disconnect",
       [&](SocketIOClient* socket, const std::function<void()>& release) {
         socket->on("disconnect", [release](const QJsonArray&, const socketio::SocketAckEmitter&) { release(); });
         server.control(QStringLiteral("disconnectSockets"));
       }},
      {"an acknowledgement",
       [&](SocketIOClient* socket, const std::function<void()>& release) {
         socket->emitEventWithAck("ask", {QJsonObject{}}, 5000, [release](const QJsonArray&) { release(); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SocketManager> manager = makeManager({{"token", kToken}});
    SocketIOClient* socket = manager->defaultSocket();
    socket->connect();
    ASSERT_TRUE(spinUntil([&] { return socket->status() == SocketIOStatus::Connected; }, kWaitMs));
    // Destroys the manager while its own code is still on the call stack, so that code may not
    // touch the manager or its sockets after the handler returns. The socket pointer is not used
    // past this line.
    c.arrange(socket, [&manager] { manager.reset(); });
    // reset() clears the pointer before it deletes the object, so null shows that the handler ran;
    // the wait after it shows that the connection was closed as well.
    ASSERT_TRUE(spinUntil([&] { return manager == nullptr; }, kWaitMs));
    EXPECT_TRUE(spinUntil([&] { return server.control(QStringLiteral("engineClients")).toInt() == 0; }, kWaitMs));
  }
}

// A socket deleted on its own leaves the connection; the manager goes on without it.
TEST_F(SocketIOClientTest, ADeletedSocketLeavesItsManager) {
  auto manager = makeManager({{"token", kToken}});
  SocketIOClient* admin = manager->socket(QStringLiteral("/admin"));
  admin->connect();
  ASSERT_TRUE(spinUntil([&] { return admin->status() == SocketIOStatus::Connected; }, kWaitMs));
  delete admin;
  // /admin was the one namespace joined, so deleting its socket leaves nobody using the connection
  // and the manager closes it, just as disconnect() would.
  EXPECT_EQ(manager->status(), SocketIOStatus::Disconnected);
  EXPECT_TRUE(spinUntil([&] { return server.control(QStringLiteral("engineClients")).toInt() == 0; }, kWaitMs));
  // The manager must have forgotten the deleted socket; handing out the old pointer here would be
  // a use after free.
  SocketIOClient* again = manager->socket(QStringLiteral("/admin"));
  again->connect();
  EXPECT_TRUE(spinUntil([&] { return again->status() == SocketIOStatus::Connected; }, kWaitMs));
}

}  // namespace
