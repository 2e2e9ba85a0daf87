/*
 * Collects chat records into the text and files of a new card and announces them with two
 * notifications carrying the same request. createCardByChats checks on a background queue which
 * photos are on disk and has the missing ones downloaded; the last arrival starts finish(), which
 * builds the request and posts it on the main queue. A shared Gathering carries the state between
 * these steps and lives as long as a callback holds it. If no record can be used, nothing is
 * posted.
 */
#include "ui/chat/ChatKanbanCard.h"

#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <atomic>
#include <mutex>

#include "core/database/records/MessageProtocol.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/NotificationNames.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatMessageSave.h"

namespace chatkanban {
namespace {

const QString kRoomIdKey = QStringLiteral("D_SHOW_KANBAN_ROOM_ID");
const QString kPreTextKey = QStringLiteral("D_SHOW_KANBAN_PRE_TEXT");
const QString kPreFilesKey = QStringLiteral("D_SHOW_KANBAN_PRE_FILES");
const QString kExpiredKey = QStringLiteral("msg_file_expired_subtitle");

QJsonObject payloadOf(const MessageProtocol& record) {
  // A record without a payload gives an empty object, so later lookups yield empty strings, not
  // errors.
  return record.txtDict().value_or(QJsonObject());
}

// The file a payload key names in the account's media folder, when it is there.
QString existingMediaFile(const QJsonObject& payload, const QString& key) {
  const QString name = payload.value(key).toString();
  if (name.isEmpty()) return {};
  const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
  return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

bool photoIsHere(const MessageProtocol& record) {
  return !existingMediaFile(payloadOf(record), QStringLiteral("image_path")).isEmpty();
}

// What is left to do once every download has ended.
struct Gathering {
  QString roomId;
  QList<Record> records;
  // Runs parallel to `records`: the same index means the same record. It is filled completely
  // before the first download is queued.
  QList<bool> taken;
  // Atomic because downloads and the starting block may count down on different threads.
  std::atomic<int> pending{0};
  std::function<void(const QString&)> alert;
};

// Walks the records in their given order, whichever download ended first. If the second of three
// could not be fetched, the card gets the first and the third.
void finish(const std::shared_ptr<Gathering>& gathering) {
  QList<Record> taken;
  for (int i = 0; i < gathering->records.size(); ++i)
    if (gathering->taken.at(i)) taken << gathering->records.at(i);
  if (taken.isEmpty()) return;
  const QVariantMap request = requestOf(gathering->roomId, prefillOf(taken));
  platform::DispatchQueue::main()->async([request] {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(foundation::kShowKanbanNotification, request);
    center.post(foundation::kShowCardNotification, request);
  });
}

}  // namespace

Prefill prefillOf(const QList<Record>& records) {
  // The entries of `files` differ by kind: a QImage for a photo, a QUrl for a video, and a map of
  // url and file_name for a file or voice message. A reader has to tell them apart by type.
  Prefill prefill;
  const auto line = [&prefill](const QString& text) { prefill.text += text + QLatin1Char('\n'); };
  for (const Record& record : records) {
    if (!record) continue;
    const QJsonObject payload = payloadOf(*record);
    switch (record->messageType.value_or(-1)) {
      case foundation::kTypeText:
        line(record->getMessageString());
        break;
      case foundation::kTypeImage: {
        const QString path = existingMediaFile(payload, QStringLiteral("image_path"));
        // Without the picture its caption is left out too.
        if (path.isEmpty()) break;
        // QImage, unlike QPixmap, may be used off the GUI thread, where finish() runs this. A file
        // that can't be decoded adds no picture, but its caption still goes in.
        const QImage image(path);
        if (!image.isNull()) prefill.files << image;
        const QString caption = payload.value(QStringLiteral("msg")).toString();
        if (!caption.isEmpty()) line(caption);
        break;
      }
      case foundation::kTypeVideo: {
        const QString path = existingMediaFile(payload, QStringLiteral("video_path"));
        if (!path.isEmpty()) prefill.files << QUrl::fromLocalFile(path);
        break;
      }
      case foundation::kTypeFile: {
        const QString path = existingMediaFile(payload, QStringLiteral("file_path"));
        const QString name = payload.value(QStringLiteral("file_name")).toString();
        // A file message needs both the file on disk and a name. A voice message below uses its
        // stored file name, which can't be empty once the path was found.
        if (!path.isEmpty() && !name.isEmpty())
          prefill.files << QVariantMap{{"url", QUrl::fromLocalFile(path)}, {"file_name", name}};
        break;
      }
      case foundation::kTypeVoice: {
        const QString path = existingMediaFile(payload, QStringLiteral("voice_path"));
        if (!path.isEmpty())
          prefill.files << QVariantMap{{"url", QUrl::fromLocalFile(path)},
                                       {"file_name", payload.value(QStringLiteral("voice_path")).toString()}};
        break;
      }
      default:
        break;
    }
  }
  return prefill;
}

QVariantMap requestOf(const QString& roomId, const Prefill& prefill) {
  return {{kRoomIdKey, roomId}, {kPreTextKey, prefill.text}, {kPreFilesKey, prefill.files}};
}

void createCardByChats(const QString& roomId, const QList<Record>& records, std::function<void(const QString&)> alert) {
  if (roomId.isEmpty() || records.isEmpty()) return;
  auto gathering = std::make_shared<Gathering>();
  gathering->roomId = roomId;
  gathering->records = records;
  gathering->alert = std::move(alert);
  // File checks and reads run off the GUI thread.
  platform::DispatchQueue::global()->async([gathering] {
    QList<int> missing;
    for (const Record& record : gathering->records) {
      // A null record counts as no photo, so it is neither dereferenced nor downloaded, and its
      // `taken` entry stays false.
      const bool photo = record && record->messageType == foundation::kTypeImage;
      const bool here = !photo || photoIsHere(*record);
      gathering->taken << (record && here);
      // The entry was just appended, so the last index of `taken` is this record's.
      if (!here) missing << int(gathering->taken.size() - 1);
    }
    if (missing.isEmpty()) {
      finish(gathering);
      return;
    }
    // One more than the downloads, released below, so that no download ends the wait early.
    gathering->pending = int(missing.size()) + 1;
    // With two photos missing the count starts at 3: each download takes one and the release below
    // takes one. Just one caller reaches zero, in whatever order they come. finish() is queued so
    // that its file reads don't run on the thread that delivered the last photo.
    const auto arrived = [gathering] {
      if (--gathering->pending == 0) platform::DispatchQueue::global()->async([gathering] { finish(gathering); });
    };
    for (const int index : missing) {
      platform::DispatchQueue::main()->async([gathering, index, arrived] {
        // The count relies on this callback running once per download, failed ones included;
        // without it zero is not reached and no card is requested.
        chatsave::downloadPhoto(gathering->records.at(index), [gathering, index, arrived](const QString& path) {
          // An empty path means the photo could not be had. The alert is given for each such
          // photo, on the main queue, and the countdown goes on regardless.
          if (path.isEmpty()) {
            platform::DispatchQueue::main()->async([gathering] {
              if (gathering->alert) gathering->alert(foundation::localized(kExpiredKey));
            });
          } else {
            // Written before the count falls, read after it reached zero.
            gathering->taken[index] = true;
          }
          arrived();
        });
      });
    }
    arrived();
  });
}

}  // namespace chatkanban
