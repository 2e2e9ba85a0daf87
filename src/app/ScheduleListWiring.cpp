#include "app/ScheduleListWiring.h"

#include <QPointer>

#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/schedule/ScheduleListServices.h"
#include "ui/schedule/ScheduleListTexts.h"
#include "ui/schedule/ScheduleMessageListViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"

namespace app::schedulelistwindow {

namespace {

// Lives with the view: its list and window go when the view goes.
class Held : public QObject {
 public:
  explicit Held(BaseMessageViewController& view) : QObject(&view) { setObjectName(QString::fromLatin1(kName)); }
  static constexpr char kName[] = "scheduleListHolder";
  ~Held() override {
    if (window) window->deleteLater();
  }
  QPointer<ScheduleMessageListViewController> list;
  QPointer<CustomTittleWindowController> window;
  // The pending list of the latest reload, for a list opened later.
  BVScheduleModel::Records records;
};

Held* held(BaseMessageViewController& view, bool make) {
  // Held has no meta-object of its own: it is found by its name.
  if (QObject* found = view.findChild<QObject*>(QString::fromLatin1(Held::kName), Qt::FindDirectChildrenOnly))
    return static_cast<Held*>(found);
  return make ? new Held(view) : nullptr;
}

ScheduleMessageListViewController::Records listRecords(const BVScheduleModel::Records& records) {
  return {records.cbegin(), records.cend()};
}

}  // namespace

BVScheduleModel::RoomObject roomObject(const chatschedule::Room& room) {
  if (room.chat) return room.chat;
  return room.group;
}

void show(BaseMessageViewController& view, const chatschedule::Room& room, std::function<void()> reload) {
  const std::shared_ptr<BVScheduleModel> model = view.scheduleModel();
  if (!model || room.isEmpty()) return;
  Held* h = held(view, true);
  if (!h->window) {
    h->window =
        new CustomTittleWindowController(foundation::localized(QString::fromLatin1(schedulelisttexts::kWindowTitle)));
    h->list = new ScheduleMessageListViewController;
    h->window->setContentViewController(h->list);
    h->list->setMsgArray(listRecords(h->records));
  }
  // The room may have changed since the last showing (a view reused for another chat).
  h->list->setServices(schedulelist::servicesFor(QPointer<BVScheduleModel>(model.get()), roomObject(room)));
  h->list->setScheduleMessageBedelete([reload](const ScheduleMessageListViewController::Record&) {
    if (reload) reload();
  });
  windowpresent::present(h->window, view.window(), windowpresent::Place::Centre);
  if (reload) reload();
}

void push(BaseMessageViewController& view, const BVScheduleModel::Records& records) {
  Held* h = held(view, true);
  h->records = records;
  if (h->list) h->list->setMsgArray(listRecords(records));
}

void close(BaseMessageViewController& view) {
  if (Held* h = held(view, false); h && h->window) h->window->closeWindow();
}

}  // namespace app::schedulelistwindow
