#pragma once
// Which TURN servers of a list give this machine a relay address, in the order they answer.
// Each tested server gets a relay-only connection of its own: webrtcbin does not say which of
// several TURN servers produced a candidate, while a connection with one server can only have
// it from that one. The test ends when the first (or every tested) server answered, or at the
// time limit, and reports once on the main thread.
//
// Only "turn:" records with a user name and password are tested; the others stay in the list
// but are not waited for.
#include "core/calls/SignalInviteResponse.h"
#include "core/rtc/PeerConnection.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace calls {

class TurnSpeedUtil : public std::enable_shared_from_this<TurnSpeedUtil>, private rtc::PeerConnectionObserver {
  struct Passkey {};

 public:
  // Good servers in answer order, a second list that is always empty, and whether the time
  // limit ended the test.
  using ResultCallBack =
      std::function<void(const QList<SignalICEServer>&, const QList<SignalICEServer>&, bool timedOut)>;

  // The test's connections already exist. The limit is in whole seconds. Held by a shared
  // pointer: a running test keeps itself alive until its time limit.
  static std::shared_ptr<TurnSpeedUtil> initWithIceServers(const QList<SignalICEServer>& iceServers, int timeout,
                                                           bool onlyGetFirst, ResultCallBack testResultCallBack);
  TurnSpeedUtil(Passkey, const QList<SignalICEServer>& iceServers, int timeout, bool onlyGetFirst,
                ResultCallBack testResultCallBack);
  ~TurnSpeedUtil() override;

  bool testing = false;
  bool onlyGetFirst = false;
  int timeout = 0;
  rtc::PeerConnectionFactoryPtr factory;
  QList<SignalICEServer> testIceServerList;  // every record given
  QList<SignalICEServer> succesList;         // the ones that answered, in order

  void startTest();
  void stopTest();
  void checkFinishAndReturnCallBack(bool timedOut);

  // The number of records the test waits for (usable "turn:" records).
  qsizetype testedCount() const { return tested_.size(); }
  // Whether the test still has open connections.
  bool hasPeerConnection() const { return !tested_.isEmpty() && tested_.first().connection; }

  // The host-name form of a "turns:" relay URL from the deployment's table, or the text itself.
  static QString getDomainFromIP(const QString& url);
  // The SHA-1 hex of the URL's host part; empty for fewer than three ":"-separated parts.
  static QString getSha1ValueFromIP(const QString& url);
  static QString getRTCIceGatheringState(int state);

 private:
  struct Tested {
    qsizetype index = 0;  // in testIceServerList
    rtc::PeerConnectionPtr connection;
  };

  void createPeerConnectionWithICEServer(const QList<SignalICEServer>& iceServers);
  void onIceCandidate(rtc::PeerConnection* connection, const rtc::IceCandidate& candidate) override;
  void didGenerateIceCandidate(const QString& serverUrl);

  QList<Tested> tested_;
  QList<qsizetype> answered_;  // indexes in testIceServerList, so a record is added once
  ResultCallBack resultCallBack_;
};

}  // namespace calls
