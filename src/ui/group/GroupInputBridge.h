#pragma once
// The group chat view's answers to its input text view and its send button, and the hooks of
// the input shared by every chat view (ChatInput): each goes to the view's own operation.
// Owned by the view; GUI thread only.
#include <QPointer>

#include "ui/chat/ChatInput.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/IMTextView.h"

class GroupIMViewController;

class GroupInputBridge : public IMTextViewDelegate,
                         public IMTextViewEditDelegate,
                         public SendMsgButtonDelegate,
                         public ChatInput {
 public:
  using Command = IMTextViewEditDelegate::Command;
  explicit GroupInputBridge(GroupIMViewController& view) : view_(view) {}

  // IMTextViewDelegate, IMTextViewEditDelegate
  bool imTextViewCanPaste(IMTextView* textView) override;
  QObject* imTextViewDelegateObject() override;
  bool textViewDoCommand(IMTextView* textView, Command command, const QKeyEvent& event) override;
  bool textViewShouldChangeText(IMTextView* textView, int position, int length, const QString& replacement) override;
  QObject* imTextViewEditDelegateObject() override;
  // SendMsgButtonDelegate
  void sendMsgButtonMouseIN(SendMsgButton* button) override;
  void sendMsgButtonMouseOut(SendMsgButton* button) override;
  void sendMsgButtonMouseDrag(SendMsgButton* button, double dragOffset) override;
  void sendMsgButtonMouseUp(SendMsgButton* button) override;
  QObject* sendMsgButtonDelegateObject() override;

  using ChatInput::beginTextSend;
  using ChatInput::chatInputCommand;
  using ChatInput::chatInputShouldChange;

 protected:
  // ChatInput
  QPlainTextEdit* chatInputView() const override;
  void chatInputSend() override;
  void chatInputEditLastMessage() override;
  std::optional<bool> chatInputOwnCommand(Command command, const QKeyEvent& event) override;
  void chatInputTextWasCut(const QString& text) override;
  void chatInputSentTextStored(const QString& rest) override;
  bool chatInputCalculator(const QString& text) override;
  bool stickerSuggestionsShown() const override;
  bool stickerSuggestionSelectMode() const override;
  void setStickerSuggestionSelectMode(bool on) override;
  int stickerSuggestionCount() const override;
  int stickerSuggestionIndex() const override;
  void setStickerSuggestionIndex(int index) override;
  int stickerSuggestionsPerRow() override;
  void pickStickerSuggestion(int index) override;

 private:
  GroupIMViewController& view_;
};
