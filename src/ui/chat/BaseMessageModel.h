#pragma once
// The view model of the chat views: their server queries report through the base model's busy
// and error callbacks, which the chat view wires to its progress mask and alert.
#include <QJsonObject>
#include <QList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "core/foundation/DNMRBaseModel.h"

class BaseMessageModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  // The user's access to a card: 0 none, 1 to 3 may open it, 4 archived (shown as deleted).
  using CardPermissionCompletion = std::function<void(int permission)>;
  // The banned room ids, or none when a request failed.
  using BannedGroupsCompletion = std::function<void(const std::optional<QList<qint64>>& roomIds)>;

  explicit BaseMessageModel(QObject* parent = nullptr);
  ~BaseMessageModel() override;

  // Asks the service for the signed-in user's access to a card of a kanban (ids as numbers or
  // numeric texts). Loading shows while the request is out. The completion runs on the GUI thread
  // and only while the model exists; it is not called on an error (which is shown), on a reply
  // whose status is not 1 (shown with its number), nor when the request cannot be made (no
  // signed-in user id or token, a missing id). Call on the GUI thread.
  void board_getCardPermission(const QVariant& kanbanId, const QVariant& cardId, CardPermissionCompletion completion);

  // The rooms among `roomIds` where the signed-in account may not speak now: the groups' reply
  // first, then the anonymous groups', each in reply order. A reply whose status is not 1 adds
  // none; an error is shown and answers none. The completion runs on the queue the service
  // client delivers its replies on, not the GUI thread, and only while the model exists.
  void getBannedGroup(const QList<qint64>& roomIds, BannedGroupsCompletion completion);

  // The access level the card detail's "data" gives (the service's "public", "userAuth" and
  // "isArchive", read as integers; an absent or null key counts as missing).
  static int cardPermissionOf(const QJsonObject& data);

 private:
  struct Life;
  std::shared_ptr<Life> life_;
};
