/*
 * Builds the set of callbacks through which a room's list reaches its model and the message
 * stores. Listing and task deletion go straight to the model, while hiding a message and finding
 * its files are posted to the global queue. The callbacks keep their own copy of what they need,
 * so they can outlive this call. Results are handed over on whatever thread the work ended on, and
 * the receiver has to return to the GUI thread itself.
 */
#include "ui/schedule/ScheduleListServices.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/database/records/Chat.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/schedule/BVMeDetailMessageUIModel.h"
#include "core/sending/PersistentIMManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"

namespace schedulelist {

namespace {

using Record = ScheduleMessageListViewController::Record;

// A null row, or text that is not a JSON object, gives an empty object, so lookups in it find
// nothing and need no check of their own.
QJsonObject textOf(const std::shared_ptr<MessageProtocol>& row) {
  return row ? QJsonDocument::fromJson(row->text().toUtf8()).object() : QJsonObject();
}

// A file the row's payload names, taken as a bare name inside the media folder; null when the
// name is missing or no such file is there.
QString mediaFileOf(const QJsonObject& text, const char* key) {
  // fileName() drops everything up to the last slash: "a/b/c.jpg" is looked up as "c.jpg".
  const QString name = QFileInfo(text.value(QLatin1String(key)).toString()).fileName();
  if (name.isEmpty()) return QString();
  const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
  return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

}  // namespace

ScheduleMessageListViewController::Services servicesFor(QPointer<BVScheduleModel> model,
                                                        const BVScheduleModel::RoomObject& room) {
  ScheduleMessageListViewController::Services services;
  services.loadList =
      [model, room](qint64 after, std::function<void(std::optional<ScheduleMessageListViewController::Records>)> done) {
        if (!model) return;
        model->getScheduleListByRoomInfo(room, after, [done](const std::optional<BVScheduleModel::Records>& records) {
          if (!records) {
            done(std::nullopt);
            return;
          }
          // An empty list is a valid answer and differs from nullopt, which means the request
          // failed: the list view replaces its rows for the first and keeps them for the second.
          done(ScheduleMessageListViewController::Records(records->begin(), records->end()));
        });
      };
  services.deleteTask = [model](const QString& uuid, std::function<void()> done) {
    if (!model) return;
    // done stands for a deleted task only. After a failure it is not called, so a caller must not
    // wait on it alone.
    model->deleteScheduleMessageTaskId(uuid, [done](bool deleted) {
      if (deleted) done();
    });
  };
  services.deleteMessage = [model](const Record& record, bool forEveryone) {
    if (!model || !record) return;
    // The stored row is read and hidden on the database queue's side of the program.
    QPointer<BVScheduleModel> weak = model;
    platform::DispatchQueue::global()->async([weak, record, forEveryone] {
      if (!weak) return;
      const auto row = weak->getChatObject(record);
      // The type of the stored row decides the way: group row or one-to-one row. A null row fails
      // both casts and nothing happens.
      if (const auto groupChat = std::dynamic_pointer_cast<GroupChat>(row)) {
        // The group is needed only to tell the peers. When it can't be read, the row is still
        // hidden locally.
        const GroupInfoPtr group = GroupInfo::readByGroupID(groupChat->groupID());
        groupChat->hide();
        if (forEveryone && group) GroupIMManager::instance().sendDeleteMessages({row}, group);
      } else if (const auto chat = std::dynamic_pointer_cast<Chat>(row)) {
        chat->hide();
        // Without a room key the deletion stays local.
        if (forEveryone && !record->chatRoomKey.isEmpty())
          PersistentIMManager::instance().sendDeleteMessages({row}, record->chatRoomKey);
      }
    });
  };
  services.sentMediaPath = [model](const Record& record, std::function<void(QString)> done) {
    if (!model || !record) return;
    QPointer<BVScheduleModel> weak = model;
    platform::DispatchQueue::global()->async([weak, record, done] {
      if (!weak) return;
      const auto row = weak->getChatObject(record);
      // From here on an empty path is the answer for a file that can't be had.
      if (!row) {
        done(QString());
        return;
      }
      const QJsonObject text = textOf(row);
      const auto handler = filetransfer::DataTransferHandler::hubHandler();
      if (record->msgType == foundation::kWireScheduledImage) {
        // A copy already in the media folder ends the search before any download is asked for.
        if (const QString path = mediaFileOf(text, "image_path"); !path.isNull()) {
          done(path);
          return;
        }
        if (!handler) return done(QString());
        handler->downLoadPhotoByMessageModel(row, nullptr, [done](const QString& path, qint64 state, const QString&) {
          done(state == 1 ? path : QString());
        });
        return;
      }
      if (const QString path = mediaFileOf(text, "file_path"); !path.isNull()) {
        done(path);
        return;
      }
      if (!handler) return done(QString());
      handler->downLoadFileByMessageModel(
          row, nullptr, false, [done] { done(QString()); }, [done](const QString& path) { done(path); });
    });
  };
  services.sentThumbnail = [](const Record& record, std::function<void(QImage)> done) {
    // A sent row's thumbnail is the stored row's file; one not yet here shows the placeholder.
    const QString path = record ? record->topImageKey : QString();
    // The path is taken from the record before the jump, so the worker doesn't read a record that
    // the GUI thread may change.
    platform::DispatchQueue::global()->async([path, done] {
      QImageReader reader(path);
      const QSize size = reader.size();
      // Checked before read() decodes the pixels. An empty path, a file that is no picture and a
      // side over 4096 all end in a null image.
      if (path.isEmpty() || !size.isValid() || size.width() > 4096 || size.height() > 4096) return done(QImage());
      done(reader.read());
    });
  };
  return services;
}

}  // namespace schedulelist
