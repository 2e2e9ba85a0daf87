// The rows of settings-style lists and of the chat-room settings panels: drawing of hover and
// selection, reuse, the lifetime row's texts, the check-box row's reports, the wallpaper row.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "../SettingsUiTestSupport.h"
#include "LabelFit.h"
#include "core/foundation/MiscUtil.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/settings/rows/ChatroomSettingAppearanceCellView.h"
#include "ui/settings/rows/ChatroomSettingKeepChatHistoryCellView.h"
#include "ui/settings/rows/ChatroomSettingSendReadCellView.h"
#include "ui/settings/rows/ChatroomSettingTipCellView.h"
#include "ui/settings/rows/SettingItemCellView.h"
#include "ui/settings/rows/SettingItemTableRowView.h"
#include "ui/shell/SettingsWindowHeadView.h"

using settingsuitest::renderInTwoLanguages;

namespace {

// Checks list and settings rows without a window around most of them, by setting their public
// members, calling them or clicking them and reading back texts, pictures, pixels and reports. The
// tint tests render a widget onto white and compare a pixel with a computed colour. Several tests
// fill a row, call prepareForReuse and check that nothing of the old content is left, because a
// reused row must not show its former entry. Expected texts go through the same localisation
// lookup as the rows, so they do not depend on one language's wording.
QString loc(const char* key) {
  return foundation::localized(QString::fromLatin1(key));
}

// The colour at the middle of the widget's rendering on white.
QColor colourAtMiddle(QWidget* widget) {
  QImage image(widget->size(), QImage::Format_ARGB32);
  // The image starts with undefined pixels, so it is filled first. White is also the background
  // that see-through tints are computed against.
  image.fill(Qt::white);
  // Passing empty flags leaves out the window background and the children, so only what the widget
  // paints itself lands on the white.
  widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  // The sample lies in the middle column, one pixel row above the last: (120, 58) for a row of 240
  // by 60.
  return image.pixelColor(widget->width() / 2, widget->height() - 2);
}

// Blends a see-through colour onto an opaque one, channel by channel. Black with alpha 0x0D has a
// = 13/255, so white 255 becomes 242; with alpha 0x1A it becomes 229.
QColor over(const QColor& top, const QColor& bottom) {
  const double a = top.alphaF();
  return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                          top.blueF() * a + bottom.blueF() * (1 - a));
}

// Allows a difference of 2 in each channel for rounding and ignores alpha. The tints compared here
// stay apart: the chosen tint's green is 233, the expanded one's 229, and hover gives 242.
bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

}  // namespace

TEST(SettingItemRowTest, HoverExpandAndChosenTints) {
  SettingItemTableRowView row;
  row.resize(240, 60);
  // A row without any state has no tint, expressed as an invalid colour, and leaves the white
  // untouched.
  EXPECT_FALSE(row.tintColor().isValid());
  EXPECT_TRUE(near(colourAtMiddle(&row), Qt::white));

  row.setIsSelecting(true);
  EXPECT_TRUE(near(colourAtMiddle(&row), StyleUtil::colorWithHex(QStringLiteral("e6e9f2"))));
  // Hover wins over the chosen tint, expansion over both.
  row.setMouseInside(true);
  // The row is still marked as selecting, so the hover colour here proves that hover takes the
  // place of the chosen tint and is not mixed with it.
  EXPECT_TRUE(near(colourAtMiddle(&row), over(QColor(0, 0, 0, 0x0D), Qt::white)));
  row.setIsExpand(true);
  EXPECT_TRUE(near(colourAtMiddle(&row), over(QColor(0, 0, 0, 0x1A), Qt::white)));
  row.setIsExpand(false);
  row.setMouseInside(false);
  // The other states are cleared first, so that the tint below can come from setSelected alone.
  row.setIsSelecting(false);
  row.setSelected(true);
  EXPECT_TRUE(near(colourAtMiddle(&row), StyleUtil::colorWithHex(QStringLiteral("e6e9f2"))));
}

