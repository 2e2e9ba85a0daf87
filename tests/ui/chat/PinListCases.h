#pragma once
// The pinned-message list cases every kind of conversation runs on its real view: the five newest
// listed, a new pin going first, folding and unfolding, a click on a pin. Each kind's fixture
// answers the few operations below; what a kind shows differently is a column of `Kind`.
//
// A fixture gives: `QList<qint64> addPins(int)` (row ids oldest first), `showWithPins(n)` (a shown
// view with n listed), `listed()` (the listed row ids), `hidden(id)`, `readPin(id)`, `pins()`,
// `bar(row)`, `alerts()` and its `view`.
#include <gtest/gtest.h>

#include <QList>
#include <QPushButton>
#include <QString>
#include <functional>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/chat/IMTableView.h"
#include "ui/chat/PinMsgLabel.h"
#include "ui/chat/PinMsgView.h"

namespace pincases {

struct Kind {
  // The folded row's title with three pins: the newest pin's text.
  QString foldedTitle;
  // How the sender line of an unfolded pin starts: the sender's name here and two blanks.
  QString senderPrefix;
};

inline const Kind kOneToOne{QStringLiteral("Design review at 10 #2"), QStringLiteral("peer-display  ")};
inline const Kind kGroup{QStringLiteral("Trail plan #2"), QStringLiteral("Alice  ")};

// Seven pins stored: the five newest are listed newest first and the two oldest hidden in the
// records, so the next opening lists the same five.
template <class F>
void theFiveNewestAreListed(F& f) {
  const QList<qint64> stored = f.addPins(7);
  f.showWithPins(5);
  EXPECT_EQ(f.listed(), (QList<qint64>{stored[6], stored[5], stored[4], stored[3], stored[2]}));
  ASSERT_TRUE(testsupport::spinUntil([&] { return f.hidden(stored[0]) && f.hidden(stored[1]); }));
  for (int i = 2; i < 7; ++i) EXPECT_FALSE(f.hidden(stored[i])) << i;
  f.view.reset();
  f.showWithPins(5);
  EXPECT_EQ(f.listed().first(), stored[6]);
}

// With five listed, a newer pin (`addNewer` stores it, its row id) goes first and pushes the oldest
// out once; the same pin again is listed once, and another record of its row takes its place.
// The five stored before it, oldest first.
template <class F>
QList<qint64> aNewPinGoesFirst(F& f, const std::function<qint64()>& addNewer) {
  const QList<qint64> stored = f.addPins(5);
  f.showWithPins(5);
  const qint64 fresh = addNewer();
  const auto freshRecord = f.readPin(fresh);
  f.pins().addPinChat(freshRecord);
  EXPECT_EQ(f.listed(), (QList<qint64>{fresh, stored[4], stored[3], stored[2], stored[1]}));
  EXPECT_TRUE(testsupport::spinUntil([&] { return f.hidden(stored[0]); }));
  f.pins().addPinChat(freshRecord);
  const auto later = f.readPin(fresh);
  f.pins().addPinChat(later);
  EXPECT_EQ(f.listed(), (QList<qint64>{fresh, stored[4], stored[3], stored[2], stored[1]}));
  EXPECT_EQ(f.pins().pinChats.first(), later);
  return stored;
}

// Three pins listed, folded: one row of 52 + 2 showing the count and the newest pin.
template <class F>
void foldedShowsTheCountAndTheNewest(F& f, const Kind& kind) {
  ASSERT_TRUE(f.pins().isPinFolded());
  EXPECT_EQ(f.pins().pin_numberOfRowsInTableView(), 1);
  EXPECT_EQ(f.pins().pinScrollViewHeight, 54);
  ASSERT_TRUE(f.bar(0));
  EXPECT_EQ(f.bar(0)->type(), PinMsgView::kTypeFolded);
  EXPECT_EQ(f.bar(0)->countLabel()->text(), QStringLiteral("3"));
  EXPECT_EQ(f.bar(0)->titleLabel()->text(), kind.foldedTitle);
  EXPECT_EQ(f.view->tableView()->geometry().top(), f.pins().pinScrollView()->geometry().bottom() + 1);
}

// The folded row's arrow unfolds three one-line pins and the last row: 3 x 72 + 32 + 2.
template <class F>
void theArrowUnfolds(F& f, const Kind& kind) {
  f.bar(0)->rightButton()->click();
  EXPECT_FALSE(f.pins().isPinFolded());
  EXPECT_EQ(f.pins().pin_numberOfRowsInTableView(), 4);
  EXPECT_EQ(f.pins().pinScrollViewHeight, 250);
  ASSERT_TRUE(f.bar(3));
  EXPECT_EQ(f.bar(0)->type(), PinMsgView::kTypeExpanded);
  EXPECT_EQ(f.bar(3)->type(), PinMsgView::kTypeTip);
  EXPECT_EQ(f.bar(3)->titleLabel()->text(), foundation::localized(PinMsgView::kDontShowAgainTextKey));
  // The sender's name is read off the GUI thread; the account name stands in until it comes.
  EXPECT_TRUE(testsupport::spinUntil([&] { return f.bar(1)->subTitleLabel()->text().startsWith(kind.senderPrefix); }))
      << f.bar(1)->subTitleLabel()->text().toStdString();
}

// The last row's arrow up folds again.
template <class F>
void theArrowUpFolds(F& f) {
  f.bar(3)->rightButton()->click();
  EXPECT_TRUE(f.pins().isPinFolded());
  EXPECT_EQ(f.pins().pinScrollViewHeight, 54);
}

// The last pin gone, the list folds to the thin empty area and has nothing to show.
template <class F>
void theEmptyListFoldsToAThinArea(F& f) {
  EXPECT_TRUE(f.pins().pinChats.isEmpty());
  EXPECT_TRUE(f.pins().isPinFolded());
  EXPECT_EQ(f.pins().pin_numberOfRowsInTableView(), 0);
  EXPECT_EQ(f.pins().pinScrollViewHeight, 2);
  EXPECT_FALSE(f.pins().canShowPinView());
}

// Two pins listed, the newer one's message not stored: folded, a click on the row says the message
// is gone; unfolded, a click on the older pin jumps to its message (global id `target`), lights it
// and folds the list.
template <class F>
void clickingAPinJumpsOrSaysItIsGone(F& f, qint64 target) {
  f.bar(0)->leftButton()->click();
  EXPECT_TRUE(f.pins().isPinFolded());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !f.alerts().isEmpty(); }));
  EXPECT_EQ(f.alerts(), QStringList{foundation::localized(PinMsgView::kPinMessageNotFoundTextKey)});

  f.pins().setIsPinFolded(false);
  f.bar(1)->leftButton()->click();
  EXPECT_TRUE(f.pins().isPinFolded());
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return f.view->yellowBGChat && f.view->yellowBGChat->global_id == target; }));
  EXPECT_EQ(f.alerts().size(), 1);
}

