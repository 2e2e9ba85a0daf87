// The message cell's select box and layer, its reaction host and the edit mark: what shows for
// each state, where the layer answers presses, what the reaction summary gives the bar, and where
// the edit line goes.
#include <QDateTime>
#include <QPainter>
#include <QWidget>

#include "CellTestSupport.h"
#include "ui/cells/IMTableCellFeedbackView.h"
#include "ui/foundation/StyleUtil.h"

namespace {

using cells::CellKind;
using cells::CellPart;
using namespace celltest;

// A delegate that answers the reaction summary and tool tip of every row.
class SummaryDelegate : public RecordingDelegate {
 public:
  // An empty optional means that the row has no reaction summary, which is different from a
  // summary with missing entries.
  std::optional<QVariantMap> summary;
  QString tooltip;
  std::optional<QVariantMap> tableViewGetFeedbackInfoByRow(int) override { return summary; }
  QString tableViewGetFeedbackInfoTooltip(int) override { return tooltip; }
};

// Cells stacked top to bottom, painted on the chat background.
class CellStrip : public QWidget {
 public:
  // The strip owns its cells. They are held by pointer, so the address of a cell stays valid when
  // the vector grows while rows are being added.
  std::vector<std::pair<std::unique_ptr<IMTableCellView>, double>> rows;
  // Call this after the rows are added and before painting, because it gives the cells their final
  // width and the widget its size. The total is rounded up so that a fractional height does not
  // cut the last row.
  void layoutRows(int width) {
    double total = 0;
    for (auto& [cell, height] : rows) {
      cell->setFrameSize(QSizeF(width, height));
      total += height;
    }
    resize(width, static_cast<int>(std::ceil(total)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), StyleUtil::colorWithHex(QStringLiteral("F7F8FA")));
    double y = 0;
    for (const auto& [cell, height] : rows) {
      // Each cell paints from its own origin. The move comes before the clip, so the clip
      // rectangle is in the cell's coordinates and keeps it inside its row. Restoring drops both,
      // which is why y can be measured from the top of the strip each time.
      painter.save();
      painter.translate(0, y);
      painter.setClipRect(QRectF(0, 0, width(), height));
      cell->paint(painter);
      painter.restore();
      y += height;
    }
  }
};

class CellSelection : public CellTest {
 protected:
  // A bound row of the kind with a bubble of a fixed size.
  std::unique_ptr<IMTableCellView> bound(CellKind kind, const IMMessageUIModelPtr& m, IMTableCellViewDelegate* d) {
    // Binding comes last. The delegate has to be in place by then because setData asks it for the
    // reaction summary, and the frame gives the layout the width of 600 that the positions in the
    // tests rely on.
    auto cell = cells::makeCell(kind);
    cell->setHost(&host);
    cell->setDelegate(d);
    cell->setFrameSize(QSizeF(600, 140));
    cell->setData(m, 3, {});
    return cell;
  }
  // The text is put in three places: the body of the record, the model and the bubble item. The
  // edit flag and send time sit on the record, from which the edit line is made.
  IMMessageUIModelPtr textRow(const QString& sender, bool edited, const QString& text = QStringLiteral("Hello")) {
    auto chat = record<Chat>(0, sender, json({{"msg", text}}));
    chat->edited = edited ? 1 : 0;
    // Five minutes in the past gives the edit line a relative time with minutes in it rather than
    // "Just now".
    chat->send_time = double(QDateTime::currentSecsSinceEpoch()) - 5 * 60;
    auto m = model(chat);
    m->text = text;
    const bool outgoing = sender == kLogin;
    m->item = std::make_shared<TestBubbleItem>(QSizeF(180, 40),
                                               outgoing ? QColor(0x4C, 0x7D, 0xF0) : QColor(0xE6, 0xE9, 0xF2), text);
    // The cast is valid because the item was created as a TestBubbleItem just above.
    static_cast<TestBubbleItem*>(m->item.get())->view().textColor = outgoing ? Qt::white : QColor(0x03, 0x07, 0x1A);
    return m;
  }
  SummaryDelegate summaries;
};

// Showing the layer, showing the box and moving the avatar are separate effects. With select mode
// on but the row not selectable, the layer covers the row and the avatar moves to 52, yet no box
// appears.
TEST_F(CellSelection, TheBoxTheLayerAndTheAvatarFollowTheSelectState) {
  struct Case {
    bool show, selected, canSelect;
    bool boxHidden;
    QString image;
    double leading;
  };
  const QList<Case> cases = {
      {true, true, true, false, QStringLiteral("button_control_checkbox_on"), 52},
      {true, false, true, false, QStringLiteral("button_control_checkbox_off"), 52},
      {true, true, false, true, QString(), 52},
      {false, false, false, true, QString(), 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.show << c.selected << c.canSelect);
    auto cell = bound(CellKind::CustomIncoming, textRow(QStringLiteral("ann"), false), &delegate);
    cell->showSelectMode(c.show, c.selected, c.canSelect);
    EXPECT_EQ(cell->selectView.hidden, !c.show);
    EXPECT_EQ(cell->selectView.selectedImage.hidden, c.boxHidden);
    // A case with a null image name has a hidden box, so the name is not compared there.
    if (!c.image.isNull()) {
      EXPECT_EQ(cell->selectView.selectedImage.imageName, c.image);
    }
    // The avatar starts at 20 normally and at 52 in select mode, a shift of 32 that makes room for
    // the box.
    EXPECT_EQ(cell->avatarImageViewLeadingConstraint->constant, c.leading);
    // The layer takes every press while it shows; the laid-out avatar moves with the constant.
    EXPECT_EQ(cell->hitTest(QPointF(c.leading + 18, 60)) == CellPart::SelectButton, c.show);
    // The frame is read right after the switch, with no layout call in between, so showSelectMode
    // has to lay the cell out itself.
    EXPECT_EQ(cell->avatarImageView->frame.left(), c.leading);
  }
  // An outgoing kind has no avatar constant: the box shows, the content stays.
  auto outgoing = bound(CellKind::CustomOutgoing, textRow(kLogin, false), &delegate);
  // The bubble's frame is kept from before the switch, so the comparison below shows that select
  // mode did not move it.
  const QRectF before = outgoing->customView->frame;
  outgoing->showSelectMode(true, true, true);
  EXPECT_FALSE(outgoing->selectView.selectedImage.hidden);
  EXPECT_EQ(outgoing->hitTest(before.center()), CellPart::SelectButton);
  EXPECT_EQ(outgoing->customView->frame, before);
  // The press lands on the bubble, but the layer lies over it, so the delegate gets a single
  // clickSelect and no click on the content.
  click(*outgoing, before.center());
  EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("clickSelect")});
}