TEST(SettingItemRowTest, PointerEnteringAndLeavingSetsMouseInsideAndAClickIsReported) {
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  auto* row = new SettingItemTableRowView(&host);
  row->setFixedHeight(60);
  auto* cell = new SettingItemCellView();
  cell->itemLabel->setText(QStringLiteral("Account"));
  row->setCell(cell);
  layout->addWidget(row);
  host.resize(260, 80);
  host.show();
  // The click below goes through the window, so the window has to be on screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  int clicks = 0;
  row->clicked = [&] { ++clicks; };

  // The enter and leave events are made by hand and sent directly, so the result does not depend
  // on where the real pointer is.
  QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
  QApplication::sendEvent(row, &enter);
  EXPECT_TRUE(row->mouseInside());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(row, &leave);
  EXPECT_FALSE(row->mouseInside());

  // A click on the cell's title reaches the row.
  QTest::mouseClick(cell->itemLabel, Qt::LeftButton);
  // The row's handler was set on the row and not on the title, so the count shows that the cell
  // and its label let the click through.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(cell->cursor().shape(), Qt::PointingHandCursor);
}

TEST(SettingItemRowTest, CellLooksAndReuse) {
  SettingItemCellView cell;
  EXPECT_EQ(cell.itemLabel->font().pixelSize(), 16);
  EXPECT_EQ(cell.itemLabel->palette().color(QPalette::WindowText), StyleUtil::colorWithHex(QStringLiteral("03071A")));
  EXPECT_EQ(cell.linkLabel->palette().color(QPalette::WindowText), StyleUtil::colorWithHex(QStringLiteral("00D790")));
  EXPECT_TRUE(cell.centerLabel->text().isEmpty());
  EXPECT_TRUE(cell.linkLabel->isHidden());

  // Every part is changed from its starting look, so that each check after the reuse has something
  // to undo.
  cell.itemLabel->hide();
  cell.linkLabel->show();
  cell.centerLabel->setText(QStringLiteral("v2.1"));
  cell.prepareForReuse();
  EXPECT_FALSE(cell.itemLabel->isHidden());
  EXPECT_TRUE(cell.linkLabel->isHidden());
  EXPECT_TRUE(cell.centerLabel->text().isEmpty());

  cell.setLeadingConstraint(25);
  EXPECT_EQ(cell.leadingConstraint(), 25);
}

// A list column is as wide as its longest title needs, within its bounds; a title beyond the
// widest column wraps onto a second line of its row and still shows whole.
TEST(SettingItemRowTest, ColumnWidthFollowsTheLongestTitleAndALongerOneWraps) {
  const QString shortTitle = QStringLiteral("Tags");
  const QString longTitle = QStringLiteral("Group Name/Profile Photo");
  const QString tooLong = QStringLiteral("Group Name/Profile Photo and Description of the Group");
  // The short title needs less than the lower bound, so the bound is the result.
  EXPECT_EQ(SettingItemCellView::columnWidthFor({shortTitle}, 220, 300), 220);
  // With the lower bound reduced to 100, the result is the width the longer title really needs.
  // The two checks below show that neither bound has cut in.
  const int fitted = SettingItemCellView::columnWidthFor({shortTitle, longTitle}, 100, 300);
  EXPECT_GT(fitted, 100);
  EXPECT_LT(fitted, 300);
  EXPECT_EQ(SettingItemCellView::columnWidthFor({tooLong}, 220, 300), 300);

  struct Case {
    QString title;
    int width;
  };
  // The first title has to fit in the width measured for it, the second in the widest column by
  // wrapping.
  for (const Case& c : {Case{longTitle, fitted}, Case{tooLong, 300}}) {
    SettingItemTableRowView row;
    row.setFixedSize(c.width, 60);
    auto* cell = new SettingItemCellView;
    cell->itemLabel->setText(c.title);
    cell->itemLabel->setWordWrap(true);
    // The arrow is hidden so that it takes no width away from the title.
    cell->arrowImageView->hide();
    row.setCell(cell);
    row.show();
    // An empty result means that the label shows its whole text.
    EXPECT_EQ(testsupport::labelOverflow(*cell->itemLabel), QString()) << c.width;
  }
  // Narrower than it asked for, the longer title no longer shows whole: the measure is tight.
  SettingItemTableRowView row;
  // The same title at 40 pixels less and without word wrap has to overflow, which shows that the
  // fitted width holds no large reserve.
  row.setFixedSize(fitted - 40, 60);
  auto* cell = new SettingItemCellView;
  cell->itemLabel->setText(longTitle);
  cell->arrowImageView->hide();
  row.setCell(cell);
  row.show();
  EXPECT_NE(testsupport::labelOverflow(*cell->itemLabel), QString());
}

