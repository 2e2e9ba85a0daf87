// The sticker window every chat view shares: one window switching between the picker, the store
// and the GIF page; the store kept for the view's life while the window and its other pages go
// with each close; and what a tap on a sticker message opens.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include "PostedNotifications.h"
#include "StickerWindowPages.h"
#include "TestSupport.h"
#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "ui/chat/ChatCellClicks.h"
#include "ui/chat/ChatStickerWindow.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using stickerwindowtest::FakePages;
using stickerwindowtest::shownPage;

// Drives the sticker window through fake pages that log what they are asked and count how often
// they are made. The window reports through its parts, placing and sending, into the fixture's
// log, while the tests press the pages' callbacks to switch between picker, store and GIF page.
// QPointers tell a page that is parked under the view from one that is deleted. The tap tests
// build a message from a set id and a sticker id and compare the questions asked, the page shown
// and the alerts posted.
std::shared_ptr<MessageProtocol> stickerMessage(const QJsonValue& set, const QString& stickerId) {
  auto chat = std::make_shared<Chat>();
  chat->setText(QString::fromUtf8(
      QJsonDocument(QJsonObject{{QStringLiteral("productId"), set}, {QStringLiteral("stickerId"), stickerId}})
          .toJson(QJsonDocument::Compact)));
  return chat;
}

// Runs the deferred deletions the window left.
bool deleted(const QPointer<QWidget>& widget) {
  return testsupport::spinUntil([&] {
    // Deferred deletions are sent by hand, since ordinary event processing inside a running test
    // does not carry them out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !widget;
  });
}

class ChatStickerWindowTest : public ::testing::Test {
 protected:
  // Made at first use, so a test can put its FakePages in place before the window exists; after
  // window_.reset() the next call makes a fresh one.
  ChatStickerWindow& window() {
    if (!window_) {
      chatstickers::Parts parts;
      parts.place = [this](CustomTittleWindowController&) { log << QStringLiteral("placed"); };
      parts.sendSticker = [this](const imrowitems::RowSticker& s) { log << "send " + s.stickerID; };
      window_ = std::make_unique<ChatStickerWindow>(view, std::move(parts));
    }
    return *window_;
  }
  void TearDown() override { window_.reset(); }

  QWidget view;
  QStringList log;
  // Declared last and so destroyed first: it refers to view, and its callbacks write to log.
  std::unique_ptr<ChatStickerWindow> window_;
};

TEST_F(ChatStickerWindowTest, TheAddButtonShowsTheStoreInTheSameWindowAndBackBringsThePickerBack) {
  FakePages pages;
  ChatStickerWindow& w = window();
  testsupport::PostedNotifications posted({foundation::kShowStickerSelectorNotification});
  ASSERT_TRUE(w.onStickerButton());
  EXPECT_EQ(log, QStringList{QStringLiteral("placed")});
  // Opening the window announces itself exactly once.
  EXPECT_EQ(posted.entries.size(), 1);
  CustomTittleWindowController* shown = w.stickerGIFWindowController();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shownPage(w), QStringLiteral("stickerPage"));
  QPointer<QWidget> picker = w.stickerSetPageViewController();
  EXPECT_EQ(picker->size(), QSize(441, 440));

  // The picker's choice travels through the window to parts.sendSticker, which logs the sticker's
  // id.
  pages.picker.onSelectSticker({QStringLiteral("wave"), 9, QStringLiteral("w1"), {}, {}});
  EXPECT_EQ(log.last(), QStringLiteral("send w1"));

  pages.picker.showStoreVCUsingDelegate();
  EXPECT_EQ(w.stickerGIFWindowController(), shown) << "the same window";
  EXPECT_EQ(shownPage(w), QStringLiteral("storePage"));
  EXPECT_EQ(w.stickerStoreVC()->size(), QSize(441, 440));
  // The picker waits with the view, unshown and whole.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Had the switch scheduled the picker for deletion, the events just sent would have cleared this
  // pointer.
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->parentWidget(), &view);
  EXPECT_TRUE(picker->isHidden());

  pages.storeBack();
  EXPECT_EQ(shownPage(w), QStringLiteral("stickerPage"));
  EXPECT_EQ(w.stickerSetPageViewController(), picker.data()) << "the same picker, not a new one";
  // Both counts still at 1 after going there and back: pages are swapped, not rebuilt.
  EXPECT_EQ(pages.pickersMade, 1);
  EXPECT_EQ(pages.storesMade, 1);
  // The roles have changed, and now the store waits hidden under the view as the picker did.
  EXPECT_EQ(w.stickerStoreVC()->parentWidget(), &view);
  EXPECT_TRUE(w.stickerStoreVC()->isHidden());
}

