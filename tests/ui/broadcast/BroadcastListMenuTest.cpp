// The broadcast list's setting menu: its items, clearing the list's messages, deleting the list
// on the service and then here (by the service's answer, after the question, never after a
// logout), and the edit window made once and reused.
#include <thread>

#include "BroadcastActionsTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/rooms/TagContact.h"
#include "core/session/LoginManager.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

using namespace broadcasttest;

namespace {

struct DeleteRequest {
  QString userID;
  qint64 tagID = 0;
  api::DataCompletion completion;
};

}  // namespace

class BroadcastListMenuTest : public BroadcastActionsTest {
 protected:
  void SetUp() override {
    BroadcastActionsTest::SetUp();
    if (HasFatalFailure()) return;
    addTag();
    addMember(31);
    addMember(32);
    broadcastlist::setDeleteTagCallForTesting(
        [this](const QString& userID, const QString&, qint64 tagID, api::DataCompletion completion) {
          std::lock_guard lock(mutex);
          requests.push_back({userID, tagID, std::move(completion)});
        });
    DataBaseManager::instance().setTagDataUpdate(false);
  }
  void TearDown() override {
    broadcastlist::setDeleteTagCallForTesting({});
    LoginManager::instance().setNeedLogout(false);
    BroadcastActionsTest::TearDown();
  }
  void addMember(int userId) {
    inDB([&](database::Connection& db) {
      TagContact member;
      member.tag_id = kTagId;
      member.user_name = QStringLiteral("member%1").arg(userId);
      member.user_id = userId;
      member.contact_type = 1;
      member.status = 1;
      ASSERT_TRUE(member.createWithDB(db));
    });
  }
  int rowsOf(const QString& table) {
    return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE tag_id = ?").arg(table), {kTagId}).toInt();
  }
  size_t requestCount() {
    std::lock_guard lock(mutex);
    return requests.size();
  }
  // The service answers the last request, from a background thread as it does.
  void answer(const api::ReplyData& data, const std::optional<platform::Error>& error = std::nullopt) {
    api::DataCompletion completion;
    {
      std::lock_guard lock(mutex);
      ASSERT_FALSE(requests.empty());
      completion = requests.back().completion;
    }
    std::thread([completion, data, error] { completion(data, {}, error); }).join();
  }
  static api::ReplyData reply(const QJsonObject& body) {
    api::ReplyData data;
    data.json = body;
    return data;
  }
  void askAndConfirm() {
    view->listMenu().onDeleteTag();
    ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::upConfirm(view.get()) != nullptr; }));
    EXPECT_TRUE(
        testsupport::confirmText(view.get()).contains(foundation::localized(broadcastlist::kConfirmDeleteTagKey)));
    ASSERT_TRUE(testsupport::answerConfirm(view.get(), 0));
    ASSERT_TRUE(testsupport::spinUntil([&] { return requestCount() == 1; }));
  }
  QString alertShown() {
    const QList<PopupAlertWindowController*> open = testsupport::openAlerts();
    return open.isEmpty() ? QString() : open.first()->contentViewController()->alertMsg();
  }

  std::mutex mutex;
  std::vector<DeleteRequest> requests;
};

TEST_F(BroadcastListMenuTest, TheSettingMenuOffersEditDeleteAllChatsAndDeleteTag) {
  show();
  view->onHeadViewSettingButton();
  QMenu* menu = view->listMenu().settingMenuForTesting();
  ASSERT_TRUE(menu);
  EXPECT_EQ(keysOf(menu->actions()),
            (QStringList{broadcastlist::kEditKey, broadcastlist::kDeleteAllChatsKey, broadcastlist::kDeleteTagKey}));
  EXPECT_FALSE(testsupport::saveSnapshot(menu, QStringLiteral("broadcast-setting-menu")).isEmpty());
  menu->close();
}

TEST_F(BroadcastListMenuTest, DeleteAllChatsEmptiesTheViewAndKeepsTheListAndItsMembers) {
  addMessage(1);
  addMessage(2, 2, {{"thumb_path", "t"}, {"image_key", "ik"}}, 3);
  show();
  ASSERT_EQ(view->messages.size(), 2);
  DataBaseManager::instance().setChatRoomDataUpdate(false);
  QObject owner;
  for (QAction* item : view->listMenu().createSettingMenuItems(&owner))
    if (keyOf(item) == broadcastlist::kDeleteAllChatsKey) item->trigger();
  EXPECT_TRUE(view->messages.isEmpty()) << "at once";
  EXPECT_FALSE(testsupport::upConfirm(view.get())) << "nothing is asked";
  // A row put in by hand meanwhile goes when the list loads again.
  view->messages.append(std::make_shared<IMMessageUIModel>(accountName, accountName, kFirstTime, QStringLiteral("x")));
  // The flag is the clearing's last step; the list loads again after it.
  ASSERT_TRUE(testsupport::spinUntil([] { return DataBaseManager::instance().chatRoomDataUpdate(); }));
  ASSERT_TRUE(testsupport::drain());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->loadPending(); }));
  EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM BroadcastMessage WHERE show = 1"), {}).toInt(), 0);
  EXPECT_TRUE(view->messages.isEmpty()) << "the list loads again, empty";
  EXPECT_EQ(requestCount(), 0u);
  EXPECT_EQ(rowsOf(QStringLiteral("Tag")), 1);
  EXPECT_EQ(rowsOf(QStringLiteral("TagContact")), 2);
}

