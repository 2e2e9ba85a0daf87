// Saving a group message's file, voice note, video or photo where the user picks, revealing a
// saved file, and copying a picture or a caption: the chat base's saver over group records.
#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageOps.h"

ChatMessageSave& GroupMessageOps::save() {
  if (!save_)
    save_ = std::make_unique<ChatMessageSave>(
        vc_, [](qint64 chatId) -> std::shared_ptr<MessageProtocol> { return GroupChat::read(chatId); });
  return *save_;
}

void GroupMessageOps::saveAsFileByObject(const ChatMessageSubject& subject) {
  if (subject.row) {
    save().saveAsFileByObject(subject.row);
  } else if (subject.photo) {
    save().saveAsFileByObject(subject.photo);
  }
}

void GroupMessageOps::openFolderByObject(const IMMessageUIModelPtr& model) {
  save().openFolderByObject(model);
}

void GroupMessageOps::copyPictureByObject(const ChatMessageSubject& subject) {
  if (subject.row) {
    save().copyPictureByObject(subject.row);
  } else if (subject.photo) {
    save().copyPictureByObject(subject.photo);
  }
}

void GroupMessageOps::copyPictureByObject(const std::shared_ptr<Chat>& chat) {
  save().copyPictureByObject(chat);
}

void GroupMessageOps::copyCaptionByObject(const IMMessageUIModelPtr& model) {
  save().copyCaptionByObject(model);
}
