#pragma once
// The one compose bar of every chat view (one-to-one, group, broadcast list): the input text
// view's and the send button's answers, the keys and edit rules every input shares (ChatInput),
// the text size a drag of the send button chooses, the sticker suggestions' highlight, the
// input's height and the start and end of a text's send. What differs per kind of conversation
// (its send path, its own keys, typing notices, drafts, the input area's height rule) is asked of
// the view's conversation source. The bar owns the view's one sticker and GIF window; the source
// sends what is chosen there. Owned by the view; GUI thread only.
#include <QFont>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "core/foundation/Log.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatInput.h"
#include "ui/chat/ChatRowItems.h"
#include "ui/chat/ChatStickerWindow.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/IMTextView.h"

class BaseMessageViewController;
class BoardCursorButton;
class BVSocketServicer;
class ConversationSource;
class CustomTittleWindowController;
class QWidget;
namespace chatschedule {
class ChatScheduleMode;
}

namespace chatcompose {

// Hands the signed-in account's socket servicer to `send` off the GUI thread (the servicer
// registry may be busy starting servicers); nothing without one. For typing notices.
void withSocketServicer(std::function<void(BVSocketServicer&)> send);

// The sticker-suggestion strip over every chat view's input, the sticker work's (ui/stickers):
// registered once at start on the GUI thread for all kinds of chat view. Each member gets the
// view; unset, nothing is suggested and a pick only finishes the input.
struct SuggestStrip {
  // The view's strip, made on first need where the kind's source places it
  // (ConversationSource::composeSuggestionToolbar and the bars over the input).
  std::function<void(BaseMessageViewController&)> prepare;
  // The whole input text searched; the answer comes back to ChatComposeBar::showStickerSuggestions.
  std::function<void(BaseMessageViewController&, const QString& text)> search;
  // How many stickers a row of the strip holds (0: no strip).
  std::function<int(BaseMessageViewController&)> perRow;
  // The bar's highlight shown (only in the keys' select mode).
  std::function<void(BaseMessageViewController&)> showHighlight;
  // The strip empties; whether it was shown.
  std::function<bool(BaseMessageViewController&)> hide;
  // A sticker sent from the strip moves to the front of the sticker history.
  std::function<void(const imrowitems::RowSticker&)> noteUsed;
};
void setSuggestStrip(SuggestStrip strip);
const SuggestStrip& suggestStrip();

}  // namespace chatcompose

// What the compose bar keeps in the view, under the names the view's other parts use.
struct ChatComposeState {
  // The input text view and the send button (null until the view makes them).
  IMTextView* textView = nullptr;
  SendMsgButton* dragSendMsgButton = nullptr;
  // The tool strip's sticker button (null until made).
  BoardCursorButton* stickerButton = nullptr;
  // The send button's track height: small at rest, tall while the pointer is over it.
  double dragSendMsgButtonHeightConstraint = 36;
  // The sticker suggestions the arrows move through (the strip fills them; height > 0: shown).
  QList<imrowitems::RowSticker> stickerRecommendArr;
  int stickerRecommendIndex = 0;
  bool stickerRecommendSelectMode = false;
  double stickerRecommendCollectionHeight = 0;
  // Drafts: the local clock's time of the last change leaving the input non-empty, in seconds
  // since 1970 (none: empty input), and whether the idle save has looked at it.
  std::optional<double> lastTextChangeDate;
  bool alreadyCheckIdle = false;
  // The input area's height (the view's layout places the area with it).
  double textContentViewHeightConstraint = chatinput::kTextLineHeight + chatinput::kTextContentMargin;
};

