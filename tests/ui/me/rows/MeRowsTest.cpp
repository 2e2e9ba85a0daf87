// The Me pages' room cards: room and inner heights by mode, the cell kind of each row, the text
// area's expand threshold, the video, voice and reminder time texts, hover and the actions a
// release on a control sends to the page; a rendering of a reminder-mode card.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/me/rows/BVMeSummaryTextTableCellView.h"
#include "ui/me/rows/ReminderCustomTableCellView.h"
#include "ui/me/rows/ReminderListTableCellView.h"
#include "ui/me/rows/ReminderListView.h"
#include "ui/me/rows/ReminderMessageTableView.h"
#include "ui/me/rows/ReminderPhotoTableCellView.h"
#include "ui/me/rows/ReminderRowPictures.h"
#include "ui/me/rows/ReminderTextTableCellView.h"
#include "ui/me/rows/ReminderTimeText.h"

namespace {

using merows::RowObject;
using Kind = ReminderMessageTableView::CellKind;
using Cell = ReminderListTableCellView;

// The uuid is made from the type alone, so two messages of one type share it; a photo of type 604
// gets "u-604", which the cache key test relies on.
BVMeDetailMessageUIModel::Ptr message(qint32 type, const QString& top = QString(), const QString& image = QString()) {
  auto m = std::make_shared<BVMeDetailMessageUIModel>();
  m->msgType = type;
  m->topString = top;
  m->topImageKey = image;
  m->uuid = QStringLiteral("u-%1").arg(type);
  m->subString = QStringLiteral("2027/01/05 09:05");
  return m;
}

// A reminder is a plain map while a scheduled message is a model object; the rows take either one
// wrapped in a RowObject. The fixed MessageID of 42 turns up again in the picture cache key.
QVariantMap reminder(const QString& text, const QString& image = QString(), bool self = true) {
  return {{"Text", text},
          {"ImageKey", image},
          {"Duration", 15},
          {"CreateTime", "2027/01/05 08:00"},
          {"EndTime", "2027/01/05 18:30"},
          {"RemindSelf", self},
          {"MessageID", 42}};
}

// Sixty sentences are far more than fits at the widths used here, so the text reaches the cap of
// the measure and gets an expand control.
QString longText() {
  QString text;
  for (int i = 0; i < 60; ++i) text += QStringLiteral("A long line of a scheduled message that wraps. ");
  return text;
}

// Expected heights are computed with the same measure as the rows use, so they hold whatever font
// the machine has.
double T(const QString& text, double width) {
  return ReminderMessageTableView::textMeasure(text, width);
}

// One test switches to Chinese, and the language is shared by the whole process, so every test of
// this fixture starts by setting English.
struct English : ::testing::Test {
  void SetUp() override { BundleEx::setLanguage(QStringLiteral("en")); }
};
using MeRows = English;

TEST_F(MeRows, EmptyRoomsAndTheirCards) {
  const std::vector<RowObject> none;
  EXPECT_EQ(Cell::heightForReminderCellWithData(none, 400), 0);
  EXPECT_EQ(Cell::heightForScheduleCellWithData(none, 400), 0);
  // A summary room keeps its fixed 88 even with no messages, while reminder and schedule rooms
  // shrink to nothing.
  EXPECT_EQ(Cell::heightForSummaryCellWithData(none, 400), 88);
  const int modes[] = {merows::kReminderMode, merows::kScheduleMode, merows::kSummaryMode};
  // Goes index by index with the modes above. The card keeps a height of its own even where the
  // room's height is 0.
  const double cards[] = {104, 68, 140};
  for (int i = 0; i < 3; ++i) {
    Cell cell;
    cell.setCardWidth(448);
    cell.setMessageTableViewData({}, modes[i]);
    EXPECT_EQ(cell.fakeBGViewHeight(), cards[i]) << "mode " << modes[i];
  }
  // An unknown mode leaves the card's height as it was.
  Cell cell;
  cell.setCardWidth(448);
  // Setting an empty schedule first gives the card the known height of 68. Mode 7 is none of the
  // three modes, so the message passed next must not change it.
  cell.setScheduleMessageTableViewData(std::vector<RowObject>{});
  cell.setMessageTableViewData({RowObject(message(600, "x"))}, 7);
  EXPECT_EQ(cell.fakeBGViewHeight(), 68);
}

TEST_F(MeRows, RoomAndInnerHeightsPerKind) {
  const double w = 400;
  // The inner height is the row's in the message table, the room height what the same row adds to
  // its card. They are listed apart because they differ for some kinds.
  struct Case {
    const char* name;
    RowObject object;
    int mode;
    double inner;
    double room;
  };
  // Stickers and gifs are recognised by their types, 33 and 7: they have no picture key here and
  // still get the photo height of 348.
  auto sticker = message(33);
  auto gif = message(7);
  auto file = message(608, "file_message");
  file->fileName = "a.pdf";
  auto voice = message(605, "voice_message");
  auto repeatText = message(600, "every week");
  repeatText->isRepeat = true;
  const QString huge = longText();
  // A text row is its measured text plus 88, so a text at the cap of 150 gives 238. A reminder
  // photo with text takes 24 more in the room than in the table, 372 against 348; file and voice
  // rows take 8 less, 150 against 158 and 116 against 124. An object that doesn't suit the mode,
  // such as a reminder in schedule mode, takes no height in either.
  const Case cases[] = {
      {"reminder photo with text", reminder("look", "thumb/1"), 0, 348, 372},
      {"reminder text", reminder("hello"), 0, T("hello", w) + 88, T("hello", w) + 88},
      {"reminder empty", reminder(""), 0, 0, 0},
      {"reminder long text", reminder(huge), 0, 238, 238},
      {"schedule photo", message(604, "photo", "schedule/p.jpg"), 1, 348, 348},
      {"schedule sticker", sticker, 1, 348, 348},
      {"schedule gif", gif, 1, 348, 348},
      {"schedule file", file, 1, 158, 150},
      {"schedule voice", voice, 1, 124, 116},
      {"schedule text", message(600, "hello"), 1, T("hello", w) + 88, T("hello", w) + 88},
      {"schedule repeating text", repeatText, 1, T("every week", w) + 88, T("every week", w) + 88},
      {"schedule nothing", message(0), 1, 0, 0},
      {"record in schedule mode", RowObject(reminder("x")), 1, 0, 0},
      {"message in reminder mode", RowObject(message(600, "x")), 0, 0, 0},
      {"empty object", RowObject(), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(ReminderMessageTableView::rowHeight(c.object, c.mode, w), c.inner);
    // With a single object in the room, the sum is just that row's share and can be compared
    // directly.
    const std::vector<RowObject> one{c.object};
    const double room =
        c.mode == 0 ? Cell::heightForReminderCellWithData(one, w) : Cell::heightForScheduleCellWithData(one, w);
    EXPECT_DOUBLE_EQ(room, c.room);
  }
  EXPECT_DOUBLE_EQ(T(huge, w), 150) << "the measure is capped";
}

TEST_F(MeRows, TenMessagesLeaveRoomForMoreAndSummaryHeightsAreWhole) {
  std::vector<RowObject> nine(9, RowObject(message(605, "voice")));
  // Nine voice rows give 1044 and ten give 1160 plus 24, so 1184: the extra 24 for More come in
  // with the tenth message, not before.
  EXPECT_DOUBLE_EQ(Cell::heightForScheduleCellWithData(nine, 400), 9 * 116);
  nine.push_back(RowObject(message(605, "voice")));
  EXPECT_DOUBLE_EQ(Cell::heightForScheduleCellWithData(nine, 400), 10 * 116 + 24);

  // Summary rooms: the summary text rows' heights plus 88, whole.
  const std::vector<RowObject> two{RowObject(message(600, "a")), RowObject(message(600, "b"))};
  const double a = BVMeSummaryTextTableCellView::cellNeedHight(QStringLiteral("a"), 400);
  const double b = BVMeSummaryTextTableCellView::cellNeedHight(QStringLiteral("b"), 400);
  // The rounding up is done once on the total. With two rows of 30.4 the sum is 148.8 and gives
  // 149, whereas rounding each row first would give 150.
  EXPECT_EQ(Cell::heightForSummaryCellWithData(two, 400), std::ceil(a + b + 88));
  // The single row keeps its fraction in the table; only the room's sum is made whole.
  EXPECT_EQ(ReminderMessageTableView::rowHeight(two[0], merows::kSummaryMode, 400), a);

  // Reminder and schedule sums keep their fractions.
  const std::vector<RowObject> texts{RowObject(message(600, "a")), RowObject(message(600, "bb"))};
  const double sum = Cell::heightForScheduleCellWithData(texts, 400);
  // The 176 is the fixed 88 of a text row taken twice, with no rounding on top.
  EXPECT_DOUBLE_EQ(sum, T("a", 400) + T("bb", 400) + 176);
}

TEST_F(MeRows, CellKindPerMode) {
  // The file has neither text nor picture key, so its type alone has to select the custom cell.
  auto file = message(608, "", "");
  auto voice = message(605);
  auto photoAndText = message(604, "photo", "schedule/p.jpg");
  struct Case {
    RowObject object;
    int mode;
    Kind kind;
  };
  // For a reminder the picture wins over the text, and with neither there is no cell. For a
  // scheduled message the type counts first. Kind::None also covers an object of the wrong sort
  // for its mode, matching the zero heights tested above.
  const Case cases[] = {
      {reminder("text", "thumb"), 0, Kind::Photo},
      {reminder("text"), 0, Kind::Text},
      {reminder(""), 0, Kind::None},
      {RowObject(message(600, "x")), 0, Kind::None},
      {photoAndText, 1, Kind::Photo},
      {file, 1, Kind::Custom},
      {voice, 1, Kind::Custom},
      {message(33), 1, Kind::Photo},
      {message(7), 1, Kind::Photo},
      {message(600, "hi"), 1, Kind::Text},
      {message(0), 1, Kind::None},
      {RowObject(reminder("x")), 1, Kind::None},
      {RowObject(message(600, "x")), 2, Kind::Summary},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ReminderMessageTableView::cellKindFor(cases[i].object, cases[i].mode), cases[i].kind) << "case " << i;
}

TEST_F(MeRows, TextAreaAndExpandThreshold) {
  // The limit is exclusive: exactly 148 still fits, and anything above it is cut to 148 and gets
  // the control. As the measure stops at 150, a capped text always lies above the limit.
  EXPECT_FALSE(ReminderTextTableCellView::needsExpand(148));
  EXPECT_TRUE(ReminderTextTableCellView::needsExpand(148.5));
  EXPECT_EQ(ReminderTextTableCellView::textAreaHeight(148.5), 148);
  EXPECT_EQ(ReminderTextTableCellView::textAreaHeight(150), 148);
  EXPECT_EQ(ReminderTextTableCellView::textAreaHeight(40.5), 40.5);

  // 238 is the height of a row with a capped text, 150 plus 88, so the control rectangles are
  // asked for at a realistic size.
  const QRect row(0, 0, 400, 238);
  ReminderTextTableCellView cell;
  // The width has to be the row's own, since the text is measured with it to decide whether it
  // needs expanding.
  cell.setDataByDetailMessageUIModel(*message(600, longText()), row.width());
  EXPECT_TRUE(cell.expandVisible());
  // The expand control answers only while the row is hovered.
  EXPECT_EQ(cell.hitTest(row, cell.expandButtonRect(row).center()), merows::Hit::None);
  // This flag is the cell's hover state: it brings up the expand control as well as the more
  // control.
  cell.showMoreBtn(true);
  EXPECT_EQ(cell.hitTest(row, cell.expandButtonRect(row).center()), merows::Hit::Expand);
  EXPECT_EQ(cell.hitTest(row, cell.moreButtonRect(row).center()), merows::Hit::More);

  // Reused for a short text: hovered, it shows no expand control.
  const QRect shortRow(0, 0, 400, 120);
  // Clearing the hover state matters because one cell object serves many rows; otherwise the next
  // row would show its controls without a pointer over it.
  cell.prepareForReuse();
  EXPECT_FALSE(cell.moreShown());
  cell.setDataByDetailMessageUIModel(*message(600, "short"), shortRow.width());
  cell.showMoreBtn(true);
  EXPECT_FALSE(cell.expandVisible());
  // Only Expand is ruled out, not every hit, as the same spot in a shorter row may belong to
  // another control.
  EXPECT_NE(cell.hitTest(shortRow, cell.expandButtonRect(shortRow).center()), merows::Hit::Expand);

  // A reminder's text shows no clock and no repeat line.
  cell.setData(reminder("hello"), 400);
  // The cell last held a scheduled message, and nothing of it may carry over into the reminder.
  EXPECT_FALSE(cell.clockShown());
  EXPECT_FALSE(cell.repeatShown());
}

TEST_F(MeRows, VideoVoiceAndReminderTimeTexts) {
  // Below an hour the text is minutes and padded seconds. From 3600 on only whole hours remain,
  // rounded down, so 7199 is still "1h". A negative length counts as zero.
  const std::pair<qint64, const char*> videos[] = {{59, "0:59"}, {3599, "59:59"}, {3600, "1h"},
                                                   {3700, "1h"}, {7199, "1h"},    {-5, "0:00"}};
  for (const auto& [seconds, text] : videos) EXPECT_EQ(ReminderPhotoTableCellView::getDurationString(seconds), text);
  // Voice lengths pad the minutes too: 65 seconds are 01:05 here, while a video of 61 seconds
  // reads 1:01.
  EXPECT_EQ(ReminderCustomTableCellView::voiceDurationText(65), "01:05");

  ReminderCustomTableCellView custom;
  auto voice = message(605);
  voice->voiceDuration = 65;
  custom.setDataByDetailMessageUIModel(*voice);
  EXPECT_EQ(custom.shown(), ReminderCustomTableCellView::Shown::Voice);
  EXPECT_EQ(custom.voiceText(), "01:05");

  ReminderPhotoTableCellView photo;
  auto video = message(606, "video", "schedule/v.jpg");
  video->videoDuration = 61;
  photo.setDataByDetailMessageUIModel(*video);
  EXPECT_EQ(photo.videoTitle(), "1:01");
  photo.setDataByDetailMessageUIModel(*message(604, "photo", "schedule/p.jpg"));
  // The same cell showed a video just before, so a plain photo has to take the video's length off
  // again.
  EXPECT_FALSE(photo.videoShown());

  // A reminder to oneself names only the end time; the start and the interval of the record don't
  // appear in it.
  EXPECT_EQ(merows::reminderTimeText(reminder("x")), "To remind me at 18:30");
  // A reminder to others uses the interval and both times. The dates in the record are dropped,
  // leaving hours and minutes.
  EXPECT_EQ(merows::reminderTimeText(reminder("x", "", false)),
            "To remind others every 15 minutes from 08:00 to 18:30");
  QVariantMap everyMinute = reminder("x", "", false);
  // insert() replaces the 15 already in the map, and an interval of one takes the singular.
  everyMinute.insert(QStringLiteral("Duration"), 1);
  EXPECT_EQ(merows::reminderTimeText(everyMinute), "To remind others every 1 minute from 08:00 to 18:30");
  // A text that is already just a time comes back unchanged.
  EXPECT_EQ(merows::timeOfDateText("09:30"), "09:30");
  BundleEx::setLanguage(QStringLiteral("zh-Hans"));
  // The Chinese sentence puts the times before the interval, so the values must be placed by the
  // translation and not in a fixed order.
  EXPECT_EQ(merows::reminderTimeText(reminder("x", "", false)),
            QStringLiteral("从 08:00 到 18:30，每 15 分钟提醒其他人"));
  BundleEx::setLanguage(QStringLiteral("en"));
}

TEST_F(MeRows, HoverSkipsRowsThatShowNothingAndLeavingHidesMore) {
  ReminderMessageTableView table;
  table.setCurrentDataMode(merows::kScheduleMode);
  // The three rows are a text, a message that gets no cell, and a file. The middle one keeps its
  // index although it has no height.
  table.setupTableViewCell({RowObject(message(600, "hi")), RowObject(message(0)), RowObject(message(608))});
  table.changeRowMoreButtonShow(true, 0);
  EXPECT_EQ(table.hoveredRow(), 0);
  table.changeRowMoreButtonShow(true, 1);
  // Row 0 stays hovered since there is no cell in row 1 to take over; moving across such a row
  // must not hide the control already shown.
  EXPECT_EQ(table.hoveredRow(), 0) << "a row that shows nothing leaves the cells alone";
  table.changeRowMoreButtonShow(false, 0);
  // -1 means that no row is hovered.
  EXPECT_EQ(table.hoveredRow(), -1);
  table.changeRowMoreButtonShow(true, 2);
  EXPECT_EQ(table.hoveredRow(), 2) << "a file row shows its more control";
  // The table has rows 0 to 2, so 5 is out of range and is ignored.
  table.changeRowMoreButtonShow(true, 5);
  EXPECT_EQ(table.hoveredRow(), 2);
}

TEST_F(MeRows, UnsentPictureWithoutStoreKeyShowsTheLostMark) {
  ReminderRowPictures pictures;
  auto photo = message(604, "photo", "elsewhere/p.jpg");
  // The key lies outside "schedule/", where the other scheduled pictures of these tests are. The
  // answer is there at once, without waiting for a load: flagged as a placeholder and with a null
  // image.
  const merows::RowPicture shown = pictures.pictureFor(RowObject(photo));
  EXPECT_TRUE(shown.placeholder);
  EXPECT_TRUE(shown.image.isNull());
  // The key joins the picture key with the message's own identity, the MessageID for a reminder
  // and the uuid for a scheduled message, so two messages with the same picture have separate
  // entries.
  EXPECT_EQ(ReminderRowPictures::cacheKey(reminder("x", "thumb/1")), "thumb/1-42");
  EXPECT_EQ(ReminderRowPictures::cacheKey(*photo), "elsewhere/p.jpg-u-604");
}

TEST_F(MeRows, AvatarIsTakenOnlyForTheRoomTheCardStillShows) {
  Cell cell;
  // A picture comes with the key of the room it was fetched for. The cell may show another room by
  // then, so it takes the picture only if the key matches its own.
  cell.setReuseKey("alice");
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  EXPECT_FALSE(cell.applyAvatar(image, "bob"));
  EXPECT_TRUE(cell.avatarImage().isNull());
  // A null image is refused even for the right room.
  EXPECT_FALSE(cell.applyAvatar(QImage(), "alice"));
  EXPECT_TRUE(cell.applyAvatar(image, "alice"));
  // Reuse drops the key along with the picture, so a late avatar for alice no longer matches this
  // cell.
  cell.prepareForReuse();
  EXPECT_TRUE(cell.avatarImage().isNull());
  EXPECT_TRUE(cell.reuseKey().isEmpty());
}

// A page's list of two schedule rooms, driven by Qt Test pointer events.
struct Rooms {
  // The callbacks read this vector at each call, so a test fills it after construction and before
  // show(), which makes the list load it.
  std::vector<std::vector<RowObject>> rooms;
  ReminderListView list;
  // These vectors record what reaches the page, one entry per call, so a test can check the count
  // as well as the content.
  std::vector<std::pair<RowObject, QPoint>> details;
  std::vector<QString> expanded;
  std::vector<RowObject> opened;
  std::vector<QString> more;
  // The callbacks capture this, so the object has to stay where it was built and must outlive its
  // list.
  explicit Rooms(int mode = merows::kScheduleMode) {
    list.rowCount = [this] { return static_cast<int>(rooms.size()); };
    list.rowHeight = [this, mode](int row, double width) {
      // The height is computed at the card's width and not at the list's, because text wraps
      // inside the card; the row is 12 taller than its card.
      return Cell::cardHeightFor(rooms.at(size_t(row)), mode, ReminderListView::cardWidthFor(int(width))) + 12;
    };
    // It has to fill in everything the cell needs, since it is also run on blank cells when a test
    // works out where a row lies.
    list.bindCell = [this, mode](Cell& cell, int row) {
      cell.setDisplayName(QStringLiteral("Room %1").arg(row));
      cell.setMessageTableViewData(rooms.at(size_t(row)), mode);
      cell.setReuseKey(QStringLiteral("room-%1").arg(row));
      // More appears from three messages on in this list, so the test of the button needs no room
      // of ten.
      cell.setShowMoreBtn(rooms.at(size_t(row)).size() > 2);
      return true;
    };
    list.listCellDelegate.detailActionByObject = [this](const RowObject& o, const QPoint& p) {
      details.emplace_back(o, p);
    };
    list.listCellDelegate.expandText = [this](const QString& t) { expanded.push_back(t); };
    list.listCellDelegate.openFilesByObject = [this](const RowObject& o) { opened.push_back(o); };
    list.listCellDelegate.onCellMore = [this](const Cell& cell) { more.push_back(cell.reuseKey()); };
    list.resize(460, 700);
  }
  void show() {
    // The rooms were filled after the list was built, so it has to be told to ask for counts and
    // heights again.
    list.reloadData();
    list.show();
    // Pointer events are only sent once the window is really on screen. A failed wait ends this
    // helper but not the test.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  }
  // The inner row's rectangle in the viewport.
  QRect innerRect(int room, int inner) {
    // A throwaway cell is bound to the room only to reuse its layout; the list's row rectangle
    // then places the inner row in viewport coordinates, ready for mouse events.
    Cell cell;
    list.bind(cell, room);
    const QRect rowRect = list.rowRect(room);
    return cell.reminderMessageTableView().rowRect(inner, cell.tableRect(rowRect));
  }
  void hover(const QPoint& point) {
    // The detour over the corner guarantees a real movement: if the pointer were already at the
    // target, moving it there might send no event and the hover would not change.
    QTest::mouseMove(list.viewport(), QPoint(1, 1));
    QTest::mouseMove(list.viewport(), point);
  }
};

TEST_F(MeRows, HoveredRowShowsMoreAndAReleaseOnItReachesThePage) {
  Rooms rooms;
  auto text = message(600, longText());
  auto file = message(608, "file_message");
  file->fileName = "report.pdf";
  rooms.rooms = {{RowObject(text), RowObject(file)}, {RowObject(message(600, "second room"))}};
  rooms.show();
  const QRect textRow = rooms.innerRect(0, 0);
  rooms.hover(textRow.center());
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return rooms.list.hoveredInnerRow() == 0 && rooms.list.hoveredRow() == 0; }));

