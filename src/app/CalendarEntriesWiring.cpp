#include "app/CalendarEntriesWiring.h"

#include <QVariantMap>

#include "core/calendarevents/EventKitManager.h"
#include "core/foundation/NotificationNames.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatMessageSubject.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewMessageMenu.h"

namespace app {

void addToCalendar(const QString& title, double date, const QString& eventKey) {
  EventKitManager::instance().createCalendarEventWithStartDate(
      date, date, eventKey, title, [](bool success, const std::optional<platform::Error>&) {
        platform::DispatchQueue::main()->async([success] {
          platform::NotificationCenter::defaultCenter().post(
              foundation::kPopupNormalAlertNotification, QVariant(),
              QVariantMap{{QStringLiteral("msg"), success ? QStringLiteral("success") : QStringLiteral("failed")}});
        });
      });
}

void installCalendarEntries() {
  immenu::Services menu = IMViewMessageMenu::services();
  menu.canSaveCustomSticker = [](IMViewController&, const immenu::MenuModel& subject) {
    return BaseMessageViewController::canSaveCustomSticker(subject.row);
  };
  menu.onSaveCustomStickerMenu = [](IMViewController& vc, const immenu::MenuModel& subject) {
    vc.onSaveCustomStickerMenu(subject.row);
  };
  IMViewMessageMenu::setServices(menu);

  GroupIMViewController::Later later = GroupIMViewController::later();
  later.onSaveCustomStickerMenu = [](GroupIMViewController& vc, const ChatMessageSubject& subject) {
    vc.onSaveCustomStickerMenu(subject.row);
  };
  GroupIMViewController::setLater(std::move(later));

  chatspecial::Services special = BaseMessageViewController::specialRowServices();
  special.addToCalendar = &addToCalendar;
  BaseMessageViewController::setSpecialRowServices(std::move(special));
}

}  // namespace app
