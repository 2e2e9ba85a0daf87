/*
 * Opens one relay-only connection per testable TURN record and collects the records whose
 * connection yields a candidate. The constructor creates the connections, startTest() makes the
 * offers that set off gathering, and each candidate runs through didGenerateIceCandidate() into
 * checkFinishAndReturnCallBack(). That method, also called by the time limit, reports the result
 * and then calls stopTest(), which drops the connections and the callback, so an object serves for
 * one test.
 */
#include "core/calls/TurnSpeedUtil.h"

#include "core/calls/BVRTCUtil.h"
#include "core/crypto/Digest.h"
#include "platform/Deployment.h"
#include "platform/DispatchQueue.h"

#include <chrono>

namespace calls {

namespace {

// Rows {"ip", "host"}: a TLS relay's address and its host name.
constexpr auto kServerNamesSetting = "turnServerNames";

rtc::MediaConstraints testConstraints() {
  rtc::MediaConstraints constraints;
  constraints.optional = {
      {QStringLiteral("DtlsSrtpKeyAgreement"), QStringLiteral("true")},
      {QString::fromLatin1(rtc::kOfferToReceiveAudio), QStringLiteral("true")},
      {QString::fromLatin1(rtc::kOfferToReceiveVideo), QStringLiteral("false")},
      {QString::fromLatin1(rtc::kIceRestart), QStringLiteral("true")},
  };
  return constraints;
}

// User name and password are tested for null and not for emptiness, so a record with an empty but
// set text is still tested.
bool isTestable(const SignalICEServer& server) {
  return !server.url.isEmpty() && !server.username.isNull() && !server.password.isNull() &&
         server.url.startsWith(QLatin1String("turn:"));
}

rtc::Configuration testConfiguration(const SignalICEServer& server) {
  rtc::Configuration configuration;
  rtc::IceServer entry;
  entry.urls = {server.url};
  entry.username = server.username;
  entry.credential = server.password;
  configuration.iceServers = {entry};
  // With relay as the only policy, host and reflexive candidates do not appear, so a candidate
  // here proves that the TURN server answered.
  configuration.iceTransportPolicy = rtc::IceTransportPolicy::Relay;
  configuration.unifiedPlan = true;
  configuration.allNetworks = true;
  configuration.gatherContinually = true;
  configuration.tcpCandidates = false;
  configuration.bundlePolicy = rtc::BundlePolicy::MaxBundle;
  configuration.rtcpMuxPolicy = rtc::RtcpMuxPolicy::Require;
  return configuration;
}

}  // namespace

std::shared_ptr<TurnSpeedUtil> TurnSpeedUtil::initWithIceServers(const QList<SignalICEServer>& iceServers, int timeout,
                                                                 bool onlyGetFirst, ResultCallBack testResultCallBack) {
  // The constructor must be public for make_shared, but Passkey is private, so outside code has to
  // come through here. Shared ownership is required because startTest() calls shared_from_this().
  return std::make_shared<TurnSpeedUtil>(Passkey{}, iceServers, timeout, onlyGetFirst, std::move(testResultCallBack));
}

TurnSpeedUtil::TurnSpeedUtil(Passkey, const QList<SignalICEServer>& iceServers, int timeout, bool onlyGetFirst,
                             ResultCallBack testResultCallBack)
    : onlyGetFirst(onlyGetFirst),
      timeout(timeout),
      testIceServerList(iceServers),
      resultCallBack_(std::move(testResultCallBack)) {
  createPeerConnectionWithICEServer(iceServers);
}

// The connections hold this object as a plain observer pointer, so it is detached before they
// close and outlive it.
TurnSpeedUtil::~TurnSpeedUtil() {
  for (const Tested& entry : tested_) {
    if (!entry.connection) continue;
    entry.connection->setObserver(nullptr);
    entry.connection->close();
  }
}

void TurnSpeedUtil::createPeerConnectionWithICEServer(const QList<SignalICEServer>& iceServers) {
  factory = rtc::PeerConnectionFactory::create();
  for (qsizetype i = 0; i < iceServers.size(); ++i) {
    if (!isTestable(iceServers[i])) continue;
    Tested entry;
    entry.index = i;
    // A record whose connection could not be made is still appended and counted. It can never
    // answer, so a test that waits for all of them then ends at the time limit.
    if (factory)
      entry.connection = factory->createPeerConnection(testConfiguration(iceServers[i]), testConstraints(), this);
    tested_.append(entry);
  }
}

void TurnSpeedUtil::startTest() {
  if (testing) return;
  testing = true;
  const std::weak_ptr<TurnSpeedUtil> weak = weak_from_this();
  for (const Tested& entry : tested_) {
    if (!entry.connection) continue;
    // The callback holds the connection weakly, so a pending offer does not keep it alive after
    // stopTest() released it; lock() then gives null and nothing is set.
    const std::weak_ptr<rtc::PeerConnection> connection = entry.connection;
    entry.connection->createOffer(testConstraints(), [connection](const std::optional<rtc::SessionDescription>& sdp,
                                                                  const std::optional<rtc::RtcError>&) {
      // Setting the offer starts relay gathering; a failed offer leaves the limit to end it.
      const rtc::PeerConnectionPtr open = connection.lock();
      if (open && sdp) open->setLocalDescription(*sdp, [](const std::optional<rtc::RtcError>&) {});
    });
  }
  // The limit keeps the test alive until it runs, so an owner may let go of a running test.
  std::shared_ptr<TurnSpeedUtil> self = shared_from_this();
  // If the test finished earlier, this call still runs but finds testing false and returns without
  // a second report.
  platform::DispatchQueue::main()->after(std::chrono::seconds(timeout),
                                         [self] { self->checkFinishAndReturnCallBack(true); });
}

// Ends the test without reporting, so an owner that calls it early gets no callback. The entries
// stay in tested_ with null connections: testedCount() keeps its value, hasPeerConnection() turns
// false, and a second call finds nothing to close.
void TurnSpeedUtil::stopTest() {
  QList<rtc::PeerConnectionPtr> closed;
  for (Tested& entry : tested_) {
    if (!entry.connection) continue;
    entry.connection->close();
    entry.connection->setObserver(nullptr);
    closed.append(std::move(entry.connection));
  }
  // A candidate event of one of them may be running now: release them after it returns.
  if (!closed.isEmpty()) platform::DispatchQueue::main()->async([closed] {});
  // Clearing the callback also frees whatever it captured, such as a reference back to the owner.
  resultCallBack_ = nullptr;
  testing = false;
}

void TurnSpeedUtil::onIceCandidate(rtc::PeerConnection* connection, const rtc::IceCandidate& candidate) {
  for (const Tested& entry : tested_) {
    // Matches by pointer; a connection that stopTest() already moved out of tested_ matches no
    // entry, so its late candidate is ignored.
    if (entry.connection.get() != connection) continue;
    // A connection has one server, so its candidates are that server's when the layer does not say.
    didGenerateIceCandidate(candidate.serverUrl.isEmpty() ? testIceServerList[entry.index].url : candidate.serverUrl);
    return;
  }
}

void TurnSpeedUtil::didGenerateIceCandidate(const QString& serverUrl) {
  if (!serverUrl.isEmpty()) {
    const QString key = getDomainFromIP(serverUrl);
    // Only tested records can have produced a candidate.
    for (const Tested& entry : tested_) {
      const QString& url = testIceServerList[entry.index].url;
      // The key may be shorter than the record's URL or contain it, so the match holds with extra
      // text on either side: key "turn:relay" fits the record "turn:relay:3478", and the reverse
      // fits too.
      if (!url.startsWith(key) && !key.contains(url)) continue;
      // Further candidates from a record already counted do not add it again. When two records
      // share a URL, the search goes on to the second one.
      if (answered_.contains(entry.index)) continue;
      answered_.append(entry.index);
      succesList.append(testIceServerList[entry.index]);
      break;
    }
  }
  checkFinishAndReturnCallBack(false);
}

// With onlyGetFirst one answer is enough; otherwise 3 tested records need 3 answers. With no
// testable record no candidate arrives, so the report comes from the time limit, with an empty
// list.
void TurnSpeedUtil::checkFinishAndReturnCallBack(bool timedOut) {
  // Compared with the records actually tested: waiting for untestable ones would always time out.
  const bool finished = onlyGetFirst ? !succesList.isEmpty() : succesList.size() == tested_.size();
  if (!timedOut && !finished) return;
  if (!testing) return;
  // The owner may let go of the test in its callback.
  const std::shared_ptr<TurnSpeedUtil> keep = weak_from_this().lock();
  if (resultCallBack_) {
    // Calls a copy, because the owner may call stopTest() from inside the callback, which clears
    // resultCallBack_ while it would still be running.
    const ResultCallBack callBack = resultCallBack_;
    callBack(succesList, {}, timedOut);
  }
  stopTest();
}

// Only the scheme and host survive a match: "turns:" + ip + ":443" becomes "turns:" + host,
// without the port. Rows with an empty address are skipped, since an empty prefix would match each
// "turns:" URL.
QString TurnSpeedUtil::getDomainFromIP(const QString& url) {
  const QVariantList rows = platform::Deployment::objectForKey(QString::fromLatin1(kServerNamesSetting)).toList();
  for (const QVariant& row : rows) {
    const QVariantMap map = row.toMap();
    const QString address = map.value(QStringLiteral("ip")).toString();
    if (address.isEmpty()) continue;
    if (url.startsWith(QStringLiteral("turns:") + address)) {
      return QStringLiteral("turns:") + map.value(QStringLiteral("host")).toString();
    }
  }
  return url;
}

// "turn:relay:3478" splits into three parts and "relay" is hashed; "turn:relay" has two and gives
// the empty text.
QString TurnSpeedUtil::getSha1ValueFromIP(const QString& url) {
  const QStringList parts = url.split(QLatin1Char(':'));
  if (parts.size() < 3) return QString(QLatin1String(""));
  return crypto::sha1(parts[1]);
}

QString TurnSpeedUtil::getRTCIceGatheringState(int state) {
  return BVRTCUtil::getRTCIceGatheringState(state);
}

}  // namespace calls
