// The date tip: white 12-pt text on a rounded dark pill that reaches 8 pt beyond the text on
// either side, centred in the tip, for short, long, emoji and right-to-left texts.
#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>

#include "TestSupport.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/foundation/LayerView.h"

namespace {

// The tip over a white stand-in for the message list, as the chat views place it.
struct Host {
  QWidget widget;
  IMDateTipView* tip;
  explicit Host(const QString& text, int width = 360) {
    widget.resize(width, 40);
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget.setPalette(palette);
    tip = new IMDateTipView(&widget);
    tip->setText(text);
    tip->setGeometry(0, 8, width, 24);
    widget.show();
  }
};

}  // namespace

TEST(DateTipViewTest, AShortTextShowsARoundedDarkPillSixteenWiderThanTheText) {
  Host host(QStringLiteral("Today"));
  QLabel* label = host.tip->dateLabel();
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(label->font().pixelSize(), 12);
  const int textWidth = label->fontMetrics().horizontalAdvance(QStringLiteral("Today"));
  const QRect pill = host.tip->topLabelBGView()->geometry();
  EXPECT_EQ(pill.width(), textWidth + 16);
  EXPECT_EQ(pill.left(), label->geometry().left() - 8);
  EXPECT_EQ(pill.right(), label->geometry().right() + 8);
  EXPECT_EQ(pill.top(), label->geometry().top());
  EXPECT_EQ(pill.height(), label->geometry().height());
  EXPECT_NEAR(pill.center().x(), host.tip->width() / 2, 1);
  EXPECT_EQ(host.tip->topLabelBGView()->layer().cornerRadius, 12);
  EXPECT_EQ(host.tip->sizeHint().width(), textWidth + 16);

  const QImage image = host.widget.grab().toImage();
  const QPoint origin = host.tip->mapTo(&host.widget, pill.topLeft());
  // "03071a" at alpha 0x33 over white, inside the pill beside the text.
  const QColor inside = image.pixelColor(origin + QPoint(3, pill.height() / 2));
  EXPECT_NEAR(inside.red(), 205, 2);
  EXPECT_NEAR(inside.green(), 206, 2);
  EXPECT_NEAR(inside.blue(), 209, 2);
  // The corners are rounded off: the very corner shows the white beneath.
  EXPECT_EQ(image.pixelColor(origin), QColor(Qt::white));
  // Outside the pill the tip paints nothing.
  EXPECT_EQ(image.pixelColor(origin + QPoint(-3, pill.height() / 2)), QColor(Qt::white));
  EXPECT_FALSE(testsupport::saveSnapshot(&host.widget, QStringLiteral("IMDateTipView-short")).isNull());
}

TEST(DateTipViewTest, LongerTextsWidenThePillAndStayCentred) {
  const std::vector<std::pair<QString, QString>> texts = {
      {QStringLiteral("long"), QStringLiteral("Wednesday, 24 September 2025")},
      {QStringLiteral("emoji"), QStringLiteral("🎉 Yesterday 🎂")},
      {QStringLiteral("rtl"), QStringLiteral("الأربعاء ٢٤ سبتمبر")},
      {QStringLiteral("mixed"), QStringLiteral("2025年9月24日 水曜日")},
  };
  int previousWidth = 0;
  for (const auto& [name, text] : texts) {
    SCOPED_TRACE(name.toStdString());
    Host host(text);
    const QRect pill = host.tip->topLabelBGView()->geometry();
    const int textWidth = host.tip->dateLabel()->fontMetrics().horizontalAdvance(text);
    EXPECT_EQ(pill.width(), textWidth + 16);
    EXPECT_NEAR(pill.center().x(), host.tip->width() / 2, 1);
    EXPECT_EQ(host.tip->dateLabel()->text(), text);
    if (name == QStringLiteral("long")) previousWidth = pill.width();
    EXPECT_FALSE(testsupport::saveSnapshot(&host.widget, QStringLiteral("IMDateTipView-") + name).isNull());
  }
  EXPECT_GT(previousWidth, 150);

  // A text wider than the tip keeps the pill inside it.
  Host narrow(QStringLiteral("Wednesday, 24 September 2025"), 120);
  const QRect pill = narrow.tip->topLabelBGView()->geometry();
  EXPECT_GE(pill.left(), 0);
  EXPECT_LE(pill.right(), narrow.tip->width() - 1);
}

namespace {

// Counts the layout requests the tip sends its parent.
struct LayoutRequests : QObject {
  int count = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) ++count;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

TEST(DateTipViewTest, TheSameDateAgainLeavesTheTipAsItIsAndAsksNoLayout) {
  Host host(QStringLiteral("Today"));
  LayoutRequests requests;
  host.widget.installEventFilter(&requests);
  ASSERT_TRUE(testsupport::drain());
  requests.count = 0;
  const QRect pill = host.tip->topLabelBGView()->geometry();

  // The list sets the date on every scroll frame, mostly the one already shown.
  host.tip->setText(QStringLiteral("Today"));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(requests.count, 0);
  EXPECT_EQ(host.tip->topLabelBGView()->geometry(), pill);

  // A new date still lays the pill out again and tells the parent.
  const QString longer = QStringLiteral("Wednesday, 24 September 2025");
  host.tip->setText(longer);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_GE(requests.count, 1);
  EXPECT_EQ(host.tip->text(), longer);
  EXPECT_EQ(host.tip->topLabelBGView()->geometry().width(),
            host.tip->dateLabel()->fontMetrics().horizontalAdvance(longer) + 16);
}