  // The probe is never shown. Filled with the same message and width as the row, it gives the same
  // rectangles and so the points to click.
  ReminderTextTableCellView probe;
  probe.setDataByDetailMessageUIModel(*text, textRow.width());
  // The click is a press and a release at one point. The row has to be hovered by now, since its
  // controls don't answer otherwise.
  QTest::mouseClick(rooms.list.viewport(), Qt::LeftButton, {}, probe.moreButtonRect(textRow).center());
  ASSERT_EQ(rooms.details.size(), 1u);
  EXPECT_EQ(merows::messageOf(rooms.details[0].first), text);
  QTest::mouseClick(rooms.list.viewport(), Qt::LeftButton, {}, probe.expandButtonRect(textRow).center());
  ASSERT_EQ(rooms.expanded.size(), 1u);
  // The page gets the whole text, not the part that fits the row.
  EXPECT_EQ(rooms.expanded[0], text->topString);

  // The file row opens from its content; the second room's rows are its own.
  const QRect fileRow = rooms.innerRect(0, 1);
  ReminderCustomTableCellView fileProbe;
  fileProbe.setDataByDetailMessageUIModel(*file);
  rooms.hover(fileRow.center());
  ASSERT_TRUE(testsupport::spinUntil([&] { return rooms.list.hoveredInnerRow() == 1; }));
  // A file opens from its content area, with no need to aim at a control.
  QTest::mouseClick(rooms.list.viewport(), Qt::LeftButton, {}, fileProbe.contentRect(fileRow).center());
  ASSERT_EQ(rooms.opened.size(), 1u);
  EXPECT_EQ(merows::messageOf(rooms.opened[0]), file);
  // Inner rows count from 0 again in each room, so the wait checks both indexes; the inner one
  // alone could not tell this row from the first room's text.
  rooms.hover(rooms.innerRect(1, 0).center());
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return rooms.list.hoveredRow() == 1 && rooms.list.hoveredInnerRow() == 0; }));

  // Leaving the list hides every more control: a release where it was does nothing.
  QEvent leave(QEvent::Leave);
  // sendEvent delivers the event before it returns, so the result can be checked right away.
  QApplication::sendEvent(&rooms.list, &leave);
  EXPECT_EQ(rooms.list.hoveredRow(), -1);
  int row = 0;
  int inner = 0;
  // This is the point that opened the details earlier, so None shows that the control is gone and
  // not just undrawn.
  EXPECT_EQ(rooms.list.hitAt(probe.moreButtonRect(textRow).center(), &row, &inner), merows::Hit::None);
  EXPECT_EQ(rooms.details.size(), 1u);
}

