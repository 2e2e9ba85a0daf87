/*
 * Brings up the accounts and process-wide settings an engine test needs, and records what an
 * engine reports. SetUp starts from a fresh keychain, has the emulator issue a JWT per account and
 * stores it with the device id, then shortens the engine's timings; TearDown puts the shared
 * settings back. Tests hook an engine up with Outputs and read the service's side through the room
 * helpers.
 */
#include "BVCallTestSupport.h"
#include "support/account/AccountTestSupport.h"

#include "core/api/AccountSysAPI.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"

namespace bvcalltest {

void Outputs::attach(calls::BVCallClient& engine) {
  // The callbacks keep plain pointers to the engine and to this object, so this object has to stay
  // in place while the engine can still report. What the engine reported before attach is not
  // recorded.
  calls::BVCallClient* e = &engine;
  engine.callStateChanged = [this, e] {
    ++stateChanges;
    states.append(e->callState());
  };
  engine.callDidHangup = [this] { ++hangups; };
  engine.callTypeChangedToVideo = [this] { ++videoSwitches; };
  engine.receiveRemoteVideoTrack = [this](const rtc::VideoTrackPtr& track) { remoteVideoTracks += track ? 1 : 0; };
  engine.receiveLocalVideoTrack = [this](const rtc::VideoTrackPtr& track) { localVideoTracks += track ? 1 : 0; };
  engine.streamingLostUpdated = [this](bool value) { lost.append(value); };
  engine.speakerEnabledChanged = [this](bool value) { speaker.append(value); };
  engine.micEnabledChanged = [this](bool value) { mic.append(value); };
  engine.receiveCallStatsString = [this](const QString& text) { stats.append(text); };
}

void BVCallTest::SetUp() {
  accounttest::freshKeychain();
  apitest::EmulatorTest::SetUp();
  if (HasFatalFailure()) return;
  emulator->addAccount("alice", "alice-login-token", 7, {{"uuid", "alice-device"}});
  emulator->addAccount("bob", "bob-login-token", 8, {{"uuid", "bob-device"}});
  for (const QString& account : {QStringLiteral("alice"), QStringLiteral("bob")}) {
    jwt[account] = emulator->control("issueJwt", {{"name", account}}).toString();
    // Gives "alice-device", the uuid registered above and the one openRoom sends.
    ASSERT_TRUE(AccountPreferenceManager::instance().setUUID(account + "-device", account));
    ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(jwt[account], account));
  }
  LoginManager::instance().setLoginAccountName(QStringLiteral("alice"));
  calls::BVCallClient::setTimingsForTesting(shortTimings());
}

void BVCallTest::TearDown() {
  // Engines made by a test are gone by now; their late completions find nothing.
  testsupport::spinFor(0);
  calls::BVCallClient::setTimingsForTesting({});
  // An empty optional, not a null factory: the null pointer is a setting of its own, which
  // BVCallManagerTest uses.
  calls::BVCallClient::setPeerFactoryForTesting(std::nullopt);
  calls::setBVCallRingToneMaker({});
  LoginManager::instance().setLoginAccountName(QString());
  apitest::EmulatorTest::TearDown();
  AccountPreferenceManager::instance().clearCacheForTesting();
  platform::Keychain::resetForTesting();
}

calls::BVCallClient::Timings BVCallTest::shortTimings(int tickMs) {
  calls::BVCallClient::Timings t;
  t.checkMs = tickMs;
  t.pollMs = tickMs;
  // The added 1 keeps small ticks from dividing down to 0: a tick of 40 gives retries of 5 ms and
  // a ring delay of 11, a tick of 5 gives 1 and 2. Fields not set here keep their defaults.
  t.inviteRetryMs = tickMs / 10 + 1;
  t.acceptRetryMs = tickMs / 10 + 1;
  t.candidateRetryMs = tickMs / 10 + 1;
  t.ringStartDelayMs = tickMs / 4 + 1;
  return t;
}

QJsonObject BVCallTest::room(const QString& roomId) {
  for (const QJsonValue r : emulator->control("bvcall.rooms").toArray())
    if (r["roomId"].toString() == roomId) return r.toObject();
  // An unknown room gives an empty object, whose fields read as empty strings and arrays.
  return {};
}

QString BVCallTest::openRoom(const QString& offer) {
  const apitest::CallResult result = run([&](auto c) {
    api::AccountSysAPI::instance().inviteCall("alice", jwt["alice"], "bob", offer, "alice-device", "audio", true, false,
                                              c);
  });
  const calls::InviteCallResponseModel reply(result.data.object());
  // A refused or malformed reply gives an empty id.
  return reply.data && reply.data->roomId ? *reply.data->roomId : QString();
}

}  // namespace bvcalltest
