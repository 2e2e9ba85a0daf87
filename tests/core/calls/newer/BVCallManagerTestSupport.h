#pragma once
// The call manager's newer generation under test: a window host and view that behave as the
// program's (the view makes the engine through a real view model, closes itself on the engine's
// hang-up, reports its dismissal and then closes its window), alice and bob (and carol) with
// their JWTs and databases, and captures of the pop-ups and in-app notes posted.
#include <QJsonObject>
#include <memory>
#include <mutex>

#include "BVCallTestSupport.h"
#include "core/calls/SignalManager.h"
#include "core/calls/newer/BVCallView.h"
#include "core/calls/newer/BVCallViewModel.h"
#include "platform/NotificationCenter.h"

namespace bvmanagertest {

class TestHost;

class TestView : public calls::BVCallView, public std::enable_shared_from_this<TestView> {
 public:
  TestView(TestHost& host, calls::BVCallViewSetup setup);
  std::optional<QString> selfAccountName() const override;
  calls::BVCallViewModel& bvCallViewModel() override { return model; }
  void setupCallClient(const QList<calls::TurnServerModel>& turnServers,
                       const std::optional<rtc::SessionDescription>& callerSDP,
                       const std::optional<calls::BVCallRoomInfo>& roomInfo,
                       const std::optional<calls::BVCallAgoraInfo>& agoraRoomInfo) override;
  void showAnotherCallToastViewWithContact(const std::shared_ptr<Contact>& contact) override;
  void closeView() override;

  calls::BVCallViewSetup setup;
  calls::BVCallViewModel model;
  int clientSetups = 0;
  std::optional<rtc::SessionDescription> offer;  // as the manager handed it
  QStringList banners;                           // account names of the banners' contacts
  // The view closes itself when its engine hangs up, as the program's view does.
  bool closesOnHangup = true;

 private:
  TestHost& host_;
  bool dismissed_ = false;
};

class TestHost : public calls::BVCallViewHost {
 public:
  std::shared_ptr<calls::BVCallView> createCallWindow(const calls::BVCallViewSetup& setup) override;
  bool showCallWindow(const std::shared_ptr<calls::BVCallView>& view) override;
  void closeCallWindow() override;
  // The user's close button.
  void userClosesWindow() { closeCallWindow(); }

  bool windowOpen = false;
  int windowsMade = 0;
  int windowsShown = 0;
  QStringList peers;                 // remote account of every window made
  std::weak_ptr<TestView> lastView;  // the manager holds the view, the host does not
  std::function<void()> windowDidClose;
};

// Posted notifications of one name, with their userInfo (any thread).
class Posted {
 public:
  explicit Posted(const QString& name);
  ~Posted();
  QList<QVariantMap> all() const;
  QStringList texts(const QString& key = QStringLiteral("msg")) const;

 private:
  mutable std::mutex mutex_;
  QList<QVariantMap> posts_;
  platform::NotificationCenter::ObserverToken token_ = 0;
};

class BVCallManagerTest : public bvcalltest::BVCallTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  static calls::SignalManager& manager() { return calls::SignalManager::instance(); }
  // Signs `account` in (its JWT, its database, the app's accounts).
  void signInAs(const QString& account);
  void addContact(const QString& owner, const QString& name, bool isFriend, bool blocked = false);
  // The rows of the owner's messages.
  int messageCount(const QString& owner, const QString& textLike);
  // The user web socket's announcement of a room as the servicer hands it on.
  static QJsonObject push(const QString& roomId, const QString& callType = QStringLiteral("audio"));
  // The newer view the manager holds, as the test's view.
  std::shared_ptr<TestView> view() const {
    return std::static_pointer_cast<TestView>(manager().bvCallViewController());
  }
  // Waits until nothing the test started is running: network, queues and deferred work.
  static bool settle();

  TestHost host;
  std::unique_ptr<Posted> alerts;
  std::unique_ptr<Posted> notes;
};

}  // namespace bvmanagertest