TEST_F(MeRows, RoomMoreButtonReachesThePageWithItsRoom) {
  Rooms rooms;
  // Three messages are just over this list's limit of two, so the card has its More button.
  rooms.rooms = {{RowObject(message(605, "v")), RowObject(message(605, "v")), RowObject(message(605, "v"))}};
  rooms.show();
  Cell cell;
  rooms.list.bind(cell, 0);
  const QRect more = cell.moreButtonRect(rooms.list.rowRect(0));
  // Without a button the rectangle would be empty and the click would land on a meaningless point.
  ASSERT_FALSE(more.isEmpty());
  QTest::mouseClick(rooms.list.viewport(), Qt::LeftButton, {}, more.center());
  ASSERT_EQ(rooms.more.size(), 1u);
  // The list passes the cell that was hit, and its reuse key tells the page which room is meant.
  EXPECT_EQ(rooms.more[0], "room-0");
}

// A plain TEST without the English fixture: it sets the language itself for each pass.
TEST(MeRowsRendering, ReminderModeRoomCard) {
  for (const char* code : {"en", "zh-Hant"}) {
    BundleEx::setLanguage(QString::fromLatin1(code));
    Rooms rooms(merows::kReminderMode);
    // The three reminders cover one to oneself, one to others and one with a text over the limit,
    // in both languages.
    rooms.rooms = {{RowObject(reminder("Pick up the tickets before the counter closes")),
                    RowObject(reminder("Team lunch: confirm the table for eight", "", false)),
                    RowObject(reminder(longText()))}};
    rooms.show();
    // The long one is hovered so that the picture also shows its more and expand controls.
    rooms.hover(rooms.innerRect(0, 2).center());
    ASSERT_TRUE(testsupport::spinUntil([&] { return rooms.list.hoveredInnerRow() == 2; }));
    QApplication::processEvents();
    EXPECT_FALSE(testsupport::saveSnapshot(&rooms.list, QStringLiteral("merows_reminder_card_%1").arg(code)).isNull());
  }
  // Puts the shared language back, so the last pass doesn't leave Chinese behind.
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
