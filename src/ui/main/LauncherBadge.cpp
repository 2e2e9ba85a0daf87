/*
 * Puts the unread count in two places at once: the window title, which needs no session bus, and a
 * D-Bus broadcast for the launcher. setCount() drives both from the same number, using the static
 * helpers for the title text and the application address.
 */
#include "ui/main/LauncherBadge.h"

#include <QDBusMessage>
#include <QVariantMap>
#include <QWidget>

#include "core/foundation/MiscUtil.h"
#include "platform/Bundle.h"

LauncherBadge::LauncherBadge() : connection_(QDBusConnection::sessionBus()) {}

LauncherBadge::LauncherBadge(const QDBusConnection& connection) : connection_(connection) {}

QString LauncherBadge::applicationUri() {
  return QStringLiteral("application://") + platform::Bundle::identifier() + QStringLiteral(".desktop");
}

QString LauncherBadge::titleWithCount(const QString& title, qint64 count) {
  if (count <= 0) return title;
  return QStringLiteral("%1 (%2)").arg(title).arg(count);
}

QString LauncherBadge::windowTitle(const QString& account, qint64 count) {
  const QString name = MiscUtil::getAppName();
  if (account.trimmed().isEmpty()) return titleWithCount(name, count);
  return titleWithCount(account.trimmed(), count) + QStringLiteral(" \u2014 ") + name;
}

bool LauncherBadge::setCount(qint64 count, QWidget* window, const QString& account) {
  if (window) window->setWindowTitle(windowTitle(account, count));
  // The title is already set here, so the count still shows when the bus is missing.
  if (!connection_.isConnected()) return false;
  QDBusMessage signal =
      QDBusMessage::createSignal(QLatin1String(kPath), QLatin1String(kInterface), QLatin1String(kSignal));
  // A negative count goes out as 0 and hidden: -2 gives count 0 and count-visible false.
  const QVariantMap properties{{QStringLiteral("count"), QVariant::fromValue<qint64>(qMax<qint64>(count, 0))},
                               {QStringLiteral("count-visible"), count > 0}};
  signal << applicationUri() << properties;
  return connection_.send(signal);
}
