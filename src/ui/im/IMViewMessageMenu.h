#pragma once
// The message menu of the one-to-one chat view: the context menu a right-click opens on a message
// (a row, or one photo of an album), with only the entries the message allows, and the rules that
// decide them. The same rules answer elsewhere: double-click quoting, the Up key's edit, the
// delete-for-everyone box and the quick-unsend button. Owned by the view; GUI thread only.
#include <QList>
#include <QMetaType>
#include <QPointer>
#include <functional>
#include <memory>

#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatMessageCapabilities.h"
#include "ui/chat/ChatMessageMenu.h"
#include "ui/chat/ChatMessageSubject.h"

class IMViewController;
class IMViewDelete;
class QAction;
class QMenu;

namespace immenu {
using MenuModel = ChatMessageSubject;
}  // namespace immenu

class IMViewMessageMenu : public ChatMessageMenu {
 public:
  using MenuModel = immenu::MenuModel;

  explicit IMViewMessageMenu(IMViewController& view);
  ~IMViewMessageMenu() override;

  // Opening the menu is ui/chat/ChatMessageMenu.h's.

  // ---- Rules: what the message allows ----
  bool checkModelCanQuote(const MenuModel& model);
  bool checkModelCanEdit(const MenuModel& model);
  bool checkModelCanForward(const MenuModel& model);
  bool checkModelCanCopy(const MenuModel& model);
  bool checkModelCanMultiCopy(const MenuModel& model);
  bool checkModelCanPin(const MenuModel& model);
  bool canReminderMessage(const MenuModel& model);
  bool canPostMessage(const MenuModel& model);
  bool canAddToAlbumMessage(const MenuModel& model);
  bool canAddToKanban(const MenuModel& model);
  bool checkModelCanDownload(const MenuModel& model);
  bool canResendMessage(const MenuModel& model);
  // Own messages with a global id of the kinds that can be withdrawn; no time limit.
  bool checkModelCanDeleteForAll(const MenuModel& model);
  bool checkModelCanCopyPhoto(const MenuModel& model);
  bool checkModelCanCopyPhotoCaption(const MenuModel& model);
  bool canInfoMessage(const MenuModel& model);
  bool canRemindOther();
  // The quick-unsend button's rule: never with a bot; an album needs delete for everyone of every
  // photo; any other row delete for everyone as the menu allows it and the chat base's shared rule.
  bool canQuickUnsend(const IMMessageUIModel& row);
  // The edit window: whole minutes (cut to minute starts) from the reference time to now.
  static constexpr qint64 kEditWindowMinutes = chatmenu::kEditWindowMinutes;
  // The entry's rule for the model (the table's, or the registered rule for the safe box and stickers);
  // the one-to-one source answers the menu builder with it and with actionFor.
  bool allows(chatmenu::Entry entry, const MenuModel& model);

  // Select mode started from the menu (deleting, a kanban card): the bar shows, a quote or edit
  // bar closes, the input area and the tool bar hide, and the model's record is the one ticked.
  void beginSelectMode(qint64 mode, const MenuModel& model, std::function<void()> confirm,
                       std::function<void()> cancel) override;
  // The input area and the tool bar come back and the rows reload (the selection emptied first
  // when asked).
  void endSelectMode(bool emptySelection) override;
  // Deleting and resending, made on first use.
  IMViewDelete& deleter();

 protected:
  // The work behind each entry: most hand the message to the part of the view that owns it.
  SubjectAction subjectAction(chatmenu::Entry entry) override;
  QString kanbanRoomId() const override;

 private:
  // The conversation as the capability table reads it: the peer, the board, the edition.
  chatmenu::Context context() const;
  bool botPeer() const;
  bool blockedPeer() const;
  bool hideoutPeer() const;
  // Shows the input area and the tool bar again (select mode ended).
  void showInputArea(bool shown);

  IMViewController& vc_;
  std::unique_ptr<IMViewDelete> deleter_;
};
