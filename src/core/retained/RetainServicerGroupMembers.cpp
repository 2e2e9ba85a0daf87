// DNMRIMRetainMessageServicer: member and bot lists, bot contacts, the announcement checks,
// renaming from a JSON text and topic splitting.
#include <QJsonDocument>

#include "core/api/calls/GroupCalls.h"
#include "core/database/Connection.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "core/retained/RetainServicerSupport.h"
#include "core/rooms/Contact.h"

using namespace retained;
using foundation::arrayExistForKey;
using foundation::integerExistForKey;
using foundation::stringExistForKey;

namespace {

constexpr qint64 kCanReceive[] = {11, 12, 13, 17, 18, 26, 27, 28, 29, 37, 55, 56, 70, 91, 92, 93, 94, 95, 96, 97, 600};
constexpr qint64 kCanSave[] = {11, 12, 13, 17, 18, 26, 27, 28, 29, 37, 57, 58, 70, 91, 92, 93, 94, 96, 600};

FetchOrder memberFetches;

template <size_t N>
bool listed(const qint64 (&kinds)[N], std::optional<qint64> type) {
  if (!type) return false;
  for (qint64 kind : kinds) {
    if (kind == *type) return true;
  }
  return false;
}

}  // namespace

void DNMRIMRetainMessageServicer::getChatRoomMemberListAndUpdateByObject(const GroupInfoPtr& group,
                                                                         std::optional<qint64> memberModifyTime,
                                                                         Done done) {
  if (!group || !group->groupId) {
    finish(done, kLocalFailure);
    return;
  }
  std::weak_ptr<DNMRIMRetainMessageServicer> weak = weak_from_this();
  const quint64 order = memberFetches.next();
  api::DataCompletion completion = [weak, memberModifyTime, done, order](const api::ReplyData& data,
                                                                         const api::HttpResponse&,
                                                                         const std::optional<platform::Error>& error) {
    if (error) DLogError("chatroom_getChatroomMembers error %@", errorText(*error));
    const auto self = servicerAfterReply(weak, data, error, done);
    if (!self) return;
    const QString account = self->userName();
    const auto rooms = arrayExistForKey(data.object(), key::kRooms);
    {
      std::lock_guard lock(memberFetches.mutex());
      for (const QJsonValue& value : rooms.value_or(QJsonArray())) {
        const QJsonObject room = value.toObject();
        const auto roomId = integerExistForKey(room, key::kRoomId);
        if (!roomId || !memberFetches.admit(account, *roomId, order, "member list")) continue;
        const GroupInfoPtr stored = readGroup(account, *roomId);
        if (!stored) continue;
        bool changed = false;
        const auto members = arrayExistForKey(room, key::kMembers);
        if (members) {
          const QString text = arrayText(*members);
          if (!text.isEmpty() && text != stored->memberList) {
            stored->memberList = text;
            inDatabase(account, [&](database::Connection& db) { stored->updateMemberListWithDB(db); });
            changed = true;
          }
        }
        // The count follows the list; not a change the views are told of.
        const qint64 count = members ? members->size() : 0;
        if (count != static_cast<qint32>(stored->memberCount.value_or(0))) {
          stored->memberCount = count;
          inDatabase(account, [&](database::Connection& db) { stored->updateMemberCountWithDB(db); });
        }
        if (const auto bots = arrayExistForKey(room, key::kBots)) {
          self->autoAddBotByBotID(*bots);
          const QString text = arrayText(*bots);
          if (!text.isEmpty() && (stored->bot_ids.isNull() || stored->bot_ids != text)) {
            stored->bot_ids = text;
            inDatabase(account, [&](database::Connection& db) { stored->updateBotIDSWithDB(db); });
            changed = true;
          }
        }
        if (memberModifyTime) {
          stored->memberModifyTime = memberModifyTime;
          inDatabase(account, [&](database::Connection& db) { stored->updateMemberMTimeWithDB(db); });
        }
        if (changed) self->postRoomChanged(stored);
      }
    }
    finish(done, kSuccess);
  };
  if (group->type == kAnonymousGroupType) {
    api::GroupCalls::instance().chatroom_getAnonymousChatroomMember(*group->groupId, userName(), token(),
                                                                    std::move(completion));
  } else {
    api::GroupCalls::instance().chatroom_getChatroomMembers(QList<qint64>{*group->groupId}, userName(), token(),
                                                            std::move(completion));
  }
}

void DNMRIMRetainMessageServicer::autoAddBotByBotID(const QJsonArray& bots) {
  inDatabase(userName(), [&](database::Connection& db) {
    for (const QJsonValue& value : bots) {
      const QJsonObject bot = value.toObject();
      QString name = stringExistForKey(bot, key::kName);
      // A bot without a name has no account name to be known by.
      if (name.isEmpty()) continue;
      if (!name.startsWith(QLatin1Char('@'))) name.prepend(QLatin1Char('@'));
      Contact::autoAddBotContact(name, integerExistForKey(bot, key::kId), db);
    }
  });
}

bool DNMRIMRetainMessageServicer::checkAnnounceCanReceive(std::optional<qint64> type) {
  return listed(kCanReceive, type);
}

bool DNMRIMRetainMessageServicer::checkAnnounceCanSave(std::optional<qint64> type) {
  return listed(kCanSave, type);
}

void DNMRIMRetainMessageServicer::updateGroupTitle(std::optional<qint64> groupId, const QString& json) {
  if (!groupId || json.isNull()) return;
  const GroupInfoPtr group = readGroup(userName(), *groupId);
  if (!group) return;
  const QString title = stringExistForKey(MiscUtil::receiveJson(json).object(), key::kTitle);
  // A text that does not parse or has no title leaves the name alone.
  if (title.isNull() || title == group->groupName) return;
  group->groupName = title;
  inDatabase(userName(), [&](database::Connection& db) { group->updateTitleWithDB(db); });
  postRoomChanged(group);
}

QStringList DNMRIMRetainMessageServicer::splitTopic(const QString& topic) {
  return topic.split(QLatin1Char('/'));
}
