#pragma once
// A member's speaking ban set or lifted on the service, with the group's local member list
// following a confirmed change ("banExpiredTime" 9999 after a ban, 0 after a release, the entry
// moved to the end). Used by the members window and the banned-members window.
#include <QString>
#include <functional>
#include <memory>

class GroupInfo;

namespace groupmembers {

// The text of a failed request by its error code: no network, time-out, or the unknown-error
// text with the code in `unknownFormat` ("%@ (%ld)" or "%@ (%d)").
QString requestErrorText(qint64 code, const char* unknownFormat = "%@ (%ld)");

// `done` runs on the main queue: an error text for a failed request (null otherwise) and the
// reply's status. The member list is stored before `done` when the status is 1; any other status
// changes nothing.
using BanDone = std::function<void(const QString& errorText, qint64 status)>;
void setMemberSpeak(const std::shared_ptr<GroupInfo>& group, const QString& accountName, bool banned, BanDone done);

}  // namespace groupmembers
