// The message menu's rules: what one message (a row, or one album photo) allows in a one-to-one
// chat. The capability table decides them with this chat's facts (the peer, the board, the
// edition); the safe box and stickers ask the
// registered rules. Every fact is read when a rule is asked.
#include "core/database/records/Chat.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewMessageMenu.h"

using chatmenu::Entry;

bool IMViewMessageMenu::botPeer() const {
  const auto peer = vc_.peerContact();
  return peer && peer->isBotAccount();
}

bool IMViewMessageMenu::blockedPeer() const {
  const auto peer = vc_.peerContact();
  return peer && peer->isBlock;
}

bool IMViewMessageMenu::hideoutPeer() const {
  const auto peer = vc_.peerContact();
  return peer && peer->isSBAccount();
}

chatmenu::Context IMViewMessageMenu::context() const {
  chatmenu::Facts facts = chatmenu::editionFacts();
  if (botPeer()) facts |= chatmenu::kBotPeer;
  if (blockedPeer()) facts |= chatmenu::kBlockedPeer;
  if (hideoutPeer()) facts |= chatmenu::kHideoutPeer;
  if (vc_.disableBoard) facts |= chatmenu::kBoardOff;
  // Texts are edited by the signed-in account; deleting for everyone compares with the view's
  // sender, set when it loads.
  return chatmenu::Context{conversation::Kind::OneToOne, facts, LoginManager::instance().loginAccountName(),
                           vc_.senderId};
}

bool IMViewMessageMenu::allows(Entry entry, const MenuModel& model) {
  if (entry == Entry::SafeBox || entry == Entry::SaveSticker) return hookAllows(entry, model);
  return chatmenu::allows(entry, model, context());
}

bool IMViewMessageMenu::checkModelCanQuote(const MenuModel& model) {
  return allows(Entry::Reply, model);
}

bool IMViewMessageMenu::checkModelCanEdit(const MenuModel& model) {
  return allows(Entry::Edit, model);
}

bool IMViewMessageMenu::checkModelCanForward(const MenuModel& model) {
  return allows(Entry::Forward, model);
}

bool IMViewMessageMenu::checkModelCanCopy(const MenuModel& model) {
  return allows(Entry::Copy, model);
}

bool IMViewMessageMenu::checkModelCanMultiCopy(const MenuModel& model) {
  return allows(Entry::MultiCopy, model);
}

bool IMViewMessageMenu::checkModelCanPin(const MenuModel& model) {
  return allows(Entry::Pin, model);
}

bool IMViewMessageMenu::canReminderMessage(const MenuModel& model) {
  return allows(Entry::Reminder, model);
}

bool IMViewMessageMenu::canPostMessage(const MenuModel& model) {
  return allows(Entry::AddToPost, model);
}

bool IMViewMessageMenu::canAddToAlbumMessage(const MenuModel& model) {
  return allows(Entry::AddToAlbum, model);
}

bool IMViewMessageMenu::canAddToKanban(const MenuModel& model) {
  return allows(Entry::AddToKanban, model);
}

bool IMViewMessageMenu::checkModelCanDownload(const MenuModel& model) {
  return allows(Entry::Download, model);
}

bool IMViewMessageMenu::canResendMessage(const MenuModel& model) {
  return allows(Entry::Resend, model);
}

bool IMViewMessageMenu::checkModelCanDeleteForAll(const MenuModel& model) {
  return allows(Entry::DeleteForAll, model);
}

bool IMViewMessageMenu::checkModelCanCopyPhoto(const MenuModel& model) {
  return allows(Entry::CopyPicture, model);
}

bool IMViewMessageMenu::checkModelCanCopyPhotoCaption(const MenuModel& model) {
  return allows(Entry::CopyCaption, model);
}

bool IMViewMessageMenu::canInfoMessage(const MenuModel& model) {
  return allows(Entry::ReadInfo, model);
}

bool IMViewMessageMenu::canRemindOther() {
  return allows(Entry::RemindOthers, {});
}

bool IMViewMessageMenu::canQuickUnsend(const IMMessageUIModel& row) {
  if (botPeer() || !row.tag) return false;
  if (row.msgType == MessageProtocol::kTypeAlbum) {
    // Every photo goes to everyone: one that cannot keeps the button away. An album whose photos
    // are not loaded has nothing to withdraw.
    const auto chat = std::dynamic_pointer_cast<Chat>(row.tag);
    if (!chat || chat->medias.isEmpty()) return false;
    return std::all_of(chat->medias.begin(), chat->medias.end(), [this](const AlbumMediaPtr& photo) {
      return photo && checkModelCanDeleteForAll(MenuModel{nullptr, photo});
    });
  }
  // A quick unsend is a delete for everyone: it needs that as well as the shared rule.
  return checkModelCanDeleteForAll(chatmenu::borrowed(row)) && vc_.canQuickUnsend(row);
}