// The box shows a number when the row is selected and the count is positive: 3 gives the image
// with number3 in its name. With -1 the unticked box appears even if the row is marked as
// selected. A row that cannot be selected hides the box whatever its number.
TEST_F(CellSelection, TheNumberedBoxShowsTheOrderOfSelection) {
  auto cell = bound(CellKind::CustomIncoming, textRow(QStringLiteral("ann"), false), &delegate);
  cell->showSelectCountMode(true, true, true, 3);
  EXPECT_EQ(cell->selectView.selectedImage.imageName, QStringLiteral("button_control_number3_on"));
  // The name alone would also match if the picture could not be loaded, so the loaded image is
  // checked too.
  EXPECT_FALSE(cell->selectView.selectedImage.image.isNull());
  cell->showSelectCountMode(true, false, true, -1);
  EXPECT_EQ(cell->selectView.selectedImage.imageName, QStringLiteral("button_control_checkbox_off"));
  cell->showSelectCountMode(true, true, true, -1);
  EXPECT_EQ(cell->selectView.selectedImage.imageName, QStringLiteral("button_control_checkbox_off"));
  cell->showSelectCountMode(true, true, false, 2);
  EXPECT_TRUE(cell->selectView.selectedImage.hidden);
}

TEST_F(CellSelection, TheSmallLayerLeavesTheContentToItsOwnClicks) {
  auto incoming = bound(CellKind::CustomIncoming, textRow(QStringLiteral("ann"), false), &delegate);
  incoming->showSelectMode(true, false, true);
  incoming->enableSmallSelectView(true);
  // The point at x 30 lies in the strip on the left where the box is, which remains part of the
  // small layer.
  EXPECT_EQ(incoming->hitTest(QPointF(30, 60)), CellPart::SelectButton);
  EXPECT_EQ(incoming->hitTest(incoming->customView->frame.center()), CellPart::CustomView);

  auto outgoing = bound(CellKind::CustomOutgoing, textRow(kLogin, false), &delegate);
  outgoing->showSelectMode(true, false, true);
  outgoing->enableSmallSelectView(true);
  // On an outgoing row the small layer ends 330 from the right edge, at x 270 in a row 600 wide.
  // The two points are x 269, still on the layer, and x 271, just past it.
  EXPECT_EQ(outgoing->hitTest(QPointF(600 - 331, 60)), CellPart::SelectButton);
  EXPECT_NE(outgoing->hitTest(QPointF(600 - 329, 60)), CellPart::SelectButton);
  EXPECT_EQ(outgoing->hitTest(outgoing->customView->frame.center()), CellPart::CustomView);
  // Back to the whole row.
  outgoing->enableSmallSelectView(false);
  // The same point over the bubble answered as content a moment ago, so the switch takes effect in
  // both directions on a bound cell.
  EXPECT_EQ(outgoing->hitTest(outgoing->customView->frame.center()), CellPart::SelectButton);
}