TEST_F(ChatStickerWindowTest, WithoutAGIFPageTheWindowKeepsItsPage) {
  FakePages pages;
  ChatStickerWindow& w = window();
  w.onStickerButton();
  // These pages offer no GIF page, so the switch must leave the picker where it is and not empty
  // the window.
  pages.picker.switchGIFVCUsingDelegate();
  EXPECT_EQ(shownPage(w), QStringLiteral("stickerPage"));
  EXPECT_FALSE(w.giphySetViewController());
}

TEST_F(ChatStickerWindowTest, TheGIFPageTakesTurnsWithThePickerInItsMode) {
  FakePages pages(true);
  ChatStickerWindow& w = window();
  w.onStickerButton();
  pages.picker.switchGIFVCUsingDelegate();
  EXPECT_EQ(shownPage(w), QStringLiteral("gifPage"));
  EXPECT_EQ(w.giphySetViewController()->size(), QSize(441, 440));
  // The flag goes on to the picker, which logs it as "custom 1", and the picker made at the
  // opening is used again.
  pages.gif.switchStickerVCUsingDelegate(true);
  EXPECT_EQ(shownPage(w), QStringLiteral("stickerPage"));
  EXPECT_EQ(pages.log, QStringList{QStringLiteral("stickerPage custom 1")});
  EXPECT_EQ(pages.pickersMade, 1);
}

TEST_F(ChatStickerWindowTest, BackWithoutAWindowShowsNothing) {
  FakePages pages;
  ChatStickerWindow& w = window();
  // No window was opened before this call, and going back must not open one.
  w.backStickerSetPageDelegate();
  EXPECT_FALSE(w.stickerGIFWindowController());
}

TEST_F(ChatStickerWindowTest, ClosingOrLeavingTheWindowForgetsThePickerButKeepsTheStore) {
  FakePages pages;
  ChatStickerWindow& w = window();
  testsupport::PostedNotifications posted({foundation::kHideStickerSelectorNotification});
  QPointer<QWidget> store;
  // The second pass opens the window again after the first has closed it, which is what shows that
  // the picker is new and the store is not.
  for (const bool byResigning : {false, true}) {
    SCOPED_TRACE(byResigning ? "another window became main" : "closed");
    ASSERT_TRUE(w.onStickerButton());
    QPointer<QWidget> picker = w.stickerSetPageViewController();
    pages.picker.showStoreVCUsingDelegate();
    if (!store) store = w.stickerStoreVC();
    EXPECT_EQ(w.stickerStoreVC(), store.data()) << "the same store at each opening";
    QPointer<QWidget> shown = w.stickerGIFWindowController();
    // Drops the entry left by the earlier pass, so the count below covers this closing alone.
    posted.entries.clear();
    // The signal is emitted directly, so the test needs no real change of the main window.
    if (byResigning)
      Q_EMIT w.stickerGIFWindowController()->windowControllerDidResignMain(w.stickerGIFWindowController());
    else
      w.stickerGIFWindowController()->closeWindow();
    EXPECT_FALSE(w.stickerGIFWindowController());
    // The accessors are empty at once, while the widgets themselves die later; that is why shown
    // and picker were kept in QPointers beforehand.
    EXPECT_FALSE(w.stickerSetPageViewController());
    EXPECT_EQ(posted.entries.size(), 1);
    EXPECT_TRUE(deleted(shown));
    EXPECT_TRUE(deleted(picker));
    // The store was the page on show when the window closed. A widget deletes its children, so the
    // store has to be moved back to the view before the window goes.
    ASSERT_TRUE(store) << "the store lives as long as the view";
    EXPECT_EQ(store->parentWidget(), &view);
  }
  // Two openings made two pickers but a single store.
  EXPECT_EQ(pages.pickersMade, 2);
  EXPECT_EQ(pages.storesMade, 1);
  // Another window's closing is not the sticker window's.
  w.onStickerButton();
  CustomTittleWindowController other(QStringLiteral("other"));
  // The window must compare the controller in the signal with its own, or this would make it
  // forget a window that is still open.
  Q_EMIT other.didCloseWindow(&other);
  EXPECT_TRUE(w.stickerGIFWindowController());
}

