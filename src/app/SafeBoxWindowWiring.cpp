/*
 * Supplies the main window's Keep content and the two services the safe-box window needs from
 * elsewhere: forwarding kept items and hearing of reloads. Forwarding goes through a hidden chat
 * view, made on first use and found again by its object name.
 */
#include "app/SafeBoxWindowWiring.h"

#include <QPointer>

#include "core/foundation/Log.h"
#include "core/safebox/DNMRSafeBoxServicer.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/safebox/SafeboxViewController.h"

namespace app {

namespace {

const char kForwarderName[] = "safeboxForwarder";

// A chat base that is never shown owns the forward chooser and the forwards of kept items; it
// lives as long as the safe-box window, so late replies still find it.
BaseMessageViewController* forwarderOf(QWidget* window) {
  if (!window) return nullptr;
  auto* base = window->findChild<BaseMessageViewController*>(QLatin1String(kForwarderName), Qt::FindDirectChildrenOnly);
  if (!base) {
    base = new BaseMessageViewController(window);
    base->setObjectName(QLatin1String(kForwarderName));
    base->hide();
  }
  return base;
}

void installWindowServices() {
  // Changes a copy of the current services and sets it back, so the fields not touched here keep
  // their values.
  SafeboxViewController::Services services = SafeboxViewController::services();
  services.forwardItems = [](QWidget* window, const QList<SafeBoxMessagePtr>& items, std::function<void()> succeeded) {
    BaseMessageViewController* base = forwarderOf(window);
    if (!base) return;
    QPointer<BaseMessageViewController> weak(base);
    base->showForwardChooseViewControllerWithSBContact(
        true, false, [weak, items, succeeded](const QList<choose::Entry>& targets, bool) {
          if (!weak || targets.isEmpty()) return;
          // Each item is forwarded on its own with the same callback, so for three items
          // `succeeded` can run three times.
          for (const SafeBoxMessagePtr& item : items)
            weak->forwardKeep(item, targets, [succeeded](bool sent) {
              if (sent && succeeded) succeeded();
            });
        });
  };
  services.setSafeboxReload = [](const QString& accountName, std::function<void()> reload) {
    // The servicer is looked up once, at this call; when there is none, `reload` is dropped and
    // not kept for a servicer made later.
    if (const DNMRSafeBoxServicer::Ptr servicer = DNMRSafeBoxServicer::forAccount(accountName)) {
      servicer->setOnSafeboxReload(std::move(reload));
    } else {
      DLogInfo("safe-box window: no safe-box servicer for the account yet; the list reloads on its own actions");
    }
  };
  SafeboxViewController::setServices(std::move(services));
}

}  // namespace

void safeBoxWindowContent(MainViewController::FeatureWindows& features) {
  installWindowServices();
  features.safeboxContent = [](MainViewController*, QWidget* current, const mainview::FeatureRequest&) -> QWidget* {
    // A null or different current widget gives a null cast, and a new window without a parent is
    // handed to the caller.
    if (auto* shown = qobject_cast<SafeboxViewController*>(current)) return shown;
    return new SafeboxViewController;
  };
}

}  // namespace app
