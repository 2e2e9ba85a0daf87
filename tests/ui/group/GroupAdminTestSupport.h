/*
 * Lets a test run an admin action against a real group and view while the service is replaced by
 * closures. The usual path is addGroupWithPositions(), recordCalls(), shownView(), then an action
 * through admin(), settle(), and a look at recorded() or the view's alerts. The closures note
 * their arguments and answer from a background queue with the values in errorCode, replyStatus and
 * published. Those are read when the call is made, so they have to be set before the action
 * starts.
 */
#pragma once
// Fixture of the admin action tests: the group view fixture with positions in the member list, a
// view that records its alerts, and the service calls of the admin actions recorded and answered
// on a background queue, as the service's answers arrive.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <mutex>

#include "GroupViewTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/group/GroupAdminActions.h"

namespace grouptest {

// The using line keeps the other showAlert overloads visible, which the override would otherwise
// hide. The override does not call the base, so a message is listed and not displayed.
class AlertingView : public GroupIMViewController {
 public:
  using GroupIMViewController::showAlert;
  void showAlert(const QString& message) override { alerts << message; }
  QStringList alerts;
};

class GroupAdminTest : public GroupViewTest {
 protected:
  // The closures capture this fixture, so they are replaced before the base takes the rest down.
  void TearDown() override {
    GroupAdminActions::setCallsForTesting({});
    GroupViewTest::TearDown();
  }

