// What the chat base decides with its kind's answers for the hot keys, the capture button, the
// go-down button, moves of the table and the burn-time notice: a kind that takes no hot keys opens
// nothing, the edit key wants an empty input, a capture waits for the kind's leave to send, the
// button is reset on every showing only where the kind asks so, scrolling is followed only once
// the kind says, and the notice row gets the shared fields over the kind's own, on its queue.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <atomic>

#include "NeutralSource.h"
#include "StickerWindowPages.h"
#include "TestSupport.h"
#include "core/database/records/Chat.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/UserDefaults.h"
#include "ui/capture/ScreenRegionCapture.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatComposeBar.h"
#include "ui/chat/ChatScreenCapture.h"
#include "ui/chat/ChatViewFrame.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"

namespace {

// A notice record that tells which queue stored it, and stores nothing.
class RecordingChat : public Chat {
 public:
  bool create() override {
    storedOn = platform::DispatchQueue::currentLabel();
    stored = true;
    return false;
  }
  std::atomic<bool> stored{false};
  QString storedOn;
};

// What the tools never ask is answered neutrally.
class FakeSource : public NeutralSource {
 public:
  bool takesHotKeys = true;
  bool maySend = true;
  bool follows = true;
  bool resets = false;
  bool hasRoom = true;
  platform::DispatchQueue::Ptr queue;
  std::shared_ptr<RecordingChat> notice;
  QStringList calls;

  chatframe::FramePlan framePlan() const override {
    chatframe::FramePlan plan;
    plan.takesHotKeys = takesHotKeys;
    return plan;
  }
  void frameOpenSearch(bool onMembers) override { calls << (onMembers ? "searchMember" : "search"); }
  void frameOpenSettings() override { calls << QStringLiteral("settings"); }
  void composeOpenFiles() override { calls << QStringLiteral("files"); }
  void composeStickerWindowShown() override { calls << QStringLiteral("stickers"); }
  void clickKanbanBoard() override { calls << QStringLiteral("kanban"); }
  void composeEditLastMessage() override { calls << QStringLiteral("editLast"); }
  bool composeMaySend() override {
    calls << QStringLiteral("maySend");
    return maySend;
  }
  void composeSendPicture(const QImage& image) override { calls << QStringLiteral("picture %1").arg(image.width()); }
  bool followsScrolling() const override { return follows; }
  chattable::Plan tablePlan() const override {
    chattable::Plan plan;
    plan.goDownResetsOnShowing = resets;
    return plan;
  }
  void wentDown() override { calls << QStringLiteral("wentDown"); }
  void composeSetBurnMode(bool on) override { calls << (on ? "burn on" : "burn off"); }
  std::shared_ptr<MessageProtocol> composeBurnNotice(double now) override {
    calls << QStringLiteral("notice");
    if (!hasRoom) return nullptr;
    notice = std::make_shared<RecordingChat>();
    notice->chatroomId = 7;
    notice->tr_time = now;
    return notice;
  }
  platform::DispatchQueue::Ptr composeBurnQueue() override { return queue; }
};

class ToolsView : public BaseMessageViewController, public ChatComposeState {
 public:
  ToolsView() {
    textView = new IMTextView(this);
    bar.install();
  }
  ConversationSource* source() override { return &fake; }
  ChatComposeBar* composeBar() override { return &bar; }
  FakeSource fake;
  ChatComposeBar bar{*this, *this};
};

class ChatToolsByKind : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window stays on screen: the capture starts at once.
    platform::UserDefaults::standard().setInteger(0,
                                                  QLatin1String(BaseMessageViewController::kScreenShotHideWindowKey));
    ScreenRegionCapture::setRegionCaptureForTesting([this](ScreenRegionCapture::Completion done) {
      ++captures;
      done(std::nullopt, QString());
    });
  }
  void TearDown() override {
    ScreenRegionCapture::setRegionCaptureForTesting({});
    platform::UserDefaults::standard().removeObjectForKey(
        QLatin1String(BaseMessageViewController::kScreenShotHideWindowKey));
    testsupport::drain();
  }
  static void pressEveryKey(ToolsView& view) {
    view.openSendFileByHotKey();
    view.openStickerByHotKey();
    view.openSettingByHotKey();
    view.openChatroomSearchByHotKey();
    view.openChatroomSearchMemberByHotKey();
    view.openKanbanByHotKey();
    view.openEditLastTextHotKey();
    view.openScreenShotByHotKey();
  }
  int captures = 0;
};