TEST(ChatroomLifetimeRowTest, ShowsPresetsCustomLengthsAndFrequencies) {
  ChatroomSettingKeepChatHistoryCellView row;
  // This is the text for 9000 seconds: 2 x 3600 + 30 x 60.
  const QString twoAndAHalfHours = QStringLiteral("2 hours 30 minutes");
  // A marker placed in the second line before each update. It shows whether the update left the
  // line alone, emptied it or wrote a length into it.
  const QString kept = QStringLiteral("kept");
  struct Case {
    qint64 seconds;
    bool frequency;
    QString time;
    QString custom;  // the second line afterwards
  };
  // Without the frequency flag the presets show their own text and empty the second line, for
  // example 43200 = 12 x 3600 as 12 hours and 1296000 = 15 x 86400 as 15 days. The value -1 reads
  // as custom in both modes.
  const QList<Case> cases{
      {-1, false, loc("custom"), QString()},
      {0, false, QStringLiteral("0 seconds"), QString()},
      {43200, false, QStringLiteral("12 hours"), QString()},
      {86400, false, QStringLiteral("1 day"), QString()},
      {604800, false, QStringLiteral("1 week"), QString()},
      {1296000, false, QStringLiteral("15 days"), QString()},
      {2592000, false, QStringLiteral("30 days"), QString()},
      {1261440000, false, loc("msg_do_not_delete"), QString()},
      // Any other length is custom: "Custom" in the box, the length on the second line.
      {9000, false, loc("custom"), twoAndAHalfHours},
      // A frequency shows the length itself and leaves the second line alone; its never value
      // reads "Unlimited", its 0 the length 0.
      {-1, true, loc("custom"), kept},
      {0, true, QStringLiteral("0 seconds"), kept},
      {43200, true, QStringLiteral("12 hours"), kept},
      {9000, true, twoAndAHalfHours, kept},
      {1261440000, true, loc("Unlimited"), kept},
  };
  for (const Case& c : cases) {
    // One row serves all cases, as in a list. The reuse clears the flag and the texts, so the flag
    // and the marker have to be set after it.
    row.prepareForReuse();
    row.isSetFreqeuency = c.frequency;
    row.customTimeLabel->setText(kept);
    // Called last because the result depends on the flag: 9000 gives Custom with the length below
    // it for a lifetime, but the length itself in the box for a frequency.
    row.updateTimeLabelWithInterval(c.seconds);
    EXPECT_EQ(row.timeLabel->text(), c.time) << c.seconds << (c.frequency ? " frequency" : "");
    EXPECT_EQ(row.customTimeLabel->text(), c.custom) << c.seconds << (c.frequency ? " frequency" : "");
  }
}

TEST(ChatroomLifetimeRowTest, ReuseForgetsTheFrequencyFlagAndTheTexts) {
  ChatroomSettingKeepChatHistoryCellView row;
  row.isSetFreqeuency = true;
  row.titleLabel->setText(QStringLiteral("Speaking frequency"));
  row.descLabel->setText(QStringLiteral("How often"));
  // With the flag set this value reads as Unlimited. The same value after the reuse has to read
  // differently.
  row.updateTimeLabelWithInterval(1261440000);
  row.prepareForReuse();
  EXPECT_FALSE(row.isSetFreqeuency);
  for (QLabel* label : {row.titleLabel, row.descLabel, row.timeLabel, row.customTimeLabel})
    EXPECT_TRUE(label->text().isEmpty());
  // Repeating the value proves by its text that the flag is really gone, and not only that the
  // member reads false.
  row.updateTimeLabelWithInterval(1261440000);
  EXPECT_EQ(row.timeLabel->text(), loc("msg_do_not_delete")) << "a lifetime row again";
}

TEST(ChatroomLifetimeRowTest, TimeButtonReportsItselfOnlyWithAHandler) {
  ChatroomSettingKeepChatHistoryCellView row;
  row.resize(480, 80);
  row.show();
  QTest::mouseClick(row.timeBtn, Qt::LeftButton);  // no handler: nothing
  QList<CursorButton*> senders;
  // The handler receives the button itself, so a tag stored on the button can tell the owner which
  // row was pressed.
  row.timeBtn->setProperty("tag", 1);
  row.chatroomSettingTimeButtonDidClick = [&](CursorButton* sender) { senders.append(sender); };
  // The click made before the handler was set must not be reported late, so exactly one sender is
  // expected.
  QTest::mouseClick(row.timeBtn, Qt::LeftButton);
  ASSERT_EQ(senders.size(), 1);
  EXPECT_EQ(senders.first(), row.timeBtn);
  EXPECT_EQ(senders.first()->property("tag").toInt(), 1);
}

