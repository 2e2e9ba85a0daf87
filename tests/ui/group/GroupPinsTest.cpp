// The pinned messages of the group chat view: the five newest pins listed, folded and unfolded
// rows and the bar's height, jumps to the pinned message, closing pins on this device, pinning.
#include <QPushButton>
#include <QScrollArea>

#include "../chat/PinListCases.h"
#include "GroupViewTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/chat/PinMsgCell.h"
#include "ui/chat/PinMsgLabel.h"
#include "ui/chat/PinMsgView.h"
#include "ui/group/GroupPins.h"

namespace {

using grouptest::kGroupId;

class AlertingGroupView : public GroupIMViewController {
 public:
  using GroupIMViewController::showAlert;
  void showAlert(const QString& message) override { alerts << message; }
  QStringList alerts;
};

class GroupPinsTest : public grouptest::GroupViewTest {
 protected:
  void SetUp() override {
    GroupViewTest::SetUp();
    if (HasFatalFailure()) return;
    addGroup();
  }
  void TearDown() override {
    GroupPins::setCallsForTesting({});
    GroupViewTest::TearDown();
  }

 public:
  // What the shared pin cases ask of the fixture.
  using GroupViewTest::view;

  // A pin by `sender` of the message with global id `target`, the n-th minute; its row id.
  qint64 addPin(int n, qint64 target, const QString& text, const QString& sender = QStringLiteral("alice")) {
    GroupChatPtr pin = addMessage(sender, n);
    pin->messageType = GroupChat::kTypePin;
    pin->setText(QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("msg"), text}, {QStringLiteral("global_id"), target}})
            .toJson(QJsonDocument::Compact)));
    pin->global_id = 50000 + n;
    pin->update();
    return pin->chatId().value_or(-1);
  }
  // `count` pins, one a minute from minute 100, of messages 1000 + i; row ids oldest first.
  QList<qint64> addPins(int count) {
    QList<qint64> ids;
    for (int i = 0; i < count; ++i) ids << addPin(100 + i, 1000 + i, QStringLiteral("Trail plan #%1").arg(i));
    return ids;
  }
  bool hidden(qint64 chatId) {
    const GroupChatPtr row = GroupChat::readEvenHide(chatId);
    return row && row->show == 0 && row->messageType == GroupChat::kTypeHidden;
  }
  AlertingGroupView& showWithPins(qsizetype expected, QSize size = QSize(700, 600)) {
    auto recording = std::make_unique<AlertingGroupView>();
    AlertingGroupView& ref = *recording;
    view = std::move(recording);
    shown_ = &ref;
    view->roomInfo_ = group();
    view->resize(size);
    showView();
    EXPECT_TRUE(testsupport::spinUntil([&] { return pins().pinChats.size() == expected; }));
    testsupport::spinFor(0);
    return ref;
  }
  void addTexts(int count) { addMessages(count); }
  GroupPins& pins() { return view->pins(); }
  static GroupChatPtr readPin(qint64 chatId) { return GroupChat::readEvenHide(chatId); }
  QStringList alerts() const { return shown_ ? shown_->alerts : QStringList(); }
  QList<qint64> listed() {
    QList<qint64> ids;
    for (const GroupChatPtr& pin : pins().pinChats) ids << pin->chatId().value_or(-1);
    return ids;
  }
  PinMsgView* bar(int row) {
    const QList<PinMsgCell*> cells = pins().visibleCellsForTesting();
    return row < cells.size() ? cells.at(row)->pinMsgView() : nullptr;
  }
  void savePng(const QString& name) {
    testsupport::spinFor(0);
    EXPECT_FALSE(testsupport::saveSnapshot(view.get(), name).isEmpty());
  }

 private:
  AlertingGroupView* shown_ = nullptr;
};

TEST_F(GroupPinsTest, TheNewestRowStaysInViewWhenTheBarAppears) {
  pincases::theNewestRowStaysInViewWhenTheBarAppears(*this);
}

TEST_F(GroupPinsTest, TheFiveNewestAreListedAndOlderOnesAreHiddenForGood) {
  pincases::theFiveNewestAreListed(*this);
}

TEST_F(GroupPinsTest, ANewPinGoesFirstOncePushingTheOldestOut) {
  const QList<qint64> stored =
      pincases::aNewPinGoesFirst(*this, [&] { return addPin(200, 1200, QStringLiteral("New meeting point")); });
  EXPECT_FALSE(hidden(stored[1]));
}

