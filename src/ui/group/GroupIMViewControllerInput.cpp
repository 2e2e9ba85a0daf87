// The group chat view's input: the text view's and send button's answers, the keys (the member
// list's first, then those every chat input shares), the length limit and calculator, what
// follows a change of the text (height, typing notice, idle save), and the sticker
// suggestions' highlight.
#include <QDateTime>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/Log.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/IMMessageVoiceRecordItem.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMentionListView.h"
#include "ui/group/GroupMessageOps.h"

namespace {

// Groups above this many members hear no typing notices.
constexpr int kMostMembersForTyping = 100;

GroupIMViewController::SendCalls defaultSendCalls() {
  GroupIMViewController::SendCalls calls;
  calls.sendMessage = [](const QString& text, qint64 groupId, const std::shared_ptr<MessageProtocol>& quote,
                         const QStringList& mentions, const std::optional<QJsonObject>& style,
                         std::function<void(bool)> onStored) {
    GroupIMManager::instance().sendMessage(text, groupId, quote, mentions, style, std::move(onStored));
  };
  calls.sendEditMessage = [](const GroupChatPtr& edited, const GroupInfoPtr& group, const QString& text) {
    GroupIMManager::instance().sendEditMessage(edited, group, text);
  };
  calls.sendPhoto = [](const QImage& image, qint64 groupId) {
    GroupIMManager::instance().sendPhoto(image, groupId, QString());
  };
  calls.sendTypingMsgToGroup = [](const GroupInfoPtr& group) {
    const QString account = LoginManager::instance().loginAccountName();
    // The servicer registry may be busy starting servicers: asked off the GUI thread.
    platform::DispatchQueue::global()->async([account, group] {
      const auto servicer =
          std::dynamic_pointer_cast<BVSocketServicer>(DNMRIMSystem::defaultIMSystem().getSocketServicer(account));
      if (servicer) servicer->sendTypingMsgToGroup(group);
    });
  };
  return calls;
}

GroupIMViewController::SendCalls& sendCallsStore() {
  static GroupIMViewController::SendCalls calls = defaultSendCalls();
  return calls;
}

}  // namespace

void GroupIMViewController::setSendCallsForTesting(SendCalls calls) {
  sendCallsStore() = calls.sendMessage ? std::move(calls) : defaultSendCalls();
}

GroupIMViewController::SendCalls GroupIMViewController::sendCalls() {
  return sendCallsStore();
}

// ---- the bridge ----

bool GroupInputBridge::imTextViewCanPaste(IMTextView* textView) {
  return view_.imTextViewCanPaste(textView);
}
QObject* GroupInputBridge::imTextViewDelegateObject() {
  return &view_;
}
bool GroupInputBridge::textViewDoCommand(IMTextView* textView, Command command, const QKeyEvent& event) {
  return view_.textViewDoCommand(textView, command, event);
}
bool GroupInputBridge::textViewShouldChangeText(IMTextView* textView, int position, int length,
                                                const QString& replacement) {
  return view_.textViewShouldChangeText(textView, position, length, replacement);
}
QObject* GroupInputBridge::imTextViewEditDelegateObject() {
  return &view_;
}
void GroupInputBridge::sendMsgButtonMouseIN(SendMsgButton* button) {
  view_.sendMsgButtonMouseIN(button);
}
void GroupInputBridge::sendMsgButtonMouseOut(SendMsgButton* button) {
  view_.sendMsgButtonMouseOut(button);
}
void GroupInputBridge::sendMsgButtonMouseDrag(SendMsgButton* button, double dragOffset) {
  view_.sendMsgButtonMouseDrag(button, dragOffset);
}
void GroupInputBridge::sendMsgButtonMouseUp(SendMsgButton* button) {
  view_.sendMsgButtonMouseUp(button);
}
QObject* GroupInputBridge::sendMsgButtonDelegateObject() {
  return &view_;
}
QPlainTextEdit* GroupInputBridge::chatInputView() const {
  return view_.textView;
}
void GroupInputBridge::chatInputSend() {
  view_.onSendButton();
}
void GroupInputBridge::chatInputEditLastMessage() {
  view_.messageOps().editLastMessage();
}

std::optional<bool> GroupInputBridge::chatInputOwnCommand(Command command, const QKeyEvent& event) {
  if (!view_.mentioningListShown()) return std::nullopt;
  const int index = view_.mentioningIndex();
  switch (command) {
    case Command::MoveUp:
      if (index > 0) view_.setMentioningIndex(index - 1);
      return true;
    case Command::MoveDown:
      if (index < static_cast<int>(view_.mentioningContactSearchResults.size()) - 1)
        view_.setMentioningIndex(index + 1);
      return true;
    case Command::InsertNewline:
      if (ShortcutKeyUtil::isPressingShift(&event)) return false;
      view_.mentioning_tableViewSelectionDidChange(index);
      return true;
    default:
      return false;
  }
}

void GroupInputBridge::chatInputSentTextStored(const QString& rest) {
  view_.chatInputSentTextStored(rest);
}