class ChatComposeBar : public IMTextViewDelegate,
                       public IMTextViewEditDelegate,
                       public SendMsgButtonDelegate,
                       public ChatInput {
 public:
  using Command = IMTextViewEditDelegate::Command;
  ChatComposeBar(BaseMessageViewController& view, ChatComposeState& state);
  ~ChatComposeBar() override;

  // Each of the text view and the send button, once made: its reports come here, and the text's
  // changes and caret moves follow (the bar's own replacements are not the user's typing). Again
  // after a later one is made takes only that one.
  void install();
  ChatComposeState& state() { return state_; }

  // ---- The text ----
  QString inputText() const;
  // Replaces the whole text as one edit; what follows the user's typing does not run.
  void replaceInputText(const QString& text);
  // After each change the user made: the height follows, the kind hears of it, the draft's
  // idle save is armed.
  void textDidChange();
  // The height the text takes in the input at its width and font, and the input measured again.
  double inputTextHeight(const QString& text) const;
  void remeasure();
  // A stored draft comes into the input and is measured; as typed, its change is followed like
  // the user's.
  void restoreDraft(const QString& draft, bool asTyped);

  // ---- Sending a text ----
  // The input's font for the next message (none: the normal 14-point font); choosing one gives
  // the input that font, none gives it the normal font and measures it again.
  const std::optional<QFont>& customStyleFont() const { return customStyleFont_; }
  void setCustomStyleFont(const std::optional<QFont>& font);
  // The style a text sent now carries, {"parse_mode": "CUSTOM_STYLE", ...} when a size was
  // chosen; the size is dropped then (the next message has the normal size again).
  std::optional<QJsonObject> takeCustomStyle();
  // A new text is on its way: the handler, for the sending manager, empties the input of the
  // sent text once its row is stored (while the view lives); a second send meanwhile is refused.
  std::function<void(bool stored)> beginTextSend(const QString& text);
  using ChatInput::textSendPending;
  // The input keeps `rest` (empty after an edit's send), one line high without it; the draft
  // follows.
  void sentTextStored(const QString& rest);

  // ---- Sticker suggestions ----
  // The strip made now (a view that places it from its load).
  void prepareStickerSuggestions();
  // The whole input text searched again (the text changed or the caret moved).
  void suggestStickers();
  // Esc: a shown strip hides (true); else nothing (false).
  bool hideStickerSuggestions();
  // A suggestion picked by a click or the keys goes as a sticker chosen in the sticker window
  // does (ConversationSource::composeSendSticker) and moves to the front of the history; in every
  // case the strip hides and forgets the text, and the input finishes.
  void sendSuggestedSticker(const std::optional<imrowitems::RowSticker>& sticker);
  // The strip's new list (the strip keeps its height, mirrored in the state): a list puts the
  // index on the first (select mode stays as it was), none ends select mode.
  void showStickerSuggestions(const QList<imrowitems::RowSticker>& stickers);
  void setStickerRecommendIndex(int index);
  // On: the highlight goes to the first suggestion; off: it goes.
  void setStickerRecommendSelectMode(bool on);

  // ---- The sticker window ----
  // The view's one sticker and GIF window, made on first need: placed as the kind's frame plan
  // says; a sticker or GIF chosen there goes to the kind (ConversationSource::composeSendSticker,
  // composeSendGIF).
  ChatStickerWindow& stickerWindow();
  // The sticker button, its hot key and a tap on a sticker of a downloaded set: within the kind's
  // send rule (a group's speaking limit), the window opens with the picker and the kind hears of
  // it. false when nothing opened.
  bool onStickerButton();
  // The window closes, when it is up.
  void closeStickerWindow();

  // ---- Schedule mode ----
  // The kind's schedule mode (ui/chat/ChatScheduleMode.h), kept here once ChatScheduleMode::of
  // made it with the kind's parts (a child of the view); null before, and for a kind without one.
  chatschedule::ChatScheduleMode* scheduleMode() const;
  void keepScheduleMode(chatschedule::ChatScheduleMode* mode);

  // ---- The sticker button's mark ----
  // Every chat view's sticker button shows whether a sticker picker is open, as the pickers
  // announce it (observed from the view's load to its release).
  void addStickerObserver();
  void removeStickerObserver();
  void onStickerSelectorShow();
  void onStickerSelectorHide();

  // ---- IMTextViewDelegate, IMTextViewEditDelegate ----
  bool imTextViewCanPaste(IMTextView* textView) override;
  QObject* imTextViewDelegateObject() override;
  bool textViewDoCommand(IMTextView* textView, Command command, const QKeyEvent& event) override;
  bool textViewShouldChangeText(IMTextView* textView, int position, int length, const QString& replacement) override;
  QObject* imTextViewEditDelegateObject() override;
  // ---- SendMsgButtonDelegate: the track grows under the pointer, a drag chooses the size, a
  // release sends in it ----
  void sendMsgButtonMouseIN(SendMsgButton* button) override;
  void sendMsgButtonMouseOut(SendMsgButton* button) override;
  void sendMsgButtonMouseDrag(SendMsgButton* button, double dragOffset) override;
  void sendMsgButtonMouseUp(SendMsgButton* button) override;
  QObject* sendMsgButtonDelegateObject() override;

 protected:
  // ---- ChatInput ----
  QPlainTextEdit* chatInputView() const override;
  void chatInputSend() override;
  void chatInputEditLastMessage() override;
  std::optional<bool> chatInputOwnCommand(Command command, const QKeyEvent& event) override;
  void chatInputTextWasCut(const QString& text) override;
  void chatInputSentTextStored(const QString& rest) override;
  bool chatInputCalculator(const QString& text) override;
  bool stickerSuggestionsShown() const override { return state_.stickerRecommendCollectionHeight > 0; }
  bool stickerSuggestionSelectMode() const override { return state_.stickerRecommendSelectMode; }
  void setStickerSuggestionSelectMode(bool on) override { setStickerRecommendSelectMode(on); }
  int stickerSuggestionCount() const override { return static_cast<int>(state_.stickerRecommendArr.size()); }
  int stickerSuggestionIndex() const override { return state_.stickerRecommendIndex; }
  void setStickerSuggestionIndex(int index) override { setStickerRecommendIndex(index); }
  int stickerSuggestionsPerRow() override;
  void pickStickerSuggestion(int index) override;

 private:
  ConversationSource* source() const;
  void placeStickerWindow(CustomTittleWindowController& window);

  BaseMessageViewController& view_;
  ChatComposeState& state_;
  std::optional<QFont> customStyleFont_;
  bool replacingInputText_ = false;
  QList<platform::NotificationCenter::ObserverToken> stickerTokens_;
  bool textInstalled_ = false;
  bool buttonInstalled_ = false;
  std::unique_ptr<ChatStickerWindow> stickerWindow_;
  QPointer<QObject> scheduleMode_;
};
