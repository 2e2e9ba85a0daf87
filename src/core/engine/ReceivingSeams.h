#pragma once
// What the receive servicer and one-to-one sending ask of servicer kinds built later. Each kind
// implements its interface on the servicer it registers with DNMRIMSystem; callers find it by a
// cast of the registry's servicer and do nothing (with a log line) while the kind is absent.
#include <QString>
#include <QStringList>
#include <memory>

class GroupInfo;
class MessageProtocol;
namespace database {
class Connection;
}

namespace engine {

// Profile, group data and member requests; implemented by the retained-message servicer.
class RetainedMessageRequests {
 public:
  virtual ~RetainedMessageRequests() = default;
  // Gathers names for a moment and fetches their profiles in one request.
  virtual void getProfileFromServerByName(const QString& accountName) = 0;
  // Reloads a group's data, then its member list, from the service.
  virtual void getChatRoomInfoAndUpdateByObject(const std::shared_ptr<GroupInfo>& group) = 0;
  virtual void getChatRoomMemberListAndUpdateByObject(const std::shared_ptr<GroupInfo>& group) = 0;
};

// Voice downloads; implemented by the download servicer.
class DownloadFileRequests {
 public:
  virtual ~DownloadFileRequests() = default;
  // Starts (again) the download of a received voice row, inside the caller's unit of work.
  virtual void downloadVoiceByMessageModel(const std::shared_ptr<MessageProtocol>& row, database::Connection& db) = 0;
};

}  // namespace engine
