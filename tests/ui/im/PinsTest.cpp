// The pinned messages of a one-to-one chat: the five newest pin notices listed, folded and
// unfolded rows and the area's height, jumps, dropping pins, failed pins and pinning.
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "../chat/PinListCases.h"
#include "CellClicksTestSupport.h"
#include "core/database/records/Chat.h"
#include "ui/chat/PinMsgCell.h"
#include "ui/chat/PinMsgLabel.h"
#include "ui/chat/PinMsgView.h"

namespace {

using clickstest::ClicksTest;

// A fixed base keeps the order of rows known. Pins run forward from it, one a minute; addTexts()
// starts 3600 s earlier, so up to 60 texts (the last at kStart - 60) are older than the first pin.
constexpr double kStart = 1700000000;

class Pins : public ClicksTest {
 public:
  // What the shared pin cases ask of the fixture.
  using ClicksTest::hidden;
  using ClicksTest::view;
  // `count` pins, one a minute, of messages 9000 + i; the row ids oldest first.
  QList<qint64> addPins(int count, const QString& title = QStringLiteral("Design review at 10")) {
    QList<qint64> out;
    for (int i = 0; i < count; ++i)
      out << addPin(QStringLiteral("%1 #%2").arg(title).arg(i), 9000 + i, kStart + 60 * i);
    return out;
  }
  void addTexts(int count) {
    for (int i = 0; i < count; ++i) addText(QStringLiteral("Text #%1").arg(i), 7000 + i, kStart - 3600 + 60 * i);
  }
  IMViewPins& pins() { return view->pins(); }
  // Newest first, the reverse of what addPins() returns: two pins stored as [a, b] are listed as
  // [b, a].
  QList<qint64> listed() const { return ids(view->pins().pinChats); }
  static ChatPtr readPin(qint64 chatId) { return Chat::readEvenHide(chatId); }
  QStringList alerts() { return alerting().alerts; }
  // A shown view whose pins are read and listed.
  void showWithPins(qsizetype expected) {
    // The view is made here, so pins have to be stored before this call to come with its first
    // read. That read ends later, hence the wait for the expected count.
    makeView();
    showView();
    ASSERT_TRUE(testsupport::spinUntil([&] { return pins().pinChats.size() == expected; }));
    testsupport::spinFor(0);
  }
  // Rows count from the newest pin, and unfolded the row after the last pin is the one that drops
  // them all. Gives null when there is no such row.
  PinMsgView* bar(int row) {
    const QList<PinMsgCell*> cells = pins().visibleCellsForTesting();
    return row < cells.size() ? cells.at(row)->pinMsgView() : nullptr;
  }
};

TEST_F(Pins, TheFiveNewestAreListedAndOlderOnesAreHiddenForGood) {
  pincases::theFiveNewestAreListed(*this);
}

TEST_F(Pins, ANewPinGoesFirstAndPushesTheOldestOutOnce) {
  // An hour after kStart, so it is newer than pins added one a minute from there.
  pincases::aNewPinGoesFirst(*this, [&] { return addPin(QStringLiteral("New plan"), 9100, kStart + 3600); });
}

TEST_F(Pins, FoldedAndUnfoldedRowsAndTheAreaHeight) {
  addPins(3);
  showWithPins(3);
  pincases::foldedShowsTheCountAndTheNewest(*this, pincases::kOneToOne);
  // QRect::bottom() is the last pixel inside the header, so + 1 would touch it and + 2 leaves one
  // pixel between.
  EXPECT_EQ(pins().pinScrollView()->geometry().top(), view->headView->geometry().bottom() + 2);
  pincases::theArrowUnfolds(*this, pincases::kOneToOne);
  pincases::theArrowUpFolds(*this);
}

TEST_F(Pins, TheNewestRowStaysInViewWhenTheBarAppears) {
  pincases::theNewestRowStaysInViewWhenTheBarAppears(*this);
}

TEST_F(Pins, ALongPinGetsATallRowAndLineBreaksBecomeBlanks) {
  addPin(QStringLiteral("first line\nsecond line"), 9000, kStart);
  addPin(QStringLiteral("The release checklist is in the shared folder; please read all of it before Friday and "
                        "leave your comments next to each step so that we can agree on the order"),
         9001, kStart + 60);
  showWithPins(2);
  // The long pin is the newer one, so it is row 0 and the two-line title is row 1; row 2 is the
  // closing row.
  pins().setIsPinFolded(false);
  EXPECT_EQ(pins().pin_tableView_heightOfRow(0), 90);
  EXPECT_EQ(pins().pin_tableView_heightOfRow(1), 70);
  EXPECT_EQ(pins().pin_tableView_heightOfRow(2), 32);
  EXPECT_EQ(bar(1)->titleLabel()->text(), QStringLiteral("first line second line"));
  // Each pin row takes its height plus 2 (90 + 2 and 70 + 2), the closing row its 32, and 2 more
  // go to the area: 198 in all.
  EXPECT_EQ(pins().pinScrollViewHeight, 92 + 72 + 32 + 2);
}

TEST_F(Pins, ClosingTheLastPinFoldsAndLeavesAThinEmptyArea) {
  const QList<qint64> stored = addPins(2);
  showWithPins(2);
  pins().setIsPinFolded(false);
  bar(0)->rightButton()->click();
  // Row 0 was the newest, stored[1], so the older one is left. The list stays unfolded with two
  // rows, that pin and the closing row, and row 0 is now stored[0] for the second click.
  EXPECT_EQ(ids(pins().pinChats), (QList<qint64>{stored[0]}));
  EXPECT_FALSE(pins().isPinFolded());
  EXPECT_EQ(pins().pin_numberOfRowsInTableView(), 2);
  bar(0)->rightButton()->click();
  pincases::theEmptyListFoldsToAThinArea(*this);
  // The list changes at once, but the stored rows are hidden later, so this has to be waited for.
  ASSERT_TRUE(testsupport::spinUntil([&] { return hidden(stored[0]) && hidden(stored[1]); }));
}

TEST_F(Pins, TheLastRowDropsEveryPinOnThisDevice) {
  const QList<qint64> stored = addPins(3);
  showWithPins(3);
  pins().setIsPinFolded(false);
  // Three pins fill rows 0 to 2, which makes row 3 the closing one.
  bar(3)->leftButton()->click();
  EXPECT_TRUE(pins().pinChats.isEmpty());
  EXPECT_TRUE(pins().isPinFolded());
  ASSERT_TRUE(testsupport::spinUntil([&] { return hidden(stored[0]) && hidden(stored[1]) && hidden(stored[2]); }));
  // Nothing comes back on the next load.
  view.reset();
  makeView();
  showView();
  // An empty list is also what a view shows before it has read anything, so the pending work has
  // to finish before the check means something.
  testsupport::drain();
  EXPECT_TRUE(pins().pinChats.isEmpty());
}

TEST_F(Pins, ClickingAPinJumpsToItsMessageOrSaysItIsGone) {
  for (int i = 0; i < 30; ++i) addText(QStringLiteral("message %1").arg(i), 7000 + i, kStart - 3600 + 60 * i);
  // Message 2 of the thirty has global id 7002, so this pin has a target; no stored message has
  // 123456.
  addPin(QStringLiteral("message 2"), 7002, kStart);
  addPin(QStringLiteral("gone"), 123456, kStart + 60);
  showWithPins(2);
  pincases::clickingAPinJumpsOrSaysItIsGone(*this, 7002);
}

TEST_F(Pins, AnOwnPinTheServiceNeverTookIsToldAndLeavesTheList) {
  const QList<qint64> stored = addPins(2);
  showWithPins(2);
  // An own pin still unsent 400 s after it was written.
  roomtest::Msg m;
  m.room = roomId;
  m.kind = Chat::kTypePin;
  m.time = platform::NetworkClock::sharedNetworkClock().now() - 400;
  m.status = 1;
  m.fromDevice = 1;
  m.owner = accountName;
  // The global id in the payload is that of the pinned message. The notice itself has none, as
  // m.globalId is left unset.
  m.text = imtest::json({{QStringLiteral("msg"), QStringLiteral("mine")}, {QStringLiteral("global_id"), 9001}});
  const qint64 failed = addMessage(m);
  pins().addPinChat(Chat::readEvenHide(failed));
  pins().pinTableViewReloadDispatchToMainQueue(false);
  EXPECT_EQ(alerting().alerts, QStringList{foundation::localized(QStringLiteral("msg_pin_failed"))});
  ASSERT_TRUE(testsupport::spinUntil([&] { return hidden(failed); }));
  // The list is what is stored: the two pins of the peer.
  ASSERT_TRUE(testsupport::spinUntil([&] { return ids(pins().pinChats) == QList<qint64>{stored[1], stored[0]}; }));

  // A pin that failed while listed goes on the refresh tick once its stored row says so, told once.
  testsupport::drain();
  // Storing the same values again gives a second row with an id of its own.
  const qint64 late = addMessage(m);
  const ChatPtr lateRecord = Chat::readEvenHide(late);
  // Put straight into the list, past addPinChat(), so that the refresh tick is what finds the
  // failure.
  pins().pinChats.prepend(lateRecord);
  view->refreshTimerFired();
  // A second tick before the first one's work is done must not tell the user twice. The final
  // count of 2 is one alert for the earlier pin and one for this.
  view->refreshTimerFired();
  ASSERT_TRUE(testsupport::spinUntil([&] { return hidden(late); }));
  testsupport::drain();
  view->refreshTimerFired();
  testsupport::drain();
  EXPECT_FALSE(pins().pinChats.contains(lateRecord));
  EXPECT_EQ(alerting().alerts.size(), 2);
}

// A listed own pin whose record is older than its stored row (the service took it since) stays
// listed with the stored record, and nothing is said.
TEST_F(Pins, AnOwnPinTheServiceTookStaysThoughItsListedRecordIsOlder) {
  addPins(1);
  showWithPins(1);
  roomtest::Msg m;
  m.room = roomId;
  m.kind = Chat::kTypePin;
  m.time = platform::NetworkClock::sharedNetworkClock().now() - 400;
  m.status = 1;
  m.fromDevice = 1;
  m.owner = accountName;
  m.text = imtest::json({{QStringLiteral("msg"), QStringLiteral("mine")}, {QStringLiteral("global_id"), 9001}});
  const qint64 pin = addMessage(m);
  // Read before the update below, so the listed record keeps status 1 and no global id while the
  // stored row has status 2 and 8123.
  const ChatPtr listed = Chat::readEvenHide(pin);
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(db.executeUpdate(
        QStringLiteral("UPDATE Message SET status = 2, global_id = 8123, server_time = time WHERE id = ?"), {pin}));
  });
  pins().pinChats.prepend(listed);
  view->refreshTimerFired();
  // value(0) gives a null pointer on an empty list, where an index would be out of range. A global
  // id appearing means the stored record has replaced the listed one.
  ASSERT_TRUE(testsupport::spinUntil([&] { return pins().pinChats.value(0) && pins().pinChats[0]->global_id; }));
  testsupport::drain();
  ASSERT_EQ(ids(pins().pinChats).first(), pin);
  EXPECT_EQ(pins().pinChats[0]->global_id, 8123);
  EXPECT_TRUE(alerting().alerts.isEmpty());
  EXPECT_FALSE(hidden(pin));
}