TEST_F(ChatStickerWindowTest, ATappedStickerOpensItsSetWhereTheUserCanHaveIt) {
  // downloaded and inStore are the fakes' answers, with -1 for a set that is not there; asked is
  // the full expected log, in order.
  struct Case {
    const char* name;
    QJsonValue set;
    QString stickerId;
    int downloaded;
    int inStore;
    QStringList asked;
    QString shown;
    bool notFound;
  };
  // A downloaded set opens at its position plus one: 2 gives tab 3 and 0 gives tab 1, so 0 has to
  // count as found. The second case also has the set in the store, yet the store is never asked.
  const std::vector<Case> cases = {
      {"a downloaded set opens the picker at its tab",
       12,
       "s-12-1",
       2,
       -1,
       {"sticker 12 s-12-1?", "downloaded 12?", "stickerPage tab 3"},
       "stickerPage",
       false},
      {"the first downloaded set is tab 1, the set id given as text",
       QStringLiteral("12"),
       "s-12-1",
       0,
       5,
       {"sticker 12 s-12-1?", "downloaded 12?", "stickerPage tab 1"},
       "stickerPage",
       false},
      {"a set only in the store opens its detail there",
       12,
       "s-12-1",
       -1,
       4,
       {"sticker 12 s-12-1?", "downloaded 12?", "storePage has 12?", "storePage detail 12"},
       "storePage",
       false},
      {"a set neither downloaded nor in the store",
       12,
       "s-12-1",
       -1,
       -1,
       {"sticker 12 s-12-1?", "downloaded 12?", "storePage has 12?"},
       "",
       true},
      {"a custom sticker opens nothing", 9999, "st3_abc", 0, 0, {"sticker 9999 st3_abc?"}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePages pages;
    pages.downloaded = c.downloaded;
    pages.inStore = c.inStore;
    // Each pass starts with a new window, so no page from the previous case can still be on show.
    window_.reset();
    ChatStickerWindow& w = window();
    testsupport::PostedNotifications alerts({chatcells::kPopupNormalAlertNotification});
    w.tapStickerMessage(stickerMessage(c.set, c.stickerId));
    // The exact log also fixes the order of the search, sticker, downloaded sets, then store, and
    // that it stops at the first hit.
    EXPECT_EQ(pages.log, c.asked);
    EXPECT_EQ(shownPage(w), c.shown);
    // With nothing shown there is no window controller to ask.
    if (!c.shown.isEmpty()) {
      EXPECT_TRUE(w.stickerGIFWindowController()->isVisible());
    }
    EXPECT_EQ(alerts.msgs,
              c.notFound ? QStringList{foundation::localized(QStringLiteral("Sticker not found"))} : QStringList());
  }
}

TEST_F(ChatStickerWindowTest, TheServicersStickerDecidesTheTapAndNoServicerFindsNothing) {
  {
    // The servicer knows the sticker as a custom one: nothing opens.
    FakePages pages;
    pages.downloaded = 0;
    // The message itself says s-12-1 and set 12 is downloaded, which alone would open tab 1; the
    // id in the servicer's answer is what stops it.
    pages.known = imrowitems::RowSticker{QStringLiteral("mine"), 12, QStringLiteral("st3_mine"), {}, {}};
    ChatStickerWindow& w = window();
    w.tapStickerMessage(stickerMessage(12, QStringLiteral("s-12-1")));
    EXPECT_EQ(pages.log, QStringList{QStringLiteral("sticker 12 s-12-1?")});
    // Neither the downloaded sets nor the store were asked, and no window was made.
    EXPECT_FALSE(w.stickerGIFWindowController());
  }
  window_.reset();
  testsupport::PostedNotifications alerts({chatcells::kPopupNormalAlertNotification});
  // The hooks belong to the class and not to one window, so they are emptied before bare is used.
  ChatStickerWindow::setHooks({});
  // Parts without callbacks: the window must cope with having nobody to place it or send for it.
  chatstickers::Parts none;
  ChatStickerWindow bare(view, none);
  bare.tapStickerMessage(stickerMessage(12, QStringLiteral("s-12-1")));
  // With nobody to look the set up, a tap ends in the same alert as a set that is found nowhere.
  EXPECT_EQ(alerts.msgs, QStringList{foundation::localized(QStringLiteral("Sticker not found"))});
  EXPECT_FALSE(bare.onStickerButton()) << "no picker, no window";
  EXPECT_FALSE(bare.stickerGIFWindowController());
}

}  // namespace
