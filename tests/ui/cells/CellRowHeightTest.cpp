// Row heights of the nine cell kinds and the choice of kind per chat view.
#include "CellTestSupport.h"
#include "ui/foundation/StyleUtil.h"

using namespace celltest;
using cells::CellKind;

namespace {

class CellRowHeightTest : public CellTest {};

// A font whose one-line text measures a known height.
double oneLineHeight(const QFont& font) {
  // At a width of 379 the word stays on one line, so this is the height of a single line. It is
  // the width at which text rows wrap.
  return cells::measuredTextHeight(QStringLiteral("Hello"), font, 379);
}

// The heights are computed from the kind, the model and the row number alone, without building a
// cell.
TEST_F(CellRowHeightTest, EveryKindFollowsItsRule) {
  struct Case {
    const char* name;
    // The kind chooses the family of rules and the message type can choose within it: under
    // ImageOutgoing, type 33 is 180 high, while type 7 without an address is 100 high, each before
    // the 8 at the end.
    CellKind kind;
    int msgType;
    // Row 0 reserves the date line even when the date flag is off, so the "middle" cases use a
    // later row.
    qint64 row;
    bool date;
    bool unread;
    double itemHeight;  // 0: no item
    bool forwarded;
    double expected;  // -1: computed from the one-line text height below
    double textPlus;  // expected = H + textPlus when expected is -1
  };
  // Taking the font from a default model makes the expected text heights follow the fonts of the
  // machine instead of fixed numbers.
  const QFont font = IMMessageUIModel(QString(), QString(), 0).textViewFont;
  const double h = oneLineHeight(font);
  // For text rows the top part T is 20 for a date, 22 for an unread line and 42 for both. G adds
  // 15 when T is not zero, and incoming rows add 20 more in either case. So an incoming text on
  // row 0 gets 20 + 15 + 20, written as 20 + 35, plus the final 8. An outgoing file is 57 high: 57
  // + 8 = 65 in the middle, 57 + 20 + 15 + 8 = 100 with a date.
  const std::vector<Case> cases = {
      // Text rows: max(H + 12, 40 | 30) + T + G + 8.
      {"text in, middle", CellKind::Incoming, 5, 3, false, false, 0, false, std::max(h + 12, 40.0) + 20 + 8, 0},
      {"text out, middle", CellKind::Outgoing, 5, 3, false, false, 0, false, std::max(h + 12, 30.0) + 8, 0},
      {"text in, first row", CellKind::Incoming, 5, 0, false, false, 0, false, std::max(h + 12, 40.0) + 20 + 35 + 8, 0},
      {"text out, unread only", CellKind::Outgoing, 5, 4, false, true, 0, false, std::max(h + 12, 30.0) + 22 + 15 + 8,
       0},
      {"text in, date and unread", CellKind::Incoming, 5, 4, true, true, 0, false, std::max(h + 12, 40.0) + 42 + 35 + 8,
       0},
      // Custom rows by the item's height.
      {"custom out, first row", CellKind::CustomOutgoing, 2, 0, false, false, 50, false, 97, 0},
      {"custom out, middle", CellKind::CustomOutgoing, 2, 5, false, false, 50, false, 58, 0},
      {"custom in, middle, small", CellKind::CustomIncoming, 2, 5, false, false, 10, false, 48, 0},
      {"custom in, first row", CellKind::CustomIncoming, 2, 0, false, false, 50, false, 50 + 35 + 24 + 8, 0},
      {"custom out, no item", CellKind::CustomOutgoing, 2, 5, false, false, 0, false, 8, 0},
      // Stickers are 180 high in the picture kinds.
      {"sticker in, first row", CellKind::ImageIncoming, 33, 0, false, false, 0, false, 247, 0},
      {"sticker out, first row", CellKind::ImageOutgoing, 33, 0, false, false, 0, false, 223, 0},
      {"gif without url", CellKind::ImageOutgoing, 7, 2, false, false, 0, false, 108, 0},
      // Files.
      {"file in, middle", CellKind::FileIncoming, 8, 2, false, false, 0, false, 85, 0},
      {"file in, middle, forwarded", CellKind::FileIncoming, 8, 2, false, false, 0, true, 105, 0},
      {"file in, first row", CellKind::FileIncoming, 8, 0, false, false, 0, false, 120, 0},
      {"file out, middle", CellKind::FileOutgoing, 8, 2, false, false, 0, false, 65, 0},
      {"file out, middle, forwarded", CellKind::FileOutgoing, 8, 2, false, false, 0, true, 85, 0},
      {"file out, date", CellKind::FileOutgoing, 8, 2, true, false, 0, false, 57 + 20 + 15 + 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = model(record<Chat>(c.msgType, QStringLiteral("pia")), QStringLiteral("Pia"));
    m->text = QStringLiteral("Hello");
    m->showDateLabel = c.date;
    m->showUnreadLabel = c.unread;
    // With an item height of 0 no item is attached, and an outgoing custom row then shrinks to its
    // 8 of spacing. An incoming one with an item of 10 still gets 40 + 8 = 48, since 40 is its
    // minimum.
    if (c.itemHeight > 0) m->item = std::make_shared<TestBubbleItem>(QSizeF(120, c.itemHeight));
    if (c.forwarded) {
      RichText from;
      RichTextRun run;
      run.text = QStringLiteral("Forwarded from Ann");
      from.runs.append(run);
      // For files the forward line adds 20: an incoming file in the middle grows from 85 to 105,
      // an outgoing one from 65 to 85.
      m->forwardFrom = from;
    }
    EXPECT_DOUBLE_EQ(cells::rowHeight(c.kind, *m, c.row, {}), c.expected);
  }
}

TEST_F(CellRowHeightTest, TextHeightIsMeasuredOnWholePointsAndKeptPerTextAndFont) {
  auto m = model(record<Chat>(5, QStringLiteral("pia")));
  m->text = QStringLiteral(
      "A line long enough to wrap once it passes the width of three hundred and seventy-nine "
      "points, which it does by a good margin here.");
  // Measuring through the model also stores the result in it, together with the text it was
  // measured for. The checks below read that stored value and then make it stale.
  const double measured = cells::measuredTextHeight(*m);
  // One line would give a factor of 1 and two lines roughly 2, so 1.5 separates them without
  // depending on the exact line spacing of the font.
  EXPECT_GT(measured, oneLineHeight(m->textViewFont) * 1.5);  // two lines or more
  ASSERT_TRUE(m->measuredTextHeight);
  EXPECT_EQ(m->measuredTextHeight->text, m->text);
  // A new text is measured again, not answered from the kept height.
  m->text = QStringLiteral("Short");
  // The model still holds the height of the long text at this point. Answering from it without
  // comparing the text would give at least two lines here.
  EXPECT_DOUBLE_EQ(cells::measuredTextHeight(*m), oneLineHeight(m->textViewFont));
  // An empty text measures as one empty line of the font.
  m->text.clear();
  EXPECT_DOUBLE_EQ(cells::measuredTextHeight(*m), StyleUtil::heightForStringDrawing({}, m->textViewFont, 0));
}

// The notice is measured on its own text, built from the date and the member's name, and not on
// the text of the message.
TEST_F(CellRowHeightTest, ConferenceLeaveNoticeHeight) {
  auto m = model(record<GroupChat>(130, QStringLiteral("gus"), json({{"conference_call_attendance", 2}})),
                 QStringLiteral("Gus"));
  QFont font;
  font.setPixelSize(13);
  // The date stands on a line of its own above the sentence, so the measured text has at least two
  // lines. The order matters little for the height, but the wording does, because a long name can
  // wrap.
  const QString text = QStringLiteral("%1\n%2").arg(StyleUtil::announceDateString(m->date),
                                                    tr("%@ leave conference call.").replace("%@", "Gus"));
  // Notices wrap at 448, wider than the 379 of text rows, and at 13 pixels. Measuring with either
  // value of a text row could give another number of lines.
  const double hText = cells::measuredTextHeight(text, font, 448);
  // The notice gets 19 of padding and is at least 36 high, a floor that matters when the text
  // measures less than 17. The final 8 is the same row spacing as in the other kinds.
  EXPECT_DOUBLE_EQ(cells::rowHeight(CellKind::GroupAnnounce, *m, 3, {}), std::max(hText + 19, 36.0) + 8);
  // The first row reserves 20 for the date; the unread line adds nothing here.
  m->showUnreadLabel = true;
  // Compared with the middle row the height grows by exactly 20. A text row would add 22 for the
  // unread line and 15 for the gap as well.
  EXPECT_DOUBLE_EQ(cells::rowHeight(CellKind::GroupAnnounce, *m, 0, {}), 20 + std::max(hText + 19, 36.0) + 8);
}

TEST_F(CellRowHeightTest, KindOfARowPerChatView) {
  using cells::ChatViewKind;
  struct Case {
    const char* name;
    ChatViewKind view;
    int msgType;
    bool own;
    bool undecoded;
    QString text;
    // The kind that draws the row and the kind that sizes it are chosen separately and can differ.
    // An undecoded GIF in a group is drawn as CustomIncoming but sized as ImageIncoming, and a
    // broadcast sticker is drawn as CustomOutgoing but sized as ImageOutgoing.
    CellKind cell;
    CellKind height;
  };
  // For type 130 the body decides as well as the type: in a group, attendance 2 gives the
  // announcement row and attendance 1 a custom row.
  const QString left = json({{"conference_call_attendance", 2}});
  const QString joined = json({{"conference_call_attendance", 1}});
  // The same type number can lead to different rows in different views. Type 302 is a custom row
  // in a one-to-one chat and plain text in a group, and type 1 behaves the same way. Type 130 is
  // text in a one-to-one chat even with the body that makes an announcement in a group.
  const std::vector<Case> cases = {
      {"1:1 gif in", ChatViewKind::OneToOne, 7, false, false, {}, CellKind::ImageIncoming, CellKind::ImageIncoming},
      {"1:1 file out", ChatViewKind::OneToOne, 8, true, false, {}, CellKind::FileOutgoing, CellKind::FileOutgoing},
      {"1:1 call record",
       ChatViewKind::OneToOne,
       1,
       false,
       false,
       {},
       CellKind::CustomIncoming,
       CellKind::CustomIncoming},
      {"1:1 tip row",
       ChatViewKind::OneToOne,
       302,
       false,
       false,
       {},
       CellKind::CustomIncoming,
       CellKind::CustomIncoming},
      {"1:1 bracket text", ChatViewKind::OneToOne, 501, true, false, {}, CellKind::Outgoing, CellKind::Outgoing},
      {"1:1 130 is text", ChatViewKind::OneToOne, 130, false, false, left, CellKind::Incoming, CellKind::Incoming},
      {"1:1 undecoded gif",
       ChatViewKind::OneToOne,
       7,
       false,
       true,
       {},
       CellKind::CustomIncoming,
       CellKind::CustomIncoming},
      {"group undecoded gif",
       ChatViewKind::Group,
       7,
       false,
       true,
       {},
       CellKind::CustomIncoming,
       CellKind::ImageIncoming},
      {"group 1 is text", ChatViewKind::Group, 1, false, false, {}, CellKind::Incoming, CellKind::Incoming},
      {"group left call", ChatViewKind::Group, 130, false, false, left, CellKind::GroupAnnounce,
       CellKind::GroupAnnounce},
      {"group joined call", ChatViewKind::Group, 130, false, false, joined, CellKind::CustomIncoming,
       CellKind::CustomIncoming},
      {"group album notice",
       ChatViewKind::Group,
       712,
       true,
       false,
       {},
       CellKind::CustomOutgoing,
       CellKind::CustomOutgoing},
      {"group 302 is text", ChatViewKind::Group, 302, false, false, {}, CellKind::Incoming, CellKind::Incoming},
      {"broadcast sticker",
       ChatViewKind::Broadcast,
       33,
       true,
       false,
       {},
       CellKind::CustomOutgoing,
       CellKind::ImageOutgoing},
      {"broadcast gif", ChatViewKind::Broadcast, 7, false, false, {}, CellKind::ImageOutgoing, CellKind::ImageOutgoing},
      {"broadcast card",
       ChatViewKind::Broadcast,
       34,
       true,
       false,
       {},
       CellKind::CustomOutgoing,
       CellKind::CustomOutgoing},
      {"broadcast album is text", ChatViewKind::Broadcast, 9, true, false, {}, CellKind::Outgoing, CellKind::Outgoing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString sender = c.own ? kLogin : QStringLiteral("pia");
    std::shared_ptr<MessageProtocol> tag;
    // The record class follows the view: one-to-one rows use Chat, while the group and broadcast
    // cases both use GroupChat.
    if (c.view == ChatViewKind::OneToOne) {
      tag = record<Chat>(c.msgType, sender, c.text);
    } else {
      tag = record<GroupChat>(c.msgType, sender, c.text);
    }
    // A send status of -2 marks the record as undecoded, and it has to be set before the model is
    // built and its kind chosen.
    if (c.undecoded) tag->sendStatus = -2;
    // The login is passed so that the sender can be compared with it. The broadcast view does not
    // depend on that comparison: its GIF case comes from "pia" and still gets the outgoing kind.
    const cells::RowKind kind = cells::chooseRowKind(c.view, *model(tag), kLogin);
    EXPECT_EQ(kind.cell, c.cell);
    EXPECT_EQ(kind.height, c.height);
  }
}

TEST_F(CellRowHeightTest, BroadcastStickerIsSizedByTheOutgoingPictureRule) {
  auto m = model(record<BroadcastChat>(33, kLogin));
  const cells::RowKind kind = cells::chooseRowKind(cells::ChatViewKind::Broadcast, *m, kLogin);
  // Sizing uses kind.height, which gives the picture rule: 180 for the sticker plus 8 of spacing,
  // with no date since this is row 4.
  EXPECT_DOUBLE_EQ(cells::rowHeight(kind.height, *m, 4, {}), 180 + 8);
  auto cell = cells::makeCell(kind.cell);
  // Building uses kind.cell, so the cell made here is the custom outgoing one even though its
  // height came from the picture rule.
  EXPECT_EQ(cell->cellReuseIdentifier(), QStringLiteral("IMTableCellViewCustomOutgoing"));
  EXPECT_TRUE(cell->isOutgoingCellView());
}

}  // namespace