TEST_F(Pins, PinningSendsANoticeNamingTheMessageAndNeedsItsServerId) {
  makeView();
  showView();
  auto row = std::make_shared<IMMessageUIModel>(QStringLiteral("peer"), QString(), kStart);
  row->tag = record(1, 0, QStringLiteral("peer"), kStart);
  // Without a server id there is nothing for a notice to name, so none may be stored.
  row->tag->global_id.reset();
  // The pin notices the sending manager stored, with their owners.
  const auto stored = [&] {
    QStringList out;
    inDB([&](database::Connection& db) {
      auto rs = db.executeQuery(QStringLiteral("SELECT owner, msg FROM Message WHERE msg_type = 30"), {});
      while (rs.next())
        out << rs.stringForColumn(QStringLiteral("owner")) + QStringLiteral(" ") +
                   rs.stringForColumn(QStringLiteral("msg"));
    });
    return out;
  };
  pins().pinMessageByObject(row);
  // That nothing was stored can be told only once the queued work has run.
  testsupport::drain();
  EXPECT_TRUE(stored().isEmpty());

  // This record has a server time and global id 1002, the value the notice must carry along with
  // the text.
  row->tag = record(2, 0, QStringLiteral("peer"), kStart, kStart, imtest::textPayload(QStringLiteral("lunch?")));
  pins().pinMessageByObject(row);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !stored().isEmpty(); }));
  const QString sent = stored().first();
  // The notice belongs to the user who pins, though the pinned message is the peer's.
  EXPECT_TRUE(sent.startsWith(accountName + QStringLiteral(" "))) << sent.toStdString();
  EXPECT_TRUE(sent.contains(QStringLiteral("\"global_id\":1002"))) << sent.toStdString();
  EXPECT_TRUE(sent.contains(QStringLiteral("\"msg\":\"lunch?\""))) << sent.toStdString();
}

TEST_F(Pins, SnapshotsOfFiveFoldedAndUnfolded) {
  const QStringList titles = {QStringLiteral("Lunch at noon?"),
                              QStringLiteral("The release checklist is in the shared folder; please read all of it "
                                             "before Friday and leave your comments next to each step"),
                              QStringLiteral("🎉🎂🥳👍🏽"),
                              QStringLiteral("اجتماع الفريق غدًا في الساعة العاشرة"),
                              QStringLiteral("Order #42 注文 ✔ Привет 👋 สวัสดี")};
  for (int i = 0; i < titles.size(); ++i) addPin(titles[i], 9000 + i, kStart + 60 * i);
  showWithPins(5);
  view->resize(700, 640);
  testsupport::spinFor(50);
  testsupport::saveSnapshot(view.get(), QStringLiteral("im-pins-folded"));
  pins().setIsPinFolded(false);
  testsupport::spinFor(50);
  testsupport::saveSnapshot(view.get(), QStringLiteral("im-pins-unfolded"));
  // Five pins and the closing row.
  EXPECT_EQ(pins().visibleCellsForTesting().size(), 6);
}

}  // namespace
