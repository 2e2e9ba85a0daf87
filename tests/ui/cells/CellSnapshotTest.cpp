// Renderings of message rows: every kind in both directions, separators, notices, a selected and
// a highlighted row, with long, short, emoji-only, right-to-left and mixed-script names and texts.
#include <cmath>

#include "CellTestSupport.h"
#include "MediaRowStrip.h"
#include "ui/foundation/StyleUtil.h"

using namespace celltest;
using cells::CellKind;

namespace {

using CellStrip = mediarows::RowStrip;

// Fixture for the picture tests: add makes, binds and measures a row, and the other helpers
// prepare the model before it or fill the cell after it. Host, delegate and the signed-in account
// come from CellTest, so a row sent by kLogin is the user's own.
class CellSnapshotTest : public CellTest {
 protected:
  // A row of the kind bound to the model; its height by the kind's rule.
  IMTableCellView* add(CellStrip& strip, CellKind kind, const IMMessageUIModelPtr& m, qint64 row,
                       const CellRoomInfo& room = {}) {
    // Host and delegate are set before setData, so the cell already has both while it binds.
    // setData and rowHeight get the same model, row and room; with different ones the height would
    // belong to another row. The strip takes the cell over, and the returned pointer is for
    // changes after binding, so it is to be used while the strip still exists.
    auto cell = cells::makeCell(kind);
    cell->setHost(&host);
    cell->setDelegate(&delegate);
    cell->setData(m, row, room);
    const double height = cells::rowHeight(kind, *m, row, room);
    return strip.append(std::move(cell), height);
  }
  // What the text step does for a plain text: the text, its colour and its measured box.
  static void fillText(IMTableCellView& cell, const IMMessageUIModel& m) {
    // The same font with its emoji fallback goes to the cell and to both measurements. Measuring
    // with the bare m.textViewFont could give a box that does not fit the glyphs drawn.
    const QFont font = DefaultStyle::withEmojiFallback(m.textViewFont);
    cell.textView->setString(m.text);
    cell.textView->setFont(font);
    cell.textView->setTextColor(StyleUtil::colorWithHex(QStringLiteral("03071A")));
    const QRectF used = StyleUtil::rectForStringDrawing(m.text, font, 379);
    // Rounds the box outwards to whole units: a left edge of 0.4 and a right edge of 100.2 give
    // 101 - 0 = 101. The height is then measured at this width and not at 379, so the line breaks
    // counted are those of the narrowed text; the extra 10 and 4 are added after measuring.
    const double w = std::ceil(used.right()) - std::floor(used.left());
    *cell.textViewWidthConstraint = w + 10;
    *cell.textViewHeightConstraint = StyleUtil::heightForStringDrawing(m.text, font, w) + 4;
  }
  // The text is put on the UI model alone; the record behind it is made with an empty text. The
  // kind given here is the message type, while the cell kind is chosen separately in the call to
  // add.
  IMMessageUIModelPtr groupRow(int kind, const QString& sender, const QString& name, const QString& text = {}) {
    auto m = model(record<GroupChat>(kind, sender), name);
    m->text = text;
    return m;
  }
  // Changes the model it is given and returns the same pointer, so it can wrap groupRow inside a
  // call to add. It has to run before add, which binds and measures at once.
  IMMessageUIModelPtr withItem(IMMessageUIModelPtr m, QSizeF size, const QString& text, bool outgoing) {
    m->item =
        std::make_shared<TestBubbleItem>(size, outgoing ? QColor(0x4C, 0x7D, 0xF0) : QColor(0xE6, 0xE9, 0xF2), text);
    // The model holds its item by the base type, so the cast goes back to the test's type. That is
    // valid because the item was made as a TestBubbleItem just above. The text colour is set here
    // because the item's constructor takes no argument for it.
    static_cast<TestBubbleItem*>(m->item.get())->view().textColor = outgoing ? Qt::white : QColor(0x03, 0x07, 0x1A);
    return m;
  }
  static QString save(CellStrip& strip, const QString& name) { return strip.save(name, 640); }
};

// Puts the cell kinds below one after another in a single strip. The text and file rows are filled
// by hand after binding, while the bubble rows bring their content along as an item.
TEST_F(CellSnapshotTest, EveryKindInBothDirections) {
  CellStrip strip;
  // Text rows with names of every script.
  auto first = groupRow(5, QStringLiteral("ann"), QStringLiteral("Ann"), QStringLiteral("Morning! 早上好"));
  // add has already taken the row's height from the model, so fillText sets the size of the text
  // box inside the cell and leaves the height given to the strip as it was.
  fillText(*add(strip, CellKind::Incoming, first, 0), *first);
  auto longName = groupRow(507, QStringLiteral("maximilian"),
                           QStringLiteral("Maximilian Alexander von Hohenberg-Strelitz, Head of Regional Operations"),
                           QStringLiteral("A longer message that wraps over more than one line so that the bubble "
                                          "grows in height and the time sits at its bottom edge."));
  fillText(*add(strip, CellKind::Incoming, longName, 1), *longName);
  // Name and text consist of emoji alone, so the row has no ordinary letter to set the font or the
  // line height by.
  auto emojiName = groupRow(507, QStringLiteral("party"), QStringLiteral("🎉🎉"), QStringLiteral("🙂👍🎂"));
  fillText(*add(strip, CellKind::Incoming, emojiName, 2), *emojiName);
  auto rtl = groupRow(507, QStringLiteral("dana"), QStringLiteral("דנה כהן"), QStringLiteral("שלום, מה שלומך היום?"));
  fillText(*add(strip, CellKind::Incoming, rtl, 3), *rtl);
  // The sender is kLogin, the account that SetUp signs in, which matches the outgoing cell kind
  // named in the add call. Nothing here derives one from the other, so the two must be kept in
  // step by hand.
  auto own = groupRow(5, kLogin, QStringLiteral("Me"), QStringLiteral("Ok"));
  fillText(*add(strip, CellKind::Outgoing, own, 4), *own);
  // The text opens in Arabic and ends in English, which puts runs of both directions into one
  // bubble.
  auto ownArabic = groupRow(5, kLogin, QStringLiteral("Me"), QStringLiteral("مرحبا بالعالم، mixed with English"));
  fillText(*add(strip, CellKind::Outgoing, ownArabic, 5), *ownArabic);
  // Pictures (no picture yet: the placeholder).
  add(strip, CellKind::ImageIncoming, groupRow(7, QStringLiteral("ann"), QStringLiteral("Ann")), 6);
  add(strip, CellKind::ImageOutgoing, groupRow(7, kLogin, QStringLiteral("Me")), 7);
  // Files, as the file step fills them.
  for (CellKind kind : {CellKind::FileIncoming, CellKind::FileOutgoing}) {
    const bool out = kind == CellKind::FileOutgoing;
    auto m = groupRow(8, out ? kLogin : QStringLiteral("ann"), QStringLiteral("Ann"));
    IMTableCellView* cell = add(strip, kind, m, 8);
    cell->fileNameLabel->setText(out ? QStringLiteral("Quarterly report — final version with appendix.pdf")
                                     : QStringLiteral("notes.txt"));
    cell->fileCellSizeLabel->setText(StyleUtil::getfileSizeString(out ? 2'400'000 : 1536));
    // The icon is chosen from the label's text, so the name has to be set first. With notes.txt
    // the choice rests on that name and on nothing in the model.
    cell->fileIconImageView->setNamedImage({}, StyleUtil::getFileIcon2FromFileName(cell->fileNameLabel->text));
    // The chat view gives the row its text colour after binding.
    const QColor text = out ? QColor(Qt::white) : StyleUtil::colorWithHex(QStringLiteral("03071A"));
    cell->fileNameLabel->textColor = text;
    // On the outgoing bubble the size is white at an alpha of 200 out of 255, about 78 per cent,
    // so it stands back behind the fully white file name.
    cell->fileCellSizeLabel->textColor = out ? QColor(255, 255, 255, 200) : StyleUtil::colorWithHex("8D92A6");
    if (out) {
      // The outgoing file alone is put into a running transfer, at 0.456 of its way; the incoming
      // one stays at rest, so the strip shows both states.
      cell->setIsDownloading(true);
      cell->setFileKey(QStringLiteral("k"));
      cell->updateProgressViewProgress(0.456);
    }
  }
  testsupport::spinFor(0);
  // Bubble items.
  add(strip, CellKind::CustomIncoming,
      withItem(groupRow(0, QStringLiteral("li"), QStringLiteral("李小龍 Bruce")), QSizeF(220, 40),
               QStringLiteral("Hosted content from an item"), false),
      9);
  add(strip, CellKind::CustomOutgoing,
      withItem(groupRow(0, kLogin, QStringLiteral("Me")), QSizeF(160, 40), QStringLiteral("Sent ✓"), true), 10);
  // This is the one expectation of the test: it fails when save returns a null string. How the
  // rows look is left to whoever opens the picture.
  EXPECT_FALSE(save(strip, QStringLiteral("Cells_every_kind")).isNull());
}

// Shows states that lie on top of an ordinary row. Separator flags go on the model before binding;
// selection and flash are applied to the cell after it.
TEST_F(CellSnapshotTest, SeparatorsNoticesSelectionAndHighlight) {
  CellStrip strip;
  // Neither separator flag is set here, unlike on the next two models. What sets this row apart is
  // its row number, 0.
  auto dated = withItem(groupRow(0, QStringLiteral("ann"), QStringLiteral("Ann")), QSizeF(140, 40),
                        QStringLiteral("First of the day"), false);
  add(strip, CellKind::CustomIncoming, dated, 0);
  auto unread = withItem(groupRow(0, QStringLiteral("ann"), QStringLiteral("Ann")), QSizeF(170, 40),
                         QStringLiteral("Unread from here"), false);
  // Both flags must be set before add, because it binds the cell and computes the height from this
  // model straight away. A flag set later would be missing from that height.
  unread->showDateLabel = true;
  unread->showUnreadLabel = true;
  add(strip, CellKind::CustomIncoming, unread, 5);
  auto unreadOnly = withItem(groupRow(0, kLogin, QStringLiteral("Me")), QSizeF(140, 40), QStringLiteral("Reply"), true);
  unreadOnly->showUnreadLabel = true;
  add(strip, CellKind::CustomOutgoing, unreadOnly, 6);
  // A notice row, centred.
  add(strip, CellKind::CustomIncoming,
      withItem(groupRow(4, QStringLiteral("ann"), QStringLiteral("Ann")), QSizeF(260, 28),
               QStringLiteral("Ann pinned a message"), false),
      7);
  // The conference-call leave notice.
  auto leave = model(record<GroupChat>(130, QStringLiteral("gus"), json({{"conference_call_attendance", 2}})),
                     QStringLiteral("Gus Grünewald"));
  // This row has no item and no model text. Its content can come from the record, whose text is
  // the JSON object with conference_call_attendance 2, and from the display name.
  add(strip, CellKind::GroupAnnounce, leave, 8);
  // A selected row.
  IMTableCellView* selected = add(strip, CellKind::CustomIncoming,
                                  withItem(groupRow(0, QStringLiteral("ann"), QStringLiteral("Ann")), QSizeF(140, 40),
                                           QStringLiteral("Selected"), false),
                                  9);
  // The selected look is built by hand on a bound cell: the select view is shown, its box gets the
  // checked picture, and the avatar's leading constraint is set to 52.
  selected->selectView.hidden = false;
  selected->selectView.selectedImage.setNamedImage(
      QStringLiteral("button_control_checkbox_on"),
      StyleUtil::getImageByName(QStringLiteral("button_control_checkbox_on")));
  *selected->avatarImageViewLeadingConstraint = cells::CellConstraint{52, true};
  // A highlighted row half-way into its flash.
  IMTableCellView* flashing = add(
      strip, CellKind::CustomOutgoing,
      withItem(groupRow(0, kLogin, QStringLiteral("Me")), QSizeF(180, 40), QStringLiteral("Pointed-out message"), true),
      10);
  flashing->showHilgihtAnimatedWithCompletion({});
  // The loop runs until the cell says that it needs frames, with a limit of 1000. An assertion is
  // used because advancing a flash that has not begun would make the picture and the opacity check
  // below meaningless.
  ASSERT_TRUE(testsupport::spinUntil([&] { return flashing->needsFrames(); }, 1000));
  // Frame times are passed in by hand, 0 and then 650, so the picture shows the same moment of the
  // flash on a slow and on a fast machine.
  flashing->advanceFrame(0);
  flashing->advanceFrame(650);
  // Makes sure the saved picture really contains the flash: an opacity of 0.1 or less would leave
  // a row that looks almost unmarked.
  EXPECT_GT(flashing->highlightOpacity(), 0.1);
  EXPECT_FALSE(save(strip, QStringLiteral("Cells_separators_notices")).isNull());
}

// These rows are bound with a room, and their models get no display name. The contact in the room
// is therefore where a name or initials can come from.
TEST_F(CellSnapshotTest, OneToOneRowsWithAlertNameAndInitials) {
  CellStrip strip;
  auto peer = contact(7, QStringLiteral("pia"), QStringLiteral("Pia Peer"));
  auto m =
      withItem(model(record<Chat>(0, QStringLiteral("pia"))), QSizeF(200, 40), QStringLiteral("No name shown"), false);
  add(strip, CellKind::CustomIncoming, m, 0, roomWith(peer));
  auto alerted = contact(8, QStringLiteral("sus"), QStringLiteral("Suspicious Account"));
  // Set before the contact goes into the room and the row is added, since add binds the cell at
  // once. The account name also equals the record's sender.
  alerted->illegalAlert = 1;
  auto a = withItem(model(record<Chat>(0, QStringLiteral("sus"))), QSizeF(200, 40), QStringLiteral("Click this link"),
                    false);
  add(strip, CellKind::CustomIncoming, a, 1, roomWith(alerted));
  auto bot = contact(9, QStringLiteral("@helper"), QStringLiteral("Helper"));
  auto b =
      withItem(model(record<Chat>(0, QStringLiteral("@helper"))), QSizeF(200, 40), QStringLiteral("Bot reply"), false);
  add(strip, CellKind::CustomIncoming, b, 2, roomWith(bot));
  EXPECT_FALSE(save(strip, QStringLiteral("Cells_one_to_one")).isNull());
}

}  // namespace
