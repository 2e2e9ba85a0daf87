// Deleting and resending in the one-to-one chat view. The rows change on the GUI thread; the
// records, the server jobs and the sending manager's calls run on the shared background queue.
#include "ui/im/IMViewDelete.h"

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatMessageDelete.h"
#include "ui/chat/ChatRowOrder.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewQuoteEdit.h"

namespace {

// Takes messages out of the chat along three paths that meet in deleteMessageByDatas: the ticked
// selection, a single row and quick unsend. That method removes the rows at once and queues the
// work on the records; a delete for everyone hides them only after the sender reports it stored,
// and otherwise passes their ids to the failure handling on the main queue. Resending goes its own
// way, dropping the old row and sending a freshly read record. Queued work and callbacks hold the
// view weakly, since it may close before they run.
IMViewDelete::DeleteForAllSender& deleteForAllSender() {
  static IMViewDelete::DeleteForAllSender sender;
  return sender;
}

void sendDeleteForAll(const IMViewDelete::Records& records, const QString& receiver,
                      std::function<void(bool)> completion) {
  if (const auto& sender = deleteForAllSender()) return sender(records, receiver, std::move(completion));
  PersistentIMManager::instance().sendDeleteMessages(records, receiver, std::move(completion));
}

}  // namespace

IMViewDelete::IMViewDelete(IMViewController& view) : vc_(view) {}

// The sender is shared by all views and read on the background queue without a lock, so set it
// before a delete starts. An empty one brings back the sending manager.
void IMViewDelete::setDeleteForAllSenderForTesting(DeleteForAllSender sender) {
  deleteForAllSender() = std::move(sender);
}

// ---- The menu's Delete ----

void IMViewDelete::deleteMessage(const MenuModel& model) {
  if (model.isEmpty()) return;
  QPointer<IMViewController> weakView(&vc_);
  // The menu's choice deletes nothing yet: it opens the selection with this message, and only the
  // first callback leads on to the confirmation.
  vc_.messageMenu().beginSelectMode(
      BaseMessageViewController::kSelectDelete, model,
      [weakView] {
        if (weakView) weakView->messageMenu().deleter().confirmSelection();
      },
      [weakView] {
        if (weakView) weakView->messageMenu().endSelectMode(false);
      });
}

void IMViewDelete::confirmSelection() {
  IMViewMessageMenu& menu = vc_.messageMenu();
  // The box is offered only when every ticked message may go to everyone.
  const bool everyone =
      !vc_.selectObjects.isEmpty() &&
      std::all_of(vc_.selectObjects.begin(), vc_.selectObjects.end(), [&](const std::shared_ptr<MessageProtocol>& r) {
        return menu.checkModelCanDeleteForAll(menu.subjectForRecord(r));
      });
  QPointer<IMViewController> weakView(&vc_);
  vc_.showDeleteMessageConfirmWithCallback(
      [weakView](bool forEveryone) {
        if (!weakView) return;
        IMViewController& vc = *weakView;
        // A copy, so the delete works on its own list whatever ending the selection does to
        // selectObjects.
        const Records ticked = vc.selectObjects;
        vc.messageMenu().deleter().deleteMessageByDatas(ticked, forEveryone);
        vc.hideSelectConfirmView();
        vc.messageMenu().endSelectMode(true);
      },
      everyone ? foundation::localized(QStringLiteral("delete_for_everyone")) : QString());
}

// ---- Deleting ----

void IMViewDelete::removeRowOf(const std::shared_ptr<MessageProtocol>& record) {
  chatrows::removeRowOf(vc_.messages, *record);
}

