/*
 * Joins the chat views' schedule mode to the scheduling model. Send hooks of the one-to-one and
 * group views go to the view's ChatScheduleMode; the model calls registered here take a view and a
 * room, find that view's own BVScheduleModel and start the work on it. Nothing is looked up at
 * registration, only when a call runs. The hooks for stickers and for the group's loading wrap
 * whatever was installed before, so the order of installation matters.
 */
#include "app/ScheduleWiring.h"

#include <QCoreApplication>
#include <QPointer>

#include "app/ScheduleListWiring.h"
#include "app/StickersWiring.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/schedule/BVScheduleModel.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupViewSchedule.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewSchedule.h"

namespace app {

namespace {

using schedulelistwindow::roomObject;

// The view's own model; none answers 30 (nothing to send with).
template <class Send>
void withModel(BaseMessageViewController& view, const chatschedule::Done& done, Send send) {
  // `send` runs before this returns, which is why the callers' lambdas may capture their arguments
  // by reference; storing `send` for later would leave those references dangling. The local shared
  // pointer keeps the model alive during the call.
  if (const std::shared_ptr<BVScheduleModel> model = view.scheduleModel()) return send(*model);
  DLogWarn("%s no scheduling model", "schedule");
  // The answer comes inside the call itself, so `done` can run before the send call has returned
  // to its caller.
  if (done) done(BVScheduleModel::kResultMissing);
}

void registerModel() {
  // Each call of the factory makes a new model, so views do not share an error alert or a list
  // time.
  BaseMessageViewController::setScheduleModelFactory([](std::function<void(const QString&)> errorAlert) {
    auto model = std::make_shared<BVScheduleModel>();
    model->setErrorAlert(std::move(errorAlert));
    return model;
  });
  // Starts from an empty table, unlike the input services further down, so a call left out here
  // stays unset.
  chatschedule::ModelCalls calls;
  using chatschedule::Done;
  using chatschedule::Room;
  using chatschedule::Setting;
  calls.sendText = [](BaseMessageViewController& view, const Room& room, const QString& text,
                      const std::optional<QJsonObject>& style, const Setting& setting, Done done) {
    withModel(view, done, [&](BVScheduleModel& model) {
      // A text without a style is passed on with an empty JSON object, so the model need not tell
      // the two apart.
      model.sendScheduleTextMessage(text, style.value_or(QJsonObject()), roomObject(room), setting, done);
    });
  };
  calls.sendPhoto = [](BaseMessageViewController& view, const Room& room, const QImage& image,
                       const QByteArray& gifData, const Setting& setting, Done done) {
    withModel(view, done, [&](BVScheduleModel& model) {
      model.sendSchedulePhoto(image, gifData, roomObject(room), setting, done);
    });
  };
  calls.sendVideo = [](BaseMessageViewController& view, const Room& room, const QUrl& url, const Setting& setting,
                       Done done) {
    withModel(view, done,
              [&](BVScheduleModel& model) { model.sendScheduleVideo(url, roomObject(room), setting, done); });
  };
  calls.sendFile = [](BaseMessageViewController& view, const Room& room, const QUrl& url, const QString& name,
                      const Setting& setting, Done done) {
    withModel(view, done,
              [&](BVScheduleModel& model) { model.sendScheduleFile(url, name, roomObject(room), setting, done); });
  };
  calls.sendSticker = [](BaseMessageViewController& view, const Room& room, const QJsonObject& sticker,
                         const Setting& setting, Done done) {
    // Stickers and GIFs take the setting before the room; text, photo, video and file take the
    // room first. Keep to the order of each method when adding a call.
    withModel(view, done,
              [&](BVScheduleModel& model) { model.sendScheduleSticker(sticker, setting, roomObject(room), done); });
  };
  calls.sendGIF = [](BaseMessageViewController& view, const Room& room, const QString& key, const Setting& setting,
                     Done done) {
    withModel(view, done, [&](BVScheduleModel& model) { model.sendScheduleGIF(key, setting, roomObject(room), done); });
  };
  calls.resetListTime = [](BaseMessageViewController& view) {
    // Clears the stored time rather than setting a new one; a view without a model has nothing to
    // clear.
    if (const std::shared_ptr<BVScheduleModel> model = view.scheduleModel())
      model->setLastUpdateScheduleListTime(std::nullopt);
  };
  calls.resultText = [](const BVScheduleSetting& setting, bool isGroup, const QString& roomName) {
    return setting.getSendResultString(isGroup, roomName);
  };
  // The room's pending list: its count for the header, its rows for the view's open list.
  calls.loadList = [](BaseMessageViewController& view, const Room& room,
                      std::function<void(std::optional<int> count)> done) {
    const std::shared_ptr<BVScheduleModel> model = view.scheduleModel();
    // Unlike the sends, a missing model gives no answer here: `done` is not called and the count
    // stays as it was.
    if (!model) return;
    // The reply can arrive after the chat view was closed, so the callback must not hold a plain
    // pointer to it.
    QPointer<BaseMessageViewController> weak(&view);
    model->getScheduleListByRoomInfo(roomObject(room), 1,
                                     [weak, done](const std::optional<BVScheduleModel::Records>& records) {
                                       // No list and an empty list differ. Without a list, the
                                       // count and the rows stay as they are; with an empty one,
                                       // `done` gets 0 and the rows are cleared.
                                       if (!records) return;
                                       if (done) done(static_cast<int>(records->size()));
                                       // The rows belong to a widget, so the update is posted to
                                       // the application object's thread, whichever thread the
                                       // reply came on. `done` has already run by then, on the
                                       // replying thread. The records are copied into the posted
                                       // call because the reference ends with this callback, and
                                       // the view is checked again there because it may go while
                                       // the call is waiting.
                                       QMetaObject::invokeMethod(
                                           QCoreApplication::instance(),
                                           [weak, records] {
                                             if (weak) schedulelistwindow::push(*weak, *records);
                                           },
                                           Qt::QueuedConnection);
                                     });
  };
  chatschedule::setModelCalls(std::move(calls));
}

void registerOneToOne() {
  // Takes the services as they stand, replaces the schedule entries and the sticker entry, and
  // sets the whole back; starting from an empty set would lose the other input services.
  iminput::Services services = IMViewController::inputServices();
  services.sendScheduleTextMessage = [](IMViewController& view, const QString& text) {
    imschedule::of(view).sendScheduleTextMessage(text);
  };
  services.sendScheduleVideoMessage = [](IMViewController& view, const QUrl& url) {
    imschedule::of(view).sendScheduleVideoMessage(url);
  };
  services.sendSchedulePhotoMessage = [](IMViewController& view, const QImage& image, const QByteArray& gifData) {
    imschedule::of(view).sendSchedulePhotoMessage(image, gifData);
  };
  services.sendScheduleFileMessage = [](IMViewController& view, const QUrl& url, const QString& name) {
    imschedule::of(view).sendScheduleFileMessage(url, name);
  };
  services.sendScheduleGIF = [](IMViewController& view, const QString& gifKey) {
    imschedule::of(view).sendScheduleGIF(gifKey);
  };
  // In schedule mode a sticker (from the picker or the suggestions) is scheduled instead.
  services.sendSticker = [now = services.sendSticker](IMViewController& view, const imrowitems::RowSticker& sticker,
                                                      bool clearText) {
    // The mode is asked at each sticker, not at registration, so one hook serves both states.
    // `now` is the sender that was installed when this was registered: had the sticker wiring not
    // run before, it would be empty and a sticker picked with the mode off would go nowhere.
    if (!chatschedule::isOn(view)) {
      if (now) now(view, sticker, clearText);
      return;
    }
    // A sticker that gives no payload is only logged. It does not fall back to `now`, so nothing
    // goes out at once while the user means to schedule.
    if (const std::optional<QJsonObject> payload = stickerPayload(sticker))
      imschedule::of(view).sendScheduleSticker(*payload);
    else
      DLogInfo("%s sticker without set or id not scheduled", "sendSticker");
  };
  IMViewController::setInputServices(std::move(services));

  imhead::Services head = IMViewController::headServices();
  head.showScheduleListVC = [](IMViewController& view) {
    QPointer<IMViewController> weak(&view);
    // The room has a chat and a group pointer; only the chat is filled here, and roomObject takes
    // the chat first. The callback runs once at the end of show, which refreshes the list just
    // opened, and again after a record is deleted from it, hence the guarded view.
    schedulelistwindow::show(view, chatschedule::Room{view.roomInfo, nullptr}, [weak] {
      if (weak) imschedule::of(*weak).loadScheduleMessageSourceAndUpdateUI();
    });
  };
  IMViewController::setHeadServices(std::move(head));

  IMViewController::hook(&imlater::Later::setBurnMode) = [](IMViewController& view, bool on) {
    imschedule::setBurnMode(view, on);
  };
  IMViewController::hook(&imlater::Later::loadSchedules) = [](IMViewController& view) {
    chatschedule::ChatScheduleMode& mode = imschedule::of(view);
    mode.loadScheduleMessageSourceAndUpdateUI();
    mode.checkScheduleMessageToShowHeadView();
  };
}

void registerGroup() {
  // The group view has one hook for each send kind where the one-to-one view has a services
  // struct, but the steps are the same, with groupschedule::of giving the mode.
  GroupIMViewController::hook(&grouplater::Later::sendScheduleTextMessage) =
      [](GroupIMViewController& view, const QString& text) { groupschedule::of(view).sendScheduleTextMessage(text); };
  GroupIMViewController::hook(&grouplater::Later::sendScheduleVideoMessage) =
      [](GroupIMViewController& view, const QUrl& url) { groupschedule::of(view).sendScheduleVideoMessage(url); };
  GroupIMViewController::hook(&grouplater::Later::sendSchedulePhotoMessage) =
      [](GroupIMViewController& view, const QImage& image, const QByteArray& gifData) {
        groupschedule::of(view).sendSchedulePhotoMessage(image, gifData);
      };
  GroupIMViewController::hook(&grouplater::Later::sendScheduleFileMessage) = [](GroupIMViewController& view,
                                                                                const QUrl& url, const QString& name) {
    groupschedule::of(view).sendScheduleFileMessage(url, name);
  };
  GroupIMViewController::hook(&grouplater::Later::sendScheduleGIF) =
      [](GroupIMViewController& view, const QString& gifKey) { groupschedule::of(view).sendScheduleGIF(gifKey); };
  GroupIMViewController::hook(&grouplater::Later::sendSticker) =
      [now = GroupIMViewController::later().sendSticker](GroupIMViewController& view,
                                                         const imrowitems::RowSticker& sticker, bool clearText) {
        // Same choice as in the one-to-one view: either the earlier sender or the schedule, not
        // both.
        if (!chatschedule::isOn(view)) {
          if (now) now(view, sticker, clearText);
          return;
        }
        if (const std::optional<QJsonObject> payload = stickerPayload(sticker))
          groupschedule::of(view).sendScheduleSticker(*payload);
        else
          DLogInfo("%s sticker without set or id not scheduled", "sendSticker");
      };
  GroupIMViewController::hook(&grouplater::Later::loadScheduleMessages) =
      [now = GroupIMViewController::later().loadScheduleMessages](GroupIMViewController& view) {
        // Here the earlier loader is not replaced but added to: it runs first, whether or not the
        // mode is on, and the schedule loading follows.
        if (now) now(view);
        chatschedule::ChatScheduleMode& mode = groupschedule::of(view);
        mode.loadScheduleMessageSourceAndUpdateUI();
        mode.checkScheduleMessageToShowHeadView();
      };
  GroupIMViewController::hook(&grouplater::Later::showScheduleListVC) = [](GroupIMViewController& view) {
    QPointer<GroupIMViewController> weak(&view);
    // With the chat pointer null, roomObject falls through to the group.
    schedulelistwindow::show(view, chatschedule::Room{nullptr, view.roomInfo()}, [weak] {
      if (weak) groupschedule::of(*weak).loadScheduleMessageSourceAndUpdateUI();
    });
  };
  // Closing makes nothing: a view whose list was not opened has no window to close, and an open
  // one keeps its list for the next showing.
  GroupIMViewController::hook(&grouplater::Later::closeScheduleListVC) = [](GroupIMViewController& view) {
    schedulelistwindow::close(view);
  };
}

}  // namespace

// Call it once. The wrapped hooks copy what is installed at that moment, so a second run would
// wrap the group's loader around itself and load the schedules twice each time.
void installScheduleMode() {
  registerModel();
  registerOneToOne();
  registerGroup();
}

}  // namespace app