// The summary is read when a cell is bound, so each case sets it first and then binds a new cell.
TEST_F(CellSelection, TheReactionSummaryGivesTheBarItsCounts) {
  using Map = QVariantMap;
  struct Case {
    const char* name;
    std::optional<Map> summary;
    std::optional<Map> counts;  // none: the bar is hidden
  };
  const Map dictionary{{"1", 4}, {"7", 1}};
  // A text value is split at its commas and the parts get the keys 1, 2 and 3, with a missing
  // third part counted as 0: "2,5" becomes 2, 5 and 0. A single part is not enough. A dictionary
  // is taken as it is. The type must be the number 1, so the text "1" hides the bar as type 2
  // does.
  const QList<Case> cases = {
      {"text of two", Map{{"feedback_type", 1}, {"feedback_value", "2,5"}}, Map{{"1", 2}, {"2", 5}, {"3", 0}}},
      {"text of three", Map{{"feedback_type", 1}, {"feedback_value", "2,5,1"}}, Map{{"1", 2}, {"2", 5}, {"3", 1}}},
      {"dictionary", Map{{"feedback_type", 1}, {"feedback_value", dictionary}}, dictionary},
      {"one part", Map{{"feedback_type", 1}, {"feedback_value", "5"}}, std::nullopt},
      {"other type", Map{{"feedback_type", 2}, {"feedback_value", "2,5"}}, std::nullopt},
      {"type as text", Map{{"feedback_type", "1"}, {"feedback_value", "2,5"}}, std::nullopt},
      {"no value", Map{{"feedback_type", 1}}, std::nullopt},
      {"no type", Map{{"feedback_value", "2,5"}}, std::nullopt},
      {"none", std::nullopt, std::nullopt},
  };
  summaries.tooltip = QStringLiteral("Ann, Bo");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    summaries.summary = c.summary;
    auto cell = bound(CellKind::CustomIncoming, textRow(QStringLiteral("ann"), false), &summaries);
    EXPECT_EQ(cell->feedbackView->hidden, !c.counts.has_value());
    if (c.counts) {
      // The sizes are compared as well as the values, because a missing key also reads as 0.
      // Without this check, "2,5" would pass even if key 3 had been left out.
      EXPECT_EQ(cell->feedbackView->counts.size(), c.counts->size());
      for (auto it = c.counts->begin(); it != c.counts->end(); ++it)
        EXPECT_EQ(cell->feedbackView->counts.value(it.key()).toInt(), it.value().toInt()) << it.key().toStdString();
      // The tool tip of the bar comes from the delegate, and it is asked for at a point inside the
      // bar.
      EXPECT_EQ(cell->toolTipAt(cell->feedbackView->frame.center()), QStringLiteral("Ann, Bo"));
    } else {
      // The delegate offers a tool tip in every case, so an empty one means that a hidden bar does
      // not keep it.
      EXPECT_TRUE(cell->feedbackView->tooltip.isEmpty());
    }
  }
  // A delegate that answers nothing (the broadcast view) leaves every bar hidden.
  auto plain = bound(CellKind::CustomIncoming, textRow(QStringLiteral("ann"), false), &delegate);
  EXPECT_TRUE(plain->feedbackView->hidden);
}

