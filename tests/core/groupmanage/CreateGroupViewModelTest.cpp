// Creating groups through the window's view model and create step against the emulator: the
// request carries what was gathered, the loading state starts and always ends, a new group is
// handed on stored, and every refusal or failure (the group key not fetched or not wrapped
// included) reaches the error path with its text.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "CreateGroupTestSupport.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/BundleEx.h"
#include "core/groupmanage/CreateGroupRequest.h"
#include "core/groupmanage/CreateGroupViewModel.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

using namespace creategroup;
using creategrouptest::CreateGroupTest;

// What the model reported, on the main queue.
struct Seen {
  // One entry per loading callback in order of arrival, so a run that started and ended reads
  // true, false.
  QList<bool> loading;
  QStringList errors;
  GroupInfoPtr created;
  int succeeded = 0;
};

// The callbacks hold the shared record by value and never the fixture, so a result that arrives
// late still has a live place to write to. Set-up leaves the model without a request of its own;
// each test starts one, waits in finished() and then compares the record with the request the
// emulator kept.
class CreateGroupModel : public CreateGroupTest {
 protected:
  void SetUp() override {
    CreateGroupTest::SetUp();
    if (HasFatalFailure()) return;
    model = std::make_unique<CreateGroupViewModel>();
    model->setDataLoading([s = seen](bool on) { s->loading << on; });
    model->setErrorAlert([s = seen](const QString& text) { s->errors << text; });
    model->onCreateGroupSucceed = [s = seen](const GroupInfoPtr& group) {
      s->created = group;
      ++s->succeeded;
    };
    // Requests made while signing in are forgotten here, so the counts a test takes start at zero.
    emulator->clearRequests();
  }
  void TearDown() override {
    // The model goes first, so that nothing new is started through it. The empty block then waits
    // for work already on the manager's queue, which would otherwise run into the teardown of the
    // account below.
    model.reset();
    GroupIMManager::instance().internalQueue()->sync([] {});
    CreateGroupTest::TearDown();
  }
  bool finished() {
    // Two entries stand for the start and the end of loading. The list must be empty before the
    // call under test: entries left from an earlier run would satisfy the wait at once.
    return testsupport::spinUntil([&] { return seen->loading.size() >= 2; }, 20000);
  }
  CreateGroupRequest request(int type) {
    CreateGroupRequest r;
    r.createGroupType = type;
    r.invitees = {person("bob", "Bob"), person("carol", "Carol")};
    // The request counts in seconds and the service in milliseconds: 86400 here is expected as
    // 86400000 in the body, and the speaking interval of 10 as 10000.
    r.messageDeleteTime = 86400;
    r.adminLevel = 16;
    r.speakFrequency = 10;
    r.switchChat = false;
    // The 500 ms at the end are deliberate: a temporary group has to send and store 1893456000000,
    // with the fraction cut off.
    r.selectedDisbandDate = QDateTime::fromMSecsSinceEpoch(1893456000500);
    return r;
  }

  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
  std::unique_ptr<CreateGroupViewModel> model;
};

TEST_F(CreateGroupModel, AnOrdinaryGroupWithoutImagesGoesOutAtOnceAndIsHandedOnStored) {
  createGroup(request(kTypeNormal), model.get());
  ASSERT_TRUE(finished());
  EXPECT_EQ(seen->loading, (QList<bool>{true, false}));
  EXPECT_TRUE(seen->errors.isEmpty());
  ASSERT_EQ(seen->succeeded, 1);
  ASSERT_TRUE(seen->created);

  const QJsonObject body = lastAt("/api/v4/chatroom").value("json").toObject();
  // With no typed name the title is put together from the user's own display name, set in the base
  // fixture, and those of the invitees. The invitees themselves go out by account name.
  EXPECT_EQ(body.value("title").toString(), "Me, Bob, Carol");
  EXPECT_EQ(body.value("invitees").toArray(), (QJsonArray{"bob", "carol"}));
  EXPECT_EQ(body.value("messageSurvivalLimit").toInteger(), 86400000);
  EXPECT_EQ(body.value("adminLevel").toInteger(), 16);
  EXPECT_EQ(body.value("speakingFrequency").toInteger(), 10000);
  // The default is the opposite of the expected value, so a missing key fails too. The "x" in the
  // image checks below does the same: an empty id must really be sent, not left out.
  EXPECT_EQ(body.value("switchChat").toBool(true), false);
  // No images: empty ids, no upload.
  EXPECT_EQ(body.value("photo").toString("x"), "");
  EXPECT_EQ(body.value("backgroundImg").toString("x"), "");
  EXPECT_FALSE(body.contains("mainChatroomId"));

  // Read back by id instead of trusting the object handed over, which proves that the record was
  // stored before or by the time success was reported.
  const GroupInfoPtr stored = GroupInfo::readByGroupID(*seen->created->groupId);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->groupName, "Me, Bob, Carol");
}