  // The group with the account at `myPosition` (none: no "position" key), alice (user id 2) an
  // ordinary member and bob (3) at `bobPosition`.
  void addGroupWithPositions(std::optional<int> myPosition, int type = 0, int bobPosition = 0) {
    addGroup(type);
    // In a group of type 1 the account appears under another name than accountName, so code that
    // looks for its own entry by the account name would not find it there.
    const QString me = type == 1 ? QStringLiteral("me-anon") : accountName;
    QJsonObject mine{{QStringLiteral("userName"), me}, {QStringLiteral("userId"), 1}};
    // Without a value the key is left out altogether, which is a different input from position 0.
    if (myPosition) mine.insert(QStringLiteral("position"), *myPosition);
    setMembers(QJsonArray{mine,
                          QJsonObject{{QStringLiteral("userName"), QStringLiteral("alice")},
                                      {QStringLiteral("userId"), 2},
                                      {QStringLiteral("displayName"), QStringLiteral("Alice")}},
                          QJsonObject{{QStringLiteral("userName"), QStringLiteral("bob")},
                                      {QStringLiteral("userId"), 3},
                                      {QStringLiteral("displayName"), QStringLiteral("Bob")},
                                      {QStringLiteral("position"), bobPosition}}});
  }
  // Needs a group that was added before, as group() is dereferenced unchecked. The text is
  // assigned first because updateMemberList() takes no argument and has just the object to work
  // from.
  void setMembers(const QJsonArray& members) {
    GroupInfoPtr g = group();
    g->memberList = QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact));
    g->updateMemberList();
  }
  // The member list as stored.
  QJsonArray storedMembers() {
    GroupInfoPtr g = group();
    return g ? QJsonDocument::fromJson(g->memberList.toUtf8()).array() : QJsonArray();
  }
  // The reference is taken before the pointer moves into view. Moving a unique_ptr leaves the
  // object where it is, so the reference stays valid until view is reset or replaced.
  AlertingView& makeAlertingView() {
    auto recording = std::make_unique<AlertingView>();
    AlertingView& ref = *recording;
    view = std::move(recording);
    view->roomInfo_ = group();
    view->resize(700, 600);
    return ref;
  }
  AlertingView& shownView() {
    AlertingView& ref = makeAlertingView();
    showView();
    return ref;
  }
  GroupAdminActions& admin() { return view->adminActions(); }

  // The service calls, recorded; answered from a background queue with the answer set here.
  struct Call {
    // Which fields are filled depends on the operation: "adminDelete" sets rows and groupId,
    // "speak" sets member, groupId, flag and anonymous, "position" sets userId, position, groupId
    // and anonymous, "kick" sets contact and groupId. The others keep their defaults.
    QString operation;
    QString member;
    qint64 userId = 0;
    int position = 0;
    qint64 groupId = 0;
    bool flag = false;
    bool anonymous = false;
    QList<std::shared_ptr<MessageProtocol>> rows;
    std::shared_ptr<Contact> contact;
  };
  std::vector<Call> calls;
  // Guards calls, so that a service call may be recorded from another thread than the one reading.
  // Use record() and recorded() instead of touching the vector.
  std::mutex callsMutex;
  // The answer: an error code (none: no error) and the reply's status.
  std::optional<qint64> errorCode;
  qint64 replyStatus = 1;
  // What the completion of an admin delete receives; errorCode and replyStatus play no part there.
  bool published = true;
  // Returns a copy made under the lock, so the caller can walk it while further calls come in.
  std::vector<Call> recorded() {
    std::lock_guard lock(callsMutex);
    return calls;
  }
  void record(Call call) {
    std::lock_guard lock(callsMutex);
    calls.push_back(std::move(call));
  }
  void answer(const api::DataCompletion& done) {
    // Both values are copied here and captured by value: the background task reads no fixture
    // member, and a later change does not alter an answer already under way.
    const std::optional<qint64> code = errorCode;
    const qint64 status = replyStatus;
    platform::DispatchQueue::global()->async([done, code, status] {
      api::ReplyData data;
      // The status is sent even along with an error. With errorCode 7 and replyStatus 1, the
      // completion gets status 1 and an error of code 7.
      data.json = QJsonObject{{QStringLiteral("status"), status}};
      std::optional<platform::Error> error;
      if (code) error = platform::Error(QStringLiteral("NSURLErrorDomain"), *code);
      done(data, api::HttpResponse(), error);
    });
  }
  // Builds a fresh set of calls and installs it whole, so it replaces a set installed earlier,
  // such as one that records hand-overs.
  void recordCalls() {
    GroupAdminActions::Calls c;
    c.sendAdminDelete = [this](const GroupAdminActions::Records& rows, const GroupInfoPtr& group,
                               std::function<void(bool)> done) {
      Call call;
      call.operation = QStringLiteral("adminDelete");
      call.rows = rows;
      // A missing group or a group without an id is recorded as 0.
      call.groupId = group ? group->groupId.value_or(0) : 0;
      record(call);
      const bool stored = published;
      platform::DispatchQueue::global()->async([done, stored] { done(stored); });
    };
    c.setMemberSpeak = [this](const QString& member, qint64 groupId, bool banned, bool anonymous,
                              api::DataCompletion done) {
      Call call;
      call.operation = QStringLiteral("speak");
      call.member = member;
      call.groupId = groupId;
      call.flag = banned;
      call.anonymous = anonymous;
      record(call);
      answer(done);
    };
    c.changeUserPosition = [this](qint64 userId, int position, qint64 groupId, bool anonymous,
                                  api::DataCompletion done) {
      Call call;
      call.operation = QStringLiteral("position");
      call.userId = userId;
      call.position = position;
      call.groupId = groupId;
      call.anonymous = anonymous;
      record(call);
      answer(done);
    };
    c.kickUser = [this](const std::shared_ptr<Contact>& member, const GroupInfoPtr& group,
                        std::function<void(qint64)> done) {
      Call call;
      call.operation = QStringLiteral("kick");
      call.contact = member;
      call.groupId = group ? group->groupId.value_or(0) : 0;
      record(call);
      // This completion takes a single number, so an error code takes the place of the status:
      // errorCode 7 with replyStatus 1 answers 7, no errorCode answers 1.
      const qint64 status = errorCode.value_or(replyStatus);
      platform::DispatchQueue::global()->async([done, status] { done(status); });
    };
    GroupAdminActions::setCallsForTesting(c);
  }
  // Waits until the view's alerts or the recorded calls settle after an answer.
  void settle() { testsupport::drain(); }

  static QString text(const QString& key) { return foundation::localized(key); }
};

}  // namespace grouptest
