// Custom stickers and calendar entries from messages in the chat view base: which rows offer
// "Save sticker", the save against the service emulator with its toast or its alert, the answer
// dropped once the view has gone, and the due-date row's hand-over to the calendar service.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "OpenAlerts.h"
#include "TestSupport.h"
#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatViewStatics.h"
#include "ui/foundation/ToastTipView.h"

namespace {

QString json(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The record type is a parameter because the save rule depends on it: the same kind and text pass
// for a Chat and a GroupChat but not for an AlbumMedia. The kind is written to both the record and
// the row, so the two never disagree in these tests.
template <typename Record>
IMMessageUIModelPtr rowOf(int kind, const QString& text) {
  auto record = std::make_shared<Record>();
  record->messageType = kind;
  record->setText(text);
  auto model = std::make_shared<IMMessageUIModel>(QStringLiteral("bob"), QString(), 1700000000.0);
  model->msgType = kind;
  model->tag = record;
  return model;
}

// Product id 9999, given as a number, is what makes the save rule accept the sticker; 12 is used
// below for a shop sticker.
IMMessageUIModelPtr customSticker(const QString& stickerId) {
  return rowOf<Chat>(33, json({{"productId", 9999}, {"stickerId", stickerId}}));
}

// Each refused case breaks one condition and keeps the others. The text row has the right payload
// but kind 0, and the "9999" row has the right digits but as a JSON string, so the product id is
// not converted from text.
TEST(BaseStickerRule, OnlyStickerMessagesOfUsersStickersMayBeSaved) {
  const QString custom = json({{"productId", 9999}, {"stickerId", "st3_a"}});
  struct Case {
    const char* name;
    IMMessageUIModelPtr row;
    bool allowed;
  };
  // It has the sticker kind but no tag, so the refusal comes from the missing record and not from
  // the kind.
  auto withoutRecord = std::make_shared<IMMessageUIModel>(QStringLiteral("bob"), QString(), 0.0);
  withoutRecord->msgType = 33;
  const std::vector<Case> cases = {
      {"one-to-one custom sticker", rowOf<Chat>(33, custom), true},
      {"group custom sticker", rowOf<GroupChat>(33, custom), true},
      {"shop sticker", rowOf<Chat>(33, json({{"productId", 12}, {"stickerId", "st1_b"}})), false},
      {"text holding the product id", rowOf<Chat>(0, custom), false},
      {"product id as text", rowOf<Chat>(33, json({{"productId", "9999"}, {"stickerId", "st3_a"}})), false},
      {"payload that does not parse", rowOf<Chat>(33, QStringLiteral("{productId: 9999")), false},
      {"album photo record", rowOf<AlbumMedia>(33, custom), false},
      {"row without a record", withoutRecord, false},
      {"no row", nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(BaseMessageViewController::canSaveCustomSticker(c.row), c.allowed) << c.name;
}

class BaseStickerSaveTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    // The servicer is installed before the engine starts for alice, and the assertion below makes
    // sure it is there before any save is tried.
    DNMRStickerServicer::install();
    startEngineUntilIdle(QStringLiteral("alice"));
    ASSERT_TRUE(DNMRStickerServicer::current());
    view = std::make_unique<BaseMessageViewController>();
    view->resize(700, 500);
    // Qt reports a child widget as visible only while its parents are shown, so without this the
    // toast and progress checks would always read as hidden.
    view->show();
  }
  void TearDown() override {
    // Alerts are windows of their own, so they are closed one by one here and do not reach the
    // next test. The view follows, and the network is drained while the emulator can still answer.
    for (PopupAlertWindowController* alert : testsupport::openAlerts()) alert->close();
    view.reset();
    EXPECT_TRUE(testsupport::drainWithNetwork());
    EngineTest::TearDown();
  }
  QString toastText() const {
    // Hidden toasts may still be children of the view, so only a visible one counts. An empty
    // string means that no toast is showing.
    for (auto* toast : view->findChildren<ToastTipView*>())
      if (toast->isVisible()) return toast->notifyLabel()->text();
    return {};
  }
  bool hudVisible() { return view->progressMaskView()->isVisible(); }
  qsizetype copyCalls() {
    qsizetype n = 0;
    // The path is compared again in full, so a request to a longer path that begins the same way
    // is not counted as a copy.
    for (const QJsonValue& r : emulator->requests(QStringLiteral("/stickershop/v3/custom/copy")))
      n += r.toObject().value("path") == QStringLiteral("/stickershop/v3/custom/copy");
    return n;
  }
  std::unique_ptr<BaseMessageViewController> view;
};

TEST_F(BaseStickerSaveTest, ASavedStickerShowsTheToastEachTime) {
  // Bob's sticker has to exist at the emulator before alice can copy it. The next test leaves this
  // step out to get a refusal.
  emulator->control("stickers.addCustom", {{"account", "bob"}, {"stickerId", "st3_bobs"}});
  // The second round saves a sticker that alice already has. It must send its own request and show
  // the toast again, so the number of copy calls equals the round.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    view->onSaveCustomStickerMenu(customSticker(QStringLiteral("st3_bobs")));
    // The progress mask is checked right after the call, before any event is handled, so it has to
    // be shown by the call itself.
    EXPECT_TRUE(hudVisible());
    ASSERT_TRUE(testsupport::spinUntil([&] { return !toastText().isEmpty(); }, 30000));
    EXPECT_EQ(toastText(), foundation::localized(QStringLiteral("Sticker Saved")));
    EXPECT_FALSE(hudVisible());
    EXPECT_TRUE(testsupport::openAlerts().isEmpty());
    EXPECT_EQ(copyCalls(), round);
    if (round == 1) testsupport::saveSnapshot(view.get(), QStringLiteral("chat-base-sticker-saved"));
    // The toast of round one would satisfy the wait of round two at once, so it is hidden first.
    for (auto* toast : view->findChildren<ToastTipView*>()) toast->hide();
  }
}

TEST_F(BaseStickerSaveTest, ARefusedSaveShowsTheServicersTextInAnAlert) {
  // No account was given this sticker, so the service refuses the copy.
  view->onSaveCustomStickerMenu(customSticker(QStringLiteral("st3_nobody")));
  ASSERT_TRUE(testsupport::spinUntil([] { return !testsupport::openAlerts().isEmpty(); }, 30000));
  PopupAlertViewController* alert = testsupport::upConfirm(view.get());
  ASSERT_TRUE(alert);
  // Only the beginning is compared, because the text may go on after the localized message.
  EXPECT_TRUE(alert->alertLabel()->text().startsWith(foundation::localized(QStringLiteral("msg_unknown_error"))))
      << alert->alertLabel()->text().toStdString();
  EXPECT_FALSE(hudVisible());
  EXPECT_TRUE(toastText().isEmpty());
}

TEST_F(BaseStickerSaveTest, AShopStickerIsNotSentAndAGoneViewDropsTheAnswer) {
  view->onSaveCustomStickerMenu(rowOf<Chat>(33, json({{"productId", 12}, {"stickerId", "st1_x"}})));
  // The refusal is silent, so there is nothing to wait for. Draining first gives a wrongly sent
  // request time to appear in the log.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(copyCalls(), 0);
  EXPECT_FALSE(hudVisible());

  emulator->control("stickers.addCustom", {{"account", "bob"}, {"stickerId", "st3_late"}});
  view->onSaveCustomStickerMenu(customSticker(QStringLiteral("st3_late")));
  // The view goes while the save is under way. The request still reaches the service, as the count
  // of 1 shows; only the answer has nobody to go to.
  view.reset();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(copyCalls(), 1);
  view = std::make_unique<BaseMessageViewController>();
}

TEST(BaseCalendarRow, TheDueDateGoesToTheCalendarServiceWithTitleDateAndKey) {
  struct Call {
    QString title;
    double date;
    QString key;
  };
  std::vector<Call> calls;
  // The services belong to the class and are shared by all views, so the present set is kept,
  // changed in a copy and put back after the calls.
  const chatspecial::Services saved = BaseMessageViewController::specialRowServices();
  chatspecial::Services services = saved;
  services.addToCalendar = [&](const QString& title, double date, const QString& key) {
    calls.push_back({title, date, key});
  };
  BaseMessageViewController::setSpecialRowServices(services);
  BaseMessageViewController view;
  const QString noTitle = foundation::localized(QStringLiteral("No Title"));
  // The expiry is in milliseconds and the service gets whole seconds: 1767268800999 becomes
  // 1767268800, with the last 999 milliseconds dropped. The comma in the title must arrive
  // unchanged, and the numeric card id becomes the key "4711".
  view.addKanbanToCalendar({{"cardTitle", "Ship, it"}, {"expire", 1767268800999.0}, {"cardId", 4711}});
  // With neither title nor card id the entry gets the localized "No Title" and the key "0".
  view.addKanbanToCalendar({{"expire", 1767268800000.0}});
  view.addKanbanToCalendar({{"cardTitle", "Named"}, {"expire", 1767268800000.0}, {"cardId", "c-1"}});
  // The same card twice passes the same key both times.
  view.addKanbanToCalendar({{"cardTitle", "Ship, it"}, {"expire", 1767268800999.0}, {"cardId", 4711}});
  // Put back before the first fatal assertion, so a failure below cannot leave a lambda behind
  // that points at this test's local variables.
  BaseMessageViewController::setSpecialRowServices(saved);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].title, QStringLiteral("Ship, it"));
  EXPECT_EQ(calls[0].date, 1767268800.0);
  EXPECT_EQ(calls[0].key, QStringLiteral("4711"));
  EXPECT_EQ(calls[1].title, noTitle);
  EXPECT_EQ(calls[1].key, QStringLiteral("0"));
  EXPECT_EQ(calls[2].title, QStringLiteral("Named"));
  EXPECT_TRUE(calls[2].key.startsWith(QStringLiteral("Named_"))) << calls[2].key.toStdString();
  // Skips the six characters of "Named_". What follows has to be a number, since toLongLong gives
  // 0 for other text and the comparison would fail. A card id that is text, such as "c-1",
  // therefore does not appear in the key.
  EXPECT_GT(calls[2].key.mid(6).toLongLong(), 1700000000000LL);
  EXPECT_EQ(calls[3].key, calls[0].key);
}

}  // namespace
