/*
 * Carries a tag change to the service and then into the local tables. Member keys are taken on the
 * caller's thread, the session is captured and the request sent from a global queue, and the
 * answer handler checks that session before it writes and announces. Each early exit and each
 * answer ends in finishOnMain(), so the caller learns the outcome on the main queue.
 */
#include "core/tags/TagMembershipRequest.h"

#include "core/api/calls/TagCalls.h"
#include "core/foundation/Log.h"
#include "core/tags/TagLocalStore.h"
#include "core/tags/TagNames.h"
#include "core/tags/TagSession.h"
#include "platform/DispatchQueue.h"

namespace tags {
namespace {

// The block holds copies of the callback and the outcome, since it runs after the caller's locals
// are gone. An empty callback is allowed.
void finishOnMain(const MembershipDone& done, const MembershipOutcome& outcome) {
  platform::DispatchQueue::main()->async([done, outcome] {
    if (done) done(outcome);
  });
}

// The shared path of adding and removing: `adding` picks both the service call and the matching
// local write, so the two have to be changed together.
void change(bool adding, const TagPtr& tag, const QList<Member>& members, MembershipDone done, bool withNames) {
  // Reduced to plain values before the work leaves this thread; the queued block then does not
  // read the contact or group records.
  QList<MemberKey> keys;
  for (const Member& member : members) {
    if (const auto key = memberKey(member)) keys << *key;
  }
  if (!tag || !tag->tag_id) return finishOnMain(done, {});
  platform::DispatchQueue::global()->async([adding, tag, keys, done, withNames] {
    // Captured once: the request, the check on the answer and the local write all use this same
    // session, even if the login changes in between.
    const TagSession session = TagSession::current();
    if (!session.signedIn()) {
      DLogInfo("tag members: nobody signed in, nothing sent");
      return finishOnMain(done, {});
    }
    QVariantList targets;
    for (const MemberKey& key : keys) targets << targetItem(key, withNames);
    const auto answered = [adding, tag, keys, done, session](const api::ReplyData& data, const api::HttpResponse&,
                                                             const std::optional<platform::Error>& error) {
      MembershipOutcome outcome;
      outcome.sent = true;
      outcome.replied = !error && data.isObject();
      outcome.transportError = error.has_value();
      outcome.status = error ? 0 : replyStatusOf(data);
      // Must come before any local write: the account may have signed out or changed while the
      // request was under way, and the stores below open the database of the captured account.
      if (!session.stillCurrent()) {
        DLogInfo("tag members: the answer came after the session ended");
        outcome.dropped = true;
        return finishOnMain(done, outcome);
      }
      if (!error && outcome.status == 1) {
        outcome.stored =
            adding ? storeAddedMembers(session.account, tag, keys) : storeRemovedMembers(session.account, tag, keys);
        // The service has the change either way: the views read what is stored.
        announceTagChange();
      } else {
        outcome.failureText = failureText(data, error);
      }
      finishOnMain(done, outcome);
    };
    auto& calls = api::TagCalls::instance();
    if (adding) {
      calls.addTargetsWithUserID(session.userIdText(), session.token, *tag->tag_id, targets, answered);
    } else {
      calls.removeTargetsWithUserID(session.userIdText(), session.token, *tag->tag_id, targets, answered);
    }
  });
}

}  // namespace

void createTag(const QString& tagName, const QList<Member>& members, MembershipDone done) {
  QList<MemberKey> keys;
  for (const Member& member : members) {
    if (const auto key = memberKey(member)) keys << *key;
  }
  platform::DispatchQueue::global()->async([tagName, keys, done] {
    const TagSession session = TagSession::current();
    if (!session.signedIn()) return finishOnMain(done, {});
    QVariantList targets;
    // The targets go out without names, but the keys keep them, and storeNewTag() writes them to
    // the membership rows.
    for (const MemberKey& key : keys) targets << targetItem(key);
    api::TagCalls::instance().addTagWithUserID(
        session.userIdText(), session.token, tagName, targets,
        [tagName, keys, done, session](const api::ReplyData& data, const api::HttpResponse&,
                                       const std::optional<platform::Error>& error) {
          MembershipOutcome outcome;
          outcome.sent = true;
          outcome.replied = !error && data.isObject();
          outcome.transportError = error.has_value();
          outcome.status = error ? 0 : replyStatusOf(data);
          if (!session.stillCurrent()) {
            outcome.dropped = true;
            return finishOnMain(done, outcome);
          }
          // A "data" value that is missing or no integer becomes -1 and fails the test below, so
          // no tag is stored without a usable id. With "data" 42 and status 1, the tag is stored
          // as 42.
          const auto tagId =
              error ? std::nullopt : std::optional<qint64>(data.object().value(key::kData).toInteger(-1));
          if (outcome.status == 1 && tagId && *tagId >= 0) {
            outcome.stored = storeNewTag(session.account, static_cast<int>(*tagId), tagName, keys);
            announceTagChange();
          } else {
            outcome.failureText = failureText(data, error);
          }
          finishOnMain(done, outcome);
        });
  });
}

void addMembers(const TagPtr& tag, const QList<Member>& members, MembershipDone done, bool withNames) {
  change(true, tag, members, std::move(done), withNames);
}

void removeMembers(const TagPtr& tag, const QList<Member>& members, MembershipDone done, bool withNames) {
  change(false, tag, members, std::move(done), withNames);
}

}  // namespace tags