TEST_F(ChatToolsByKind, HotKeysOpenTheKindsToolsOnlyWhereTheKindTakesThem) {
  for (const bool takes : {true, false}) {
    SCOPED_TRACE(takes);
    stickerwindowtest::FakePages pages;
    ToolsView view;
    view.fake.takesHotKeys = takes;
    captures = 0;
    pressEveryKey(view);
    // The sticker key opens the compose bar's window within the kind's send rule.
    const QStringList expected = takes ? QStringList{"files",        "maySend", "stickers", "settings", "search",
                                                     "searchMember", "kanban",  "editLast", "maySend"}
                                       : QStringList{};
    EXPECT_EQ(pages.pickersMade, takes ? 1 : 0);
    EXPECT_EQ(view.fake.calls, expected);
    EXPECT_TRUE(testsupport::spinUntil([&] { return !view.screenCapture().isCapturingScreen(); }));
    EXPECT_EQ(captures, takes ? 1 : 0);
  }
  // Typed text keeps the arrow for itself.
  ToolsView view;
  view.bar.replaceInputText(QStringLiteral("typed"));
  view.openEditLastTextHotKey();
  EXPECT_TRUE(view.fake.calls.isEmpty());
}

TEST_F(ChatToolsByKind, ACaptureWaitsForTheKindsLeaveAndTheKindSendsTheKeptPicture) {
  ToolsView view;
  view.fake.maySend = false;
  view.screenCapture().onCaptureButton();
  EXPECT_EQ(captures, 0) << "the kind said no (and told why)";
  EXPECT_EQ(view.fake.calls, QStringList{"maySend"});

  view.fake.maySend = true;
  view.fake.calls.clear();
  view.screenCapture().onCaptureButton();
  ASSERT_TRUE(testsupport::spinUntil([&] { return captures == 1 && !view.screenCapture().isCapturingScreen(); }));
  // The editor's OK hands the picture back; an empty one is never sent.
  view.screenCapture().onScreenCaptureOkButtonWithImage(QImage());
  QImage kept(12, 8, QImage::Format_RGB32);
  kept.fill(Qt::red);
  view.screenCapture().onScreenCaptureOkButtonWithImage(kept);
  EXPECT_EQ(view.fake.calls, (QStringList{"maySend", "picture 12"}));
}

// A click on a tool leaves the keyboard in the input, so the keys typed after a chosen file go
// there (a space once pressed the file tool again and opened a second panel).
TEST_F(ChatToolsByKind, AClickOnAToolLeavesTheKeyboardInTheInput) {
  QWidget window;
  window.resize(600, 200);
  auto* toolbar = new foundation::LayerView(&window);
  toolbar->setGeometry(0, 0, 400, 40);
  auto* captureArea = new foundation::LayerView(&window);
  captureArea->setGeometry(400, 0, 100, 40);
  auto* input = new QTextEdit(&window);
  input->setGeometry(0, 50, 600, 100);
  chatframe::FramePlan plan;
  plan.timedTools = true;
  const chatframe::ToolbarButtons tools = chatframe::makeToolbarButtons(toolbar, captureArea, plan);
  for (BoardCursorButton* tool :
       {tools.file, tools.burn, tools.sticker, tools.schedule, tools.contactInfo, tools.capture, tools.captureMore}) {
    ASSERT_NE(tool, nullptr);
    tool->setEnabled(true);
  }
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(testsupport::spinUntil([&] { return QApplication::activeWindow() == &window; }));
  input->setFocus();
  ASSERT_TRUE(testsupport::spinUntil([&] { return QApplication::focusWidget() == input; }));
  int clicks = 0;
  for (BoardCursorButton* tool :
       {tools.file, tools.burn, tools.sticker, tools.schedule, tools.contactInfo, tools.capture, tools.captureMore}) {
    QObject::connect(tool, &QAbstractButton::clicked, &window, [&clicks] { ++clicks; });
    QTest::mouseClick(tool, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), input) << "after a click on tool " << clicks;
  }
  EXPECT_EQ(clicks, 7);
  // Tab still reaches the tools.
  EXPECT_EQ(tools.file->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

TEST_F(ChatToolsByKind, TheGoDownButtonIsResetOnEveryShowingOnlyWhereTheKindAsks) {
  for (const bool resets : {true, false}) {
    SCOPED_TRACE(resets);
    ToolsView view;
    view.fake.resets = resets;
    view.initializeGoDownButton();
    CursorButton* button = view.goDownButton();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isHidden());
    view.setGoDownButtonHidden(false);
    view.initializeGoDownButton();
    EXPECT_EQ(view.goDownButton(), button) << "made once";
    EXPECT_EQ(button->isHidden(), resets);

    // Going down closes the kind's go-back bar and hides the button.
    view.setGoDownButtonHidden(false);
    view.onGoDownButton();
    EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(view.fake.calls, QStringList{"wentDown"});
  }
}

