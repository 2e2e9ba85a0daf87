// Sending what was typed in a group: the speaking limit first, then schedule mode, a blank input,
// an edit of an own message, or a new text with its quote, mentions and custom size. The sending
// manager returns at once; a new text leaves the input once its row is stored, and the new row
// arrives through the message notifications. Also the send button's drag that chooses the size of
// the next message.
#include <cmath>

#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "platform/NetworkClock.h"
#include "ui/chat/ChatInput.h"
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
  if (later().scheduleMode && later().scheduleMode(*this)) {
    if (later().sendScheduleTextMessage)
      later().sendScheduleTextMessage(*this, text);
    else
      DLogWarn("%s scheduled messages are not available", "onSendButton");
    return;
  }
  if (text.trimmed().isEmpty() || !roomInfo_ || !roomInfo_->groupId || inputBridge_->textSendPending()) return;

  if (editingMode == 3) {
    setEditingMode(0);
    const GroupChatPtr edited = std::dynamic_pointer_cast<GroupChat>(selectChat);
    if (edited)
      sendCalls().sendEditMessage(edited, roomInfo_, text);
    else
      DLogWarn("%s no message to edit", "onSendButton");
  } else {
    std::optional<QJsonObject> style;
    if (customStyleFont_) {
      style = chatinput::customStyleInfo(*customStyleFont_);
      setCustomStyleFont(std::nullopt);
    }
    // The input and its draft keep the text until its row is stored.
    sendCalls().sendMessage(text, *roomInfo_->groupId, selectChat, mentionsForText(text), style,
                            inputBridge_->beginTextSend(this, text));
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

void GroupIMViewController::finishSendMessage() {
  chatInputSentTextStored(QString());
}

void GroupIMViewController::chatInputSentTextStored(const QString& rest) {
  replaceInputText(rest);
  updateTextContentViewLayout(rest.isEmpty() ? kTextLineHeight : inputTextHeight(rest));
  storeInputText();
}

// ---- the send button ----

void GroupIMViewController::sendMsgButtonMouseIN(SendMsgButton* button) {
  if (button != dragSendMsgButton) return;
  dragSendMsgButtonHeightConstraint = SendMsgButton::getMaxHeight();
  layoutViews();
}

void GroupIMViewController::sendMsgButtonMouseOut(SendMsgButton* button) {
  if (button != dragSendMsgButton) return;
  dragSendMsgButtonHeightConstraint = SendMsgButton::getSmallHeight();
  layoutViews();
}

void GroupIMViewController::sendMsgButtonMouseDrag(SendMsgButton* /*button*/, double dragOffset) {
  const int size = chatinput::customFontSizeForDragOffset(dragOffset);
  if (!textView || chatinput::pointSizeOf(textView->font()) == size) return;
  customStyleFont_ = DefaultStyle::systemFont(size);
  textView->setFont(*customStyleFont_);
  measureInput();
}

void GroupIMViewController::sendMsgButtonMouseUp(SendMsgButton* button) {
  if (button == dragSendMsgButton) onSendButton();
  setCustomStyleFont(std::nullopt);
}

void GroupIMViewController::setCustomStyleFont(const std::optional<QFont>& font) {
  customStyleFont_ = font;
  if (font || !textView) return;
  textView->setFont(DefaultStyle::systemFont(chatinput::kNormalStyleFontSize));
  measureInput();
}