void IMViewDelete::deleteMessageByDatas(const Records& items, bool isNeedDeleteForAll) {
  const auto peer = vc_.peerContact();
  // Can be true only in a delete for everyone; it is passed to hideRecord once the delete is
  // stored.
  const bool showRemoved =
      isNeedDeleteForAll && FeatureControl::instance().showDeleteMsg() && !(peer && peer->isSBAccount());
  bool reloadGallery = false;
  Records records;
  for (const std::shared_ptr<MessageProtocol>& item : items) {
    // Photos of an album have no row of their own, so they only ask for a gallery reload. A record
    // that is neither a photo nor a chat message is skipped and never reaches the background job.
    if (std::dynamic_pointer_cast<AlbumMedia>(item)) {
      reloadGallery = true;
    } else if (std::dynamic_pointer_cast<Chat>(item)) {
      removeRowOf(item);
      const int kind = item->messageType.value_or(-1);
      if (kind == MessageProtocol::kTypeImage || kind == foundation::kTypeAnnouncementPhoto) reloadGallery = true;
    } else {
      continue;
    }
    records.append(item);
  }
  // One notification is enough for the whole batch: deleting five photos posts it once.
  if (reloadGallery)
    platform::NotificationCenter::defaultCenter().post(foundation::kReloadGalleryNotification,
                                                       QVariant::fromValue(vc_.roomInfo));

  // Account and peer name are read here, before the job is queued, so that the background work
  // needs nothing from the view.
  const QString account = LoginManager::instance().loginAccountName();
  const QString peerName = peer ? peer->accountName : QString();
  QPointer<IMViewController> weakView(&vc_);
  platform::DispatchQueue::global()->async([records, isNeedDeleteForAll, showRemoved, account, peerName, weakView] {
    const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account);
    QList<qint64> forMe;
    for (const std::shared_ptr<MessageProtocol>& record : records) {
      const bool isPhoto = std::dynamic_pointer_cast<AlbumMedia>(record) != nullptr;
      // Done in both kinds of delete, before the branch below, so that a message still waiting to
      // be resent does not go out after its row has left.
      if (web) web->message_removeResendById(QVariant::fromValue(record->chatId().value_or(0)), false, isPhoto);
      // For everyone: nothing changes here before the sending manager has stored the delete.
      if (isNeedDeleteForAll) continue;
      if (const std::optional<qint64> id = chatdelete::forMeGlobalId(*record)) forMe.append(*id);
      chatdelete::hideRecord(record, false, account);
    }
    // One call for the whole batch, after the loop has gathered the ids: of three records where
    // one yields no global id, two are passed. In a delete for everyone the list is empty.
    chatdelete::syncDeleteForMe(peerName, false, forMe, account);
    if (!isNeedDeleteForAll || records.isEmpty()) return;
    sendDeleteForAll(records, peerName, [records, showRemoved, account, weakView](bool stored) {
      if (stored) {
        platform::DispatchQueue::global()->async([records, showRemoved, account] {
          for (const auto& record : records) chatdelete::hideRecord(record, showRemoved, account);
        });
        return;
      }
      // Only chat records with a local id are collected, as the reader below looks them up with
      // Chat::read; album photos are left out.
      QList<qint64> ids;
      for (const auto& record : records)
        if (std::dynamic_pointer_cast<Chat>(record) && record->chatId()) ids.append(*record->chatId());
      platform::DispatchQueue::main()->async([ids, weakView] {
        if (weakView)
          chatdelete::deleteForAllFailed(*weakView, ids,
                                         [](qint64 id) -> conversation::RecordPtr { return Chat::read(id); });
      });
    });
  });
  // Runs without waiting for the queued job, so the rows disappear before the records have
  // changed.
  vc_.reloadMessageTable();
  vc_.updateGoDownButtonAfterDelay();
}

void IMViewDelete::deleteMessageByRow(int row, bool isNeedDeleteForAll) {
  if (row < 0 || row >= vc_.messages.size() || !vc_.messages[row]->tag) return;
  deleteMessageByDatas({vc_.messages[row]->tag}, isNeedDeleteForAll);
}

// ---- Resending ----

void IMViewDelete::resendMessageByObject(const MenuModel& model) {
  // A single photo is resent by itself and the rows stay as they are.
  if (model.photo) {
    PersistentIMManager::instance().userResendAlbumMedia(model.photo, vc_.roomInfo);
    return;
  }
  if (!model.row || !model.row->tag || !model.row->tag->chatId()) return;
  const qsizetype index = vc_.messages.indexOf(model.row);
  // A row that already left the list is being sent again: a second choice sends nothing more.
  if (index < 0) return;
  // The list and the table must lose the same index together, or later row numbers would point at
  // the wrong messages.
  vc_.messages.removeAt(index);
  vc_.tableView()->removeRowsAtIndexes({static_cast<int>(index)});
  const qint64 chatId = *model.row->tag->chatId();
  // Only the id is passed on, so the manager gets the record as the database holds it now, not the
  // copy the row was showing.
  platform::DispatchQueue::global()->async([chatId] {
    // A record that can no longer be read is not sent.
    if (ChatPtr fresh = Chat::read(chatId)) PersistentIMManager::instance().userResendChat(fresh);
  });
}

