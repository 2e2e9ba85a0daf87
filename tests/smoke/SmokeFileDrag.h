#pragma once
// Files dragged from another program and dropped on a window of the program under test: a real
// drag and drop between two programs on the X display. The drag source is this test program
// started again as SmokeChild.FileDragSource (SmokeKanbanCardTest.cpp): a small window holding
// the files, which starts their drag when pressed and moved; xdotool is the hand that carries
// them over.
#include <QProcess>
#include <QRect>
#include <QStringList>

#include "SmokeFixture.h"

namespace smoke {

// The drag source's files (separated by newlines) and its place, as it reads them.
inline const char kDragFilesVariable[] = "DNMR_SMOKE_DRAG_FILES";
inline const char kDragPlaceVariable[] = "DNMR_SMOKE_DRAG_PLACE";
inline const QRect kDragSource(1100, 620, 160, 100);

// On the smoke tests' fixture or one made from it (the calls' fixture).
template <typename Base>
class FileDragOn : public Base {
 protected:
  // The drag source program, until its window shows.
  bool startDragSource(const QStringList& files) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), this->display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kDragFilesVariable), files.join(QLatin1Char('\n')));
    env.insert(QString::fromLatin1(kDragPlaceVariable), QStringLiteral("%1,%2,%3,%4")
                                                            .arg(kDragSource.x())
                                                            .arg(kDragSource.y())
                                                            .arg(kDragSource.width())
                                                            .arg(kDragSource.height()));
    dragSource.setProcessEnvironment(env);
    dragSource.setProcessChannelMode(QProcess::MergedChannels);
    dragSource.start(this->childProgram(), {QStringLiteral("--gtest_filter=SmokeChild.FileDragSource")});
    if (!dragSource.waitForStarted(10000)) return false;
    return testsupport::spinUntil([&] { return !this->desktop.visibleWindows(dragSource.processId()).isEmpty(); },
                                  20000);
  }
  // Presses on the drag source, carries the files over in small steps as a hand does, holds them
  // over the point a while and lets go; the program's drag follows the pointer. Runs beside the
  // test, so that the screen can be photographed while the files are held over the window.
  bool startCarrying(const QPoint& to) {
    const QPoint from = kDragSource.center();
    QStringList steps{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                      QStringLiteral("mousedown"), QStringLiteral("1"),       QStringLiteral("sleep"),
                      QStringLiteral("0.3")};
    for (int i = 1; i <= 16; ++i) {
      const QPoint p = from + (to - from) * i / 16;
      steps << QStringLiteral("mousemove") << QString::number(p.x()) << QString::number(p.y())
            << QStringLiteral("sleep") << QStringLiteral("0.1");
    }
    steps << QStringLiteral("mousemove") << QString::number(to.x() + 3) << QString::number(to.y() + 3)
          << QStringLiteral("sleep") << QStringLiteral("6") << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), this->display.name());
    hand.setProcessEnvironment(env);
    hand.start(QStringLiteral("xdotool"), steps);
    return hand.waitForStarted(10000);
  }

  void TearDown() override {
    if (hand.state() != QProcess::NotRunning) {
      hand.kill();
      hand.waitForFinished(5000);
    }
    if (dragSource.state() != QProcess::NotRunning) {
      dragSource.kill();
      dragSource.waitForFinished(5000);
    }
    Base::TearDown();
  }

  QProcess dragSource;
  QProcess hand;  // xdotool carrying the files
};

using FileDragTest = FileDragOn<SmokeTest>;

}  // namespace smoke
