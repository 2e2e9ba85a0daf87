// The broadcast view's rows as the message hub changes them, their date lines, new rows, and what
// scrolling shows.
#include <QFile>
#include <QScrollBar>

#include "../chat/GoDownButtonCases.h"
#include "../chat/LiveChangeCases.h"
#include "BroadcastViewTestSupport.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/foundation/CursorButton.h"

using namespace broadcasttest;

namespace {

constexpr double kDay = 86400;

void postUpdate(const QVariant& room, const QList<std::shared_ptr<MessageProtocol>>& records) {
  QVariantList chats;
  for (const auto& record : records) chats << QVariant::fromValue(record);
  platform::NotificationCenter::defaultCenter().post(
      foundation::kMessageUpdatedMultiNotification, QVariant(),
      {{QStringLiteral("room"), room}, {QStringLiteral("chats"), chats}});
}

}  // namespace

class BroadcastViewLiveTest : public BroadcastViewTest {
 protected:
  void SetUp() override {
    BroadcastViewTest::SetUp();
    addTag();
  }
  // A text of this device still on its way (in the send cache) or failed (out of it).
  BroadcastChatPtr unfinished(int n, bool inCache) {
    BroadcastChatPtr record = addMessage(n, 0, {}, 1, -1);
    if (inCache) DNMRIMWebServicer::broadcastCacheAdd(record);
    cached.push_back(record);
    return record;
  }
  void TearDown() override {
    for (const auto& record : cached) DNMRIMWebServicer::broadcastCacheRemove(record);
    BroadcastViewTest::TearDown();
  }
  // The shown view's hooks for the checks every kind shares; a change is applied once its
  // record shows in a row.
  livechangecases::Live live() {
    livechangecases::Live l;
    l.rows = [this] { return view->messages; };
    l.table = [this] { return view->tableView(); };
    l.copyOfRow = [this](int row) -> std::shared_ptr<MessageProtocol> {
      return BroadcastChat::readEvenHide(view->messages.at(row)->tag->chatId());
    };
    l.postChange = [this](const std::shared_ptr<MessageProtocol>& record) {
      postUpdate(QVariant::fromValue(tag()), {record});
      ASSERT_TRUE(testsupport::spinUntil([&] {
        for (const auto& row : view->messages)
          if (row->tag == record) return true;
        return false;
      }));
    };
    return l;
  }
  std::vector<BroadcastChatPtr> cached;
};

TEST_F(BroadcastViewLiveTest, ASendThatFinishesMovesToItsPlaceAndOthersOnlyTakeTheirNewRecord) {
  const BroadcastChatPtr first = addMessage(1);
  const BroadcastChatPtr sending = unfinished(2, true);
  const BroadcastChatPtr later = addMessage(3);
  makeView();
  loadView();
  ASSERT_EQ(rowIds(), (std::vector<qint64>{*first->chatId(), *sending->chatId(), *later->chatId()}));

  // Still sending (a new record, same state): it keeps its place and takes the record.
  BroadcastChatPtr same = BroadcastChat::readEvenHide(sending->chatId());
  DNMRIMWebServicer::broadcastCacheAdd(same);
  postUpdate(QVariant::fromValue(tag()), {same});
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->messages[1]->tag == same; }));
  EXPECT_EQ(rowIds()[1], *sending->chatId());

  // Delivered, with the service's time after the later row: it moves there.
  DNMRIMWebServicer::broadcastCacheRemove(same);
  livechangecases::expectDeliveredMoves(live(), 1, 2, kFirstTime + 60.0 * 4);
  EXPECT_EQ(rowIds(), (std::vector<qint64>{*first->chatId(), *later->chatId(), *sending->chatId()}));
}

