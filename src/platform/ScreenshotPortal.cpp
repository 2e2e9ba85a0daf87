/*
 * Runs portal screenshots as asynchronous requests and remembers whether the portal is there at
 * all. screenshot() files the completion in pending_ under the request's object path, and
 * onResponse() finds it again by the path the signal came from. Once a request is filed, its
 * outcomes go through finish(), which removes the entry before calling back. available() is
 * separate: it asks once and queues callers until the answer arrives.
 */
#include "platform/ScreenshotPortal.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>
#include <QVariantMap>
#include <QtDebug>
#include <utility>

namespace platform {

namespace {
// The portal's answer codes.
constexpr uint kResponseSuccess = 0;
constexpr uint kResponseCancelled = 1;
// The method itself answers at once with the request's handle; the user's choice comes later.
constexpr int kCallTimeoutMs = 30000;
}  // namespace

ScreenshotPortal::ScreenshotPortal(const QDBusConnection& connection, QObject* parent)
    : QObject(parent), connection_(connection) {}

ScreenshotPortal::~ScreenshotPortal() {
  const QList<QString> paths = pending_.keys();
  for (const QString& path : paths) unsubscribe(path);
}

// For example, ":1.42" with the token "dnmr1_7" gives
// "/org/freedesktop/portal/desktop/request/1_42/dnmr1_7". The result must match the portal's own
// naming exactly, or the Response signal is not received on it.
QString ScreenshotPortal::requestPath(const QString& uniqueName, const QString& token) {
  QString sender = uniqueName;
  if (sender.startsWith(QLatin1Char(':'))) sender.remove(0, 1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  return QLatin1String(kRequestPathPrefix) + sender + QLatin1Char('/') + token;
}

void ScreenshotPortal::subscribe(const QString& path) {
  connection_.connect(QLatin1String(kService), path, QLatin1String(kRequestInterface), QStringLiteral("Response"), this,
                      SLOT(onResponse(QDBusMessage)));
}

void ScreenshotPortal::unsubscribe(const QString& path) {
  connection_.disconnect(QLatin1String(kService), path, QLatin1String(kRequestInterface), QStringLiteral("Response"),
                         this, SLOT(onResponse(QDBusMessage)));
}

// Ends a request at most once: a path no longer in pending_ is ignored, so a late error or a
// second signal does nothing.
void ScreenshotPortal::finish(const QString& path, const Result& result) {
  const auto it = pending_.find(path);
  if (it == pending_.end()) return;
  // The completion is moved out and the entry erased before the call, so that a completion may
  // start another screenshot without disturbing this one.
  Completion completion = std::move(it->completion);
  pending_.erase(it);
  unsubscribe(path);
  if (result.outcome == Outcome::Failed) qWarning().noquote() << "screenshot portal:" << result.failure;
  if (completion) completion(result);
}

void ScreenshotPortal::screenshot(Completion completion) {
  if (!connection_.isConnected()) {
    qWarning("screenshot portal: no session bus");
    if (completion) completion(Result{Outcome::Failed, {}, QStringLiteral("no session bus")});
    return;
  }
  // Tokens must be valid object-path elements; the random part keeps them unique across runs.
  const QString token = QStringLiteral("dnmr%1_%2").arg(++nextToken_).arg(QRandomGenerator::global()->generate());
  const QString path = requestPath(connection_.baseService(), token);
  // Subscribed before the call, so that an answer sent at once is not missed.
  pending_.insert(path, Pending{std::move(completion)});
  subscribe(path);

  QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                     QLatin1String(kInterface), QStringLiteral("Screenshot"));
  const QVariantMap options{
      {QStringLiteral("handle_token"), token}, {QStringLiteral("interactive"), true}, {QStringLiteral("modal"), true}};
  call << QString() << options;
  // The watcher is a child of this object, so it goes away with it and the lambda never runs on a
  // destroyed portal.
  auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, path] {
    watcher->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (reply.isError()) {
      finish(path, Result{Outcome::Failed, {}, reply.error().name() + QStringLiteral(": ") + reply.error().message()});
      return;
    }
    // Older portals name the request differently; follow the handle they answer.
    const QString handle = reply.value().path();
    // The path is missing from pending_ when the Response signal came before this reply; the
    // request is then finished and must not be filed again under the handle.
    if (handle.isEmpty() || handle == path || !pending_.contains(path)) return;
    Pending moved = pending_.take(path);
    unsubscribe(path);
    pending_.insert(handle, std::move(moved));
    subscribe(handle);
  });
}

void ScreenshotPortal::onResponse(const QDBusMessage& message) {
  const QString path = message.path();
  // Handles only requests still waiting; a signal for a finished path is dropped.
  if (!pending_.contains(path)) return;
  const QList<QVariant> args = message.arguments();
  if (args.size() < 2) {
    finish(path, Result{Outcome::Failed, {}, QStringLiteral("malformed response")});
    return;
  }
  const uint response = args.at(0).toUInt();
  if (response == kResponseCancelled) {
    finish(path, Result{Outcome::Cancelled, {}, {}});
    return;
  }
  if (response != kResponseSuccess) {
    finish(
        path,
        Result{Outcome::Failed, {}, QStringLiteral("the portal refused the screenshot (response %1)").arg(response)});
    return;
  }
  // The results map arrives still packed as a D-Bus argument, so it needs qdbus_cast to be
  // unpacked.
  const QVariantMap results = qdbus_cast<QVariantMap>(args.at(1));
  const QUrl uri(results.value(QStringLiteral("uri")).toString());
  if (!uri.isLocalFile() || uri.toLocalFile().isEmpty()) {
    finish(path, Result{Outcome::Failed, {}, QStringLiteral("the portal named no local file")});
    return;
  }
  finish(path, Result{Outcome::Taken, uri.toLocalFile(), {}});
}

void ScreenshotPortal::available(std::function<void(bool)> completion) {
  if (available_) {
    if (completion) completion(*available_);
    return;
  }
  // An empty completion is not queued, but the question is still asked, so a caller can use it to
  // fill knownAvailable() ahead of time.
  if (completion) waitingForAvailable_.append(std::move(completion));
  if (asking_) return;
  if (!connection_.isConnected()) {
    // A missing bus is remembered like any other answer; later calls get false without looking
    // again.
    available_ = false;
  } else {
    asking_ = true;
    // The interface's "version" property answers only where a portal implements it; asking it
    // also starts an activatable portal.
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QLatin1String(kInterface) << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
      watcher->deleteLater();
      asking_ = false;
      const QDBusPendingReply<QDBusVariant> reply = *watcher;
      // Any error counts as not available, a timeout included, and stays the answer for the life
      // of this object.
      available_ = !reply.isError();
      if (reply.isError()) qInfo().noquote() << "screenshot portal: not available:" << reply.error().message();
      // The list is emptied before the callbacks run. One that calls available() again is answered
      // at once from available_ and does not change the list being walked.
      const auto waiting = std::exchange(waitingForAvailable_, {});
      for (const auto& callback : waiting) callback(*available_);
    });
    return;
  }
  // Reached only without a bus; the caller queued above is then answered before available()
  // returns.
  const auto waiting = std::exchange(waitingForAvailable_, {});
  for (const auto& callback : waiting) callback(*available_);
}

}  // namespace platform
