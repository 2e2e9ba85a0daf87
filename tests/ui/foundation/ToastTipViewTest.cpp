// The toast: its panel and text colours, the icon and label place per icon type, and the 3-second
// self-removal of each toast on its own.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QPointer>

#include "TestSupport.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/ToastTipView.h"

namespace {

const QRect kFrame(0, 0, 205, 48);

// A light host the size of a small view, with the toast centred on it as callers do.
struct Host {
  QWidget widget;
  Host() {
    widget.resize(400, 200);
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget.setPalette(palette);
  }
  ToastTipView* addToast(const QString& text, const QString& iconType) {
    auto* toast = new ToastTipView(kFrame);
    toast->setupUI(text, iconType);
    toast->setParent(&widget);
    toast->move((widget.width() - toast->width()) / 2, (widget.height() - toast->height()) / 2);
    toast->show();
    return toast;
  }
};

bool near(int a, int b, int tolerance = 2) {
  return std::abs(a - b) <= tolerance;
}

QImage iconOf(const ToastTipView& toast) {
  return toast.iconImageView()->pixmap().toImage();
}

}  // namespace

TEST(ToastTipViewTest, PanelTextAndPlaceholder) {
  Host host;
  auto* toast = new ToastTipView(kFrame, &host.widget);
  host.widget.show();
  EXPECT_EQ(toast->notifyLabel()->text(), QStringLiteral("AAAAAAA"));
  EXPECT_EQ(toast->notifyLabel()->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(toast->view()->geometry(), QRect(0, 0, 205, 48));

  const QImage image = host.widget.grab(kFrame).toImage();
  // Inside the panel, above the text: "262B3F" at 90 % over the white host.
  const QColor panel = image.pixelColor(100, 3);
  EXPECT_TRUE(near(panel.red(), 60) && near(panel.green(), 64) && near(panel.blue(), 82)) << panel.name().toStdString();
  EXPECT_EQ(image.pixelColor(3, 24), panel);
  // Corners are cut by the 12-point radius; the toast itself stays clear.
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(204, 47), QColor(Qt::white));

  // The content view follows the toast's size.
  toast->resize(300, 60);
  EXPECT_EQ(toast->view()->geometry(), QRect(0, 0, 300, 60));
}

TEST(ToastTipViewTest, IconTypesPickIconAndLabelLeading) {
  EXPECT_EQ(ToastTipView::iconTypeCheck(), QStringLiteral("check"));
  EXPECT_EQ(ToastTipView::iconTypeInfo(), QStringLiteral("info"));
  EXPECT_EQ(ToastTipView::labelLeadingHaveIcon(), 50);
  EXPECT_EQ(ToastTipView::labelLeadingNoIcon(), 16);

  struct Case {
    QString iconType;
    QString image;  // null: no icon
    int leading;
  };
  const Case cases[] = {
      {QStringLiteral("check"), QStringLiteral("icon_navigation_check_light"), 50},
      {QStringLiteral("info"), QStringLiteral("icon_basis_information_light"), 50},
      {QString(), QString(), 16},
      {QStringLiteral(""), QString(), 16},
      {QStringLiteral("Check"), QString(), 16},
      {QStringLiteral("info "), QString(), 16},
      {QStringLiteral("warning"), QString(), 16},
  };
  Host host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iconType.toStdString());
    ToastTipView* toast = host.addToast(QStringLiteral("Copied"), c.iconType);
    EXPECT_EQ(toast->notifyLabel()->text(), QStringLiteral("Copied"));
    EXPECT_EQ(toast->labelLeading(), c.leading);
    EXPECT_EQ(toast->notifyLabel()->geometry().left(), c.leading);
    EXPECT_EQ(toast->notifyLabel()->geometry().right(), 205 - 16 - 1);
    if (c.image.isNull()) {
      EXPECT_TRUE(toast->iconImageView()->pixmap().isNull());
    } else {
      const QImage expected = StyleUtil::getImageByName(c.image);
      ASSERT_FALSE(expected.isNull());
      const QImage shown = iconOf(*toast);
      ASSERT_FALSE(shown.isNull());
      EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
      // The icon lies left of the label.
      EXPECT_LE(toast->iconImageView()->geometry().right(), c.leading);
      EXPECT_TRUE(toast->iconImageView()->isVisibleTo(toast));
    }
    delete toast;
  }

  // The two icons differ from one another.
  ToastTipView* check = host.addToast(QStringLiteral("a"), ToastTipView::iconTypeCheck());
  ToastTipView* info = host.addToast(QStringLiteral("b"), ToastTipView::iconTypeInfo());
  EXPECT_NE(iconOf(*check), iconOf(*info));
}

TEST(ToastTipViewTest, EachToastRemovesItselfThreeSecondsAfterItsOwnSetup) {
  Host host;
  QElapsedTimer clock;
  clock.start();
  QPointer<ToastTipView> first = host.addToast(QStringLiteral("first"), ToastTipView::iconTypeInfo());
  // A toast the host deletes early, and one the host detaches and keeps: the timers leave both alone.
  QPointer<ToastTipView> deletedEarly = host.addToast(QStringLiteral("gone"), QString());
  auto* detached = host.addToast(QStringLiteral("kept"), QString());
  QPointer<ToastTipView> detachedGuard = detached;
  delete deletedEarly.data();
  detached->setParent(nullptr);

  testsupport::spinFor(1000);
  // Read before the set-up, which starts the toast's timer.
  const qint64 secondStart = clock.elapsed();
  QPointer<ToastTipView> second = host.addToast(QStringLiteral("second"), ToastTipView::iconTypeCheck());

  testsupport::spinUntil([&] { return clock.elapsed() >= 2700; }, 4000);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first->parentWidget(), &host.widget);
  EXPECT_FALSE(second.isNull());

  ASSERT_TRUE(testsupport::spinUntil([&] { return first.isNull(); }, 2000));
  const qint64 firstGone = clock.elapsed();
  EXPECT_GE(firstGone, 3000);
  EXPECT_LT(firstGone, 3800);
  // The second one is still shown: its own timer started a second later.
  ASSERT_FALSE(second.isNull());
  EXPECT_EQ(second->parentWidget(), &host.widget);

  ASSERT_TRUE(testsupport::spinUntil([&] { return second.isNull(); }, 2000));
  EXPECT_GE(clock.elapsed() - secondStart, 3000);
  EXPECT_TRUE(host.widget.findChildren<ToastTipView*>().isEmpty());

  // The detached toast belongs to the host again and was not touched.
  ASSERT_TRUE(testsupport::drain());
  ASSERT_FALSE(detachedGuard.isNull());
  EXPECT_EQ(detached->parentWidget(), nullptr);
  delete detached;
}

TEST(ToastTipViewTest, Snapshots) {
  struct Shot {
    const char* name;
    QString text;
    QString iconType;
  };
  const Shot shots[] = {
      {"ToastTipView-check", QStringLiteral("Saved"), ToastTipView::iconTypeCheck()},
      {"ToastTipView-info", QStringLiteral("Cannot be forwarded"), ToastTipView::iconTypeInfo()},
      {"ToastTipView-noIcon", QStringLiteral("Length limit reached"), QString()},
  };
  for (const Shot& shot : shots) {
    Host host;
    host.widget.resize(260, 100);
    host.addToast(shot.text, shot.iconType);
    EXPECT_FALSE(testsupport::saveSnapshot(&host.widget, QString::fromLatin1(shot.name)).isNull());
  }
}
