// The floor of the start-up benchmark: a bare Qt program that shows one empty window and reports,
// exactly as the program does with DNMR_STARTUP_TRACE=1, once that window is on screen and drawn.
#include <QApplication>
#include <QWidget>

#include "app/StartupTrace.h"

int main(int argc, char** argv) {
  app::StartupTrace trace;
  QApplication application(argc, argv);
  if (qEnvironmentVariable("DNMR_STARTUP_TRACE") == QLatin1String("1")) application.installEventFilter(&trace);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare"));
  window.resize(952, 743);
  window.show();
  return application.exec();
}
