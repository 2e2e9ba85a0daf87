// The application delegate's version check: the server's answer, and the upgrade prompt that the
// current window's content opens for it.
#include <QJsonValue>
#include <QPointer>

#include "app/AppDelegate.h"
#include "core/api/calls/MaintenanceCalls.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/signin/CheckVersionViewController.h"

void AppDelegate::checkVersionByServer() {
  QPointer<AppDelegate> self(this);
  api::MaintenanceCalls::instance().checkVersionWithcompletion([self](qint64 code, const QJsonValue&) {
    platform::DispatchQueue::main()->async([self, code] {
      if (self) self->handleVersionResult(code);
    });
  });
}

void AppDelegate::handleVersionResult(qint64 code) {
  if (alertShowing_) return;
  LoginManager& session = LoginManager::instance();
  switch (code) {
    case 503:
      session.setHaveNewVersionInStore(true);
      alertShowing_ = true;
      session.disconnectServer();
      showCheckVersion({{QStringLiteral("type"), 1}});
      break;
    case 504:
      session.setHaveNewVersionInStore(true);
      alertShowing_ = true;
      showCheckVersion({{QStringLiteral("type"), 0}});
      break;
    case 506:
      session.setHaveNewVersionInStore(true);
      break;
    default:
      break;
  }
}

void AppDelegate::showCheckVersion(const QVariantMap& info) {
  QObject* content = contentOf(current_);
  QWidget* prompt = nullptr;
  if (!respondsTo(content, "showCheckVersionVC(QVariantMap)") ||
      !QMetaObject::invokeMethod(content, "showCheckVersionVC", Q_RETURN_ARG(QWidget*, prompt),
                                 Q_ARG(QVariantMap, info))) {
    // Nothing is showing, so nothing may hold back the next result.
    DLogWarn("showCheckVersion: the current window shows no upgrade prompt");
    alertShowing_ = false;
    return;
  }
  // "Later" lets the version check prompt again.
  if (auto* checkVersion = qobject_cast<CheckVersionViewController*>(prompt))
    connect(checkVersion, &CheckVersionViewController::alertDismissed, this, &AppDelegate::setAlertShowingToFalse);
}
