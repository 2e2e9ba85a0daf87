// The schedule page's services over its schedule model and the message stores. Database reads
// run on a background queue; the model's own calls complete on its background queue.
#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/schedule/BVScheduleModel.h"
#include "platform/DispatchQueue.h"
#include "ui/me/pages/ScheduleViewController.h"
#include "ui/schedule/ScheduleListServices.h"

// Builds the functions through which the page reaches its data. The closures that need the model
// hold a QPointer to it, not the page, so the returned set can outlive both. Once the model is
// gone, such a call returns without running `done`, and a caller must not wait for an answer.
// `done` runs off the GUI thread, so callers hop back before touching widgets.
ScheduleViewController::Services ScheduleViewController::defaultServices() {
  QPointer<BVScheduleModel> model(model_);
  Services services;
  services.monthOverview = [model](double date, std::function<void(QList<double>)> done) {
    if (!model) return;
    model->getMonthScheduleOverViewByDate(date, [done](const QList<double>& days) { done(days); });
  };
  services.dayList = [model](double date, std::function<void(Records)> done) {
    if (!model) return;
    model->getScheduleListByDate(
        date, [done](const BVScheduleModel::Records& records) { done(Records(records.begin(), records.end())); });
  };
  services.deleteTask = [model](const QString& uuid, std::function<void(bool)> done) {
    if (!model) return;
    model->deleteScheduleMessageTaskId(uuid, [done](bool deleted) { done(deleted); });
  };
  services.chatObject = [model](const Record& record, std::function<void(StoredMessage)> done) {
    if (!model) return;
    platform::DispatchQueue::global()->async([model, record, done] {
      if (!model) return;
      done(model->getChatObject(record));
    });
  };
  // Finds the chat a message belongs to: a group message through its group id, a one-to-one
  // message through its chatroom id. `done` runs on each path; an invalid QVariant means that the
  // chat has no record.
  services.roomOf = [](const StoredMessage& message, std::function<void(QVariant)> done) {
    platform::DispatchQueue::global()->async([message, done] {
      if (const auto groupChat = std::dynamic_pointer_cast<GroupChat>(message)) {
        const GroupInfoPtr group = GroupInfo::readByGroupID(groupChat->groupID());
        done(group ? QVariant::fromValue(group) : QVariant());
        return;
      }
      if (const auto chat = std::dynamic_pointer_cast<Chat>(message)) {
        const ChatRoomPtr room = ChatRoom::readByID(chat->chatroomId);
        done(room ? QVariant::fromValue(room) : QVariant());
        return;
      }
      // Other message types end here, and so does a null message, because both casts then give
      // null.
      done(QVariant());
    });
  };
  // A group's chatRoomKey is parsed as a number, while a single chat's key is passed as it is. A
  // null record returns without calling `done`.
  services.avatar = [model](const Record& first, const QSize& size, std::function<void(QImage)> done) {
    if (!model || !first) return;
    if (first->isGroup)
      model->getGroupImage(first->chatRoomKey.toLongLong(), first->photoKey, size, first->displayName,
                           [done](const QImage& image) { done(image); });
    else
      model->getAvatarImage(first->chatRoomKey, first->photoKey, size, [done](const QImage& image) { done(image); });
  };
  // A sent message's stored photo, video or file, as the room's schedule list finds it.
  services.sentMediaPath = schedulelist::servicesFor(model, nullptr).sentMediaPath;
  return services;
}
