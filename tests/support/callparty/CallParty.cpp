// One party of an older-generation call, in a process of its own, for the two-process call
// test: an emulator account stored as the sign-in stores it, the call placed (the REST invite)
// or fetched (the incoming-call query) through the service client, and the call engine built
// from the reply as the call manager builds it. It prints what happens as JSON lines on
// standard output and takes commands, one a line, on standard input:
//   fetch      (callee) ask for the waiting call and build the engine
//   answer     (callee) answer
//   hangup     hang up
//   dropmain   close the main peer connection under the engine: its traffic stops, so the
//              other side's main path goes silent
//   mute, unmute  the call window's microphone switch
//   quit       end the process at once
// Options: the account (--account, --token, --uuid, --user-id), the other party (--peer),
// --role caller|callee, --type video|audio, --deployment (the emulator's settings file), the
// test setting of the watchdogs (--ringing-ms, --connecting-ms, --tick-ms) and --no-media (an
// engine without a media factory, as on a machine without GStreamer).
// Lines printed: {"event": "invited"|"fetched"|"state"|"ice"|"media"|"record"|"closed"|
// "released"|"failed", ...}. The process ends on its own once the engine is released.
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>
#include <cstdio>

#include "NetworkDrain.h"
#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/api/calls/CallSignalCalls.h"
#include "core/calls/SignalInviteResponse.h"
#include "core/calls/older/DNMRRTCClient.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Deployment.h"

