/*
 * Holds the tags of one conversation and changes them optimistically. A toggle edits selectedTags_
 * in memory and then sends the request; the tables are not written here, so after a refusal
 * loadTags can restore the ticks from them. Additions and removals share send, which filters the
 * members and handles the outcome for both.
 */
#include "core/tags/ConversationTagsModel.h"

#include <QPointer>

#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/rooms/TagContact.h"
#include "core/tags/TagMembershipRequest.h"
#include "core/tags/TagNames.h"
#include "platform/DispatchQueue.h"

namespace {

bool containsTag(const QList<TagPtr>& list, const TagPtr& tag) {
  for (const TagPtr& entry : list) {
    // Null entries and tags without an id never match, so such a tag always reads as not selected.
    if (entry && tag && entry->tag_id && entry->tag_id == tag->tag_id) return true;
  }
  return false;
}

}  // namespace

AnonymousGroupTagsModel::AnonymousGroupTagsModel(QObject* parent) : DNMRBaseModel(parent) {}

bool AnonymousGroupTagsModel::isSelected(const TagPtr& tag) const {
  return containsTag(selectedTags_, tag);
}

void AnonymousGroupTagsModel::loadTags() {
  QPointer<AnonymousGroupTagsModel> weak(this);
  const tags::Member room = room_;
  platform::DispatchQueue::global()->async([weak, room] {
    QList<TagPtr> all;
    QList<TagPtr> mine;
    if (const auto pool = DataBaseManager::instance().getReadOnlyDBPool()) {
      pool->inDatabase([&](database::Connection& db) {
        all = Tag::listAllWithDB(db);
        // A room without a key still gets the full tag list, with nothing selected.
        if (const auto key = tags::memberKey(room))
          mine = TagContact::loadTagsWithUserID(static_cast<int>(key->id), key->type, db);
      });
    }
    platform::DispatchQueue::main()->async([weak, all, mine] {
      if (!weak) return;
      // Both lists are replaced together before the reload, so the table never pairs new tags with
      // old ticks. Clicks made since the read began are overwritten by what the tables held.
      weak->tags_ = all;
      weak->selectedTags_ = mine;
      if (weak->reloadTable) weak->reloadTable();
    });
  });
}

void AnonymousGroupTagsModel::toggle(const TagPtr& tag) {
  if (!tag) return;
  // Read before the list changes, because it decides both the edit and the direction of the
  // request.
  const bool member = isSelected(tag);
  if (member) {
    // Compares ids, not pointers: a reload creates new tag objects, and the one clicked may come
    // from an earlier load.
    selectedTags_.erase(std::remove_if(selectedTags_.begin(), selectedTags_.end(),
                                       [&](const TagPtr& t) { return t && t->tag_id == tag->tag_id; }),
                        selectedTags_.end());
    removeTargets(tag, {room_});
  } else {
    selectedTags_ << tag;
    addTargets(tag, {room_});
  }
}

void AnonymousGroupTagsModel::addTargets(const TagPtr& tag, const QList<tags::Member>& rooms) {
  send(tag, rooms, true);
}

void AnonymousGroupTagsModel::removeTargets(const TagPtr& tag, const QList<tags::Member>& rooms) {
  send(tag, rooms, false);
}

QVariantList AnonymousGroupTagsModel::makeTargets(const QList<tags::Member>& rooms) {
  QVariantList targets;
  for (const tags::Member& room : rooms) {
    const auto key = tags::memberKey(room);
    // Uses the same condition as the filter in send: a key and a non-empty name.
    if (key && !key->userName.isEmpty()) targets << tags::targetItem(*key, true);
  }
  return targets;
}

void AnonymousGroupTagsModel::send(const TagPtr& tag, const QList<tags::Member>& rooms, bool adding) {
  // Members without a key or a name are left out. With three rooms of which one has no name, two
  // are passed on.
  QList<tags::Member> named;
  for (const tags::Member& room : rooms) {
    const auto key = tags::memberKey(room);
    if (key && !key->userName.isEmpty()) named << room;
  }
  notifyDataLoading(true);
  QPointer<AnonymousGroupTagsModel> weak(this);
  const auto done = [weak](const tags::MembershipOutcome& outcome) {
    if (!weak) return;
    weak->notifyDataLoading(false);
    // A dropped outcome leaves the ticks alone and shows nothing; it must be tested before the
    // status.
    if (outcome.dropped) return;
    if (outcome.status == 1) {
      // Both flags are raised after a success, since the conversation may be a group or a contact.
      // The tick was already set by toggle, so no reload is needed.
      DataBaseManager::instance().setChatRoomDataUpdate(true);
      DataBaseManager::instance().setContactDataUpdate(true);
      return;
    }
    // Nothing was sent (no login): the tick stays as clicked.
    if (!outcome.sent) return;
    // Any failure: the ticks come back from the tables.
    weak->loadTags();
    if (outcome.transportError) return weak->showError(outcome.failureText);
    if (!outcome.replied) return;
    // This status has its own localized text; other refusals show the text carried by the outcome.
    if (outcome.status == tags::kStatusTagNotFound)
      return weak->showError(BundleEx::localizedStringForKey(tags::kTagNotFoundKey));
    weak->showError(outcome.failureText);
  };
  if (adding) {
    tags::addMembers(tag, named, done, true);
  } else {
    tags::removeMembers(tag, named, done, true);
  }
}
