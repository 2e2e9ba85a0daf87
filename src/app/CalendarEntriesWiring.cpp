/*
 * Turns a due date from a message row into a calendar entry and announces the outcome through the
 * notification center. The row reaches addToCalendar() through the service that
 * installCalendarEntries() registers.
 */
#include "app/CalendarEntriesWiring.h"

#include <QVariantMap>

#include "core/calendarevents/EventKitManager.h"
#include "core/foundation/NotificationNames.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/BaseMessageViewController.h"

namespace app {

void addToCalendar(const QString& title, double date, const QString& eventKey) {
  EventKitManager::instance().createCalendarEventWithStartDate(
      date, date, eventKey, title, [](bool success, const std::optional<platform::Error>&) {
        // The alert is posted from the main queue, whichever thread the completion runs on.
        platform::DispatchQueue::main()->async([success] {
          platform::NotificationCenter::defaultCenter().post(
              foundation::kPopupNormalAlertNotification, QVariant(),
              QVariantMap{{QStringLiteral("msg"),
                           success ? QStringLiteral("success") : QStringLiteral("msg_calendar_not_taken")}});
        });
      });
}

void installCalendarEntries() {
  // The services are replaced as a whole, so the registered set is copied and changed in one
  // field, which keeps the others.
  chatspecial::Services special = BaseMessageViewController::specialRowServices();
  special.addToCalendar = &addToCalendar;
  BaseMessageViewController::setSpecialRowServices(std::move(special));
}

}  // namespace app