// Resting at the newest row when the first pin comes: the bar takes its room from the list's top
// and the list keeps the newest row whole in view. The fixture also gives `addTexts(n)`.
template <class F>
void theNewestRowStaysInViewWhenTheBarAppears(F& f) {
  f.addTexts(30);
  f.showWithPins(0);
  IMTableView& table = *f.view->tableView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return table.numberOfRows() >= 20; })) << table.numberOfRows();
  f.view->tableViewScrollToBottom();
  ASSERT_TRUE(testsupport::drain());
  ASSERT_TRUE(table.isAtBottom());
  const int tableTop = table.geometry().top();
  f.pins().addPinChat(f.readPin(f.addPins(1).first()));
  f.pins().pinTableViewReloadDispatchToMainQueue(false);
  ASSERT_TRUE(testsupport::drain());
  ASSERT_GT(table.geometry().top(), tableTop + 40) << "the bar took no room";
  const int last = table.numberOfRows() - 1;
  const QRectF visible = table.visibleRect();
  EXPECT_LE(table.rectOfRow(last).bottom(), visible.bottom() + 0.5)
      << "the newest row ends " << table.rectOfRow(last).bottom() - visible.bottom() << " below the list";
  EXPECT_TRUE(table.isAtBottom());
}

}  // namespace pincases
