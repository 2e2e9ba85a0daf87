#pragma once
// The message a menu, a rule or an operation of a chat view works on: a row of the message table,
// or one photo of an album message (then `row` is null).
#include <QMetaType>
#include <memory>

#include "core/rooms/AlbumMedia.h"
#include "ui/cells/IMMessageUIModel.h"

struct ChatMessageSubject {
  IMMessageUIModelPtr row;
  AlbumMediaPtr photo;
  // The row's record, or the photo.
  std::shared_ptr<MessageProtocol> record() const {
    if (row) return row->tag;
    return photo;
  }
  // The row's kind, or the photo's.
  int kind() const {
    if (row) return row->msgType;
    return photo ? photo->messageType.value_or(-1) : -1;
  }
  bool isEmpty() const { return !row && !photo; }
};

Q_DECLARE_METATYPE(ChatMessageSubject)
