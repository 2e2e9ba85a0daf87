// A broadcast list opened the way a user opens it, in the main window as the application wires it:
// the contact tab, its tag page and the list's broadcast button bring the list's chat view into the
// right pane, also for a list that has no message yet, and the first message typed there goes out.
// The main window then goes with the tag page on screen, as at quitting.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <mutex>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "app/ChatViewsWiring.h"
#include "app/ContactsWiring.h"
#include "app/TagsSearchWiring.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/groups/BroadcastChat.h"
#include "core/rooms/Tag.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/contacts/ContactListViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/groupmanage/rows/GroupTableHeadView.h"
#include "ui/main/CustomTabbarView.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/MainWindowController.h"
#include "ui/tags/TagListViewController.h"

namespace {

constexpr int kListId = 61;

class BroadcastOpenWiringTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    MainViewController::resetHooksForTesting();
    app::installContacts();
    app::installTagsAndSearch();
    app::installChatViews();
    BroadcastIMViewController::SendCalls calls;
    calls.sendMessageWithChat = [this](const BroadcastChatPtr& record, const TagPtr&) {
      std::lock_guard lock(mutex);
      sent.push_back(record);
    };
    BroadcastIMViewController::setSendCallsForTesting(calls);
    // The send cache of a started account: a send handed over counts as on its way.
    DNMRIMSystem::defaultIMSystem().setBroadcastCache(DNMRIMSystem::BroadcastCache());
    inDB([](database::Connection& db) {
      Tag list;
      list.tag_id = kListId;
      list.tag_name = QStringLiteral("Neighbours");
      list.member_count = 2;
      list.status = Tag::kStatusSynced;
      ASSERT_TRUE(list.createWithDB(db));
    });
    content = new MainViewController;
    window = new MainWindowController(content);
    window->resize(1100, 720);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  void TearDown() override {
    if (content) content->workQueue()->sync([] {});
    delete window;
    ASSERT_TRUE(testsupport::drain());
    BroadcastIMViewController::setSendCallsForTesting({});
    BroadcastIMViewController::setLater({});
    DNMRIMSystem::defaultIMSystem().setBroadcastCache(std::nullopt);
    MainViewController::resetHooksForTesting();
    recordtest::SignedInTest::TearDown();
  }
  size_t sentCount() {
    std::lock_guard lock(mutex);
    return sent.size();
  }

  // The header of the list on the tag page, once the page has loaded.
  grouprows::GroupTableHeadView* listHeader() const {
    auto* tags = qobject_cast<TagListViewController*>(content->tagListViewController());
    if (!tags || !tags->isVisible()) return nullptr;
    QListWidget* table = tags->tableView();
    for (int i = 0; i < table->count(); ++i) {
      auto* header = qobject_cast<grouprows::GroupTableHeadView*>(table->itemWidget(table->item(i)));
      const TagPtr tag = header ? header->roomInfo.value<TagPtr>() : nullptr;
      if (tag && tag->tag_id == kListId) return header;
    }
    return nullptr;
  }
  BroadcastIMViewController* shownList() const {
    return content ? qobject_cast<BroadcastIMViewController*>(content->rightViewController()) : nullptr;
  }

  std::mutex mutex;
  std::vector<BroadcastChatPtr> sent;
  QPointer<MainViewController> content;
  QPointer<MainWindowController> window;
};

TEST_F(BroadcastOpenWiringTest, AListWithoutMessagesOpensFromItsBroadcastButtonAndSendsItsFirstMessage) {
  QTest::mouseClick(content->tabbarView()->fullContactButton(), Qt::LeftButton);
  auto* contacts = qobject_cast<ContactListViewController*>(content->contactListViewController());
  ASSERT_TRUE(contacts);
  QTest::mouseClick(contacts->tagButton(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return listHeader() != nullptr; }));
  grouprows::GroupTableHeadView* header = listHeader();
  ASSERT_TRUE(header->broadcastBtn->isVisible());
  QTest::mouseClick(header->broadcastBtn, Qt::LeftButton);

  ASSERT_TRUE(testsupport::spinUntil([&] { return shownList() && !shownList()->loadPending(); }));
  BroadcastIMViewController* list = shownList();
  ASSERT_TRUE(list->roomInfo_);
  EXPECT_EQ(list->roomInfo_->tag_id, kListId);
  EXPECT_TRUE(list->messages.isEmpty());
  ASSERT_TRUE(list->isVisible());
  ASSERT_TRUE(list->textView->isVisible());
  testsupport::saveSnapshot(window, QStringLiteral("broadcast-open-empty-list"));

  list->textView->setFocus();
  QTest::keyClicks(list->textView, QStringLiteral("Hello neighbours"));
  QTest::keyClick(list->textView, Qt::Key_Return);
  ASSERT_TRUE(testsupport::spinUntil([&] { return sentCount() == 1 && list->messages.size() == 1; }));
  EXPECT_EQ(list->messages.first()->text, QStringLiteral("Hello neighbours"));
  EXPECT_FALSE(list->messages.first()->tag->checkChatIsExpired());
  ASSERT_TRUE(testsupport::drain());
  testsupport::saveSnapshot(window, QStringLiteral("broadcast-open-first-message"));

  // The tag page rebuilt its rows while the closing window took its widgets down, and crashed.
  content->workQueue()->sync([] {});
  delete window;
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(content);
}

}  // namespace
