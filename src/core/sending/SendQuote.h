#pragma once
// Names, quotes and forward origins as one-to-one and group sends write them into a payload.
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
// The extra keys of a text: the quote under "quote" and the style keys at the top level (a style
// key "quote" replaces the quote); nothing when there is neither.
std::optional<QJsonObject> extraOf(const std::optional<QJsonObject>& quoteInfo,
                                   const std::optional<QJsonObject>& customStyleInfo);
// The extra keys with a forwarded text's first sender and, when known, the name everyone knows
// them by; a null forwardFrom leaves them as they are.
std::optional<QJsonObject> withForwardFrom(std::optional<QJsonObject> extra, const QString& forwardFrom);

// The forward origin a stored row carries, into the payload that goes out.
template <class Row>
void insertForwardOrigin(QJsonObject& payload, const Row& row) {
  const QString forwardFrom = row.getForwardFromAccountName();
  if (!forwardFrom.isNull()) payload.insert(QStringLiteral("forward_from"), forwardFrom);
  const QString forwardName = row.getForwardFromDisplayName();
  if (!forwardName.isNull()) payload.insert(QStringLiteral("forward_from_display_name"), forwardName);
}

// Adds the person of a contact card as the signed-in account knows it (its own account or a
// contact): "display_name" when not empty (with keepEmptyName: when known at all), "user_id" when
// above 0 and "photo_key" when not empty.
void addCardPerson(QJsonObject& info, const QString& accountName, bool keepEmptyName = false);

}  // namespace sendquote