namespace {

void print(const QJsonObject& line) {
  std::fputs(QJsonDocument(line).toJson(QJsonDocument::Compact).constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void fail(const QString& why) {
  print({{"event", "failed"}, {"why", why}});
}

QJsonObject figures(const calls::ARDStatsBuilder& builder, const rtc::PeerConnectionPtr& peer) {
  return {
      {"ice", peer ? rtc::toString(peer->iceConnectionState()) : QStringLiteral("none")},
      {"audioRecvBps", builder.audioRecvBitrateTracker.bitrate()},
      {"audioSendBps", builder.audioSendBitrateTracker.bitrate()},
      {"videoRecvBps", builder.videoRecvBitrateTracker.bitrate()},
      {"videoSendBps", builder.videoSendBitrateTracker.bitrate()},
      {"receivePackets", builder.receivePackets.toLongLong()},
      {"audioLevel", builder.audioOutputLevel ? double(*builder.audioOutputLevel) : -1.0},
      {"localCandidateType", builder.localCandidateType()},
  };
}

struct Options {
  QString account, token, uuid, peer, role, type;
  qint64 userId = 0;
  bool noMedia = false;  // no media factory: no peer ever connects
  calls::DNMRRTCClient::Timings timings;
};

class Party : public QObject, public calls::DNMRRTCClientDelegate {
 public:
  explicit Party(Options options) : options_(std::move(options)) {
    calls::DNMRRTCClient::setCallHistoryWriter([](int status, const QString& peer, bool incoming, const QDateTime&,
                                                  const QString& key, int duration, int type, const QString& own) {
      print({{"event", "record"},
             {"status", status},
             {"peer", peer},
             {"incoming", incoming},
             {"key", key},
             {"duration", duration},
             {"callType", type},
             {"account", own}});
    });
    connect(&mediaTick_, &QTimer::timeout, this, [this] { printMedia(); });
  }

  void placeCall() {
    QPointer<Party> self(this);
    api::CallSignalCalls::instance().call_sendCallInviteWithCaller(
        options_.account, options_.peer, options_.type, options_.uuid, options_.token, 0,
        [self](const api::ReplyData& data, const api::HttpResponse& response, const std::optional<platform::Error>&) {
          QMetaObject::invokeMethod(qApp, [self, data, response] {
            if (self) self->build(data, response, 1, "invited");
          });
        });
  }

  void fetchCall() {
    QPointer<Party> self(this);
    api::CallSignalCalls::instance().call_getIncomingCallWithUserName(
        options_.account, options_.token, options_.uuid, 0,
        [self](const api::ReplyData& data, const api::HttpResponse& response, const std::optional<platform::Error>&) {
          QMetaObject::invokeMethod(qApp, [self, data, response] {
            if (self) self->build(data, response, 0, "fetched");
          });
        });
  }

  void command(const QString& line) {
    if (line == QLatin1String("fetch")) {
      fetchCall();
    } else if (line == QLatin1String("quit")) {
      std::_Exit(0);
    } else if (!client_) {
      fail(QStringLiteral("no call for ") + line);
    } else if (line == QLatin1String("answer")) {
      client_->answerCall();
    } else if (line == QLatin1String("hangup")) {
      client_->hangupCall();
    } else if (line == QLatin1String("mute") || line == QLatin1String("unmute")) {
      client_->setMicEnable(line == QLatin1String("unmute"));
    } else if (line == QLatin1String("dropmain")) {
      if (const rtc::PeerConnectionPtr main = client_->mainPeer()) main->close();
    } else {
      fail(QStringLiteral("unknown command ") + line);
    }
  }

  // The call window's side of the engine: only what the test reads.
  void appClientDidReceiveLocalVideoTrack(calls::DNMRRTCClient*, const rtc::VideoTrackPtr&) override {}
  void appClientDidReceiveRemoteVideoTrack(calls::DNMRRTCClient*, const rtc::VideoTrackPtr&) override {}
  void appClientDidCreateLocalCapturer(calls::DNMRRTCClient*, const rtc::CameraVideoCapturerPtr&) override {}
  void appClientDidReceiveOfferWithUserName(calls::DNMRRTCClient*, const QString&) override {}
  void appClientDidGetStatsString(calls::DNMRRTCClient*, const QString&) override {}
  bool answersStatsString() const override { return false; }
  void appClientDidChangeConnectionState(calls::DNMRRTCClient* client, rtc::IceConnectionState state) override {
    print({{"event", "ice"}, {"state", rtc::toString(state)}, {"current", client->currentPeer()}});
  }
  void appClientDidStreamRuningCheckState(calls::DNMRRTCClient*, bool) override {}
  void appClientDidClose(calls::DNMRRTCClient* client, bool isTimeOut) override {
    print({{"event", "closed"}, {"timeout", isTimeOut}, {"state", client->callState}});
    // As the call window does: the engine goes once its end has run.
    mediaTick_.stop();
    client_->deleteLater();
    connect(client_, &QObject::destroyed, qApp, [] {
      print({{"event", "released"}});
      // The quality record is on its way: the process ends once it went out.
      QMetaObject::invokeMethod(
          qApp,
          [] {
            testsupport::drain({testsupport::networkIdle}, 15000);
            QCoreApplication::quit();
          },
          Qt::QueuedConnection);
    });
  }
  void appClientDidCallerJoinRoom(calls::DNMRRTCClient*) override {}
  void appClientCallTypeCahngeFromRemote(calls::DNMRRTCClient*) override {}

 private:
  void build(const api::ReplyData& data, const api::HttpResponse& response, int direction, const char* event) {
    const calls::SignalInviteResponse reply(data.isObject() ? std::optional<QJsonObject>(data.object()) : std::nullopt,
                                            response.statusCode);
    if (reply.code != calls::kReplySuccess || reply.msg.isEmpty()) {
      fail(QStringLiteral("%1: code %2 (HTTP %3)").arg(event).arg(reply.code).arg(response.statusCode));
      QCoreApplication::exit(1);
      return;
    }
    print({{"event", event},
           {"room", reply.msg},
           {"iceServers", reply.iceServers.size()},
           {"iceServers2", reply.iceServers2 ? reply.iceServers2->size() : 0}});
    // "https://<signalling domain>/", with the deployment's port when it is not 443.
    const QString url = api::url::httpsUrl(api::DomainConfig::instance().signalingServerDomain(), "/");
    const QString remote = direction == 1 ? reply.callee : reply.caller;
    const int callType = reply.callType == QLatin1String("video") ? 1 : 0;
    const QList<calls::SignalICEServer> subServers = reply.iceServers2.value_or(QList<calls::SignalICEServer>());
    client_ = options_.noMedia
                  ? new calls::DNMRRTCClient(url, reply.iceServers, reply.msg, options_.account, options_.token, remote,
                                             callType, direction, subServers, nullptr)
                  : new calls::DNMRRTCClient(url, reply.iceServers, reply.msg, options_.account, options_.token, remote,
                                             callType, direction, subServers);
    client_->signalDataKey = reply.signalDataKey;
    if (reply.callTime) client_->startCallTime = QDateTime::fromMSecsSinceEpoch(qint64(*reply.callTime * 1000));
    client_->setDelegate(this, this);
    client_->callStateUpdate = [](qint64 state) { print({{"event", "state"}, {"state", state}}); };
    print({{"event", "state"}, {"state", client_->callState}});
    client_->startConnect();
    mediaTick_.start(options_.timings.tickMs);
  }

  void printMedia() {
    if (!client_) return;
    print({{"event", "media"},
           {"state", client_->callState},
           {"current", client_->currentPeer()},
           {"main", figures(client_->mainStats(), client_->mainPeer())},
           {"sub", figures(client_->subStats(), client_->subPeer())}});
  }

  Options options_;
  QPointer<calls::DNMRRTCClient> client_;
  QTimer mediaTick_;
};

// The session the sign-in leaves: token and device in the keychain, the account current.
bool storeSession(const Options& options) {
  auto& prefs = AccountPreferenceManager::instance();
  return prefs.setAccountKeyChainPassword(options.token, AccountPreferenceManager::kToken, options.account) &&
         prefs.setUUID(options.uuid, options.account) &&
         prefs.setAccountPreference(options.userId, AccountPreferenceManager::kAccountID, options.account) &&
         LoginManager::instance().setLoginAccountName(options.account);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  QCommandLineParser parser;
  const QStringList names{"deployment", "account", "token",      "uuid",          "user-id", "peer",
                          "role",       "type",    "ringing-ms", "connecting-ms", "tick-ms"};
  for (const QString& name : names) parser.addOption(QCommandLineOption(name, name, name));
  parser.addOption(QCommandLineOption("no-media", "no media factory"));
  parser.process(application);
  Options options;
  options.account = parser.value("account");
  options.token = parser.value("token");
  options.uuid = parser.value("uuid");
  options.peer = parser.value("peer");
  options.role = parser.value("role");
  options.type = parser.value("type");
  options.userId = parser.value("user-id").toLongLong();
  if (parser.isSet("ringing-ms")) options.timings.remoteRingingTimeoutMs = parser.value("ringing-ms").toInt();
  if (parser.isSet("connecting-ms")) options.timings.sdpConnectingTimeoutMs = parser.value("connecting-ms").toInt();
  options.noMedia = parser.isSet("no-media");
  if (parser.isSet("tick-ms")) options.timings.tickMs = parser.value("tick-ms").toInt();
  calls::DNMRRTCClient::setTimingsForTesting(options.timings);

  if (!platform::Deployment::overrideConfigurationFile(parser.value("deployment"))) {
    fail(QStringLiteral("no deployment"));
    return 2;
  }
  api::DomainConfig::instance().clearLastDomain();
  api::DomainConfig::instance().updateWebDomain();
  if (!storeSession(options)) {
    fail(QStringLiteral("the session could not be stored"));
    return 2;
  }

  Party party(options);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QByteArray pending;
  QObject::connect(&input, &QSocketNotifier::activated, &party, [&party, &input, &pending] {
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      input.setEnabled(false);  // the test let go of the pipe; the call goes on
      return;
    }
    pending.append(buffer, int(n));
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const QByteArray line = pending.left(end).trimmed();
      pending.remove(0, end + 1);
      if (!line.isEmpty()) party.command(QString::fromUtf8(line));
    }
  });
  if (options.role == QLatin1String("caller")) party.placeCall();
  const int code = application.exec();
  dnmrlog::flushSynchronously();
  std::fflush(stdout);
  return code;
}
