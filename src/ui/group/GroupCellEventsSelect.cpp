// Quick unsend, the selection box, and the questions cells ask.
#include <QPointer>
#include <algorithm>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMMessagePhotoItem.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/group/GroupCellEvents.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageMenu.h"
#include "ui/group/GroupMessageOps.h"

QList<std::shared_ptr<MessageProtocol>> GroupCellEvents::albumPhotos(const IMMessageUIModel& row) const {
  QList<std::shared_ptr<MessageProtocol>> photos;
  // A record that is not a group message yields an empty list, and null entries are skipped, so
  // callers can use each photo without a check.
  if (const auto* album = dynamic_cast<const GroupChat*>(row.tag.get()))
    for (const AlbumMediaPtr& photo : album->medias)
      if (photo) photos.append(photo);
  return photos;
}

// ---- Quick unsend ----

void GroupCellEvents::askQuickUnsend(const IMMessageUIModelPtr& row) {
  if (!row) return;
  QPointer<GroupIMViewController> weakView(&vc_);
  // The answer comes later, so the row is kept alive by its shared pointer while the view is held
  // weakly and asked for its cell events anew.
  vc_.confirmQuickUnsend([weakView, row] {
    if (weakView) weakView->cellEvents().quickUnsend(row);
  });
}

void GroupCellEvents::quickUnsend(const IMMessageUIModelPtr& row) {
  // The answer may come after the row changed: the rule is asked again.
  if (!row->tag || !vc_.messageMenu().canQuickUnsend(*row)) return;
  // An unset count stands for zero, so the first unsend makes it 1. The later dereference relies
  // on this line having given it a value.
  vc_.quickUnSendCount = vc_.quickUnSendCount.value_or(0) + 1;
  const GroupChatPtr record = std::dynamic_pointer_cast<GroupChat>(row->tag);
  if (row->msgType == foundation::kTypeText && record) {
    const QString text = record->getMessageString();
    if (!text.isEmpty()) {
      const QString old = vc_.inputText();
      // The restored text goes above what was already typed, with a blank line between them, so a
      // draft is not lost.
      vc_.replaceInputText(old.isEmpty() ? text : QStringLiteral("%1\n\n%2").arg(text, old));
      // Height, typing state and suggestions follow the new text.
      vc_.textDidChange();
    }
    // Just the first unsend of a run can bring its quote back. From the second on the count is
    // above 1, so the quote or edit bar is closed and schedule mode is left instead. A quote id of
    // 0 counts as no quote.
    if (*vc_.quickUnSendCount > 1) {
      vc_.selectMessageViewOnCloseButton();
      chatschedule::leave(vc_);
    } else if (const std::optional<qint64> quoted = record->getQuoteGlobalID(); quoted && *quoted != 0) {
      restoreQuote(record);
    }
  }
  // An album is deleted through its photos and not through its own record; any other message is
  // deleted as the single record of the row.
  QList<std::shared_ptr<MessageProtocol>> doomed;
  if (row->msgType == MessageProtocol::kTypeAlbum)
    doomed = albumPhotos(*row);
  else
    doomed.append(row->tag);
  vc_.messageOps().deleteMessageByDatas(doomed, true);
  vc_.tableViewScrollToBottom();
}

void GroupCellEvents::restoreQuote(const GroupChatPtr& record) {
  const qint64 quoted = record->getQuoteGlobalID().value_or(0);
  const QString account = LoginManager::instance().loginAccountName();
  QPointer<GroupIMViewController> weakView(&vc_);
  platform::DispatchQueue::global()->async([weakView, quoted, account] {
    GroupChatPtr found;
    // Without a pool the result stays null. The lambda writes to a local by reference, so the read
    // must be finished before the result is posted to the main queue.
    if (auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account))
      pool->inDatabase([&](database::Connection& db) { found = GroupChat::readByGlobalID(quoted, 1, db); });
    platform::DispatchQueue::main()->async([weakView, found] {
      // If the quoted message is not found, the text already put back in the input stays there
      // without a quote.
      if (!weakView || !found) return;
      weakView->showSelectMessageView(found, IMSelectMessageView::MessageObject{});
      chatschedule::leave(*weakView);
    });
  });
}

// ---- The selection box ----

void GroupCellEvents::tableViewDidClickSelectButton(IMTableCellView* cell) {
  const IMMessageUIModelPtr row = rowOf(cell);
  if (!row || !vc_.messageSelecting()) return;
  const bool album = row->msgType == MessageProtocol::kTypeAlbum;
  // True unless the row's item is a photo whose image is still null, so rows without a picture are
  // not held back by the loading check.
  bool imageLoaded = true;
  if (const auto* photo = dynamic_cast<const IMMessagePhotoItem*>(row->item.get()))
    imageLoaded = !photo->image().isNull();
  // tickRow is handed the selection itself and reports what became of it, so the branches below
  // only tell the user or refresh the view. An album passes its photos along, as they are separate
  // records.
  const chatcells::Tick tick = chatcells::tickRow(vc_.selectObjects, *row, album,
                                                  album ? albumPhotos(*row) : QList<std::shared_ptr<MessageProtocol>>{},
                                                  vc_.messageSelectMode, imageLoaded);
  switch (tick) {
    case chatcells::Tick::Refused:
      vc_.showToast(foundation::localized(chatcells::kUnableToForwardKey), QStringLiteral("info"));
      return;
    case chatcells::Tick::OverLimit:
      vc_.showToast(foundation::localized(chatcells::kSelectLimitKey), QString());
      return;
    case chatcells::Tick::Removed:
    case chatcells::Tick::Added:
      // The title depends on the selection and the boxes are drawn by the cells, so both are
      // refreshed after a change.
      vc_.updateConfirmTitle();
      vc_.reloadMessageTable();
      return;
  }
}