TEST(ChatroomCheckRowTest, DefaultsAndTwoClicksReportBothStatesWithTheKind) {
  ChatroomSettingSendReadCellView row;
  EXPECT_EQ(row.type, ChatroomSettingSendReadCellView::kSendRead);
  EXPECT_FALSE(row.sendRead());
  EXPECT_EQ(row.titleLabel->text(), loc("item_send_read_receipts"));
  EXPECT_EQ(row.descLabel->text(), loc("desc_send_read_receipts"));
  // The check box picture is followed by its name, kept as a property of the image view, so no
  // pixels need comparing.
  EXPECT_EQ(row.btnImgView->property("imageName").toString(), QStringLiteral("button_control_checkbox_off"));

  row.resize(420, 90);
  row.show();
  QTest::mouseClick(row.checkBtn, Qt::LeftButton);  // no handler: still flips
  // The state belongs to the row and flips without a handler. It is therefore on when the reported
  // clicks begin.
  EXPECT_TRUE(row.sendRead());

  // The kind is passed along with each report, so one handler can serve several rows. This one is
  // reported as 2.
  row.type = ChatroomSettingSendReadCellView::kNotification;
  QList<std::pair<qint32, bool>> reports;
  row.chatroomSettingSwitchDidChange = [&](qint32 type, bool isOn) { reports.append({type, isOn}); };
  QTest::mouseClick(row.checkBtn, Qt::LeftButton);
  EXPECT_EQ(row.btnImgView->property("imageName").toString(), QStringLiteral("button_control_checkbox_off"));
  QTest::mouseClick(row.checkBtn, Qt::LeftButton);
  EXPECT_EQ(row.btnImgView->property("imageName").toString(), QStringLiteral("button_control_checkbox_on"));
  // Starting from on, the first reported click gives false and the second true.
  const QList<std::pair<qint32, bool>> expected{{2, false}, {2, true}};
  EXPECT_EQ(reports, expected);
}

TEST(ChatroomTipRowTest, ReuseEmptiesTheNotice) {
  ChatroomSettingTipCellView row;
  row.resize(400, 80);
  row.show();
  row.setTip(QStringLiteral("These setting options are for group chat members."));
  // Setting the notice updates the label at once, and the reuse has to empty both the value and
  // the label.
  EXPECT_EQ(row.tipLabel->text(), row.tip());
  row.prepareForReuse();
  EXPECT_TRUE(row.tip().isEmpty());
  EXPECT_TRUE(row.tipLabel->text().isEmpty());
  // The hairline: one point, 16 above the bottom, edge to edge.
  EXPECT_EQ(row.bottomLine->geometry(), QRect(0, 80 - 17, 400, 1));
}

TEST(ChatroomWallpaperRowTest, WidePictureFillsThePreviewHeightAndReuseClearsIt) {
  ChatroomSettingAppearanceCellView row;
  EXPECT_EQ(row.titleLabel->text(), loc("title_settingAppearance"));
  EXPECT_EQ(row.wallPaperLabel->text(), loc("Chat Wallpaper"));
  // The remove button starts hidden, and calling its slot without a handler must do nothing.
  EXPECT_TRUE(row.closeBtn->isHidden());
  row.onCloseBtn();  // no handler: nothing

  // Left third red, middle green, right third blue: only the middle shows in the preview.
  QImage wide(900, 100, QImage::Format_ARGB32);
  QPainter painter(&wide);
  painter.fillRect(0, 0, 300, 100, Qt::red);
  painter.fillRect(300, 0, 300, 100, Qt::green);
  painter.fillRect(600, 0, 300, 100, Qt::blue);
  // The painter has to let go of the image before the image is used elsewhere.
  painter.end();
  // The picture is nine times as wide as it is high. Scaled to the preview's height and centred,
  // its left and right thirds fall outside.
  row.setupWallpaperImage(wide);
  const QImage shown = row.bgImgView->pixmap().toImage();
  // The pixmap is already cut to the size of the view, so the pixel positions below are positions
  // in the preview.
  ASSERT_EQ(shown.size(), row.bgImgView->size());
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::green));
  // An opaque pixel near the top edge rules out an empty band above a picture fitted to the width.
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, 1).alpha(), 255) << "the height is filled";

  // The flag and the button's visibility are set separately, and the reuse below has to reset
  // both.
  row.showCloseBtn = true;
  row.closeBtn->show();
  int removed = 0;
  row.closeBtnPressed = [&] { ++removed; };
  row.onCloseBtn();
  EXPECT_EQ(removed, 1);
  row.prepareForReuse();
  EXPECT_TRUE(row.bgImgView->pixmap().isNull());
  EXPECT_FALSE(row.showCloseBtn);
  EXPECT_TRUE(row.closeBtn->isHidden());
}