TEST_F(GroupPinsTest, FoldedAndUnfoldedBarsWithThreePins) {
  addMessages(6);
  addPins(3);
  showWithPins(3);
  pincases::foldedShowsTheCountAndTheNewest(*this, pincases::kGroup);
  EXPECT_EQ(pins().pin_tableView_heightOfRow(0), 52);
  // Under the header's line, and the messages under the bar.
  EXPECT_EQ(pins().pinScrollView()->geometry().top(), view->topLineView->geometry().bottom() + 1);
  EXPECT_EQ(pins().pinScrollView()->height(), 54);
  savePng(QStringLiteral("group_pins_folded"));

  // Three one-line pins of 70 and the closing row.
  pincases::theArrowUnfolds(*this, pincases::kGroup);
  EXPECT_EQ(pins().pin_tableView_heightOfRow(0), 70);
  EXPECT_EQ(pins().pin_tableView_heightOfRow(3), 32);
  EXPECT_EQ(view->tableView()->geometry().top(), pins().pinScrollView()->geometry().top() + 250);
  // The newest message stays in sight.
  EXPECT_TRUE(view->currentIsbottom());
  savePng(QStringLiteral("group_pins_unfolded"));

  // The arrow up folds again, and so does every appearance.
  pincases::theArrowUpFolds(*this);
  pins().setIsPinFolded(false);
  view->viewWillAppear();
  EXPECT_TRUE(pins().isPinFolded());
}

TEST_F(GroupPinsTest, ClosingPinsAndDontShowAgainHideThemOnThisDevice) {
  const QList<qint64> stored = addPins(3);
  showWithPins(3);
  pins().setIsPinFolded(false);
  // The close mark of the first row drops the newest pin; the rest stay unfolded.
  bar(0)->rightButton()->click();
  EXPECT_EQ(listed(), (QList<qint64>{stored[1], stored[0]}));
  EXPECT_FALSE(pins().isPinFolded());
  EXPECT_EQ(pins().pinScrollViewHeight, 70 + 2 + 70 + 2 + 32 + 2);
  ASSERT_TRUE(testsupport::spinUntil([&] { return hidden(stored[2]); }));
  EXPECT_FALSE(hidden(stored[1]));

  // "Don't show again" drops the others and folds to the thin empty bar.
  bar(2)->leftButton()->click();
  pincases::theEmptyListFoldsToAThinArea(*this);
  ASSERT_TRUE(testsupport::spinUntil([&] { return hidden(stored[0]) && hidden(stored[1]); }));
  // Nothing comes back on the next opening.
  view.reset();
  showWithPins(0);
  testsupport::drain();
  EXPECT_TRUE(pins().pinChats.isEmpty());
}

TEST_F(GroupPinsTest, ClosingTheLastPinFolds) {
  const QList<qint64> stored = addPins(1);
  showWithPins(1);
  pins().setIsPinFolded(false);
  bar(0)->rightButton()->click();
  EXPECT_TRUE(pins().pinChats.isEmpty());
  EXPECT_TRUE(pins().isPinFolded());
  EXPECT_EQ(pins().pinScrollViewHeight, 2);
  ASSERT_TRUE(testsupport::spinUntil([&] { return hidden(stored[0]); }));
}

TEST_F(GroupPinsTest, ClickingAPinJumpsToItsMessageOrSaysItIsGone) {
  addMessages(40);
  addPin(100, 1003, QStringLiteral("message 3"));
  addPin(101, 777777, QStringLiteral("gone"));
  showWithPins(2);
  // The older pin's message lies outside the loaded page.
  pincases::clickingAPinJumpsOrSaysItIsGone(*this, 1003);
}

TEST_F(GroupPinsTest, PinningSendsThePinnedMessagesServerIdOnly) {
  struct Sent {
    QString text;
    qint64 groupId;
    QJsonObject info;
  };
  std::vector<Sent> sent;
  GroupPins::Calls calls;
  calls.sendPin = [&](const QString& text, qint64 groupId, const QJsonObject& info) {
    sent.push_back({text, groupId, info});
  };
  GroupPins::setCallsForTesting(calls);
  addMessages(3);
  showWithPins(0);
  ASSERT_GE(view->rows.size(), 3);
  pins().pinMessageByObject(view->rows.at(1));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, QStringLiteral("message 1"));
  EXPECT_EQ(sent[0].groupId, kGroupId);
  EXPECT_EQ(sent[0].info, (QJsonObject{{QStringLiteral("global_id"), 1001}}));

  // A message the service has not taken yet has no server id: nothing is sent.
  view->rows.at(2)->tag->global_id.reset();
  pins().pinMessageByObject(view->rows.at(2));
  pins().pinMessageByObject(nullptr);
  EXPECT_EQ(sent.size(), 1u);
}

}  // namespace
