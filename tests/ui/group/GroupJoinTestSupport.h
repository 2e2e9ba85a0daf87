#pragma once
// Fixture of the self-destruct and join bar tests: the group view fixture with a view that
// records its alerts and toasts, the service calls of the join bar and the favourite recorded,
// and (when a test asks) the account's receive servicer running alone.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <mutex>

#include "GroupViewTestSupport.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"

namespace grouptest {

class RecordingGroupView : public GroupIMViewController {
 public:
  using GroupIMViewController::showAlert;
  void showAlert(const QString& message) override { alerts << message; }
  void showToast(const QString& text, const QString& iconType) override { toasts << text; }
  QStringList alerts;
  QStringList toasts;
};

class GroupJoinTest : public GroupViewTest {
 protected:
  void TearDown() override {
    if (receiveServicerStarted_) {
      auto& system = DNMRIMSystem::defaultIMSystem();
      system.clearWithAccountName(accountName);
      system.registerServicerFactory(kind(DNMRIMSystem::kMessageReceiveServicer), {});
      system.registerServicerFactory(kind(DNMRIMSystem::kIMWebServicer),
                                     [] { return std::make_shared<DNMRIMWebServicer>(); });
      system.registerServicerFactory(kind(DNMRIMSystem::kSocketServicer),
                                     [] { return std::make_shared<BVSocketServicer>(); });
    }
    GroupIMViewController::setJoinCallsForTesting({});
    GroupViewTest::TearDown();
  }

  RecordingGroupView& makeRecordingView(QSize size = QSize(700, 600)) {
    auto recording = std::make_unique<RecordingGroupView>();
    RecordingGroupView& ref = *recording;
    view = std::move(recording);
    view->roomInfo_ = group();
    view->resize(size);
    return ref;
  }

  // A member entry of the member list JSON; position 9 is an administrator.
  static QJsonObject member(const QString& user, const QString& display, int position = 0) {
    return QJsonObject{{QStringLiteral("userName"), user},
                       {QStringLiteral("displayName"), display},
                       {QStringLiteral("position"), position}};
  }
  static QString memberJSON(const QJsonArray& members) {
    return QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact));
  }
  // Rewrites columns of the stored group row.
  void updateGroup(const QString& assignments, const QVariantList& values = {}) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("UPDATE GroupInfo SET %1 WHERE id = %2").arg(assignments).arg(kGroupId), values));
    });
  }

  // The service calls, recorded: which operation ran with which group, answered by `result`.
  struct Recorded {
    QString operation;
    GroupInfoPtr group;
  };
  std::vector<Recorded> recorded;
  qint64 membershipResult = 1;
  void recordJoinCalls() {
    GroupIMViewController::JoinCalls calls;
    const auto make = [this](const char* name) {
      return [this, name](const GroupInfoPtr& group, std::function<void(qint64)> done) {
        recorded.push_back({QString::fromLatin1(name), group});
        const qint64 result = membershipResult;
        // As the manager does: the answer comes later, from elsewhere.
        platform::DispatchQueue::global()->async([done, result] { done(result); });
      };
    };
    calls.acceptGroup = make("accept");
    calls.selfLeaveGroup = make("leave");
    calls.blockGroup = make("block");
    GroupIMViewController::setJoinCallsForTesting(calls);
  }

  // The account's engine with only a receive servicer (no network servicers).
  std::shared_ptr<DNMRIMMessageReceiveServicer> startReceiveServicer() {
    auto& system = DNMRIMSystem::defaultIMSystem();
    system.registerServicerFactory(kind(DNMRIMSystem::kIMWebServicer), {});
    system.registerServicerFactory(kind(DNMRIMSystem::kSocketServicer), {});
    system.registerServicerFactory(kind(DNMRIMSystem::kMessageReceiveServicer),
                                   [] { return std::make_shared<DNMRIMMessageReceiveServicer>(); });
    system.startWithAccountName(accountName);
    receiveServicerStarted_ = true;
    return DNMRIMMessageReceiveServicer::forAccount(accountName);
  }

 private:
  static QString kind(const char* name) { return QString::fromLatin1(name); }
  bool receiveServicerStarted_ = false;
};

}  // namespace grouptest
