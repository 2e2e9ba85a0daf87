// The bot buttons under a text bubble: how many buttons an info gives, the room they need, where
// they sit, and which action a press reports.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QJsonArray>

#include "ItemPaintSupport.h"
#include "TestSupport.h"
#include "core/foundation/TextCut.h"
#include "ui/cells/ActionSheetBlock.h"
#include "ui/foundation/DefaultStyle.h"

namespace {

QJsonObject action(const QString& label, const QString& data = {}) {
  QJsonObject a{{"type", "postback"}, {"label", label}};
  if (!data.isNull()) a.insert("data", data);
  return a;
}

QJsonObject infoOf(const QJsonArray& actions) {
  return QJsonObject{{"actions", actions}};
}

QJsonArray labelled(int count) {
  QJsonArray actions;
  for (int i = 0; i < count; ++i) actions.append(action(QStringLiteral("Choice %1").arg(i + 1)));
  return actions;
}

struct Recorder : IMActionSheetViewDelegate {
  void messageCellActionSheetView(IMActionSheetView*, const QJsonObject& a) override { reported.append(a); }
  QList<QJsonObject> reported;
};

// The middle of the button at `index` of a sheet laid out in `frame`.
QPointF middleOfButton(const IMActionSheetView& sheet, int index) {
  double y = sheet.frame.top() + 1;
  const QStringList titles = sheet.buttonTitles();
  for (int i = 0; i < index; ++i)
    y += IMActionSheetView::getButtonHeightWithTitle(titles.at(i), sheet.frame.width()) + 1;
  return {sheet.frame.center().x(),
          y + IMActionSheetView::getButtonHeightWithTitle(titles.at(index), sheet.frame.width()) / 2};
}

TEST(ActionSheetTest, ButtonsAndRoomFollowTheActions) {
  const double width = 300;
  const double one = IMActionSheetView::getButtonHeightWithTitle(QStringLiteral("Choice 1"), width);
  struct Case {
    const char* what;
    QJsonObject info;
    bool hidden;
    int buttons;
    double height;
  };
  const Case cases[] = {
      {"eight actions: the first six", infoOf(labelled(8)), false, 6, 1 + 6 * one + 5},
      {"one action, no separator", infoOf(labelled(1)), false, 1, 1 + one},
      {"entries but an empty list: the top line", infoOf({}), false, 0, 1},
      {"entries but no list: the top line", QJsonObject{{"other", 1}}, false, 0, 1},
      {"no entries: hidden", QJsonObject{}, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IMActionSheetView sheet;
    sheet.setInfo(c.info);
    EXPECT_EQ(sheet.isHidden(), c.hidden);
    EXPECT_EQ(sheet.buttonTitles().size(), c.buttons);
    EXPECT_DOUBLE_EQ(IMActionSheetView::viewRequiredHeightWithInfo(c.info, width), c.height);
    if (c.buttons == 0) {
      EXPECT_EQ(IMActionSheetView::viewRequiredWidthWithInfo(c.info, width), 0);
    }
  }
}

TEST(ActionSheetTest, ButtonHeightsAndWidthFollowTheLabels) {
  const QFont font = DefaultStyle::bodyFont14(QFont::Normal, false);
  const QFontMetricsF metrics(font);
  const double line = IMActionSheetView::getStringHeight(QStringLiteral("Yes"), 300).height();
  ASSERT_GT(line, 0);
  // A label too long for one line at this width wraps into two lines: two lines plus 30.
  const QString twoLines = QStringLiteral("Please send me the weekly summary");
  const double narrow = metrics.horizontalAdvance(twoLines) * 0.75 + 16;
  EXPECT_DOUBLE_EQ(IMActionSheetView::getButtonHeightWithTitle(twoLines, narrow),
                   IMActionSheetView::getStringHeight(twoLines, narrow).height() + 30);
  EXPECT_NEAR(IMActionSheetView::getButtonHeightWithTitle(twoLines, narrow), 2 * line + 30, 2);
  EXPECT_DOUBLE_EQ(IMActionSheetView::getButtonHeightWithTitle(QStringLiteral("Yes"), 300), line + 30);
  // An empty label measures as nothing.
  EXPECT_TRUE(IMActionSheetView::getStringHeight(QString(), 300).isEmpty());

  // The widest of the first six labels plus 16; a seventh, wider one does not count.
  QJsonArray actions{action("Ok"), action("A somewhat longer label")};
  for (int i = 0; i < 4; ++i) actions.append(action("x"));
  actions.append(action("A seventh label that is far wider than all the others"));
  const double widest = IMActionSheetView::getStringHeight(QStringLiteral("A somewhat longer label"), 300).width();
  EXPECT_DOUBLE_EQ(IMActionSheetView::viewRequiredWidthWithInfo(infoOf(actions), 300), widest + 16);
}

// A received label of any length is measured and painted from its start, as a preview keeps it.
TEST(ActionSheetTest, AHugeLabelIsShownFromItsStart) {
  const QString label = QStringLiteral("go on ").repeated(200000);
  const QJsonObject info = infoOf({action(label)});
  IMActionSheetView sheet;
  sheet.setInfo(info);
  ASSERT_EQ(sheet.buttonTitles().size(), 1);
  const QString shown = sheet.buttonTitles().first();
  EXPECT_LE(shown.size(), foundation::kPreviewTextLimit + 1);
  EXPECT_TRUE(label.startsWith(shown.chopped(1)));
  EXPECT_DOUBLE_EQ(IMActionSheetView::viewRequiredHeightWithInfo(info, 220),
                   1 + IMActionSheetView::getButtonHeightWithTitle(shown, 220));
}

TEST(ActionSheetTest, APressReportsTheActionOfItsOwnButton) {
  // Two buttons with the same label each send their own data.
  const QJsonArray actions{action("Yes", "first"), action("Yes", "second"), action("No", "third"),
                           QJsonObject{{"type", "postback"}, {"data", "unlabelled"}}};
  IMActionSheetView sheet;
  Recorder recorder;
  sheet.delegate = &recorder;
  sheet.setInfo(infoOf(actions));
  sheet.frame = QRectF(10, 20, 280, IMActionSheetView::viewRequiredHeightWithInfo(infoOf(actions), 280));
  for (int i = 0; i < actions.size(); ++i) {
    SCOPED_TRACE(i);
    recorder.reported.clear();
    EXPECT_EQ(sheet.buttonAt(middleOfButton(sheet, i)), i);
    EXPECT_TRUE(sheet.click(middleOfButton(sheet, i)));
    ASSERT_EQ(recorder.reported.size(), 1);
    EXPECT_EQ(recorder.reported.first(), actions.at(i).toObject());
  }
  // The top line and the space outside the buttons report nothing.
  recorder.reported.clear();
  EXPECT_FALSE(sheet.click(QPointF(100, 20.5)));
  EXPECT_FALSE(sheet.click(QPointF(100, sheet.frame.bottom() + 5)));
  EXPECT_TRUE(recorder.reported.isEmpty());

  // Rebuilt with other info, the buttons are those of the new info only.
  sheet.setInfo(infoOf({action("Only", "new")}));
  EXPECT_EQ(sheet.buttonTitles(), QStringList{"Only"});
  EXPECT_TRUE(sheet.click(middleOfButton(sheet, 0)));
  EXPECT_EQ(recorder.reported.last().value("data").toString(), QStringLiteral("new"));
}

TEST(ActionSheetTest, Snapshot) {
  const QJsonArray actions{action("OK"),
                           action("Please send me the full weekly report with every chart and table included"),
                           action("👍🎉"),
                           action(QStringLiteral("إرسال الطلب")),
                           action(QStringLiteral("שלח עכשיו")),
                           action(QStringLiteral("Order 注文 طلب"))};
  const double width = 260;
  const double height = IMActionSheetView::viewRequiredHeightWithInfo(infoOf(actions), width);
  IMActionSheetView sheet;
  sheet.setInfo(infoOf(actions));
  sheet.frame = QRectF(10, 10, width, height);
  const QString path = itempaint::snapshot(QSize(int(width) + 20, int(height) + 20), QStringLiteral("action-sheet"),
                                           [&](QPainter& p) { sheet.paint(p); });
  EXPECT_FALSE(path.isEmpty());
}

}  // namespace
