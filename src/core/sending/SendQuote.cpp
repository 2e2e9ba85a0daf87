/*
 * Builds the parts of a payload that name people: quotes, forward origins and contact cards. Names
 * come from the login data for the own account and from the stored contact for others. Quotes and
 * forward origins share one name lookup, which answers null for unknown and empty names alike, so
 * their callers need a single test. A card does its own lookup because it also needs the id and
 * photo key.
 */
#include "core/sending/SendQuote.h"

#include "core/database/records/MessageProtocol.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"

namespace sendquote {

// Uses displayName and not editDisplayName, so a name the user gave a contact does not get into a
// quote or a forwarded text.
QString knownDisplayName(const QString& accountName) {
  if (accountName.isEmpty()) return QString();
  if (accountName == LoginManager::instance().loginAccountName()) {
    const QString own = LoginManager::instance().loginDisplayName();
    return own.isEmpty() ? QString() : own;
  }
  const ContactPtr contact = Contact::readByAccountName(accountName);
  if (!contact || contact->displayName.isEmpty()) return QString();
  return contact->displayName;
}

std::optional<QJsonObject> quoteOf(const std::shared_ptr<MessageProtocol>& quoteChat) {
  if (!quoteChat) return std::nullopt;
  const QString name = knownDisplayName(quoteChat->sender);
  const QString content = quoteChat->getMessageString();
  if (name.isEmpty() || content.isEmpty()) return std::nullopt;
  QJsonObject quote{{QStringLiteral("display_name"), name}, {QStringLiteral("content"), content}};
  if (!quoteChat->sender.isNull()) quote.insert(QStringLiteral("account_name"), quoteChat->sender);
  // An id that is unset, 0 or negative is left out of the quote.
  if (quoteChat->global_id && *quoteChat->global_id > 0)
    quote.insert(QStringLiteral("global_id"), *quoteChat->global_id);
  return quote;
}

std::optional<QJsonObject> extraOf(const std::optional<QJsonObject>& quoteInfo,
                                   const std::optional<QJsonObject>& customStyleInfo) {
  if (!quoteInfo && !customStyleInfo) return std::nullopt;
  QJsonObject extra;
  if (quoteInfo) extra.insert(QStringLiteral("quote"), *quoteInfo);
  // Runs after the quote was inserted, and insert replaces an existing key; swapping the two steps
  // would let the quote win over a style key of that name.
  if (customStyleInfo) {
    for (auto it = customStyleInfo->begin(); it != customStyleInfo->end(); ++it) extra.insert(it.key(), it.value());
  }
  return extra;
}

std::optional<QJsonObject> withForwardFrom(std::optional<QJsonObject> extra, const QString& forwardFrom) {
  if (forwardFrom.isNull()) return extra;
  // A text with neither quote nor style still needs an object to hold its origin.
  if (!extra) extra = QJsonObject();
  // The name the first sender shows to everyone, never a nickname of this account's own.
  const QString name = knownDisplayName(forwardFrom);
  if (!name.isEmpty()) extra->insert(QStringLiteral("forward_from_display_name"), name);
  // Written even when no name was found, so the origin survives for an unknown sender.
  extra->insert(QStringLiteral("forward_from"), forwardFrom);
  return extra;
}

void addCardPerson(QJsonObject& info, const QString& accountName, bool keepEmptyName) {
  QString displayName;
  qint64 userId = 0;
  QString photoKey;
  const LoginManager& login = LoginManager::instance();
  if (accountName == login.loginAccountName()) {
    displayName = login.loginDisplayName();
    userId = login.user_id();
    photoKey = login.loginPhotoKey();
  } else if (const auto contact = Contact::readByAccountName(accountName)) {
    displayName = contact->displayName;
    userId = contact->userId.value_or(0);
    photoKey = contact->photoKey;
  }
  // Null means unknown and empty means known but blank. A blank name is written as "" with
  // keepEmptyName and left out without it. For an account that is neither the own one nor a
  // contact all three values keep their defaults, and nothing is added.
  if (keepEmptyName ? !displayName.isNull() : !displayName.isEmpty())
    info.insert(QStringLiteral("display_name"), displayName);
  if (userId > 0) info.insert(QStringLiteral("user_id"), userId);
  if (!photoKey.isEmpty()) info.insert(QStringLiteral("photo_key"), photoKey);
}

}  // namespace sendquote
