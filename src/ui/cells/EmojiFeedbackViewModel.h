#pragma once
// Sends an emoji reaction chosen in the emoji picker: to a group through the group sending
// manager, to a one-to-one room's contact through the one-to-one sending manager. The call
// returns at once; the managers store and publish the reaction on their own queues and resend
// what does not reach the service.
#include <QJsonObject>
#include <functional>
#include <optional>

#include "core/foundation/DNMRBaseModel.h"

class EmojiFeedbackViewModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  using DNMRBaseModel::DNMRBaseModel;

  // Called after a reaction has been handed to a sending manager (GUI thread).
  std::function<void()> onSendEmojiFeedbackEnd;

  // `chatRoomID` is the group id for a group, else the one-to-one room's id. The room is read off
  // the GUI thread; a room that is gone or has no contact sends nothing and says so in the log.
  void sendEmojiFeedback(bool isGroup, std::optional<qint64> chatRoomID, const QJsonObject& payload);
};
