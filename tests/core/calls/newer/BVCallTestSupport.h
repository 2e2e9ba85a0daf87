#pragma once
// The newer engine's tests: an emulator with alice and bob signed in on their devices (JWTs
// stored, alice the signed-in account), short timings, and a counter of what an engine reports.
#include <QJsonArray>
#include <QJsonObject>
#include <memory>

#include "ApiTestSupport.h"
#include "TestSupport.h"
#include "core/calls/newer/BVCallClient.h"

namespace bvcalltest {

// What one engine told its owner.
struct Outputs {
  int stateChanges = 0;
  int hangups = 0;
  int videoSwitches = 0;
  int remoteVideoTracks = 0;
  int localVideoTracks = 0;
  QList<bool> lost;
  QList<bool> speaker;
  QList<bool> mic;
  QStringList stats;
  QList<calls::BVCallState> states;
  void attach(calls::BVCallClient& engine);
};

class BVCallTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A short-timed engine: ticks of `tickMs`, retries of a tenth of that.
  static calls::BVCallClient::Timings shortTimings(int tickMs = 40);
  // The signed-in account's JWT as stored.
  QString jwtOf(const QString& account) const { return jwt.value(account); }
  // Requests under the path so far.
  int requestCount(const QString& path) { return int(emulator->requests(path).size()); }
  QJsonObject room(const QString& roomId);
  // alice's invitation of bob through the service API; answers the room id.
  QString openRoom(const QString& offer = QStringLiteral("{\"type\":\"offer\",\"sdp\":\"v=0\"}"));

  QMap<QString, QString> jwt;
};

}  // namespace bvcalltest