TEST_F(BroadcastListMenuTest, TheServicesAnswerDecidesWhetherTheListGoesHere) {
  struct Case {
    const char* name;
    api::ReplyData data;
    std::optional<platform::Error> error;
    bool deleted;
    QString alert;
  };
  const std::vector<Case> cases = {
      {"deleted", reply({{"status", 1}}), std::nullopt, true, QString()},
      {"not known there", reply({{"status", 800}}), std::nullopt, true, QString()},
      {"refused", reply({{"status", 4}, {"message", "no such tag"}}), std::nullopt, false, QStringLiteral("Error:4")},
      {"a text status", reply({{"status", "7"}}), std::nullopt, false, QStringLiteral("Error:7")},
      {"no answer", api::ReplyData{}, platform::Error(platform::urlerror::kDomain, -1009), false,
       QStringLiteral("Error:-1009")},
      {"an answer without status", reply({{"message", "?"}}), std::nullopt, false, QStringLiteral("Error:-")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (rowsOf(QStringLiteral("Tag")) == 0) {
      addTag();
      addMember(31);
      addMember(32);
    }
    requests.clear();
    DataBaseManager::instance().setTagDataUpdate(false);
    show();
    testsupport::PostedNotifications posted({foundation::kTagNameUpdateNotification});
    askAndConfirm();
    EXPECT_EQ(requests.back().tagID, kTagId);
    EXPECT_EQ(requests.back().userID, QString::number(LoginManager::instance().user_id()));
    answer(c.data, c.error);
    if (c.deleted) {
      ASSERT_TRUE(testsupport::spinUntil([&] { return posted.entries.size() == 1; }));
      EXPECT_EQ(rowsOf(QStringLiteral("Tag")), 0);
      EXPECT_EQ(rowsOf(QStringLiteral("TagContact")), 0);
      EXPECT_TRUE(DataBaseManager::instance().tagDataUpdate());
      ASSERT_TRUE(testsupport::drain());
      EXPECT_EQ(posted.entries.size(), 1);
    } else {
      ASSERT_TRUE(testsupport::spinUntil([&] { return !alertShown().isEmpty(); }));
      EXPECT_EQ(alertShown(), c.alert);
      EXPECT_EQ(rowsOf(QStringLiteral("Tag")), 1);
      EXPECT_EQ(rowsOf(QStringLiteral("TagContact")), 2);
      EXPECT_TRUE(posted.entries.isEmpty());
      EXPECT_FALSE(DataBaseManager::instance().tagDataUpdate());
    }
    testsupport::closeAlerts();
    view.reset();
  }
}

TEST_F(BroadcastListMenuTest, DecliningTheQuestionSendsNothing) {
  show();
  view->listMenu().onDeleteTag();
  ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::upConfirm(view.get()) != nullptr; }));
  ASSERT_TRUE(testsupport::answerConfirm(view.get(), 1));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(requestCount(), 0u);
  EXPECT_EQ(rowsOf(QStringLiteral("Tag")), 1);
}

TEST_F(BroadcastListMenuTest, AnAnswerAfterALogoutIsDropped) {
  show();
  testsupport::PostedNotifications posted({foundation::kTagNameUpdateNotification});
  askAndConfirm();
  LoginManager::instance().setNeedLogout(true);
  answer(reply({{"status", 1}}));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(rowsOf(QStringLiteral("Tag")), 1);
  EXPECT_TRUE(posted.entries.isEmpty());
  EXPECT_TRUE(alertShown().isEmpty());
}

TEST_F(BroadcastListMenuTest, TheEditWindowIsMadeOnceAndReusedUntilItsPageClosesIt) {
  int made = 0;
  QStringList reloads;
  std::function<void()> closeItself;
  BroadcastIMViewController::Later later;
  later.makeEditTagPage = [&](BroadcastIMViewController&, const TagPtr& tag, std::function<void()> closed) {
    ++made;
    EXPECT_EQ(tag->tag_id, kTagId);
    closeItself = std::move(closed);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("page %1").arg(made));
    page->resize(320, 240);
    return page;
  };
  later.reloadEditTagPage = [&](BroadcastIMViewController&, QWidget* page) { reloads << page->objectName(); };
  BroadcastIMViewController::setLater(later);
  show();
  QObject owner;
  for (QAction* item : view->listMenu().createSettingMenuItems(&owner))
    if (keyOf(item) == broadcastlist::kEditKey) item->trigger();
  QPointer<CustomTittleWindowController> first = view->listMenu().editTagWindow();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->titleStr(), foundation::localized(broadcastlist::kEditKey));
  // The header's avatar or name asks for the same window; closing it by hand keeps it.
  view->onHeadViewAvatarImgOrLabel();
  first->close();
  view->onHeadViewAvatarImgOrLabel();
  EXPECT_EQ(view->listMenu().editTagWindow(), first.data());
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(made, 1);
  EXPECT_EQ(reloads, (QStringList{"page 1", "page 1", "page 1"}));
  // The page closing its window itself: the next request makes a new one.
  first->close();
  closeItself();
  EXPECT_FALSE(view->listMenu().editTagWindow());
  view->listMenu().showEditTagWindow();
  EXPECT_EQ(made, 2);
  ASSERT_TRUE(view->listMenu().editTagWindow());
  EXPECT_NE(view->listMenu().editTagWindow(), first.data());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first) << "the old window goes";
}

TEST_F(BroadcastListMenuTest, WithoutTheTagEditorNoWindowOpens) {
  show();
  view->listMenu().showEditTagWindow();
  EXPECT_FALSE(view->listMenu().editTagWindow());
}
