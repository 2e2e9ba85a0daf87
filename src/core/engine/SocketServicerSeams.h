#pragma once
// What the user web socket's servicer asks of subsystems built on top of the engine. Each is
// implemented by that subsystem: the receive and retained-message servicer kinds implement their
// interface on the servicer they register with DNMRIMSystem; calls and the session register theirs
// with BVSocketServicer. Until then the socket's event is logged and changes nothing.
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class GroupInfo;

namespace engine {

// Read receipts pushed on the socket; implemented by the receive servicer.
class SocketReadReceipts {
 public:
  virtual ~SocketReadReceipts() = default;
  // The account read on another device: its messages from `receiver` read up to `readTime`.
  virtual void processMessage_syncReadCountByTime(double readTime, const QString& receiver, bool notifyUpdate) = 0;
  // A peer read the account's messages up to `readTime`.
  virtual void processMessage_processRceiveReadTime(double readTime, const QString& sender) = 0;
  virtual void processGroupMessage_processRceiveReadTime(double readTime, const QString& sender, qint64 groupId) = 0;
  virtual void processGroupMessage_processBurnMsgRceiveReadTime(double readTime, qint64 groupId,
                                                                const QString& anonyousName) = 0;
  virtual void processGroupMessage_syncReadCountByTime(double readTime, qint64 groupId, bool notifyUpdate,
                                                       const QString& anonyousName) = 0;
};

// Announcement and remote-control work; implemented by the retained-message servicer.
class SocketRetainedMessages {
 public:
  virtual ~SocketRetainedMessages() = default;
  // The socket opened: look for announcements and remote controls missed meanwhile.
  virtual void checkAnnounceAndRemoteControl() = 0;
  // An anonymous group's members changed: reload them.
  virtual void getChatRoomMemberListAndUpdateByObject(const std::shared_ptr<GroupInfo>& group) = 0;
  virtual void remoteControl_getPersonalRemoteControl() = 0;
};

// Incoming calls announced on the socket; registered by the calls subsystem.
class SocketCallSignals {
 public:
  virtual ~SocketCallSignals() = default;
  // The newer call generation: the whole user-notify event.
  virtual void bvCallIncomingCallFromPushWithDict(const QJsonObject& event) = 0;
  // The older generation asks the signalling service for the pending call; the completion gets
  // the reply's code, its message and the reply itself.
  using IncomingCallCompletion = std::function<void(qint64 code, const QString& msg, const QVariant& reply)>;
  virtual void getIncomingCallWithUserId(const QString& account, const QString& token,
                                         IncomingCallCompletion completion) = 0;
  virtual void handleSingnalInviteResponse(const QVariant& reply) = 0;
};

// Device logout and removal; registered by the session.
struct SocketSessionActions {
  // This installation's web-login device id ("" when none).
  std::function<QString()> getWebLoginDeviceId;
  std::function<void(const QString& account)> serverLogout;
  // Drops the account; with force its local data is deleted.
  std::function<void(const QString& account, bool needForceDelete)> brokenLinkAccount;
};

}  // namespace engine
