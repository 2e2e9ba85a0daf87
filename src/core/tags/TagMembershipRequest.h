#pragma once
// Puts members into a tag or takes them out: on the service first, then, once it answered
// "status" 1, in the local tables (TagLocalStore) with the tag views told. Shared by the contact
// tag selection, the conversation tags page and the tag windows.
#include <QList>
#include <QString>
#include <functional>

#include "core/rooms/Tag.h"
#include "core/tags/TagMembers.h"

namespace tags {

struct MembershipOutcome {
  bool sent = false;            // false: nobody signed in, or no member had a key; nothing went out
  bool replied = false;         // a reply object came (false: transport error or no JSON object)
  bool transportError = false;  // the request failed (no network, time-out, HTTP failure)
  qint64 status = 0;            // the reply's "status" (0 without one)
  bool stored = false;          // status 1 and the local write succeeded
  QString failureText;          // for a failure: what to show (network, time-out or the status's text)
  bool dropped = false;         // the reply came after the session ended; nothing was written
};

using MembershipDone = std::function<void(const MembershipOutcome&)>;

// Returns at once; done runs on the main queue. withNames adds "userName" to each target.
void addMembers(const TagPtr& tag, const QList<Member>& members, MembershipDone done, bool withNames = false);
void removeMembers(const TagPtr& tag, const QList<Member>& members, MembershipDone done, bool withNames = false);

// Makes the tag with its members on the service; on "status" 1 stores it under the id the reply's
// "data" holds.
void createTag(const QString& tagName, const QList<Member>& members, MembershipDone done);

}  // namespace tags
