// Sending what was typed in a group: the speaking limit first, then schedule mode, a blank input,
// an edit of an own message, or a new text with its quote, mentions and custom size. The sending
// manager returns at once; a new text leaves the input once its row is stored, and the new row
// arrives through the message notifications.
#include <cmath>

#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "platform/NetworkClock.h"
#include "ui/chat/ChatInput.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMentions.h"

void GroupIMViewController::onSendButton() {
  if (!speakLimits_->canSpeak()) {
    speakLimits_->showlimitSpeakingToast();
    return;
  }
  const QString text = inputText();
  if (chatschedule::isOn(*this)) {
    if (later().sendScheduleTextMessage)
      later().sendScheduleTextMessage(*this, text);
    else
      DLogWarn("%s scheduled messages are not available", "onSendButton");
    return;
  }
  if (text.trimmed().isEmpty() || !roomInfo_ || !roomInfo_->groupId || composeBar_.textSendPending()) return;

  if (editingMode == 3) {
    setEditingMode(0);
    const GroupChatPtr edited = std::dynamic_pointer_cast<GroupChat>(selectChat);
    if (edited)
      sendCalls().sendEditMessage(edited, roomInfo_, text);
    else
      DLogWarn("%s no message to edit", "onSendButton");
  } else {
    const std::optional<QJsonObject> style = composeBar_.takeCustomStyle();
    // The input and its draft keep the text until its row is stored.
    sendCalls().sendMessage(text, *roomInfo_->groupId, selectChat, mentionsForText(text), style,
                            composeBar_.beginTextSend(text));
    // The text is the group's latest message from now: a second one is held at once, not only
    // once the stored record reports back.
    noteGroupLastMessageTime(static_cast<qint64>(std::floor(platform::NetworkClock::sharedNetworkClock().now())));
    selectMessageViewOnCloseButton();
    return;
  }
  finishSendMessage();
  selectMessageViewOnCloseButton();
}

QStringList GroupIMViewController::mentionsForText(const QString& text) const {
  QStringList mentions;
  if (tempMentionContact.isEmpty()) return mentions;
  // The all-members mention as the list inserts it.
  const QString all = groupmentions::appendContactDisplayName(QString(), 0, *groupmentions::allMembersContact()).text;
  if (text.contains(all)) return {QStringLiteral("*")};
  for (const std::shared_ptr<Contact>& contact : tempMentionContact) {
    if (!contact || contact->isAll) continue;
    if (text.contains(QStringLiteral("@%1 ").arg(contact->displayName))) mentions << contact->accountName;
  }
  return mentions;
}