TEST_F(CreateGroupModel, ATemporaryGroupCarriesItsDisbandTimeInWholeSeconds) {
  createGroup(request(kTypeTemp), model.get());
  ASSERT_TRUE(finished());
  ASSERT_EQ(seen->succeeded, 1) << seen->errors.join(";").toStdString();
  const QJsonObject body = lastAt("/api/v5/temp-chatroom").value("json").toObject();
  EXPECT_EQ(body.value("disbandTimestamp").toInteger(), 1893456000000);
  EXPECT_EQ(countAt("/api/v4/chatroom"), 0);
  EXPECT_EQ(GroupInfo::readByGroupID(*seen->created->groupId)->disbandTimestamp, 1893456000000);
}

TEST_F(CreateGroupModel, ASubGroupNamesItsMainGroupAndPrivacy) {
  // The main group is first made on the service, and its id is then used for the local record, so
  // both sides know the same group when the sub-group refers to it.
  const qint64 mainId =
      emulator->control("groupcreate.seed", {{"root", "alice"}, {"members", QJsonArray{"bob", "carol"}}})
          .toObject()
          .value("id")
          .toInteger();
  ASSERT_GT(mainId, 0);
  CreateGroupRequest r = request(kTypeSub);
  r.mainGroupinfo = storeGroup(mainId, {"alice", "bob", "carol"});
  r.isPrivateSubGroup = true;
  // A typed name takes the place of the title made from the members.
  r.typedName = "Inner";
  createGroup(r, model.get());
  ASSERT_TRUE(finished());
  ASSERT_EQ(seen->succeeded, 1) << seen->errors.join(";").toStdString();
  const QJsonObject body = lastAt("/api/v5/sub-chatroom").value("json").toObject();
  EXPECT_EQ(body.value("title").toString(), "Inner");
  EXPECT_EQ(body.value("mainChatroomId").toInteger(), mainId);
  EXPECT_TRUE(body.value("isPrivate").toBool());
  const GroupInfoPtr stored = GroupInfo::readByGroupID(*seen->created->groupId);
  EXPECT_EQ(stored->mainGroupId, mainId);
  EXPECT_TRUE(stored->isPrivateGroup);
}

