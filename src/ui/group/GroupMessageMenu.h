#pragma once
// The message menu of the group chat view: the context menu a right click opens on a message
// (a row, or one photo of an album), with only the entries the message allows, and the rules
// that decide them (the message table, double-click quoting, the Up key and the delete flow ask
// the same rules). Owned by the view; GUI thread only. The rules read live state at every
// question: the group record (type, members, function control), the edition, the network clock.
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatMessageCapabilities.h"
#include "ui/chat/ChatMessageMenu.h"
#include "ui/chat/ChatMessageSubject.h"

class GroupIMViewController;
class MessageProtocol;
class QAction;
class QMenu;

class GroupMessageMenu : public ChatMessageMenu {
 public:
  using Subject = ChatMessageSubject;
  // Answers of canBeBannedOrUnBannned.
  static constexpr int kNoBanItem = 0;
  static constexpr int kCanBan = 1;
  static constexpr int kCanRelease = 2;
  // The edit window in whole minutes, both times cut to the start of their minute.
  static constexpr qint64 kEditWindowMinutes = chatmenu::kEditWindowMinutes;
  // Members' positions: above 0 holds a role; the owner cannot be banned.
  static constexpr int kOwnerPosition = 11;

  explicit GroupMessageMenu(GroupIMViewController& view);

  // The menu itself: ui/chat/ChatMessageMenu.h.

  // ---- Rules ----
  bool checkModelCanQuote(const Subject& subject);
  bool checkModelCanEdit(const Subject& subject);
  bool checkModelCanForward(const Subject& subject);
  bool checkModelCanCopy(const Subject& subject);
  bool checkModelCanMultiCopy(const Subject& subject);
  bool checkModelCanPin(const Subject& subject);
  bool canReminderMessage(const Subject& subject);
  bool canPostMessage(const Subject& subject);
  bool canAddToAlbumMessage(const Subject& subject);
  bool canAddToKanban(const Subject& subject);
  bool checkModelCanDownload(const Subject& subject);
  bool checkModelCanResend(const Subject& subject);
  bool checkModelCanDeleteForAll(const ChatMessageSubject& subject);
  bool canAdminDeleteMessage(const Subject& subject);
  // kNoBanItem, kCanBan or kCanRelease for the subject's sender.
  int canBeBannedOrUnBannned(const Subject& subject);
  bool isBannedMember(const QString& accountName);
  // Whether the row offers the quick-unsend button: in an anonymous group deleting for everyone
  // decides; an album needs every photo (none loaded: no); else the chat base's shared rule.
  bool canQuickUnsend(const IMMessageUIModel& row);
  // The account may withdraw the record (a group message or an album photo) for everyone.
  bool canDeleteForAll(const MessageProtocol& record);
  // Rules of the chat base and of later work, as the menu asks them.
  bool checkModelCanCopyPhoto(const Subject& subject);
  bool checkModelCanCopyPhotoCaption(const Subject& subject);
  bool canInfoMessage(const Subject& subject);
  // The entry's rule for the subject (the table's with the group's facts, or the group's own for
  // the safe box and bans, the shared one for stickers); the group sources answer the menu builder with it and with
  // actionFor.
  bool allows(chatmenu::Entry entry, const Subject& subject);

  // A ban or its release, the rule asked again: the member list may have changed since the menu
  // opened.
  void onBannedMember(const Subject& subject);
  void onUnBannedMember(const Subject& subject);
  // "Delete": the delete selection opens with the message ticked.
  void deleteMessage(const Subject& subject);
  // The selection bar's confirm in delete mode: the question, then the deletion.
  void confirmDeleteSelection();

  // Select modes started from the menu and the operations: the bar shows, the mention list and
  // the quote or edit bar close, the input area and the tool bar hide, the selection empties.
  void beginSelectMode(qint64 mode, std::function<void()> confirm, std::function<void()> cancel);
  // The same with the subject's record ticked and the rows reloaded.
  void beginSelectMode(qint64 mode, const Subject& subject, std::function<void()> confirm,
                       std::function<void()> cancel) override;
  // The input area and the tool bar come back (the selection emptied first when asked) and the
  // rows reload.
  void endSelectMode(bool emptySelection) override;

 protected:
  // The work behind each entry: most hand the message to the group's message operations.
  SubjectAction subjectAction(chatmenu::Entry entry) override;
  QString kanbanRoomId() const override;

 private:
  // The group as the capability table reads it: its kind, setting, the user's role, the edition.
  chatmenu::Context context() const;
  bool suspended() const;

  GroupIMViewController& vc_;
};
