/*
 * Turns the service's sub-group reply into GroupInfo records, sorted into joined, public and
 * private lists, and sends the request that disbands sub-groups. Parsing replaces the lists held
 * by the model before the completion gets the same three. Entries are read tolerantly: a value of
 * the wrong type becomes an absent number or a null string instead of rejecting the group.
 */
#include "core/groupmanage/SubGroupListViewModel.h"

#include <QJsonArray>
#include <QJsonObject>

#include "core/api/calls/GroupCreationCalls.h"
#include "core/groups/GroupInfo.h"
#include "platform/Numbers.h"

namespace {

// Booleans count as 1 or 0, so flags sent either way read the same. Numbers sent as text, such as
// "5", give no value.
std::optional<qint64> number(const QJsonObject& entry, const char* key) {
  const QJsonValue value = entry.value(QLatin1String(key));
  if (value.isBool()) return value.toBool() ? 1 : 0;
  if (!value.isDouble()) return std::nullopt;
  return platform::checkedInt64(value.toDouble());
}

QString text(const QJsonObject& entry, const char* key) {
  const QJsonValue value = entry.value(QLatin1String(key));
  return value.isString() ? value.toString() : QString();
}

}  // namespace

SubGroupListViewModel::SubGroupListViewModel(QObject* parent) : QObject(parent) {}

// Builds a new record from the entry alone, without looking up a stored group. The joined flag
// comes from the list the entry was in, and the favorite flag from the local favorites.
std::shared_ptr<GroupInfo> SubGroupListViewModel::groupFromReplyEntry(const QJsonObject& entry, bool joined,
                                                                      const GroupList& favorites) {
  auto group = std::make_shared<GroupInfo>();
  group->groupId = number(entry, "id");
  group->groupName = text(entry, "title");
  group->sendToDeleteTime = number(entry, "messageSurvivalLimit");
  group->photoKey = text(entry, "photoKey");
  group->backgroundKey = text(entry, "backgroundImg");
  group->keep_mute_millisecond = number(entry, "mute_expire");
  group->qrCodeToken = text(entry, "qrcodeToken");
  group->illegalAlert = number(entry, "illegalAlert");
  // This field falls back to 0, while most other numbers stay empty when the reply lacks them, so
  // that absent and 0 can be told apart.
  group->member_admin_level = number(entry, "adminLevel").value_or(0);
  group->chatroom_function_control = number(entry, "functionCompetence");
  group->memberCount = number(entry, "memberCount");
  group->inviter = text(entry, "inviterName");
  group->classification = number(entry, "classification");
  group->introduction = text(entry, "introduction");
  group->memberModifyTime = number(entry, "memberMtime");
  group->ban_expired_time = number(entry, "banExpiredTime");
  group->keyVer = number(entry, "keyVer");
  group->encryptMode = text(entry, "encryptMode");
  group->mainGroupId = number(entry, "mainChatroomId");
  group->isPrivateGroup = number(entry, "isPrivate").value_or(0) != 0;
  group->subGroupPosition = number(entry, "position");
  group->disbandTimestamp = 0;
  group->relation = joined ? 1 : 0;
  group->favorite = false;
  // Two empty optionals compare equal, so without this check an entry lacking an id would match a
  // favorite lacking one.
  if (group->groupId) {
    for (const auto& favorite : favorites)
      if (favorite && favorite->groupId == group->groupId) group->favorite = true;
  }
  return group;
}

void SubGroupListViewModel::parseSubGroupListReply(const QJsonValue& reply, const ListsCompletion& completion) {
  GroupList joined, publicList, privateList;
  const QJsonValue lists = reply.toObject().value(QStringLiteral("subChatrooms"));
  // A reply without the expected object skips the parsing but not the assignments below: the
  // model's lists become empty and the completion still runs with three empty lists.
  if (reply.isObject() && lists.isObject()) {
    // Loaded once for the whole reply and shared by all entries.
    const GroupList favorites = GroupInfo::listFavoriteGroups();
    const QJsonObject all = lists.toObject();
    const auto mapped = [&](const char* key, bool isJoined) {
      GroupList out;
      const QJsonValue array = all.value(QLatin1String(key));
      // A missing or mistyped list counts as empty and does not affect the other two.
      if (!array.isArray()) return out;
      for (const QJsonValue& item : array.toArray())
        if (item.isObject()) out.append(groupFromReplyEntry(item.toObject(), isJoined, favorites));
      return out;
    };
    joined = mapped("joined", true);
    publicList = mapped("public", false);
    privateList = mapped("private", false);
  }
  joinedSubGroupList = joined;
  publicSubGroupList = publicList;
  privateSubGroupList = privateList;
  // The combined list keeps the order joined, public, private, with the service's order inside
  // each part.
  subGroupList = joined + publicList + privateList;
  if (completion) completion(joined, publicList, privateList);
}

// Changes none of the model's lists; the caller has to refresh them after a success.
void SubGroupListViewModel::disbandSubGroups(qint64 mainGroupId, const QString& accountName, const QString& token,
                                             const QList<qint64>& subGroupIds, std::function<void(bool)> done) {
  api::GroupCreationCalls::instance().disbandSubGroupsWithAccountName(
      accountName, token, mainGroupId, subGroupIds,
      [done = std::move(done)](const api::ReplyData& data, const api::HttpResponse&,
                               const std::optional<platform::Error>&) {
        const QJsonValue status = data.object().value(QStringLiteral("status"));
        // Only the number 1 is a success. A missing status, the text "1" or a reply that is not an
        // object all give false.
        const bool ok = data.isObject() && status.isDouble() && status.toDouble() == 1;
        if (done) done(ok);
      });
}
