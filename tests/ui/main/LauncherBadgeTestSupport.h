#pragma once
// A launcher as the desktop runs one: a connection of its own to a bus that receives every
// com.canonical.Unity.LauncherEntry.Update signal and keeps what each said.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QUuid>
#include <QVariantMap>

#include "ui/main/LauncherBadge.h"

namespace launchertest {

struct Update {
  QString uri;
  qint64 count = -1;
  bool countVisible = false;
  QString countSignature;  // the D-Bus type the count travelled as
};

class LauncherListener : public QObject {
  Q_OBJECT

 public:
  explicit LauncherListener(const QString& address)
      : name_(QStringLiteral("launcher-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
        connection_(QDBusConnection::connectToBus(address, name_)) {
    listening_ = connection_.isConnected() &&
                 connection_.connect(QString(), QString(), QLatin1String(LauncherBadge::kInterface),
                                     QLatin1String(LauncherBadge::kSignal), this, SLOT(onUpdate(QDBusMessage)));
  }
  ~LauncherListener() override { QDBusConnection::disconnectFromBus(name_); }

  bool isListening() const { return listening_; }
  const QList<Update>& updates() const { return updates_; }

 private Q_SLOTS:
  void onUpdate(const QDBusMessage& message) {
    Update update;
    const QVariantList args = message.arguments();
    if (args.size() != 2) return;
    update.uri = args.at(0).toString();
    // The properties arrive as a{sv}: each value wrapped in a variant.
    const QDBusArgument properties = args.at(1).value<QDBusArgument>();
    properties.beginMap();
    while (!properties.atEnd()) {
      QString key;
      QDBusVariant value;
      properties.beginMapEntry();
      properties >> key >> value;
      properties.endMapEntry();
      if (key == QStringLiteral("count")) {
        update.count = value.variant().toLongLong();
        update.countSignature = QString::fromLatin1(value.variant().metaType().id() == QMetaType::LongLong ? "x" : "?");
      } else if (key == QStringLiteral("count-visible")) {
        update.countVisible = value.variant().toBool();
      }
    }
    properties.endMap();
    updates_.append(update);
  }

 private:
  QString name_;
  QDBusConnection connection_;
  bool listening_ = false;
  QList<Update> updates_;
};

}  // namespace launchertest
