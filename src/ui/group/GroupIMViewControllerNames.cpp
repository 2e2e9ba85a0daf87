// The names over a group's rows: the member contacts first, read off the GUI thread once the view
// asks for a name, the member list's names until they come.
#include <QLabel>

#include "core/groups/GroupChat.h"
#include "core/rooms/Contact.h"
#include "ui/chat/IMSelectMessageView.h"
#include "ui/group/GroupCellEvents.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMemberNames.h"
#include "ui/group/GroupPins.h"
#include "ui/group/GroupTypingIndicator.h"

// Turns a sender's account into the name shown in the group, and corrects names already on screen
// when better ones arrive. The names object is made on the first lookup and calls membersNamed
// with the interim names it had handed out. That method looks up again the rows still showing such
// a name, then shownNamesChanged passes the accounts on to the pins, the selected message's view,
// the typing label and the cells.
GroupMemberNames& GroupIMViewController::memberNames() {
  if (!memberNames_)
    memberNames_ = std::make_shared<GroupMemberNames>(
        this, [this](const QHash<QString, QString>& interimNames) { membersNamed(interimNames); });
  return *memberNames_;
}

// The first source with an answer wins: interim name, member contact, base lookup, then member
// list. Without a group the account itself can come back.
QString GroupIMViewController::getDisplayNameFromAccountName(const QString& accountName) {
  if (roomInfo_) {
    if (const std::optional<QString> interim = memberNames().interimName(roomInfo_, accountName)) return *interim;
    if (roomInfo_->hasMemberContacts())
      if (const ContactPtr member = roomInfo_->memberContactDict().value(accountName)) return member->searchKey();
  }
  const QString inherited = BaseMessageViewController::getDisplayNameFromAccountName(accountName);
  // Getting the account back unchanged counts as no name found, so the member list is still asked.
  if (inherited != accountName) return inherited;
  return roomInfo_ ? roomInfo_->getMemberDisplayName(accountName) : accountName;
}

QString GroupIMViewController::getDisplayNameFromGroupChat(const MessageProtocol& record) {
  return getDisplayNameFromAccountName(record.sender);
}

void GroupIMViewController::membersNamed(const QHash<QString, QString>& interimNames) {
  // Only the names handed out meanwhile change; a row named otherwise (an own row, a live one)
  // keeps its name.
  bool renamed = false;
  for (const IMMessageUIModelPtr& row : rows) {
    const auto* record = row ? dynamic_cast<const GroupChat*>(row->tag.get()) : nullptr;
    if (!record) continue;
    const auto interim = interimNames.constFind(record->sender);
    if (interim == interimNames.constEnd() || row->senderDisplayName != *interim) continue;
    const QString name = getDisplayNameFromAccountName(record->sender);
    // An unchanged name leaves renamed false, which spares a table reload.
    if (name == row->senderDisplayName) continue;
    row->senderDisplayName = name;
    renamed = true;
  }
  if (renamed) reloadMessageTable();
  // In a group of type 1 the placeholder can show the user's own nickname, which comes from the
  // same names.
  if (roomInfo_ && roomInfo_->type.value_or(0) == 1) updateInputPlaceHolder();
  shownNamesChanged(QSet<QString>(interimNames.keyBegin(), interimNames.keyEnd()));
}

void GroupIMViewController::shownNamesChanged(const QSet<QString>& accounts) {
  // Tests the pointer instead of calling pins(), which would create the part just to rename
  // something.
  if (pins_) pins_->namesChanged(accounts);
  if (selectMessageView_ && selectChat)
    selectMessageView_->senderNamesChanged(selectChat->sender, accounts,
                                           [&] { return getDisplayNameFromGroupChat(*selectChat); });
  // A hidden label can keep its old text: typingIndicatorStep sets it again when it shows the
  // label.
  if (typing_ && isTypingLabel && !isTypingLabel->isHidden())
    if (const std::optional<QString> text = typing_->renamed(
            accounts, [this](const QString& account) { return getDisplayNameFromAccountName(account); })) {
      isTypingLabel->setText(*text);
      // Must follow setText, since the dots are placed by the width of the label's current text.
      placeTypingDots();
    }
  if (cellEvents_) cellEvents_->namesChanged(accounts);
}