// The open and closed arrows of a settings entry and the wallpaper preview's remove button show
// their named pictures, not a character standing in for them.
TEST(SettingRowsPicturesTest, ArrowsAndTheRemoveButtonShowTheirPictures) {
  SettingItemCellView cell;
  for (const QString& name : {QStringLiteral("top"), QStringLiteral("down")}) {
    cell.setArrowImageName(name);
    // The picture is looked up on its own first, so a missing resource can be told from a cell
    // that does not show it.
    EXPECT_FALSE(StyleUtil::getImageByName(name).isNull()) << name.toStdString();
    EXPECT_FALSE(cell.arrowImageView->pixmap().isNull()) << name.toStdString();
    // A label holds either a picture or a text, so an empty text rules out a character drawn in
    // place of the arrow.
    EXPECT_TRUE(cell.arrowImageView->text().isEmpty()) << name.toStdString();
  }
  ChatroomSettingAppearanceCellView row;
  EXPECT_FALSE(row.closeBtn->icon().isNull());
  EXPECT_TRUE(row.closeBtn->text().isEmpty());
}

TEST(SettingRowsRenderingTest, EveryRowKindInTwoLanguages) {
  // The builder makes the whole set of rows on each call, so the texts are looked up in the
  // language in force at that moment.
  renderInTwoLanguages(QStringLiteral("settings-rows"), [] {
    auto host = std::make_unique<QWidget>();
    // The rows leave parts unpainted, so the host fills in the background behind them.
    host->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The first row is drawn as chosen with the arrow named top, the second as plain with the one
    // named down, so one picture shows both looks.
    for (bool chosen : {true, false}) {
      auto* row = new SettingItemTableRowView(host.get());
      row->setFixedHeight(60);
      auto* cell = new SettingItemCellView();
      cell->itemLabel->setText(loc("Chat Wallpaper"));
      cell->setArrowImageName(chosen ? QStringLiteral("top") : QStringLiteral("down"));
      row->setCell(cell);
      row->setIsSelecting(chosen);
      layout->addWidget(row);
    }
    auto* tip = new ChatroomSettingTipCellView(host.get());
    tip->setTip(loc("These setting options can be changed only in your own chat room."));
    layout->addWidget(tip);
    auto* check = new ChatroomSettingSendReadCellView(host.get());
    check->setSendRead(true);
    layout->addWidget(check);
    auto* lifetime = new ChatroomSettingKeepChatHistoryCellView(host.get());
    lifetime->titleLabel->setText(loc("title_auto_delete_timer"));
    lifetime->descLabel->setText(loc("msg_auto_delete_info_chatroom"));
    // 9000 seconds is not a preset, so the row is drawn with its second line filled as well.
    lifetime->updateTimeLabelWithInterval(9000);
    layout->addWidget(lifetime);
    auto* wallpaper = new ChatroomSettingAppearanceCellView(host.get());
    QImage picture(300, 200, QImage::Format_ARGB32);
    picture.fill(QColor(0x34, 0xB7, 0xFF));
    wallpaper->setupWallpaperImage(picture);
    wallpaper->showCloseBtn = true;
    wallpaper->closeBtn->show();
    layout->addWidget(wallpaper);
    host->resize(480, 560);
    // The rows were created with the host as parent or added to its layout, so they are destroyed
    // together with it.
    return host;
  });
}

TEST(SettingsTitleBarTest, BandIsPaintedAndTheRestLeftToTheWindow) {
  SettingsWindowHeadView head(QRect(0, 0, 300, 120));
  EXPECT_EQ(head.titleLabel()->text(), loc("setting_tittle"));
  head.setupTitle(QStringLiteral("Crop"));
  EXPECT_EQ(head.titleLabel()->text(), QStringLiteral("Crop"));
  // The image is white and the head view is rendered without its window background, so a pixel
  // that is still white was not painted by the view.
  QImage image(head.size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  head.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  // At y = 3 the sample lies in the painted band; at y = 100, in the same column, it lies below
  // the band, where nothing may be drawn.
  EXPECT_EQ(image.pixelColor(150, 3), StyleUtil::colorWithHex(QStringLiteral("fafafa")));
  EXPECT_EQ(image.pixelColor(150, 100), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)) << "rounded corner left clear";
}
