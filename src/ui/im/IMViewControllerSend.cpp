// Sending what was typed: a scheduled message, the unblock prompt for a blocked peer, an edit of
// an own message or a new message with its quote and custom text size. The sending manager takes
// the text and works on its own queues; a new text leaves the input once its row is stored (an
// edit at once), and the new row arrives through the message notifications. Also the send
// button's drag following the input mode.
#include <QJsonObject>

#include "core/database/records/Chat.h"
#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewQuoteEdit.h"

void IMViewController::onSendButton() {
  const QString text = inputText();
  const iminput::Services& s = inputServices();
  if (chatschedule::isOn(*this)) {
    if (s.sendScheduleTextMessage)
      s.sendScheduleTextMessage(*this, text);
    else
      DLogWarn("%s scheduled messages are not available", "onSendButton");
    return;
  }
  if (text.trimmed().isEmpty() || composeBar_.textSendPending()) return;
  const std::shared_ptr<Contact> peer = peerContact();
  if (!peer) return;
  if (peer->isBlock) {
    onUnBlockButton();
    return;
  }

  if (editingMode == 3) {
    editingMode = 0;
    editingModeChanged();
    const ChatPtr edited = std::dynamic_pointer_cast<Chat>(selectChat);
    if (edited)
      PersistentIMManager::instance().sendEditMessage(edited, peer->accountName, text);
    else
      DLogWarn("%s no message to edit", "onSendButton");
  } else {
    const std::optional<QJsonObject> style = composeBar_.takeCustomStyle();
    // The input and its draft keep the text until its row is stored.
    PersistentIMManager::instance().sendMessage(text, peer->accountName, selectChat, style,
                                                composeBar_.beginTextSend(text));
    quoteEdit().selectMessageViewOnCloseButton();
    return;
  }
  finishSendMessage();
  quoteEdit().selectMessageViewOnCloseButton();
}

void IMViewController::editingModeChanged() {
  // An edited message keeps its size: the drag is off while editing.
  if (dragSendMsgButton) dragSendMsgButton->setMouseDetectEnable(editingMode != 3);
}
