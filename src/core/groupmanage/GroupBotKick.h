#pragma once
// A bot taken out of a group on the service; a confirmed removal reloads the group's member list
// and marks the contacts changed. Used by the members windows of groups and anonymous groups.
#include <QString>
#include <functional>
#include <memory>

class GroupInfo;

namespace groupmembers {

// `done` runs on the main queue: a null text on success, else the text to show (no network,
// time-out, or the unknown-error text with the status).
void kickBot(const std::shared_ptr<GroupInfo>& group, const QString& botAccount,
             std::function<void(const QString& failure)> done);

}  // namespace groupmembers
