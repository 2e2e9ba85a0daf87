// Forwarding as the application wires it: the chat views get the real forwarding model, the
// message menu's forward and multi-copy entries open the view's select modes, and a forward that
// missed a target opens the chat view's list of failed targets.
#include <gtest/gtest.h>

#include <QLabel>

#include "TestSupport.h"
#include "app/ForwardWiring.h"
#include "core/database/records/Chat.h"
#include "core/forward/ForwardModel.h"
#include "core/rooms/Contact.h"
#include "ui/chat/BaseMessageForward.h"
#include "ui/chat/ChatMessageMenuItems.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/forwardfail/ForwardFailListViewController.h"
#include "ui/groupmanage/rows/GroupTableCellView.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewMessageMenu.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// The view's menu entry chosen on the row, as its item does.
void choose(IMViewController& vc, chatmenu::Entry entry, const IMMessageUIModelPtr& row) {
  QObject owner;
  vc.messageMenu().actionFor(entry)(chatmenu::item(QString(), ChatMessageSubject{row, nullptr}, &owner, nullptr, {}));
}

class ForwardWiringTest : public ::testing::Test {
 protected:
  void SetUp() override { app::installForwardServices(); }
  void TearDown() override {
    BaseMessageForward::setServices({});
    BaseMessageViewController::setForwardModelFactory({});
  }
};

TEST_F(ForwardWiringTest, ViewsGetTheForwardingModelAndTheMenuOpensTheSelectModes) {
  IMViewController vc;
  const std::shared_ptr<ForwardModel> model = vc.forwardModel();
  ASSERT_TRUE(model);
  EXPECT_FALSE(model->forwarding());
  EXPECT_EQ(vc.forwardModel(), model) << "one model per view";

  vc.resize(600, 500);
  vc.loadViewIfNeeded();
  auto chat = std::make_shared<Chat>();
  chat->messageType = 0;
  auto row = std::make_shared<IMMessageUIModel>(QStringLiteral("peer"), QString(), 1.0);
  row->tag = chat;
  choose(vc, chatmenu::Entry::MultiCopy, row);
  EXPECT_TRUE(vc.messageSelecting());
  EXPECT_EQ(vc.messageSelectMode, BaseMessageViewController::kSelectCopy);
  EXPECT_EQ(vc.selectObjects, (QList<std::shared_ptr<MessageProtocol>>{chat}));
  vc.onSelectCancelButton();
  choose(vc, chatmenu::Entry::Forward, row);
  EXPECT_EQ(vc.messageSelectMode, BaseMessageViewController::kSelectForward);
  EXPECT_EQ(vc.selectObjects, (QList<std::shared_ptr<MessageProtocol>>{chat}));
}

TEST_F(ForwardWiringTest, AForwardsConfirmOpensTheBasesChooserAndItsChoiceReachesTheModel) {
  IMViewController vc;
  vc.resize(600, 500);
  vc.loadViewIfNeeded();
  auto chat = std::make_shared<Chat>();
  chat->messageType = 0;
  chat->global_id = 77;
  auto row = std::make_shared<IMMessageUIModel>(QStringLiteral("peer"), QString(), 1.0);
  row->tag = chat;
  choose(vc, chatmenu::Entry::Forward, row);
  ASSERT_TRUE(vc.messageSelecting());
  vc.onSelectConfirmButton();

  // The forward chooser of the chat base, with its show-source option.
  ChooseContactViewController* chooser = vc.baseForward().chooseForwardViewController();
  ASSERT_TRUE(chooser);
  EXPECT_TRUE(chooser->showOptionView);
  ASSERT_TRUE(chooser->onShareKanbanButton);
  auto carol = std::make_shared<Contact>();
  carol->accountName = QStringLiteral("carol");
  chooser->onShareKanbanButton({choose::Entry(carol)}, false);

  const std::shared_ptr<ForwardModel> model = vc.forwardModel();
  ASSERT_TRUE(model);
  EXPECT_EQ(model->messages(), (QList<ForwardModel::RowPtr>{chat}));
  EXPECT_FALSE(vc.messageSelecting());
  testsupport::drain();
}

// The chooser's forward to bob and carol, where carol's message could not be stored: the chat view
// opens its window of failed targets listing carol alone.
TEST_F(ForwardWiringTest, AForwardThatMissesATargetOpensTheChatsListOfFailedTargets) {
  ForwardModel::Services services;
  services.pause = std::chrono::milliseconds(1);
  services.createMessage = [](const QString&, const QString& account, int, const std::optional<QJsonObject>&,
                              const std::optional<QJsonObject>&, int) -> ForwardModel::RowPtr {
    if (account != QStringLiteral("bob")) return nullptr;
    auto row = std::make_shared<Chat>();
    row->chatroomId = 500;
    return row;
  };
  services.publishChats = [](const QList<ForwardModel::RowPtr>&, qint64, ForwardModel::Published done) {
    if (done) done(true);
  };
  BaseMessageViewController::setForwardModelFactory([services] { return std::make_shared<ForwardModel>(services); });

  IMViewController vc;
  vc.resize(600, 500);
  vc.loadViewIfNeeded();
  auto chat = std::make_shared<Chat>();
  chat->messageType = 0;
  chat->global_id = 78;
  chat->server_time = 100;
  chat->setText(QStringLiteral("{\"msg\":\"see you\"}"));
  auto row = std::make_shared<IMMessageUIModel>(QStringLiteral("peer"), QString(), 1.0);
  row->tag = chat;
  choose(vc, chatmenu::Entry::Forward, row);
  vc.onSelectConfirmButton();
  ChooseContactViewController* chooser = vc.baseForward().chooseForwardViewController();
  ASSERT_TRUE(chooser && chooser->onShareKanbanButton);
  auto bob = std::make_shared<Contact>();
  bob->accountName = QStringLiteral("bob");
  auto carol = std::make_shared<Contact>();
  carol->accountName = QStringLiteral("carol");
  carol->displayName = QStringLiteral("Carol C");
  chooser->onShareKanbanButton({choose::Entry(bob), choose::Entry(carol)}, false);

  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return vc.forwardFailListWindowController && vc.forwardFailListWindowController->isVisible(); }));
  ForwardFailListViewController* list = vc.forwardFailListViewController;
  ASSERT_TRUE(list);
  ASSERT_EQ(list->numberOfRows(), 1);
  EXPECT_EQ(list->cellView(0)->nameLabel->text(), QStringLiteral("Carol C"));
  vc.forwardFailListWindowController->closeWindow();
  testsupport::drain();
}

}  // namespace
