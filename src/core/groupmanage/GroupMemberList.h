#pragma once
// The local corrections of a group's member and bot lists after the service confirmed a role,
// ban or owner change, so that the windows are right before the next member-list reload brings
// the service's values: the matching entry is taken out, a copy with the new values goes to the
// end of the array (an entry of only those values when none matched), and the text is stored.
// The text functions are pure; the store functions change the record at once and write its row
// off the calling thread, one write at a time so that the last change is the one stored.
#include <QJsonArray>
#include <QString>
#include <memory>

class GroupInfo;

namespace groupmembers {

// Positions of member entries; 9, 10 and 11 count as managers.
constexpr int kPositionMember = 0;
constexpr int kPositionAdmin = 9;
constexpr int kPositionCreator = 10;
constexpr int kPositionOwner = 11;
// The ban marker written after a ban until the next reload.
constexpr qint64 kBannedTime = 9999;
// Statuses of the service.
constexpr qint64 kStatusOK = 1;
constexpr qint64 kStatusNoPermission = 31;
constexpr qint64 kStatusTooManyAdmins = 57;

inline bool isManagerPosition(int position) {
  return position == kPositionAdmin || position == kPositionCreator || position == kPositionOwner;
}

// The list as an array; unreadable text gives an empty array.
QJsonArray memberArray(const QString& text);

// The member list with the entry whose "userId" equals `userId` (as numbers) given "position".
QString withPosition(const QString& memberList, qint64 userId, int position);
// The member list with the entry whose "userName" equals `userName` given "banExpiredTime".
QString withBanExpiredTime(const QString& memberList, const QString& userName, qint64 banExpiredTime);
// The bot list with the object entry whose "name" equals `botName` (no "@") given "position";
// bare ids in the list are kept as they are.
QString withBotPosition(const QString& botIds, const QString& botName, int position);

// "banExpiredTime" of the member's entry (by "userName") is above 0.
bool isBannedMember(const GroupInfo& group, const QString& userName);

// Stores a new member list in the record (its cached members dropped) and in its row.
void storeMemberList(const std::shared_ptr<GroupInfo>& group, const QString& memberList);
// Stores a new bot list in the record and, inside the signed-in account's database queue, its row.
void storeBotIds(const std::shared_ptr<GroupInfo>& group, const QString& botIds);
// Asks the signed-in account's retained-message servicer to reload the group's members; logged
// and nothing when that servicer does not run.
void reloadMemberList(const std::shared_ptr<GroupInfo>& group);
// Waits until member-list writes asked so far are done (tests and shutdown).
void waitForStores();

}  // namespace groupmembers
