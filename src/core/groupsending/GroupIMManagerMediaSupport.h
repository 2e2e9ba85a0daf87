#pragma once
// The publish step every media kind of group sending shares once its files are in storage (or,
// for stickers, cards and GIFs by key, at once): the kind's payload from the stored row, encrypted
// with the group's key, in the group envelope with the kind's "type" and "from", handed to the
// signed-in account's web servicer; the delivery climbs the row to the kind's finished status and
// gives it its due date. Also the small steps the media entry points share.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/groupsending/GroupIMManager.h"

class DNMRIMWebServicer;
namespace filetransfer {
class DataTransferHandler;
}

namespace groupmedia {

using PayloadBuilder = std::function<std::optional<QJsonObject>(const QJsonObject& stored)>;

// What one media kind needs to be published and how its delivery climbs.
struct MediaKind {
  int kind = 0;      // the row's message kind
  int wireType = 0;  // the envelope's "type"
  int from = 1;
  std::optional<int> gate;  // the send status the row must have; none: any status
  int finishAtMost = 0;     // the delivery changes a row at this status or below
  int finished = 0;
  // Photo, voice, video and file test the kind before the group; GIF, sticker and card after the
  // group and the expiry.
  bool kindFirst = true;
  // With a send log the 302-second re-check is asked for and the line written with the row's
  // receiver and received members.
  const char* sendLog = nullptr;
  const char* jsonFailLog = nullptr;  // none: a JSON failure ends silently
  // Sticker: an envelope missing one of its values deletes the row.
  bool deleteWhenEnvelopeIncomplete = false;
  PayloadBuilder build;
};

// Runs the publish step for a row; call it on the manager's internal queue.
void publish(GroupIMManager& manager, const std::shared_ptr<MessageProtocol>& row, const MediaKind& kind);

// The payload encrypted for the group: {cipher text, content key, cipher code}; nothing when it
// could not be encrypted.
struct Sealed {
  QString hashContent;
  QString contentKey;
  int hashType = 0;
};
std::optional<Sealed> seal(GroupIMManager& manager, const QJsonObject& payload,
                           const GroupIMManager::GroupInfoPtr& group);

// The signed-in account's web servicer (logged when there is none).
std::shared_ptr<DNMRIMWebServicer> loginWebServicer();
// The app's transfer hub (logged when there is none: the row stays pending for a resend).
std::shared_ptr<filetransfer::DataTransferHandler> transferHub();
// A new pending row becomes the group's last message and is shown.
void showNewRow(const GroupIMManager::GroupChatPtr& row, const GroupIMManager::GroupInfoPtr& group);
// Finishes a photo or GIF-photo send once its files are written: the new pending image row is
// shown and its files uploaded.
void storePhotoRow(GroupIMManager& manager, const QJsonObject& info, std::optional<qint64> groupId);

}  // namespace groupmedia
