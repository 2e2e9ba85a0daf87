#pragma once
// The reply records of the newer call signalling ("/signaling/v4"). Each record is filled from a
// JSON object or text; a key that is absent, or holds another JSON type, leaves its field at the
// default (none for optional fields, 0 for integers, false for flags). Integers take JSON numbers
// only. Texts that do not parse leave the derived fields empty; building a record never fails.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "core/calls/TurnServerModel.h"
#include "core/rtc/RtcTypes.h"

namespace calls {

// An Agora channel the service offers; carried, never used (there is no Agora media path).
class BVCallAgoraInfo {
 public:
  BVCallAgoraInfo() = default;
  explicit BVCallAgoraInfo(const QJsonObject& json);
  static BVCallAgoraInfo fromJSONString(const QString& json);

  std::optional<QString> appID;      // "appID"
  std::optional<QString> channelId;  // "channelId"
  std::optional<QString> token;      // "token"; never logged
};

// The "roomInfo" object: the room as the service holds it.
class BVCallRoomInfo {
 public:
  BVCallRoomInfo() = default;
  explicit BVCallRoomInfo(const QJsonObject& json);
  static BVCallRoomInfo fromJSONString(const QString& json);

  std::optional<QString> roomId;    // its first two "-"-separated parts are caller and callee
  std::optional<QString> callType;  // "audio" or "video"
  qint64 callerStartTime = 0;
  bool isCalleeAcceptCall = false;
  qint64 calleeAcceptedTime = 0;
  std::optional<QString> calleeDeviceUuid;
  bool callerHasAgora = false;
  bool callerHasLiveKit = false;
  bool calleeHasAgora = false;
  bool calleeHasLiveKit = false;
};

// One entry of "candidates".
class BVCallCandidateModel {
 public:
  BVCallCandidateModel() = default;
  explicit BVCallCandidateModel(const QJsonObject& json);
  static BVCallCandidateModel fromJSONString(const QString& json);

  std::optional<QString> candidateDataString;  // "candidateData": one candidate's JSON text
  qint64 id = 0;                               // "candidateId": the service's running number
  std::optional<rtc::IceCandidate> candidate;  // built from candidateDataString
};

// "data" of the connection poll.
class GetConnectionInfoDataModel {
 public:
  GetConnectionInfoDataModel() = default;
  explicit GetConnectionInfoDataModel(const QJsonObject& json);
  static GetConnectionInfoDataModel fromJSONString(const QString& json);

  std::optional<BVCallRoomInfo> roomInfo;
  std::optional<QString> calleeSDPString;                 // "calleeSDP"
  std::optional<QList<BVCallCandidateModel>> candidates;  // entries that are no objects are left out
  std::optional<rtc::SessionDescription> calleeSDP;       // built from calleeSDPString
};

// "data" of the invitation.
class InviteCallDataModel {
 public:
  InviteCallDataModel() = default;
  explicit InviteCallDataModel(const QJsonObject& json);
  static InviteCallDataModel fromJSONString(const QString& json);

  std::optional<QString> roomId;
  std::optional<BVCallAgoraInfo> agoraInfo;
  std::optional<qint64> serverStartTime;
};

// "data" of the incoming-call query.
class IncomingCallDataModel {
 public:
  IncomingCallDataModel() = default;
  explicit IncomingCallDataModel(const QJsonObject& json);
  static IncomingCallDataModel fromJSONString(const QString& json);

  std::optional<BVCallRoomInfo> roomInfo;
  std::optional<QString> callerSDP;  // the caller's offer as JSON text, left as text here
  std::optional<QList<TurnServerModel>> turnServerList;
  std::optional<BVCallAgoraInfo> agoraInfo;
  std::optional<QString> remoteAccountName;  // the room id up to its first "-"
};

// {"status", "message", "data"} around one of the data records.
template <typename Data>
class BVCallResponse {
 public:
  BVCallResponse() = default;
  explicit BVCallResponse(const QJsonObject& json);
  static BVCallResponse fromJSONString(const QString& json);

  std::optional<qint64> status;  // 1: success
  std::optional<QString> message;
  std::optional<Data> data;
};

using GetConnectionInfoResponse = BVCallResponse<GetConnectionInfoDataModel>;
using InviteCallResponseModel = BVCallResponse<InviteCallDataModel>;
using IncomingCallResponseModel = BVCallResponse<IncomingCallDataModel>;

extern template class BVCallResponse<GetConnectionInfoDataModel>;
extern template class BVCallResponse<InviteCallDataModel>;
extern template class BVCallResponse<IncomingCallDataModel>;

// The holder of an Agora media path, which this program does not have.
class AgoraPeerController {};

}  // namespace calls