// ---- Quick unsend ----

void IMViewDelete::tableViewDidClickQuickUnsendButtonByCell(IMTableCellView* cell) {
  const int row = vc_.tableView()->rowForView(cell);
  // Also covers a cell that no longer belongs to a row, for which the table gives a negative
  // number.
  if (row < 0 || row >= vc_.messages.size()) return;
  askQuickUnsend(vc_.messages[row]);
}

void IMViewDelete::askQuickUnsend(const IMMessageUIModelPtr& row) {
  if (!row || !row->tag || !vc_.messageMenu().canQuickUnsend(*row)) return;
  QPointer<IMViewController> weakView(&vc_);
  // Keeps the row itself rather than its index, because rows may come and go while the question is
  // open.
  vc_.confirmQuickUnsend([weakView, row] {
    if (weakView) weakView->messageMenu().deleter().quickUnsendMessage(row);
  });
}

void IMViewDelete::quickUnsendMessage(const IMMessageUIModelPtr& row) {
  // The button may be older than the row's state: the rule is asked again.
  if (!row || !row->tag || !vc_.messageMenu().canQuickUnsend(*row)) return;
  const std::shared_ptr<MessageProtocol> record = row->tag;
  // Counts every kind of message, not just text: a photo followed by a text makes 2 for the text.
  // An unset count starts from 0.
  vc_.quickUnSendCount = vc_.quickUnSendCount.value_or(0) + 1;
  if (row->msgType == MessageProtocol::kTypeText) {
    const QString text = record->getMessageString();
    if (!text.isEmpty()) {
      const QString typed = vc_.inputText();
      // The unsent text goes above what is already typed: unsending "hello" while "you" is in the
      // input gives "hello", an empty line, then "you".
      vc_.replaceInputText(typed.isEmpty() ? text : text + QStringLiteral("\n\n") + typed);
      vc_.textDidChange();
      // The input can carry one quote only. The first unsend brings back the quote its message
      // had; from the second on, the input mixes several messages, so the quote bar is closed
      // instead.
      if (*vc_.quickUnSendCount > 1) {
        vc_.quoteEdit().selectMessageViewOnCloseButton();
        chatschedule::leave(vc_);
      } else if (const std::optional<qint64> quoted = record->getQuoteGlobalID()) {
        restoreQuote(*quoted);
      }
    }
  }
  Records items;
  // An album is unsent photo by photo, so deleteMessageByDatas receives its AlbumMedia entries and
  // not the chat record that holds them.
  if (row->msgType == MessageProtocol::kTypeAlbum) {
    if (const auto chat = std::dynamic_pointer_cast<Chat>(record))
      for (const AlbumMediaPtr& photo : chat->medias) items.append(photo);
  } else {
    items.append(record);
  }
  deleteMessageByDatas(items, true);
  vc_.tableViewScrollToBottom();
}

void IMViewDelete::restoreQuote(qint64 quoteGlobalId) {
  QPointer<IMViewController> weakView(&vc_);
  // The database is read off the GUI thread, so the quote appears a little after the text. If the
  // quoted message cannot be read, the text stays in the input without a quote.
  platform::DispatchQueue::global()->async([quoteGlobalId, weakView] {
    const ChatPtr quoted = Chat::readByGlobalID(quoteGlobalId, 1);
    if (!quoted) return;
    platform::DispatchQueue::main()->async([quoted, weakView] {
      // Checked only here on the main queue, where the view lives; it may have closed during the
      // read.
      if (!weakView) return;
      weakView->quoteEdit().showSelectMessageView(quoted, {});
      chatschedule::leave(*weakView);
    });
  });
}
