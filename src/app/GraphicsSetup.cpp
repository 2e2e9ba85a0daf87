#include "app/GraphicsSetup.h"

#include <QByteArray>
#include <QtGlobal>

namespace app {

void prepareGraphics(bool openGLWanted) {
  if (openGLWanted || qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) return;
  // Every window paints with the raster engine; the GL integration would load the driver stack
  // (its compiler library among it, some 50 MiB resident) and never use it.
  qputenv("QT_XCB_GL_INTEGRATION", "none");
  // The challenge window's web view composites through Qt Quick, which then has no GL to start:
  // it draws in software, and the web engine turns its GPU process off for it.
  if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
}

}  // namespace app
