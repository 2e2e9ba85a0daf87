/*
 * Builds the tag list of one contact or group with its ticks, and sends single additions and
 * removals. Reading runs on a global queue and its finished rows are swapped in on the main queue,
 * where the view is told to reload. A click passes through addTag or removeTag into change, whose
 * reply ends the loading state and reports errors but never edits the rows. A changed tick
 * therefore appears only after loadData has run again, for example on the tag name notification.
 */
#include "core/tags/ContactTagSelectViewModel.h"

#include <QPointer>

#include "core/database/DataBaseManager.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/TagContact.h"
#include "core/tags/TagMembershipRequest.h"
#include "platform/DispatchQueue.h"

ContactTagSelectViewModel::ContactTagSelectViewModel(QObject* parent) : DNMRBaseModel(parent) {
  QPointer<ContactTagSelectViewModel> weak(this);
  tagUpdateToken_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kTagNameUpdateNotification, QVariant(), platform::DispatchQueue::main(),
      [weak](const platform::Notification&) {
        if (weak) weak->loadData();
      });
}

ContactTagSelectViewModel::~ContactTagSelectViewModel() {
  platform::NotificationCenter::defaultCenter().removeObserver(tagUpdateToken_);
}

void ContactTagSelectViewModel::loadData() {
  QPointer<ContactTagSelectViewModel> weak(this);
  // Copied before the work is queued, so the worker reads neither the model nor a contact that
  // setContact replaces meanwhile.
  const tags::Member contact = contact_;
  platform::DispatchQueue::global()->async([weak, contact] {
    QList<ContactTagSelectDataModel> rows;
    const auto pool = DataBaseManager::instance().getReadOnlyDBPool();
    // Without a pool the rows stay empty, and the empty list is still applied and announced below.
    if (pool) {
      pool->inDatabase([&](database::Connection& db) {
        const QList<TagPtr> all = Tag::listAllWithDB(db);
        QList<TagPtr> mine;
        if (const auto key = tags::memberKey(contact))
          mine = TagContact::loadTagsWithUserID(static_cast<int>(key->id), key->type, db);
        for (const TagPtr& tag : all) {
          bool ticked = false;
          // The test of the id itself keeps two tags that both lack one from counting as equal.
          for (const TagPtr& own : mine) ticked = ticked || (own->tag_id && own->tag_id == tag->tag_id);
          rows << ContactTagSelectDataModel{tag, tag->tag_name, ticked};
        }
      });
    }
    platform::DispatchQueue::main()->async([weak, rows] {
      if (!weak) return;
      weak->allTags_ = rows;
      if (weak->dataSourceNeedReload) weak->dataSourceNeedReload();
    });
  });
}

void ContactTagSelectViewModel::addTag(const ContactTagSelectDataModel& row) {
  // The guard trusts the tick in the row passed in, not the current allTags_.
  if (!row.isSelected) change(row, true);
}

void ContactTagSelectViewModel::removeTag(const ContactTagSelectDataModel& row) {
  if (row.isSelected) change(row, false);
}

void ContactTagSelectViewModel::change(const ContactTagSelectDataModel& row, bool adding) {
  if (!tags::memberKey(contact_)) return;
  notifyDataLoading(true);
  QPointer<ContactTagSelectViewModel> weak(this);
  const auto done = [weak](const tags::MembershipOutcome& outcome) {
    if (!weak) return;
    weak->notifyDataLoading(false);
    // Status 1 is success, so it ends here like an unsent or dropped request, without a message.
    if (!outcome.sent || outcome.dropped || outcome.status == 1) return;
    // A failed request shows the network or time-out text; a reply without any status changes
    // nothing and shows nothing.
    if (outcome.transportError) return weak->showError(outcome.failureText);
    if (outcome.status != 0) weak->showErrorWithErrorObject(QVariant(outcome.status));
  };
  if (adding) {
    tags::addMembers(row.tag, {contact_}, done);
  } else {
    tags::removeMembers(row.tag, {contact_}, done);
  }
}