TEST_F(ChatToolsByKind, MovesOfTheTableUpdateTheButtonOnlyOnceTheKindFollowsScrolling) {
  for (const bool follows : {false, true}) {
    SCOPED_TRACE(follows);
    ToolsView view;
    view.fake.follows = follows;
    const auto activeTimers = [&] {
      QList<QTimer*> timers = view.findChildren<QTimer*>();
      timers.removeIf([](const QTimer* t) { return !t->isActive(); });
      return timers;
    };
    const QList<QTimer*> before = activeTimers();
    view.myBoundsChangeNotificationHandler();
    const QList<QTimer*> after = activeTimers();
    const bool started = std::any_of(after.begin(), after.end(), [&](QTimer* t) { return !before.contains(t); });
    EXPECT_EQ(started, follows) << "the delayed button update";
  }
}

TEST_F(ChatToolsByKind, TheBurnNoticeTakesTheSharedFieldsOverTheKindsAndIsStoredOnTheKindsQueue) {
  ToolsView view;
  view.createAnnounceChat(std::nullopt);
  EXPECT_TRUE(view.fake.calls.isEmpty()) << "nothing for no time";
  view.fake.hasRoom = false;
  view.createAnnounceChat(30);
  EXPECT_EQ(view.fake.calls, QStringList{"notice"}) << "no room: no record to store";

  view.fake.hasRoom = true;
  view.fake.queue = platform::DispatchQueue::create(QStringLiteral("test.burn"));
  for (const bool ownQueue : {true, false}) {
    SCOPED_TRACE(ownQueue);
    if (!ownQueue) view.fake.queue = nullptr;
    view.createAnnounceChat(30);
    const std::shared_ptr<RecordingChat> notice = view.fake.notice;
    ASSERT_TRUE(notice);
    ASSERT_TRUE(testsupport::spinUntil([&] { return notice->stored.load(); }));
    EXPECT_EQ(notice->storedOn == QStringLiteral("test.burn"), ownQueue);
    EXPECT_EQ(notice->messageType, 4);
    EXPECT_EQ(notice->sender, LoginManager::instance().loginAccountName());
    EXPECT_EQ(notice->show, 1);
    EXPECT_EQ(notice->sendStatus, BaseMessageViewController::kBurnNoticeType);
    EXPECT_EQ(notice->readCount, 1);
    EXPECT_EQ(notice->text(), QStringLiteral("{\"value\":30}"));
    ASSERT_TRUE(notice->time && notice->dueDate);
    EXPECT_DOUBLE_EQ(*notice->dueDate, *notice->time + 10);
    // The kind's own fields stay as it set them.
    EXPECT_EQ(notice->chatroomId, 7);
    EXPECT_EQ(notice->tr_time, notice->time);
  }
}

TEST_F(ChatToolsByKind, AChosenBurnTimeSwitchesTheKindsBurnModeAndAnEmptyChoiceIsOff) {
  ToolsView view;
  view.selectedBurnTime = 30;
  view.updateBurnTimeButton();
  view.selectedBurnTime = 0;
  view.updateBurnTimeButton();
  view.selectedBurnTime.reset();
  view.updateBurnTimeButton();
  view.menuBurnTimeSet(nullptr);
  EXPECT_EQ(view.fake.calls, (QStringList{"burn on", "burn off", "burn off"}));
}

}  // namespace
