// The system-call stand-ins: the manager stays unavailable, the audio-route state keeps only the
// speaker switch, and the caller name for a system call display.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "RecordTestSupport.h"
#include "core/calls/AudioHelper.h"
#include "core/calls/CallKitManager.h"
#include "core/calls/DNMRAudioSessionManager.h"
#include "core/calls/PhoneRecord.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"

using calls::CallKitManager;
using calls::DNMRAudioSessionManager;

// The stand-ins of the system's call manager and audio routes: nothing is available and no
// completion is called; only the speaker switch is kept.
TEST(SystemCallTest, TheStandInsCallNothingBackAndKeepOnlyTheSpeakerSwitch) {
  testlog::LogCapture log;
  CallKitManager& manager = CallKitManager::instance();
  EXPECT_EQ(&manager, &CallKitManager::instance());
  EXPECT_FALSE(CallKitManager::isCallKitAvailable());
  int called = 0;
  const auto count = [&called](const QVariant&) { ++called; };
  const QUuid uuid = QUuid::createUuid();
  manager.startCallWithUserAccountName("bob", nullptr, uuid);
  manager.startCallWithUserAccountName("bob", 1, uuid);
  manager.startCallWithHandleValue("bob", "Bob", 0, uuid);
  manager.endCallWithUUID(uuid, count);
  manager.reportIncomingCallWithUserAccountName(
      "bob", nullptr, uuid, [&called] { ++called; }, count);
  manager.reportIncomingCall("bob", uuid, true, count);
  manager.reportIncomingCallWithHandleValue("bob", "Bob", 1, uuid, count);
  manager.updateCallWithUUIDConnectingAtDate(uuid, 1.0);
  manager.updateCallWithUUIDConnectedAtDate(uuid, 2.0);
  EXPECT_EQ(called, 0);
  EXPECT_FALSE(CallKitManager::isCallKitAvailable());
  EXPECT_FALSE(CallKitManager::configuration().isValid());
  EXPECT_FALSE(CallKitManager::transactionWithActions({1}).isValid());
  EXPECT_FALSE(CallKitManager::checkIsInChina());
  EXPECT_FALSE(calls::AudioHelper::speakerAudioDevice());
  EXPECT_FALSE(calls::AudioHelper::bluetoothRoutes());

  DNMRAudioSessionManager& session = DNMRAudioSessionManager::instance();
  session.setSpeakerEnabled(true);
  EXPECT_TRUE(session.speakerEnabled());
  EXPECT_TRUE(log.waitFor("setSpeakerEnabled 1"));
  session.setSpeakerEnabled(false);
  EXPECT_FALSE(session.speakerEnabled());
  session.setBluetoothEnabled(true);
  EXPECT_FALSE(session.bluetoothEnabled());
  session.setBluetoothAvailable(true);
  EXPECT_TRUE(session.bluetoothAvailable());
  session.setBluetoothAvailable(false);
  EXPECT_TRUE(session.allowSpeaker());
  EXPECT_TRUE(session.canRecord());
}

class CallerNameTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    if (HasFatalFailure()) return;
    BundleEx::setLanguage("en");
    ASSERT_TRUE(LoginManager::instance().setLoginDisplayName("Alice A"));
    inDB([](database::Connection& db) { ASSERT_TRUE(Contact::autoAddContact("bob", 8, "Bob B", "", "", db)); });
  }
  void TearDown() override {
    LoginManager::instance().setInAppAccounts(std::nullopt);
    recordtest::SignedInTest::TearDown();
  }
};

TEST_F(CallerNameTest, NameOfTheContactAndTheAccountAnswering) {
  const CallKitManager& manager = CallKitManager::instance();
  LoginManager::instance().setInAppAccounts(QStringList{accountName});
  EXPECT_EQ(manager.getLocalizerdCallerName("bob", true), "Bob B");
  EXPECT_EQ(manager.getLocalizerdCallerName("carol", true), "carol");  // no contact

  LoginManager::instance().setInAppAccounts(QStringList{accountName, "other"});
  EXPECT_EQ(manager.getLocalizerdCallerName("bob", false), "Bob B");
  EXPECT_EQ(manager.getLocalizerdCallerName("bob", true), "Bob B - Answer as Alice A");
  EXPECT_EQ(manager.getLocalizerdCallerName("carol", true), "carol - Answer as Alice A");
}

// The quality record's account is the signed-in one; without a stored id or token they read
// as -1 and "".
TEST_F(CallerNameTest, QualityRecordAccountIsTheSignedInOne) {
  const calls::PhoneRecordAccount account = calls::PhoneRecordAccount::signedIn();
  EXPECT_EQ(account.userName, accountName);
  EXPECT_EQ(account.userId, -1);
  EXPECT_EQ(account.token, "");
  EXPECT_EQ(account.secondsFromGMT, calls::systemSecondsFromGMT());
}
