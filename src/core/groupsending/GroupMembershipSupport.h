#pragma once
// What the group manager's membership, creation and invitation operations share: the signed-in
// account's values, the result of a reply, and the follow-up work of the retained-message and
// receive servicers. Session values come from the keychain and preferences, so they are read off
// the GUI thread.
#include <QJsonValue>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/api/ApiTypes.h"

class GroupInfo;

namespace groupmembership {

struct Session {
  QString accountName;
  QString token;
  qint64 userId = -1;  // -1 when none is stored

  bool signedIn() const { return !accountName.isEmpty(); }
};
Session loginSession();

// The error's code, else the reply's integer "status".
qint64 resultOf(const api::ReplyData& data, const std::optional<platform::Error>& error);
// The error as text for log lines.
QString errorText(const platform::Error& error);

void onMain(std::function<void()> work);

// Follow-up work for the signed-in account; each is logged and skipped while its servicer is not
// running.
void reloadGroupData(const std::shared_ptr<GroupInfo>& group);
void reloadGroupMembers(const std::shared_ptr<GroupInfo>& group);
void refreshPersonalRemoteControls();
void dropCachedGroup(std::optional<qint64> groupId);

}  // namespace groupmembership