// ---- Questions ----

std::optional<QString> GroupCellEvents::getPhotoKey(const QString& accountName) {
  // The group's own entry, from the member list in memory (the stored contact is not touched).
  if (const std::optional<QJsonObject> member =
          vc_.roomInfo_ ? vc_.roomInfo_->memberObjWithUserName(accountName) : std::nullopt) {
    // A missing, non-text or empty key does not settle the matter; the search goes on with the
    // contact.
    const QJsonValue key = member->value(QStringLiteral("photoKey"));
    if (key.isString() && !key.toString().isEmpty()) return key.toString();
  }
  if (accountName == LoginManager::instance().loginAccountName() && vc_.loginAccountContactObj)
    return vc_.loginAccountContactObj->photoKey;
  // A cache entry may itself hold a null contact. That answers with an empty key, meaning known to
  // have none, while nullopt means not known yet.
  if (std::shared_ptr<Contact>* cached = vc_.contactCache().object(accountName))
    return *cached ? (*cached)->photoKey : QString();
  // Read once off the GUI thread; the cells ask again when the table is drawn anew.
  if (accountName.isEmpty() || photoReads_.contains(accountName)) return std::nullopt;
  // The name stays in this set after the read, so an account without a stored contact does not
  // cause a new database read at each redraw.
  photoReads_.insert(accountName);
  QPointer<GroupIMViewController> weakView(&vc_);
  platform::DispatchQueue::global()->async([weakView, accountName] {
    const ContactPtr contact = Contact::readByAccountName(accountName);
    platform::DispatchQueue::main()->async([weakView, accountName, contact] {
      if (!weakView || !contact) return;
      weakView->contactCache().insert(accountName, new std::shared_ptr<Contact>(contact));
      // Without a key the cells would look the same, so the table is redrawn only when there is a
      // photo to show.
      if (!contact->photoKey.isEmpty()) weakView->reloadMessageTable();
    });
  });
  return std::nullopt;
}

QString GroupCellEvents::tableViewGetFeedbackInfoTooltip(int row) {
  if (row < 0 || row >= vc_.rows.size() || !vc_.rows.at(row)->tag) return QString();
  const std::shared_ptr<MessageProtocol>& record = vc_.rows.at(row)->tag;
  if (!record->global_id) return QString();
  return getFeedbackTooltipByGlobalId(record->global_id, record->feedback_record());
}

QString GroupCellEvents::getFeedbackTooltipByGlobalId(std::optional<qint64> globalId, const QString& summary) {
  if (!globalId || *globalId == 0) return QString();
  const qint64 id = *globalId;
  const auto known = tooltips_.constFind(id);
  // An entry counts only for the summary it was read for. While its read runs the answer is null,
  // and no second read starts.
  if (known != tooltips_.constEnd() && known->summary == summary) return known->reading ? QString() : known->text;
  // Stored before the read is queued, so redraws in the meantime find it. It also replaces an
  // entry for an older summary, whose names are out of date.
  tooltips_.insert(id, Tooltip{summary, QString(), true, {}});
  const QString account = LoginManager::instance().loginAccountName();
  QPointer<GroupIMViewController> weakView(&vc_);
  platform::DispatchQueue::global()->async([weakView, account, id, summary] {
    const QStringList owners = chatcells::readReactionOwners(account, id, true);
    platform::DispatchQueue::main()->async([weakView, id, summary, owners] {
      if (!weakView) return;
      GroupCellEvents& self = weakView->cellEvents();
      auto entry = self.tooltips_.find(id);
      // A newer summary's read replaced this one.
      if (entry == self.tooltips_.end() || entry->summary != summary) return;
      entry->reading = false;
      // With no owners or more than ten, the entry stays with a null text and reading off, so this
      // outcome is remembered too: 10 names are shown, 11 give no tooltip and no further read.
      if (owners.isEmpty() || owners.size() > groupcells::kMostTooltipNames) return;
      entry->owners = owners;
      // Names are looked up here on the GUI thread because they come from the view; the accounts
      // are kept beside them so a rename can rebuild the text without the database.
      entry->text = self.ownerNames(owners);
      weakView->reloadMessageTable();
    });
  });
  return QString();
}

QString GroupCellEvents::ownerNames(const QStringList& owners) const {
  QStringList names;
  for (const QString& owner : owners) names.append(vc_.getDisplayNameFromAccountName(owner));
  return names.join(QStringLiteral(", "));
}

void GroupCellEvents::namesChanged(const QSet<QString>& accounts) {
  bool renamed = false;
  for (Tooltip& tooltip : tooltips_) {
    // Entries still being read or without a text have no owners, for which none_of is true, so
    // they are skipped.
    if (std::none_of(tooltip.owners.cbegin(), tooltip.owners.cend(),
                     [&](const QString& owner) { return accounts.contains(owner); }))
      continue;
    const QString text = ownerNames(tooltip.owners);
    // Compares the finished text, so a reported change that leaves it the same costs no redraw. If
    // Bob becomes Rob, "Ann, Bob" turns into "Ann, Rob" and the table is redrawn once, after the
    // loop.
    renamed = renamed || text != tooltip.text;
    tooltip.text = text;
  }
  if (renamed) vc_.reloadMessageTable();
}
