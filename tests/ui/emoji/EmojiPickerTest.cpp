// The emoji picker: what its grids show, the search, the selection marks, and what choosing an
// emoji sends and records.
#include <QLineEdit>

#include "EmojiPickerTestSupport.h"
#include "TestSupport.h"
#include "core/emoji/EmojiFiles.h"

namespace {

using emojitest::PickerTest;

// This key is looked up twice below: it holds the peer's account when a reaction is set and is
// missing when one is withdrawn.
const QString kMsgOwner = QStringLiteral("feedback_msg_owner");

TEST_F(PickerTest, GridsShowTheCatalogueAndTheRecentListWithItsStyling) {
  // The values run against catalogue order, 8 before 1, so the check below shows that the recent
  // grid keeps the order it was given.
  const EmojiResourceList recent{emojitest::record("8", "emoji_partying_face", {}),
                                 emojitest::record("1", "emoji_ok_hand", {})};
  EmojiCollectionViewController& picker = open(recent);
  EXPECT_EQ(shownValues(picker.emojiCollectionView()), values(emojitest::catalogue()));
  EXPECT_EQ(shownValues(picker.recentUseCollectionView()), (QStringList{"8", "1"}));
  EXPECT_EQ(picker.recentUseLabel()->text(), foundation::localized(QStringLiteral("Frequently used items")));
  EXPECT_EQ(picker.emojiLabel()->text(), foundation::localized(QStringLiteral("Emoji")));
  EXPECT_EQ(picker.searchTextfield()->placeholderText(), foundation::localized(QStringLiteral("btn_search")));
  // The comparison above would also hold if both sides were the bare key, so this one asks for a
  // real text.
  EXPECT_NE(picker.searchTextfield()->placeholderText(), QStringLiteral("btn_search")) << "the key has a text";

  // Items 40 x 40, 4 points apart in a line, lines touching.
  emojipicker::EmojiGridView* grid = picker.emojiCollectionView();
  // QRect::right() is left + width - 1, hence the extra 1 in the gap: an item from 0 to 39 and a
  // next one starting at 44 give 44 - 39 - 1 = 4.
  const QRect first = grid->itemRect(0), second = grid->itemRect(1);
  EXPECT_EQ(first.size(), QSize(40, 40));
  EXPECT_EQ(second.left() - first.right() - 1, 4);
  EXPECT_EQ(grid->itemRect(7).top(), first.top()) << "eight items a line";
  // bottom() is the item's own last pixel row, so touching lines start exactly one below it.
  EXPECT_EQ(grid->itemRect(8).top(), first.bottom() + 1);
  EXPECT_EQ(grid->itemRect(8).left(), first.left());
  testsupport::saveSnapshot(window.get(), QStringLiteral("emoji_picker_recent"));
}

// The fixture's open() skips the setter for an empty list, so the picker's optional stays unset
// instead of holding an empty list.
TEST_F(PickerTest, WithoutRecentEmojiTheRecentGridIsEmpty) {
  EmojiCollectionViewController& picker = open(EmojiResourceList{});
  EXPECT_FALSE(picker.recentUsedEmojiResource().has_value()) << "openers set it only when not empty";
  EXPECT_EQ(picker.recentUseCollectionView()->gridModel()->rowCount(), 0);
  testsupport::saveSnapshot(window.get(), QStringLiteral("emoji_picker_all"));
}

TEST_F(PickerTest, TypingSearchesTheCatalogueAndClearingBringsItBack) {
  const EmojiResourceList recent{emojitest::record("3", "emoji_cyanheart", {})};
  EmojiCollectionViewController& picker = open(recent);
  // Each key changes the text once, giving the searches "s", "sm" and "smi". The fixture answers
  // inside the call, so the matches are in the grid when keyClicks returns.
  QTest::keyClicks(picker.searchTextfield(), QStringLiteral("smi"));
  ASSERT_EQ(searches.size(), 3) << "one search per change, at once";
  EXPECT_EQ(searches.last().first, QStringLiteral("smi"));
  // The recorded size is that of the list handed to the search. It is still the full 15 after "s"
  // and "sm" had narrowed the grid, so a search does not build on the previous matches.
  EXPECT_EQ(searches.last().second, emojitest::catalogue().size()) << "over the whole catalogue";
  EXPECT_TRUE(picker.searchMode());
  // 6 matches through "SMILING", compared in lower case, and 11 through "smile". 16 has "smiling"
  // in its name only, and the fixture's rule looks at keywords alone.
  EXPECT_EQ(shownValues(picker.emojiCollectionView()), (QStringList{"6", "11"}));
  testsupport::saveSnapshot(window.get(), QStringLiteral("emoji_picker_search"));

  // The keys are added to the text already there, so the search is for "smixyz".
  QTest::keyClicks(picker.searchTextfield(), QStringLiteral("xyz"));
  EXPECT_EQ(picker.emojiCollectionView()->gridModel()->rowCount(), 0) << "no match, an empty grid";
  EXPECT_EQ(shownValues(picker.recentUseCollectionView()), QStringList{"3"}) << "the recent grid stays";
  testsupport::saveSnapshot(window.get(), QStringLiteral("emoji_picker_search_empty"));

  // The fixture finds no matches for an empty text, so the catalogue seen after clearing has to
  // come from the picker itself and not from a search answer.
  picker.searchTextfield()->clear();
  EXPECT_FALSE(picker.searchMode());
  EXPECT_EQ(shownValues(picker.emojiCollectionView()), values(emojitest::catalogue()));
}

TEST_F(PickerTest, WithoutASearchServiceLeavingSearchModeStillShowsTheCatalogue) {
  // This replaces the services that SetUp installed and comes before open(), so the picker has no
  // search from the start.
  EmojiCollectionViewController::setServices({});
  EmojiCollectionViewController& picker = open();
  picker.searchTextfield()->setText(QStringLiteral("ok"));
  // Nobody answers the search, yet the grid is empty: the catalogue does not stay up as if it were
  // the result.
  EXPECT_EQ(picker.emojiCollectionView()->gridModel()->rowCount(), 0);
  picker.searchTextfield()->clear();
  EXPECT_EQ(picker.emojiCollectionView()->gridModel()->rowCount(), emojitest::catalogue().size());
}

TEST_F(PickerTest, CurrentReactionIsMarkedInBothGrids) {
  // The default message's current reaction is 2. The other entries are a different value and a
  // record without one, and neither may be marked.
  const EmojiResourceList recent{emojitest::record("2", "emoji_downcast_face_with_sweat", {}),
                                 emojitest::record("7", "emoji_face_with_symbols_on_mouth", {}),
                                 emojitest::record(QString(), "emoji_ok_hand", {})};
  EmojiCollectionViewController& picker = open(recent);
  for (emojipicker::EmojiGridView* grid : {picker.recentUseCollectionView(), picker.emojiCollectionView()}) {
    QStringList marked;
    for (int row = 0; row < grid->gridModel()->rowCount(); ++row) {
      if (grid->gridModel()->index(row).data(emojipicker::EmojiGridModel::SelectedRole).toBool())
        marked << grid->gridModel()->recordAt(row)->value;
    }
    // Comparing the whole list checks two things at once: 2 is marked, and no second row is.
    EXPECT_EQ(marked, QStringList{"2"}) << grid->objectName().toStdString();
    // Row 0 is the marked item in the recent grid but an unmarked one in the full grid, and the
    // role is false for both.
    EXPECT_FALSE(grid->gridModel()->index(0).data(emojipicker::EmojiGridModel::DefaultBackgroundRole).toBool());
  }
  // The mark is drawn: the selected item holds the mark's blue, an unmarked one does not.
  const QImage shot = window->grab().toImage();
  // itemRect is in viewport coordinates and the picture covers the window, so the rectangle is
  // moved first. The sample lies two pixels inside the left edge at mid-height. Blue must exceed
  // red by more than 60, which a near-grey does not reach: #f0f1f7 gives 247 - 240 = 7.
  auto hasBlue = [&](emojipicker::EmojiGridView* grid, int row) {
    const QRect r = grid->itemRect(row).translated(grid->viewport()->mapTo(window.get(), QPoint()));
    const QColor edge = shot.pixelColor(r.left() + 2, r.center().y());
    return edge.blue() - edge.red() > 60;
  };
  // Row 1 of the catalogue is the value 2 and row 0 the value 1, while in the recent list 2 comes
  // first.
  EXPECT_TRUE(hasBlue(picker.emojiCollectionView(), 1));
  EXPECT_FALSE(hasBlue(picker.emojiCollectionView(), 0));
  EXPECT_TRUE(hasBlue(picker.recentUseCollectionView(), 0));
  testsupport::saveSnapshot(window.get(), QStringLiteral("emoji_picker_selected"));
}

TEST_F(PickerTest, ChoosingFromTheFullGridSendsItsValueAndRecordsItFirst) {
  const EmojiResourceList recent{emojitest::record("3", "emoji_cyanheart", {})};
  EmojiCollectionViewController& picker = open(recent);
  std::vector<std::pair<qint64, size_t>> sentValues;  // value and how many reactions were handed on by then
  picker.setEmojiSent([&](qint64 value) { sentValues.emplace_back(value, sent.size()); });

  // Rows and values differ because the catalogue has no 4: rows 0 to 4 hold 1, 2, 3, 5 and 6.
  click(picker.emojiCollectionView(), 4);  // "6"
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].isGroup);
  // The room 44, the message 9001 and the owner checked below all come from defaultMessage().
  EXPECT_EQ(sent[0].chatRoomID, 44);
  EXPECT_EQ(sent[0].feedbackInfo.value(QStringLiteral("feedback_global_id")).toInteger(), 9001);
  EXPECT_EQ(sent[0].feedbackInfo.value(QStringLiteral("feedback_type")).toInt(), 1);
  EXPECT_EQ(sent[0].feedbackInfo.value(QStringLiteral("feedback_value")).toInt(), 6);
  EXPECT_EQ(sent[0].feedbackInfo.value(QStringLiteral("feedback_comment")).toString(), QStringLiteral(""));
  EXPECT_EQ(sent[0].feedbackInfo.value(kMsgOwner).toString(), QStringLiteral("peer_account"));
  EXPECT_EQ(completions, 1) << "the opener's completion runs once the sender is done";
  // A new EmojiJsonInfo shows what was stored. SetUp emptied the store and the picker's own list,
  // with its 3, was handed over directly, so 6 stands alone.
  EXPECT_EQ(values(EmojiJsonInfo().getRecentUsedEmoji().value_or(EmojiResourceList())), QStringList{"6"});
  EXPECT_EQ(shownValues(picker.recentUseCollectionView()), QStringList{"3"}) << "an open picker's recent grid stays";

  // Choosing the current reaction (2) withdraws it: 4, told to emojiSent before it is handed on.
  click(picker.emojiCollectionView(), 1);
  ASSERT_EQ(sent.size(), 2u);
  // No catalogue record has the value 4, so it cannot be mistaken for another chosen emoji.
  EXPECT_EQ(sent[1].feedbackInfo.value(QStringLiteral("feedback_value")).toInt(), 4);
  EXPECT_FALSE(sent[1].feedbackInfo.contains(kMsgOwner)) << "a withdrawal names no owner";
  ASSERT_EQ(sentValues.size(), 2u);
  // The second number is the size of sent when emojiSent ran. 0 and then 1 mean that each value
  // was announced before its own reaction reached the sender.
  EXPECT_EQ(sentValues[0], (std::pair<qint64, size_t>{6, 0}));
  EXPECT_EQ(sentValues[1], (std::pair<qint64, size_t>{4, 1}));
  // The withdrawn emoji is recorded under its own value 2, not the 4 that was sent, and goes ahead
  // of the earlier 6.
  EXPECT_EQ(values(EmojiJsonInfo().getRecentUsedEmoji().value_or(EmojiResourceList())), (QStringList{"2", "6"}));
}

