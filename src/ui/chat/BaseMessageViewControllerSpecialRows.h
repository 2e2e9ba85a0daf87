#pragma once
// Steps shared by the special-row builders of the chat view base (albums, posts, notes, kanban).
#include <QColor>
#include <QJsonObject>
#include <QString>
#include <memory>

#include "core/database/records/MessageProtocol.h"
#include "ui/cells/IMMessageUIModel.h"

class BaseMessageViewController;

namespace chatspecial {

// The row model every builder starts from: sender, sender's display name, time, the text, the
// record's kind and the record.
IMMessageUIModelPtr baseRowModel(BaseMessageViewController& view, const std::shared_ptr<MessageProtocol>& record,
                                 const QString& text);
// The sender's bubble colour; invalid when the sender chose none.
QColor senderMaskColor(BaseMessageViewController& view, const MessageProtocol& record);
// The own account's outgoing text colour for its own rows, else "03071A".
QColor rowTextColor(const MessageProtocol& record, const QString& ownAccountName);
// The record's payload; empty when it does not parse.
QJsonObject payloadOf(const MessageProtocol& record);
// A payload value as text (a number as its digits); null when missing.
QString textValue(const QJsonObject& payload, const QString& key);

}  // namespace chatspecial