TEST_F(BroadcastViewLiveTest, UpdatesOfAnotherListOrOfAGroupChangeNothing) {
  const BroadcastChatPtr record = addMessage(1);
  makeView();
  loadView();
  const auto shown = view->messages[0]->tag;
  BroadcastChatPtr fresh = BroadcastChat::readEvenHide(record->chatId());
  auto other = std::make_shared<Tag>();
  other->tag_id = kTagId + 1;
  postUpdate(QVariant::fromValue(other), {fresh});
  auto group = std::make_shared<GroupInfo>();
  group->groupId = kTagId;
  postUpdate(QVariant::fromValue(group), {fresh});
  postUpdate(QVariant::fromValue(tag()), {});
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(view->messages[0]->tag, shown);
  // The same record for this list is taken.
  postUpdate(QVariant::fromValue(tag()), {fresh});
  EXPECT_TRUE(testsupport::spinUntil([&] { return view->messages[0]->tag == fresh; }));
}

TEST_F(BroadcastViewLiveTest, AnExpiredFileStaysMaskedWhateverLaterUpdatesSay) {
  QFile copy(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("live-copy")));
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  copy.write("x");
  copy.close();
  const QJsonObject payload{{"file_path", "live-copy"}, {"file_name", "a.txt"}};
  const BroadcastChatPtr record = addMessage(1, 8, payload);
  makeView();
  loadView();
  ASSERT_EQ(view->messages[0]->maskType, 0);
  QJsonObject expired = payload;
  expired.insert(QStringLiteral("expired"), 1);
  BroadcastChatPtr marked = BroadcastChat::readEvenHide(record->chatId());
  marked->setText(QString::fromUtf8(QJsonDocument(expired).toJson(QJsonDocument::Compact)));
  postUpdate(QVariant::fromValue(tag()), {marked});
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->messages[0]->maskType == 1; }));
  postUpdate(QVariant::fromValue(tag()), {BroadcastChat::readEvenHide(record->chatId())});
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->messages[0]->tag != marked; }));
  EXPECT_EQ(view->messages[0]->maskType, 1);
}

TEST_F(BroadcastViewLiveTest, DateLinesMarkANewDayButNotTheFirstRowOrOneStillSending) {
  addMessage(0);
  addMessage(10);                                   // same day
  addMessage(20, 0, {}, 2, kFirstTime + 2 * kDay);  // two days on
  makeView();
  loadView();
  ASSERT_EQ(view->messages.size(), 3);
  EXPECT_FALSE(view->messages[0]->showDateLabel);
  EXPECT_FALSE(view->messages[1]->showDateLabel);
  EXPECT_TRUE(view->messages[2]->showDateLabel);

  // A new send on a later day still on its way gets none.
  BroadcastChatPtr sending = unfinished(0, true);
  sending->time = kFirstTime + 5 * kDay;
  const int at = view->addDataSourceByNewChat(sending);
  ASSERT_EQ(at, 3);
  EXPECT_FALSE(view->messages[3]->showDateLabel);
}

TEST_F(BroadcastViewLiveTest, ScrollingShowsTheTopRowsDateAndTheGoDownButtonAwayFromTheEnd) {
  for (int n = 0; n < 15; ++n) addMessage(n, 0, {{"msg", QStringLiteral("line %1\nsecond line\nthird").arg(n)}});
  makeView(QSize(600, 400));
  showView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->currentIsbottom(); }));
  // Half way up: the first row's own day pill has scrolled away, so the tip has nothing to give way to.
  godownbuttoncases::expectShownHalfASecondAfterScrolling(*view, [&] {
    QScrollBar* bar = view->tableView()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
  });
  EXPECT_TRUE(view->dateTipView()->isVisible());
  EXPECT_FALSE(view->currentIsbottom());
  view->onGoDownButton();
  EXPECT_TRUE(testsupport::spinUntil([&] { return view->currentIsbottom(); }));
  EXPECT_TRUE(view->goDownButton()->isHidden());
  testsupport::saveSnapshot(view.get(), QStringLiteral("BroadcastView-scrolled"));
}
