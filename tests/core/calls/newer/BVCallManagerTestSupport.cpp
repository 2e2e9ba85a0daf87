/*
 * Plays the window side of the call manager and prepares the accounts it works with. The manager
 * asks TestHost for a window and gets a TestView, which makes the engine through its own view
 * model. On the engine's hang-up the view lets the engine go and queues its closing on the main
 * queue; that block reports the dismissal, then has the host close the window, which sends a
 * report of its own. The fixture adds its accounts and captures on top of the base SetUp and takes
 * them down before the base TearDown.
 */
#include "BVCallManagerTestSupport.h"
#include "support/account/AccountTestSupport.h"

#include <QCoreApplication>
#include <QFile>

#include "NetworkDrain.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"

namespace bvmanagertest {

TestView::TestView(TestHost& host, calls::BVCallViewSetup s) : setup(std::move(s)), host_(host) {
  // As the program's view: the engine's hang-up lets the engine go and closes the view.
  model.callDidHangup = [this] {
    // Read at the hang-up, not at construction, so a test can clear it on a view that already
    // exists; the engine then stays held and the window open.
    if (!closesOnHangup) return;
    model.releaseCallClient();
    closeView();
  };
}

std::optional<QString> TestView::selfAccountName() const {
  if (setup.selfAccountName.isEmpty()) return std::nullopt;
  return setup.selfAccountName;
}

void TestView::setupCallClient(const QList<calls::TurnServerModel>& turnServers,
                               const std::optional<rtc::SessionDescription>& callerSDP,
                               const std::optional<calls::BVCallRoomInfo>& roomInfo,
                               const std::optional<calls::BVCallAgoraInfo>& agoraRoomInfo) {
  // Without all three an engine is not made and the call is not counted, so clientSetups tells how
  // many set-ups reached the model.
  if (setup.selfAccountName.isEmpty() || setup.jwt.isEmpty() || setup.remoteAccountName.isEmpty()) return;
  ++clientSetups;
  offer = callerSDP;
  model.setupCallClient(setup.selfAccountName, setup.jwt, setup.remoteAccountName, setup.isVideoMode,
                        setup.isOutgoingCall, turnServers, callerSDP, roomInfo, agoraRoomInfo);
}

void TestView::showAnotherCallToastViewWithContact(const std::shared_ptr<Contact>& contact) {
  // A null contact leaves an empty entry, so the list still has one entry per call.
  banners << (contact ? contact->accountName : QString());
}

void TestView::closeView() {
  // The queued block does not keep the view alive: if the view is gone by then, nothing is
  // reported. This needs a view owned by a shared_ptr, as createCallWindow makes it.
  std::weak_ptr<TestView> weak = weak_from_this();
  platform::DispatchQueue::main()->async([weak] {
    const auto self = weak.lock();
    if (!self || self->dismissed_) return;
    // Set before the callbacks run, so closing twice, or closing again from within the dismissal,
    // reports once. The locked self keeps the view alive even if the dismissal drops its last
    // other owner.
    self->dismissed_ = true;
    const auto dismiss = self->setup.callDidDismiss;
    if (dismiss) dismiss();
    // A view that has been replaced leaves the window alone: if a second call's window was made
    // before this block ran, lastView is the second view and its window stays open.
    if (self->host_.lastView.lock() == self) self->host_.closeCallWindow();
  });
}

std::shared_ptr<calls::BVCallView> TestHost::createCallWindow(const calls::BVCallViewSetup& setup) {
  auto view = std::make_shared<TestView>(*this, setup);
  ++windowsMade;
  windowOpen = true;
  peers << setup.remoteAccountName;
  lastView = view;
  windowDidClose = setup.windowDidClose;
  return view;
}

bool TestHost::showCallWindow(const std::shared_ptr<calls::BVCallView>& view) {
  // Refuses when the window was closed between making and showing, or when a newer view has taken
  // its place.
  if (!windowOpen || view != lastView.lock()) return false;
  ++windowsShown;
  return true;
}

void TestHost::closeCallWindow() {
  if (!windowOpen) return;
  // Lowered before the report, so a report that closes the window again returns at the check
  // above. The copy below keeps the callback alive if it makes a new window and so replaces
  // windowDidClose.
  windowOpen = false;
  const auto report = windowDidClose;
  if (report) report();
}

Posted::Posted(const QString& name) {
  token_ = platform::NotificationCenter::defaultCenter().addObserver(name, {}, nullptr,
                                                                     [this](const platform::Notification& n) {
                                                                       std::lock_guard lock(mutex_);
                                                                       posts_ << n.userInfo;
                                                                     });
}

Posted::~Posted() {
  // The observer holds this object's address, so it is removed before the mutex and the list go.
  platform::NotificationCenter::defaultCenter().removeObserver(token_);
}

QList<QVariantMap> Posted::all() const {
  std::lock_guard lock(mutex_);
  return posts_;
}

QStringList Posted::texts(const QString& key) const {
  QStringList found;
  // A post without the key gives an empty string, so positions match those in all(). The loop
  // walks a copy, without holding the lock.
  for (const QVariantMap& post : all()) found << post.value(key).toString();
  return found;
}

void BVCallManagerTest::SetUp() {
  bvcalltest::BVCallTest::SetUp();
  // A fatal assertion in the base SetUp only leaves that function; without this check the lines
  // below would go on with a half-made emulator.
  if (HasFatalFailure()) return;
  emulator->addAccount("carol", "carol-login-token", 9, {{"uuid", "carol-device"}});
  jwt["carol"] = emulator->control("issueJwt", {{"name", "carol"}}).toString();
  ASSERT_TRUE(AccountPreferenceManager::instance().setUUID("carol-device", "carol"));
  ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(jwt["carol"], "carol"));
  DataBaseManager::instance().resetForTesting();
  // The keychain is fresh: a database an earlier test keyed would be locked to this one.
  for (const QString& account : {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol")}) {
    accounttest::removeDatabaseOf(account);
  }
  for (const QString& account : {QStringLiteral("alice"), QStringLiteral("bob")}) {
    // Builds the same token the base SetUp registered with the emulator: "alice" gives
    // "alice-login-token". carol gets none here.
    ASSERT_TRUE(AccountPreferenceManager::instance().setAccountKeyChainPassword(
        account + "-login-token", AccountPreferenceManager::kToken, account));
  }
  // Controllers without a connection and the engine's own durations: the engine's rules are
  // its own tests'; here it only has to exist, ring and end.
  calls::BVCallClient::setPeerFactoryForTesting(rtc::PeerConnectionFactoryPtr());
  // Replaces the short timings of the base SetUp, so it has to come after it.
  calls::BVCallClient::setTimingsForTesting({});
  alerts = std::make_unique<Posted>(foundation::kPopupNormalAlertNotification);
  notes = std::make_unique<Posted>(foundation::kShowInAppNoteViewNotification);
  signInAs(QStringLiteral("alice"));
  manager().setBVCallViewHost(&host);
}

void BVCallManagerTest::TearDown() {
  // Whatever call is left ends, and its view is let go. Calls it left waiting are dropped first:
  // their check would run a second after the view goes, inside the next test.
  if (const auto view = manager().bvCallViewController()) view->bvCallViewModel().checkAnotherCallRoomIds.clear();
  host.userClosesWindow();
  // Still held after the window closed: the dismissal is reported directly, so the manager lets
  // the view go.
  if (manager().bvCallViewController()) manager().handleCallWindowDismissed();
  // The manager outlives the fixture, and host is a member of it.
  manager().setBVCallViewHost(nullptr);
  settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  alerts.reset();
  notes.reset();
  // signInAs fills this list in a process-wide object, so it would carry over into the next test.
  LoginManager::instance().setInAppAccounts(std::nullopt);
  DataBaseManager::instance().resetForTesting();
  bvcalltest::BVCallTest::TearDown();
}

void BVCallManagerTest::signInAs(const QString& account) {
  ASSERT_TRUE(LoginManager::instance().setLoginAccountName(account));
  LoginManager::instance().addAccountNameToInAppAccounts(account);
}

void BVCallManagerTest::addContact(const QString& owner, const QString& name, bool isFriend, bool blocked) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(owner);
  ASSERT_TRUE(queue) << owner.toStdString() << "'s database did not open";
  queue->inDatabase([&](database::Connection& db) {
    auto contact = std::make_shared<Contact>();
    // "bob" becomes "bob display", so a text shows which of the two names it was built from.
    contact->accountName = name;
    contact->displayName = name + QStringLiteral(" display");
    contact->isFriend = isFriend;
    contact->isBlock = blocked;
    ASSERT_TRUE(contact->createWithDB(db));
  });
}

int BVCallManagerTest::messageCount(const QString& owner, const QString& textLike) {
  // Stays -1 if the query gives no row, which keeps a failed query apart from a count of 0. In
  // textLike, % and _ work as wildcards.
  int count = -1;
  DataBaseManager::instance().getDBQueueWithAccountName(owner)->inDatabase([&](database::Connection& db) {
    auto rs = db.executeQuery(QStringLiteral("SELECT COUNT(*) FROM Message WHERE msg LIKE ?"),
                              {QStringLiteral("%") + textLike + QStringLiteral("%")});
    if (rs.next()) count = int(rs.longLongIntForColumn(0));
  });
  return count;
}

QJsonObject BVCallManagerTest::push(const QString& roomId, const QString& callType) {
  // The room id travels as msg; everything else but callType is fixed.
  return {{"type", 5},
          {"payload",
           QJsonObject{{"msg", roomId}, {"callType", callType}, {"startTime", 1700000000000.0}, {"version", 2}}}};
}

bool BVCallManagerTest::settle() {
  return testsupport::drainWithNetwork();
}

}  // namespace bvmanagertest
