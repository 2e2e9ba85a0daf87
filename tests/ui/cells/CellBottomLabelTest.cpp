// The clickable label under messages: single clicks and right clicks, driven by Qt Test events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "ui/cells/IMTableCellBottomLabel.h"

namespace {

struct Recorder : QObject, IMTableCellBottomLabelDelegate {
  int clicks = 0;
  int rightClicks = 0;
  void userClickLabel(IMTableCellBottomLabel*) override { ++clicks; }
  void userRightClickLabel(IMTableCellBottomLabel*) override { ++rightClicks; }
};

TEST(CellBottomLabelTest, ADoubleOrTripleClickReportsOnceAndRightClicksAlways) {
  IMTableCellBottomLabel label;
  label.setText(QStringLiteral("Edited"));
  label.resize(120, 20);
  label.show();
  auto recorder = std::make_unique<Recorder>();
  label.setClickDelegate(recorder.get(), recorder.get());
  QTest::mouseClick(&label, Qt::LeftButton);
  EXPECT_EQ(recorder->clicks, 1);
  // A triple click: press, double-click press, and a third press right after.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  const QPointF at(10, 10);
  auto send = [&](QEvent::Type type) {
    QMouseEvent event(type, at, label.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&label, &event);
  };
  send(QEvent::MouseButtonPress);
  send(QEvent::MouseButtonRelease);
  send(QEvent::MouseButtonDblClick);
  send(QEvent::MouseButtonRelease);
  EXPECT_EQ(recorder->clicks, 2);
  send(QEvent::MouseButtonPress);
  send(QEvent::MouseButtonRelease);
  EXPECT_EQ(recorder->clicks, 2);
  QTest::mouseClick(&label, Qt::RightButton);
  EXPECT_EQ(recorder->rightClicks, 1);
  label.setLabelCursor(Qt::PointingHandCursor);
  EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
  // A delegate that is gone is not called.
  recorder.reset();
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(&label, Qt::LeftButton);
  EXPECT_EQ(label.clickDelegate(), nullptr);
}

}  // namespace