TEST_F(PickerTest, ChoosingFromTheRecentGridRecordsNothingAndGroupsGoToTheGroup) {
  const EmojiResourceList recent{emojitest::record("2", "emoji_downcast_face_with_sweat", {}),
                                 emojitest::record(QString(), "emoji_ok_hand", {})};
  // The arguments are in the order used by defaultMessage(): current reaction, message id, group
  // flag, room and account. Only the group flag decides that isGroup is true below.
  EmojiCollectionViewController& picker =
      open(recent, std::make_shared<EmojiDetailInfoDataModel>(2, 77, true, 5005, QStringLiteral("someone")));
  click(picker.recentUseCollectionView(), 0);
  click(picker.recentUseCollectionView(), 1);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(sent[0].isGroup);
  EXPECT_EQ(sent[0].chatRoomID, 5005);
  EXPECT_EQ(sent[0].feedbackInfo.value(QStringLiteral("feedback_value")).toInt(), 4) << "the current reaction";
  EXPECT_EQ(sent[1].feedbackInfo.value(QStringLiteral("feedback_value")).toInt(), 0) << "an entry without a value";
  // The store was empty from SetUp on, so a missing list means that neither of the two clicks
  // wrote to it.
  EXPECT_FALSE(EmojiJsonInfo().getRecentUsedEmoji().has_value());
}

