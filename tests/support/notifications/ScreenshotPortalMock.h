#pragma once
// A desktop portal with the Screenshot interface, as a python3-dbusmock template of our own, for a
// private bus (DesktopNotificationsTestSupport.h): each Screenshot call is answered with the
// configured response on the request object named after the caller (parameter "sender", its
// unique name) and the call's token, before the call's own reply goes out, so that only a client
// that subscribed before calling hears it; with "error" the call fails instead.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "DesktopNotificationsTestSupport.h"
#include "common/TestSupport.h"
#include "platform/ScreenshotPortal.h"

namespace screenshotportalmock {

inline const QByteArray kPortalTemplate = R"PY(
import dbus
import dbusmock.mockobject

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Screenshot'
SYSTEM_BUS = False

def emit(request, response, results):
    request.EmitSignal('org.freedesktop.portal.Request', 'Response', 'ua{sv}',
                       [dbus.UInt32(response), dbus.Dictionary(results, signature='sv')])
    return False

def screenshot(self, parent_window, options):
    p = self.portal_parameters
    if p.get('error'):
        raise dbus.exceptions.DBusException(p['error'], name='org.freedesktop.portal.Error.Failed')
    sender = p['sender'].lstrip(':').replace('.', '_')
    path = '/org/freedesktop/portal/desktop/request/%s/%s' % (sender, options['handle_token'])
    self.AddObject(path, 'org.freedesktop.portal.Request', {}, [])
    results = {}
    if 'uri' in p:
        results['uri'] = dbus.String(p['uri'], variant_level=1)
    emit(dbusmock.mockobject.objects[path], int(p['response']), results)
    return dbus.ObjectPath(path)

def load(mock, parameters):
    mock.portal_parameters = parameters
    mock.AddProperty(MAIN_IFACE, 'version', dbus.UInt32(2))
    mock.AddMethod(MAIN_IFACE, 'Screenshot', 'sa{sv}', 'o', screenshot)
)PY";

// A bus that knows no activatable services, so that no portal of the machine starts on it.
inline QString bareBusConfig() {
  return testsupport::writeFreshFile(
      QStringLiteral("bus"), QStringLiteral("bus.conf"),
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>\n"
      "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
      "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
}

// Starts the mock portal on `bus` with `parameters` ("response", "uri", "error"); the caller's
// unique name on that bus is added.
inline bool startPortal(dbusmocktest::PrivateBus& bus, QJsonObject parameters) {
  const QString templatePath =
      testsupport::writeFreshFile(QStringLiteral("portal"), QStringLiteral("screenshot_portal.py"), kPortalTemplate);
  if (templatePath.isNull()) return false;
  parameters.insert(QStringLiteral("sender"), bus.connection().baseService());
  return bus.startMock(templatePath, QLatin1String(platform::ScreenshotPortal::kService),
                       QLatin1String(platform::ScreenshotPortal::kPath),
                       QLatin1String(platform::ScreenshotPortal::kInterface), false,
                       QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact)));
}

}  // namespace screenshotportalmock
