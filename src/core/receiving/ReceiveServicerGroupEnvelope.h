#pragma once
// The fields a group content envelope and a group edit envelope share, and the still encrypted
// GroupChat row both make of them. Internal to the receiving library.
#include <QJsonObject>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

#include "core/engine/EnvelopeFields.h"

class GroupChat;

namespace receiving {

struct GroupEnvelope {
  std::optional<double> time;  // "time", seconds since 1970
  qint64 trId = -1;            // "id"
  qint64 fromDevice = 0;       // "from"
  QString receiver;            // null when absent
  QString fromUUID;            // "uuid"; empty when absent
  qint64 readToDelete = 0;     // "read_to_delete_millisecond", in whole seconds
  QString hashContent;         // null when absent
  QString hashContentKey;      // empty when absent
  std::optional<qint64> hashId;
  std::optional<qint64> hashType;

  static GroupEnvelope read(const QJsonObject& envelope);
  static GroupEnvelope read(const engine::EnvelopeFields& fields);
};

// The message is the account's own: by its own name in the group when it has one, else by the
// envelope's own flag.
bool isOwnGroupMessage(const QString& accountOwner, const QString& senderName, bool selfMsg);

// The stored text of a row that waits encrypted for its decryption.
QString encryptedText(const QString& hashContent);

// A new row of the group for the envelope's payload still encrypted (status -2, played); its
// text (encryptedText(), only for a row that is stored encrypted), kind, read state and the
// service's ids are left to the caller. Dates in seconds.
std::shared_ptr<GroupChat> encryptedGroupRow(const GroupEnvelope& envelope, qint64 groupId, const QString& sender,
                                             std::optional<double> time, int show, std::optional<double> sendTime,
                                             double dueDate);

}  // namespace receiving
