/*
 * Reports idle time through a chain of asynchronous D-Bus questions, each one started from the
 * reply handler of the one before. idleSeconds begins it, ask sends a call and judges the reply
 * through millisecondsOf, and the timer that eventFilter restarts supplies the last answer. A
 * completion runs once per request, unless this object is destroyed first: pending replies and
 * queued calls are tied to it and go with it.
 */
#include "platform/IdleTime.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEvent>
#include <QtDebug>

namespace platform {

IdleTime::IdleTime(const QDBusConnection& connection, QObject* parent) : QObject(parent), connection_(connection) {
  // Started before any event can arrive, because reading a QElapsedTimer that was never started
  // gives no defined result.
  sinceInput_.start();
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

IdleTime::~IdleTime() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool IdleTime::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
      sinceInput_.restart();
      break;
    default:
      break;
  }
  // The base class returns false, so watched events still reach their receivers; returning true
  // would swallow the application's input.
  return QObject::eventFilter(watched, event);
}

double IdleTime::applicationIdleSeconds() const {
  return static_cast<double>(sinceInput_.nsecsElapsed()) / 1e9;
}

void IdleTime::idleSeconds(Completion completion) {
  if (!connection_.isConnected()) {
    // Answered from the event loop all the same, so callers see one behaviour.
    QMetaObject::invokeMethod(
        this, [this, completion] { completion(applicationIdleSeconds()); }, Qt::QueuedConnection);
    return;
  }
  ask(Source::Mutter, std::move(completion));
}

void IdleTime::ask(Source source, Completion completion) {
  const bool mutter = source == Source::Mutter;
  const QDBusMessage call =
      QDBusMessage::createMethodCall(QLatin1String(mutter ? kMutterService : kScreenSaverService),
                                     QLatin1String(mutter ? kMutterPath : kScreenSaverPath),
                                     QLatin1String(mutter ? kMutterInterface : kScreenSaverInterface),
                                     QLatin1String(mutter ? kMutterMethod : kScreenSaverMethod));
  // A timeout or a missing service also ends in finished, with an error reply, so the chain moves
  // on in those cases too.
  auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, mutter, completion = std::move(completion)](QDBusPendingCallWatcher* finished) {
            // Deletion waits for the event loop, so the reply can still be read below while the
            // watcher's own signal is running.
            finished->deleteLater();
            const double ms = millisecondsOf(finished->reply());
            // Zero is a real answer, from a user active this moment; only a negative number moves
            // on to the next source. A reply of 90500 completes with 90.5 seconds.
            if (ms >= 0) {
              completion(ms / 1000.0);
              return;
            }
            if (mutter) {
              ask(Source::ScreenSaver, completion);
              return;
            }
            completion(applicationIdleSeconds());
          });
}

double IdleTime::millisecondsOf(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return -1;
  // GetIdletime answers a 64-bit count. GetSessionIdleTime is read as milliseconds too, the unit
  // of the desktops that implement it; one answering seconds makes the user look less idle, never
  // more, so nobody is logged out early.
  const QString signature = reply.signature();
  // The signature is checked before converting, since a QVariant of another type could turn into 0
  // and pass for recent activity. "t" is an unsigned 64-bit number, "u" an unsigned 32-bit one.
  if (signature == QLatin1String("t")) return static_cast<double>(reply.arguments().constFirst().toULongLong());
  if (signature == QLatin1String("u")) return static_cast<double>(reply.arguments().constFirst().toUInt());
  return -1;
}

}  // namespace platform
