#pragma once
// Deleting and resending messages of the one-to-one chat view: the menu's Delete with its select
// mode and confirmation, the one deletion every delete path ends in (for the user alone, which
// also reaches the user's other devices, or for everyone), the quick-unsend button's click and
// resending a message whose sending failed. Owned by the message menu; GUI thread only: the
// records are written off the GUI thread, and a delete for everyone touches them only once the
// sending manager has stored it.
#include <QList>
#include <functional>
#include <memory>

#include "ui/im/IMViewMessageMenu.h"

class IMTableCellView;
class IMViewController;
class MessageProtocol;

class IMViewDelete {
 public:
  using MenuModel = immenu::MenuModel;
  using Records = QList<std::shared_ptr<MessageProtocol>>;

  explicit IMViewDelete(IMViewController& view);

  // The menu's Delete: select mode 1 with the message ticked; confirming the bar asks, with the
  // delete-for-everyone box when every ticked message may go to everyone.
  void deleteMessage(const MenuModel& model);
  // Deletes the records (row records and album photos; anything else is skipped): their rows
  // leave the list at once. For the user alone: hidden here and removed on the user's other
  // devices. For everyone: the delete goes to the peer's and the user's message boxes; the records
  // are hidden once it is stored, and when it cannot be, the user is told and the rows come back.
  void deleteMessageByDatas(const Records& items, bool isNeedDeleteForAll);
  void deleteMessageByRow(int row, bool isNeedDeleteForAll);
  // Sends again a message whose sending failed (an album photo: its album, as a new message). The
  // row leaves the list and comes back at the end through the live updates; a row no longer in the
  // list (already resent) is not sent again.
  void resendMessageByObject(const MenuModel& model);
  // The quick-unsend button: once the user confirms, the row's message is withdrawn for everyone
  // (an album: all its photos) and a text goes back into the input; refused when the row may not
  // be unsent.
  void tableViewDidClickQuickUnsendButtonByCell(IMTableCellView* cell);
  void askQuickUnsend(const IMMessageUIModelPtr& row);
  // The same without the question.
  void quickUnsendMessage(const IMMessageUIModelPtr& row);

  // Tests: what hands a delete for everyone to the sending manager, answering whether it was
  // stored (unset: PersistentIMManager::sendDeleteMessages). Any thread.
  using DeleteForAllSender =
      std::function<void(const Records& records, const QString& receiver, std::function<void(bool stored)>)>;
  static void setDeleteForAllSenderForTesting(DeleteForAllSender sender);

 private:
  // The select bar's confirm: the question, then the deletion.
  void confirmSelection();
  // Puts the quoted message of a withdrawn text back into the quote bar (read off the GUI thread).
  void restoreQuote(qint64 quoteGlobalId);
  // Step one of a deletion on the GUI thread: the row leaves the list, the date label moves on.
  void removeRowOf(const std::shared_ptr<MessageProtocol>& record);

  IMViewController& vc_;
};