TEST_F(CreateGroupModel, EveryFailureEndsLoadingAndShowsItsText) {
  const QString publicKey = QStringLiteral("/api/v4/chatroom/public-key");
  const QString unknown = BundleEx::localizedStringForKey("msg_unknown_error");
  struct Case {
    const char* name;
    QJsonObject script;
    QString text;
  };
  // The first two cases break off at the group key, the last two at the creation itself. Codes
  // without a text of their own are appended to the general one, so status 7 reads as "(7)", an
  // unusable key as "(-1)" and the failed service as "(-1004)"; the limit has its own text and
  // shows no code.
  const QList<Case> cases{
      {"group key not fetched",
       {{"method", "GET"}, {"path", publicKey}, {"json", QJsonObject{{"status", 7}}}},
       unknown + " (7)"},
      {"group key not wrapped",
       {{"method", "GET"},
        {"path", publicKey},
        {"json", QJsonObject{{"status", 1}, {"publicKey", "bm90IGEga2V5"}, {"requestId", "r1"}}}},
       unknown + " (-1)"},
      {"limit exceeded",
       {{"method", "POST"},
        {"path", "/api/v4/chatroom"},
        {"status", 400},
        {"json", QJsonObject{{"status", 803}, {"message", "too many"}}}},
       BundleEx::localizedStringForKey("limit exceeded")},
      {"service error",
       {{"method", "POST"}, {"path", "/api/v4/chatroom"}, {"status", 500}, {"json", QJsonObject{}}},
       unknown + " (-1004)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Needed in each round, since finished() would otherwise return on the previous case's two
    // entries and the old error would be compared.
    seen->loading.clear();
    seen->errors.clear();
    emulator->respond(c.script);
    const qsizetype before = GroupInfo::listAll().size();
    model->createGroupWithTitle("Team", {person("bob")}, 0, 0, QString(), QString(), 0, true, std::nullopt, false);
    ASSERT_TRUE(finished());
    EXPECT_EQ(seen->loading, (QList<bool>{true, false}));
    EXPECT_EQ(seen->errors, QStringList{c.text});
    EXPECT_EQ(seen->succeeded, 0);
    EXPECT_EQ(GroupInfo::listAll().size(), before);
  }
  // If the lookup only gave back its key, the expected and the shown texts would still agree; this
  // rules that out.
  EXPECT_NE(unknown, "msg_unknown_error");
}

TEST_F(CreateGroupModel, AFailedImageUploadStillCreatesTheGroupWithoutIt) {
  using Hub = filetransfer::DataTransferHandler;
  Hub::registerWithHub();
  const auto hub = Hub::hubHandler();
  ASSERT_TRUE(hub);
  // The scheduler drops the retry it is handed, so a failed upload is not tried again after a
  // delay while the test waits.
  hub->setRetryScheduler([](std::chrono::milliseconds, std::function<void()>) {});
  ASSERT_TRUE(LoginManager::instance().setLoginUUID(uuidOf(QStringLiteral("alice"))));
  // The file store refuses the upload forms.
  emulator->respond(
      {{"method", "GET"}, {"prefix", "/user_service/v3/file/presigned/"}, {"status", 500}, {"json", QJsonObject{}}});
  CreateGroupRequest r = request(kTypeNormal);
  r.avatarData = QByteArray("\xff\xd8\xff\xe0 jpeg", 9);
  QList<bool> uploading;
  createGroup(r, model.get(), [&](bool on) { uploading << on; });
  ASSERT_TRUE(finished());
  // Work still queued in the hub is let through before the scheduler is put back, so it cannot
  // pick up the restored one.
  hub->internalQueue()->sync([] {});
  hub->setRetryScheduler(nullptr);
  EXPECT_EQ(uploading, (QList<bool>{true, false}));
  EXPECT_TRUE(seen->errors.isEmpty());
  ASSERT_EQ(seen->succeeded, 1);
  // At least one, because the number of attempts is not what is tested; it only shows that the
  // upload was really tried before the group went out without a photo.
  EXPECT_GE(countAt(QStringLiteral("/user_service/v3/file/presigned/%1").arg(LoginManager::instance().user_id())), 1);
  EXPECT_EQ(lastAt("/api/v4/chatroom").value("json").toObject().value("photo").toString("x"), "");
}

TEST_F(CreateGroupModel, AResultForAClosedWindowIsDropped) {
  // The model is destroyed right after the call, yet the request must still arrive once: closing
  // the window drops the report and not the creation.
  model->createGroupWithTitle("Team", {person("bob")}, 0, 0, QString(), QString(), 0, true, std::nullopt, false);
  model.reset();
  ASSERT_TRUE(testsupport::spinUntil([&] { return countAt("/api/v4/chatroom") == 1; }, 20000));
  // An absent callback cannot be waited for. The queue is emptied and the main loop then runs for
  // 300 ms, so that a late result would have shown by the time of the checks.
  GroupIMManager::instance().internalQueue()->sync([] {});
  (void)testsupport::spinUntil([] { return false; }, 300);
  EXPECT_EQ(seen->succeeded, 0);
  EXPECT_TRUE(seen->errors.isEmpty());
}

TEST_F(CreateGroupModel, AnUnknownKindCreatesNothing) {
  createGroup(request(1), model.get());
  (void)testsupport::spinUntil([] { return false; }, 300);
  // Loading never started, so there is nothing that would have to end it.
  EXPECT_TRUE(seen->loading.isEmpty());
  EXPECT_EQ(emulator->requests("/api/v4/chatroom").size(), 0);
}

}  // namespace

namespace {

// With the app's file store answering: the stored images' ids go with the creation.
TEST_F(CreateGroupModel, StoredImagesAreNamedByTheirObjectIds) {
  using Hub = filetransfer::DataTransferHandler;
  Hub::registerWithHub();
  const auto hub = Hub::hubHandler();
  ASSERT_TRUE(hub);
  hub->setRetryScheduler([](std::chrono::milliseconds, std::function<void()>) {});
  ASSERT_TRUE(LoginManager::instance().setLoginUUID(uuidOf(QStringLiteral("alice"))));
  CreateGroupRequest r = request(kTypeNormal);
  QImage photo(40, 40, QImage::Format_RGB32);
  photo.fill(Qt::red);
  // The avatar travels as encoded bytes and the background as an image, so both forms of input are
  // covered with the same picture.
  r.avatarData = *DNMRMediaFileManager::compressAndResizeImage(photo, 2);
  r.backgroundImage = photo;
  QList<bool> uploading;
  createGroup(r, model.get(), [&](bool on) { uploading << on; });
  ASSERT_TRUE(finished());
  hub->internalQueue()->sync([] {});
  hub->setRetryScheduler(nullptr);
  EXPECT_EQ(uploading, (QList<bool>{true, false}));
  ASSERT_EQ(seen->succeeded, 1) << seen->errors.join(";").toStdString();
  const QJsonObject body = lastAt("/api/v4/chatroom").value("json").toObject();
  const QString photoId = body.value("photo").toString();
  const QString backgroundId = body.value("backgroundImg").toString();
  EXPECT_FALSE(photoId.isEmpty());
  EXPECT_FALSE(backgroundId.isEmpty());
  // Although both come from one picture, each upload must bring its own id; equal ids would mean
  // that one result was used for both.
  EXPECT_NE(photoId, backgroundId);
  EXPECT_FALSE(photoId.contains('@'));
}

}  // namespace
