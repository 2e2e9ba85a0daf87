/*
 * Turns a contact or a group into a typed id, and that into the dictionary a request carries. The
 * two factories choose the type and the id and give nothing for a null pointer. An id that is not
 * known stays empty in the target and becomes -1 only in toDictionary.
 */
#include "core/contacts/ContactTarget.h"

#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"

namespace {

const QString kContactTypeKey = QStringLiteral("contactType");
const QString kTargetIdKey = QStringLiteral("targetId");

QString typeName(quint64 type) {
  switch (type) {
    case ContactTargetTypeBot:
      return QStringLiteral("bot");
    case ContactTargetTypeChatroom:
      return QStringLiteral("chatroom");
    case ContactTargetTypeSecretbase:
      return QStringLiteral("secretbase");
    default:
      // Covers ContactTargetTypePerson and also a number outside the enum, such as 7.
      return QStringLiteral("person");
  }
}

}  // namespace

QVariantMap ContactTarget::toDictionary() const {
  return {{kContactTypeKey, typeName(contactTargetType_)},
          {kTargetIdKey, QVariant::fromValue<qint64>(targetId_.value_or(-1))}};
}

std::optional<ContactTarget> ContactTarget::targetWithContact(const std::shared_ptr<Contact>& contact) {
  if (!contact) return std::nullopt;
  if (contact->isBotAccount()) return ContactTarget(ContactTargetTypeBot, contact->serverBusinessAccountID);
  if (contact->isSBAccount()) {
    // The hideout has no id of its own on the service: it is the account itself.
    const qint64 own = LoginManager::instance().user_id();
    // A negative own id is not kept as an id: the target is left without one, so toDictionary
    // writes -1 whatever the negative value was.
    return ContactTarget(ContactTargetTypeSecretbase, own < 0 ? std::nullopt : std::optional<qint64>(own));
  }
  return ContactTarget(ContactTargetTypePerson, contact->userId);
}

std::optional<ContactTarget> ContactTarget::targetWithGroup(const std::shared_ptr<GroupInfo>& group) {
  if (!group) return std::nullopt;
  return ContactTarget(ContactTargetTypeChatroom, group->groupId);
}