void GroupInputBridge::chatInputTextWasCut(const QString& text) {
  view_.replaceInputText(text);
  view_.textDidChange();
}
bool GroupInputBridge::chatInputCalculator(const QString& text) {
  return view_.checkCaculator(text, view_.textView);
}
bool GroupInputBridge::stickerSuggestionsShown() const {
  return view_.stickerRecommendCollectionHeight > 0;
}
bool GroupInputBridge::stickerSuggestionSelectMode() const {
  return view_.stickerRecommendSelectMode;
}
void GroupInputBridge::setStickerSuggestionSelectMode(bool on) {
  view_.setStickerRecommendSelectMode(on);
}
int GroupInputBridge::stickerSuggestionCount() const {
  return static_cast<int>(view_.stickerRecommendArr.size());
}
int GroupInputBridge::stickerSuggestionIndex() const {
  return view_.stickerRecommendIndex;
}
void GroupInputBridge::setStickerSuggestionIndex(int index) {
  view_.setStickerRecommendIndex(index);
}
int GroupInputBridge::stickerSuggestionsPerRow() {
  const auto& perRow = GroupIMViewController::later().stickerRecommendItemNumPerRow;
  return perRow ? perRow(view_) : 0;
}
void GroupInputBridge::pickStickerSuggestion(int index) {
  if (index < 0 || index >= view_.stickerRecommendArr.size()) return;
  if (GroupIMViewController::later().selectSticker)
    GroupIMViewController::later().selectSticker(view_, view_.stickerRecommendArr.at(index));
  else
    DLogWarn("%s sticker suggestions not available", "textViewDoCommand");
}

// ---- the view ----

void GroupIMViewController::setupInputViews() {
  inputBridge_ = std::make_unique<GroupInputBridge>(*this);
  typing_ = std::make_unique<GroupTypingIndicator>();
  textView->setObjectName(QStringLiteral("inputTextView"));
  textView->setImTextViewDelegate(inputBridge_.get());
  textView->setEditDelegate(inputBridge_.get());
  dragSendMsgButton->setDelegate(inputBridge_.get());
  connect(textView, &QPlainTextEdit::textChanged, this, [this] {
    // Replacements the view makes itself are not the user's typing.
    if (!replacingInputText_) textDidChange();
  });
  connect(textView, &QPlainTextEdit::cursorPositionChanged, this, [this] { textViewDidChangeSelection(); });
  // Voice rows follow the player's reports.
  connect(this, &BaseMessageViewController::voicePlayerProgress, this, [this](qint64 id, double at, double length) {
    IMMessageVoiceRecordItem::showPlayerProgress(rows, id, at, length);
  });
  connect(this, &BaseMessageViewController::voicePlayerStopped, this,
          [this] { IMMessageVoiceRecordItem::showPlayerStopped(rows); });
}

void GroupIMViewController::replaceInputText(const QString& text) {
  if (!textView) return;
  replacingInputText_ = true;
  chatinput::replaceWholeText(textView, text);
  replacingInputText_ = false;
}

bool GroupIMViewController::textViewDoCommand(IMTextView* view, Command command, const QKeyEvent& event) {
  if (view != textView || !inputBridge_) return false;
  return inputBridge_->chatInputCommand(command, event);
}

bool GroupIMViewController::textViewShouldChangeText(IMTextView* view, int position, int length,
                                                     const QString& replacement) {
  if (view != textView || replacingInputText_ || !inputBridge_) return true;
  return inputBridge_->chatInputShouldChange(position, length, replacement);
}

void GroupIMViewController::textDidChange() {
  updateTextContentViewLayout(inputTextHeight(inputText()));
  if (roomInfo_ && roomInfo_->getMemberCount() <= kMostMembersForTyping) {
    // The servicer sends at most one frame per group every 5 s: every keystroke may ask.
    if (const auto& send = sendCallsStore().sendTypingMsgToGroup) send(roomInfo_);
  }
  lastTextChangeDate =
      inputText().isEmpty() ? std::nullopt : std::optional<double>(QDateTime::currentMSecsSinceEpoch() / 1000.0);
  alreadyCheckIdle = false;
}

void GroupIMViewController::textViewDidChangeSelection() {
  if (checkMentioning()) return;
  if (later().updateTextToStickerSuggest) later().updateTextToStickerSuggest(*this, inputText());
}

double GroupIMViewController::inputTextHeight(const QString& text) const {
  return chatinput::inputTextHeight(textView, text);
}

void GroupIMViewController::measureInput() {
  updateTextContentViewLayout(inputTextHeight(inputText()));
}

void GroupIMViewController::updateTextContentViewLayout(double height) {
  textContentViewHeightConstraint = chatinput::inputAreaHeight(height);
  layoutViews();
  updateSelectMessageViewPosistion();
  updateGoDownButton();
}

void GroupIMViewController::setStickerRecommendIndex(int index) {
  stickerRecommendIndex = index;
  if (later().stickerRecommendHighlightChanged) later().stickerRecommendHighlightChanged(*this);
}

void GroupIMViewController::setStickerRecommendSelectMode(bool on) {
  stickerRecommendSelectMode = on;
  if (on)
    setStickerRecommendIndex(0);
  else if (later().stickerRecommendHighlightChanged)
    later().stickerRecommendHighlightChanged(*this);
}
