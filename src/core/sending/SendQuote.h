#pragma once
// Names and quotes as one-to-one sends write them into a payload.
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

class MessageProtocol;

namespace sendquote {

// The display name of an account as the user knows it: the own display name, else the
// contact's; null when neither is known. Reads the pool only.
QString knownDisplayName(const QString& accountName);
// The quote of a quoted message ({"display_name", "content", "account_name", "global_id"}), or
// nothing when its sender has no known name or it has no text.
std::optional<QJsonObject> quoteOf(const std::shared_ptr<MessageProtocol>& quoteChat);

}  // namespace sendquote