TEST_F(PickerTest, WithoutAMessageOrASenderChoosingSendsNothing) {
  // A null message takes the place of the default one, while the sender from SetUp is still
  // installed.
  EmojiCollectionViewController& picker = open(std::nullopt, nullptr);
  bool told = false;
  picker.setEmojiSent([&](qint64) { told = true; });
  click(picker.emojiCollectionView(), 0);
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(told);
  EXPECT_FALSE(EmojiJsonInfo().getRecentUsedEmoji().has_value());
  // Without a message there is no current reaction, so no row may carry the mark.
  for (int row = 0; row < picker.emojiCollectionView()->gridModel()->rowCount(); ++row)
    EXPECT_FALSE(
        picker.emojiCollectionView()->gridModel()->index(row).data(emojipicker::EmojiGridModel::SelectedRole).toBool());

  // Without a sender nothing is handed on and the window stays for the user to close.
  EmojiCollectionViewController::setServices({});
  // The open picker now gets a message, which leaves the missing sender as the one reason for
  // sending nothing.
  picker.setEmojiDetailInfoDataModel(defaultMessage());
  click(picker.emojiCollectionView(), 0);
  EXPECT_FALSE(told) << "nothing was sent";
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(PickerTest, LateReportsReachAReleasedPickerNot) {
  // With both flags off the fixture keeps the callbacks without running them, so the test can call
  // them after the picker is gone.
  answerSearches = false;
  endSends = false;
  EmojiCollectionViewController& picker = open();
  QStringList console;
  emoji::EmojiConsole::setWriter([&](const QString& line) { console << line; });
  click(picker.emojiCollectionView(), 0);
  picker.searchTextfield()->setText(QStringLiteral("o"));
  ASSERT_TRUE(pendingSearchEnd);
  ASSERT_EQ(sent.size(), 1u);
  window.reset();  // releases the picker with its window
  // This single line, written while the window is released, shows that the picker was destroyed
  // before the two late calls below.
  EXPECT_EQ(console, QStringList{QStringLiteral("EmojiCollectionViewController deinit")});
  // The writer refers to the local list, so it has to be removed before the test returns.
  emoji::EmojiConsole::setWriter({});
  pendingSearchEnd(emojitest::catalogue());
  sent[0].onEnd();
  // The completion counts in the fixture, which is still alive, so a late report that got through
  // would show up here.
  EXPECT_EQ(completions, 0);
}

TEST_F(PickerTest, HidingThePickerClosesItsWindow) {
  EmojiCollectionViewController& picker = open();
  // Hiding a child widget does not by itself hide its window in Qt, so the picker has to pass this
  // on.
  picker.hide();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(PickerTest, HoveredItemIsHighlighted) {
  EmojiCollectionViewController& picker = open();
  emojipicker::EmojiGridView* grid = picker.emojiCollectionView();
  const QRect item = grid->itemRect(2);
  QTest::mouseMove(grid->viewport(), item.center());
  // The move is handled through the event loop, so the test waits for the row to change before it
  // takes the picture.
  ASSERT_TRUE(testsupport::spinUntil([&] { return grid->hoveredRow() == 2; }));
  const QImage shot = window->grab().toImage();
  // The sample is near the left edge at half the item's height of 40, moved from viewport to
  // window coordinates like the grab.
  const QPoint corner = item.topLeft() + QPoint(3, 20) + grid->viewport()->mapTo(window.get(), QPoint());
  EXPECT_EQ(shot.pixelColor(corner).name(), QStringLiteral("#f0f1f7"));
  testsupport::saveSnapshot(window.get(), QStringLiteral("emoji_picker_hover"));
}

TEST_F(PickerTest, SearchFieldDrawsColourEmojiAndOtherScripts) {
  EmojiCollectionViewController& picker = open();
  // families() lists the fonts asked for, not those installed. The pixel check at the end covers
  // the drawing.
  EXPECT_TRUE(picker.searchTextfield()->font().families().contains(QStringLiteral("Noto Color Emoji")));
  const struct {
    const char* name;
    QString text;
  } texts[] = {{"emoji", QStringLiteral("😀🎉❤️")},
               {"rtl", QStringLiteral("مرحبا بالعالم")},
               {"mixed", QStringLiteral("smile 笑 שלום 😀")},
               {"long", QStringLiteral("a very long search text that runs past the end of the field")}};
  for (const auto& t : texts) {
    // Searches stay unanswered from here on, for the last text too, as this test looks at the
    // field alone.
    answerSearches = false;
    picker.searchTextfield()->setText(t.text);
    testsupport::saveSnapshot(window.get(), QStringLiteral("emoji_picker_field_") + QLatin1String(t.name));
  }
  // The colour glyph is drawn in colour, not as a monochrome outline.
  picker.searchTextfield()->setText(QStringLiteral("😀😀😀"));
  const QImage field = picker.searchTextfield()->grab().toImage();
  bool coloured = false;
  for (int y = 0; y < field.height() && !coloured; ++y)
    for (int x = 0; x < field.width() && !coloured; ++x) {
      const QColor c = field.pixelColor(x, y);
      // Grey, black and white have a saturation of 0 whatever their brightness, so plain text
      // cannot pass. A yellow such as (255, 200, 0) has 255 for both and does. The first hit ends
      // both loops.
      coloured = c.saturation() > 150 && c.value() > 150;
    }
  EXPECT_TRUE(coloured);
}

}  // namespace
