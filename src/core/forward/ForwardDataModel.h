#pragma once
// One collected item of a forward: the forwarded record (Chat, GroupChat or AlbumMedia), its
// server time and the album id it goes out under (empty: not part of an album).
#include <QString>
#include <memory>

#include "core/database/records/MessageProtocol.h"

class ForwardDataModel {
 public:
  ForwardDataModel(double serverTime, std::shared_ptr<MessageProtocol> message, const QString& albumID)
      : serverTime(serverTime), message(std::move(message)), albumID(albumID) {}

  double serverTime;
  std::shared_ptr<MessageProtocol> message;
  QString albumID;
};

using ForwardDataModelPtr = std::shared_ptr<ForwardDataModel>;