TEST_F(CellSelection, TheEditLineGoesUnderTheBubbleOrUnderTheReactions) {
  auto incoming = bound(CellKind::CustomIncoming, textRow(QStringLiteral("ann"), true), &delegate);
  // The expected time is made from the record's own send time with the same helper, so the test
  // does not depend on its wording.
  const QString when =
      StyleUtil::getPostTimeStringByDate(std::dynamic_pointer_cast<Chat>(incoming->model()->tag)->send_time);
  ASSERT_FALSE(incoming->editTimeLabel->hidden);
  EXPECT_EQ(incoming->editTimeLabel->text, tr("%@ edited").replace(QStringLiteral("%@"), when));
  EXPECT_TRUE(incoming->editTimeLabel->text.contains(when));
  const QRectF bubble = incoming->customView->frame;
  // The line starts exactly where the bubble ends, without a gap, and its left edge follows the
  // bubble and not the row.
  EXPECT_EQ(incoming->editTimeLabel->frame.top(), bubble.bottom());
  EXPECT_EQ(incoming->editTimeLabel->frame.left(), bubble.left());
  EXPECT_EQ(incoming->editTimeLabel->frame.height(), 30);
  EXPECT_TRUE(incoming->editTimeLabel->alignment & Qt::AlignLeft);

  // Outgoing: right-aligned, ending at the bubble's right edge; under the reaction bar when shown.
  summaries.summary = QVariantMap{{"feedback_type", 1}, {"feedback_value", "1,0"}};
  // The summary "1,0" gives the counts 1, 0 and 0, which is enough to show the bar even though a
  // single reaction has been used.
  auto outgoing = bound(CellKind::CustomOutgoing, textRow(kLogin, true), &summaries);
  ASSERT_FALSE(outgoing->feedbackView->hidden);
  // The painted bar takes the counts and the place under the bubble.
  ASSERT_TRUE(outgoing->feedbackView->bar);
  EXPECT_EQ(outgoing->feedbackView->bar->frame, outgoing->feedbackView->frame);
  EXPECT_TRUE(outgoing->feedbackView->bar->asOutgoing);
  EXPECT_FALSE(outgoing->feedbackView->bar->emojiInfoList().isEmpty());
  // The bar lists the reactions with a count of at least 1 and leaves out key 4. For "1,0" the
  // loop finds one, so the bar is expected to hold one entry.
  qsizetype shown = 0;
  for (auto it = outgoing->feedbackView->counts.cbegin(); it != outgoing->feedbackView->counts.cend(); ++it)
    if (it.key() != QStringLiteral("4") && it.value().toInt() >= 1) ++shown;
  EXPECT_EQ(outgoing->feedbackView->bar->emojiInfoList().size(), shown);
  // From top to bottom the order is bubble, reaction bar, edit line, each touching the one above
  // it. With a visible bar, the line hangs from the bar and not from the bubble.
  EXPECT_EQ(outgoing->editTimeLabel->frame.top(), outgoing->feedbackView->frame.bottom());
  EXPECT_EQ(outgoing->editTimeLabel->frame.right(), outgoing->customView->frame.right());
  EXPECT_TRUE(outgoing->editTimeLabel->alignment & Qt::AlignRight);

  // Not edited, or edited but not a text row: no line.
  auto plain = bound(CellKind::CustomIncoming, textRow(QStringLiteral("ann"), false), &delegate);
  EXPECT_TRUE(plain->editTimeLabel->hidden);
  auto sticker = textRow(QStringLiteral("ann"), true);
  // The type is held by the model and by the record, so both are changed to keep them in step. The
  // record is still marked as edited, which leaves the type as the reason for the hidden line.
  sticker->msgType = Chat::kTypeSticker;
  sticker->tag->messageType = Chat::kTypeSticker;
  EXPECT_TRUE(bound(CellKind::CustomIncoming, sticker, &delegate)->editTimeLabel->hidden);
}

// The mark names the edit first and the time after it, so that every relative time and date of a
// language reads on from it ("Edited · Just now", never "Just now edited").
TEST_F(CellSelection, TheEditedMarkReadsEditedThenTheTimeInEveryLanguage) {
  const QList<std::pair<QString, QString>> cases = {
      {"en", "Edited · Just now"},  {"ja", "編集済み · たった今"},     {"my", "ပြင်ဆင်ပြီး · ယခုလေးတင်"},
      {"th", "แก้ไขแล้ว · เมื่อสักครู่"},  {"vi", "Đã chỉnh sửa · Vừa xong"}, {"zh-Hans", "已编辑 · 刚刚"},
      {"zh-Hant", "已編輯 · 剛剛"},
  };
  for (const auto& [language, justNow] : cases) {
    SCOPED_TRACE(language.toStdString());
    // The language is a setting of the whole process, and the edit line is built during binding,
    // so it has to be switched before each cell is made.
    BundleEx::setLanguage(language);
    auto row = textRow(QStringLiteral("ann"), true);
    auto chat = std::dynamic_pointer_cast<Chat>(row->tag);
    // A send time of now falls into the "just now" wording, which makes the whole line a fixed
    // text that can be compared literally.
    chat->send_time = double(QDateTime::currentSecsSinceEpoch());
    EXPECT_EQ(bound(CellKind::CustomIncoming, row, &delegate)->editTimeLabel->text, justNow);
    // Minutes ago: the same lead, the language's own relative time after it.
    chat->send_time = double(QDateTime::currentSecsSinceEpoch()) - 4 * 60;
    // The helper answers in the language set for this round, so the expected minutes need no table
    // of their own.
    const QString minutes = StyleUtil::getPostTimeStringByDate(chat->send_time);
    // The lead runs up to and including the separator, which is three characters long. For "Edited
    // · Just now" the separator is at index 6, so the first 9 characters are kept.
    const QString lead = justNow.left(justNow.indexOf(QStringLiteral(" · ")) + 3);
    EXPECT_EQ(bound(CellKind::CustomIncoming, row, &delegate)->editTimeLabel->text, lead + minutes);
  }
  // Later tests expect English texts, so the setting is put back once the loop has run.
  BundleEx::setLanguage(QStringLiteral("en"));
}

TEST_F(CellSelection, SnapshotOfTickedUntickedNumberedAndEditedRows) {
  CellStrip strip;
  // The strip takes ownership of the bound cell, and the returned plain pointer is there for the
  // call that sets its select state. That call comes after binding, as it does in the tests above.
  const auto add = [&](CellKind kind, const IMMessageUIModelPtr& m, double height) {
    strip.rows.emplace_back(bound(kind, m, &delegate), height);
    return strip.rows.back().first.get();
  };
  // Rows without an edit line are 70 high and the edited ones 100, which leaves room for the line
  // of 30 under the bubble.
  add(CellKind::CustomIncoming, textRow(QStringLiteral("ann"), false, QStringLiteral("Ticked in select mode")), 70)
      ->showSelectMode(true, true, true);
  // The Arabic text puts a right-to-left bubble next to the unticked box in the picture.
  add(CellKind::CustomIncoming, textRow(QStringLiteral("ann"), false, QStringLiteral("مرحبا، هل وصلت؟")), 70)
      ->showSelectMode(true, false, true);
  add(CellKind::CustomOutgoing, textRow(kLogin, false, QStringLiteral("Second card item 🎉")), 70)
      ->showSelectCountMode(true, true, true, 2);
  // A row that cannot be selected appears in select mode without a box, next to rows that have
  // one.
  add(CellKind::CustomOutgoing, textRow(kLogin, false, QStringLiteral("Not selectable")), 70)
      ->showSelectMode(true, false, false);
  add(CellKind::CustomIncoming, textRow(QStringLiteral("ann"), true, QStringLiteral("Corrected text")), 100);
  add(CellKind::CustomOutgoing, textRow(kLogin, true, QStringLiteral("Fixed the typo")), 100);
  // The cells were bound at a width of 600 and a height of 140. This gives them the width of 640
  // and their own row heights before they are drawn.
  strip.layoutRows(640);
  EXPECT_FALSE(testsupport::saveSnapshot(&strip, QStringLiteral("Cells_selection_and_edit_mark")).isNull());
}

}  // namespace
