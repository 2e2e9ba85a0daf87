#pragma once
// What the input of every chat view does the same way: the keys the text view hands over (the
// sticker suggestions' arrows, Return by "EnterToSend", Ctrl+Return, Up on an empty input), the
// length limit and the calculator on "=", the input area's height rule, the text size a drag of
// the send button chooses and the style sent with it, the quote bar's text and place, and the
// screen capture's "more" menu. A view derives from ChatInput and answers its hooks for what
// differs (how it sends, edits its last message, offers its own keys first). GUI thread only.
#include <QFileDialog>
#include <QFont>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "ui/foundation/IMTextView.h"
#include "ui/foundation/TextLimit.h"

class BaseMessageViewController;
class CustomTittleWindowController;
class MessageProtocol;
class QKeyEvent;

namespace chatinput {

// At most this many UTF-16 units; longer texts are cut at a character boundary.
inline constexpr int kInputTextLimit = foundation::kMessageTextLimit;
// The input's text size when no custom size is chosen.
inline constexpr int kNormalStyleFontSize = 14;
// The sizes a drag of the send button chooses.
inline constexpr int kSmallestCustomFontSize = 10;
inline constexpr int kLargestCustomFontSize = 60;
// The input area: the text's height (at least one 18-point line) plus 26, at most 296.
inline constexpr double kTextLineHeight = 18;
inline constexpr double kTextContentMargin = 26;
inline constexpr double kTextContentMaxHeight = 296;

using foundation::cutAtCharacterBoundary;
// The input area's height for a text height.
double inputAreaHeight(double textHeight);
// The height a text takes in the input at the width the view wraps it at and in its font.
double inputTextHeight(const QPlainTextEdit* view, const QString& text);
// Replaces the whole text as one edit, the caret at its end.
void replaceWholeText(QPlainTextEdit* view, const QString& text);
// The text size a drag offset (0..1) chooses: 10 at the bottom, 60 at the top, 12 to 58 between.
int customFontSizeForDragOffset(double offset);
// The text size a font stands for, in points (fonts here are sized in pixels, one per point).
double pointSizeOf(const QFont& font);
// {"parse_mode": "CUSTOM_STYLE", "CUSTOM_STYLE_FONTSIZE": size} of a message in that font.
QJsonObject customStyleInfo(const QFont& font);
// Whether a replacement is the calculator's sign ("=" or the full-width one).
bool isCalculatorSign(const QString& replacement);
// The text the quote bar shows for a record: every line break a blank, or the localized
// "msg_message_decode_fail" for a message not decrypted.
QString oneLineText(const QString& text);
QString quoteBarSubText(const MessageProtocol& record);
// The bar's title: the localized "Editing" while the user edits a message of their own (the
// sender's name would say nothing), the sender's name while quoting.
QString quoteBarTitle(bool editing, const QString& senderName);
// The quote bar's frame: just above the input bar, as wide as the chat beside the posts list.
QRect selectMessageViewFrame(int viewWidth, int postListWidth, int inputTop);
// The capture button's "more" menu at the pointer: one checkable item, "Hide the window during
// screenshot.", that flips the view's preference.
void showCaptureMoreMenu(BaseMessageViewController& view);
// The file panel of the input bar: several files, its button "btn_send", not modal; opened in the
// folder of the last files sent (else the home folder); the chosen files go to `chosen`. A panel
// still open is raised instead.
void openFilePanel(QWidget* owner, QPointer<QFileDialog>& panel, std::function<void(const QList<QUrl>&)> chosen);
// The sticker picker's window (untitled, sized for its 441 x 440 page), and its placing: its
// lower-left corner `offset` right of and above the chat window's (the screen's without one).
inline constexpr int kStickerPageWidth = 441;
inline constexpr int kStickerPageHeight = 440;
CustomTittleWindowController* makeStickerWindow(QWidget* owner, QWidget* page);
void placeStickerWindow(const QWidget* host, CustomTittleWindowController* picker, int offset);
// A window following the sticker button keeps this far inside the chat view's right edge.
inline constexpr int kStickerPickerMargin = 16;
// Its x in the chat view: at the sticker button's x, moved left as far as needed to keep it
// kStickerPickerMargin inside the view's width.
int stickerPickerX(int buttonX, int pageWidth, int viewWidth);

}  // namespace chatinput

class ChatInput {
 public:
  using Command = IMTextViewEditDelegate::Command;
  virtual ~ChatInput() = default;

  // The key table: the view's own keys first (chatInputOwnCommand), then the suggestions'
  // arrows and Return while they are being chosen from, then Return and Ctrl+Return by
  // "EnterToSend" and Up on an empty input. true when handled.
  bool chatInputCommand(Command command, const QKeyEvent& event);
  // The edit rule: an edit making the text longer than the limit is refused and the input is set
  // to the cut text; the calculator's sign goes to the calculator, whose evaluation refuses it.
  bool chatInputShouldChange(int position, int length, const QString& replacement);
  // A line break at the caret, passing the edit rule as typed text does.
  void chatInputInsertNewline();
  // A new text is on its way to its row: until the row is stored the input keeps the text (and
  // so the room its draft), and another send meanwhile sends nothing.
  bool textSendPending() const { return pendingText_.has_value(); }

 protected:
  // The input text view.
  virtual QPlainTextEdit* chatInputView() const = 0;
  // The send action.
  virtual void chatInputSend() = 0;
  // Up on an empty input: the user's last own message is opened for editing.
  virtual void chatInputEditLastMessage() = 0;
  // Keys the view decides before the table; nullopt leaves the key to the table.
  virtual std::optional<bool> chatInputOwnCommand(Command /*command*/, const QKeyEvent& /*event*/) {
    return std::nullopt;
  }
  // The input was set to the cut text: its height and typing follow as after typing.
  virtual void chatInputTextWasCut(const QString& text) = 0;
  // Starts the send of `text`; the handler, for the sending manager, takes its outcome to the GUI
  // thread while `owner` lives: once the row is stored, the input loses the sent text.
  std::function<void(bool stored)> beginTextSend(QObject* owner, const QString& text);
  // The sent text's row is stored and the input holds `rest`: what was typed after the sent text
  // (empty when nothing was). Not called when the input was changed otherwise meanwhile.
  virtual void chatInputSentTextStored(const QString& /*rest*/) {}
  // The calculator on the would-be text; true when it evaluated (the sign is then refused).
  virtual bool chatInputCalculator(const QString& text) = 0;
  // Sticker suggestions: shown (the strip's height above 0), being chosen from with the arrows,
  // how many, the highlighted one, per row, and picking the highlighted one.
  virtual bool stickerSuggestionsShown() const = 0;
  virtual bool stickerSuggestionSelectMode() const = 0;
  virtual void setStickerSuggestionSelectMode(bool on) = 0;
  virtual int stickerSuggestionCount() const = 0;
  virtual int stickerSuggestionIndex() const = 0;
  virtual void setStickerSuggestionIndex(int index) = 0;
  virtual int stickerSuggestionsPerRow() = 0;
  virtual void pickStickerSuggestion(int index) = 0;

 private:
  bool stickerSuggestionCommand(Command command, const QKeyEvent& event);
  void textSendDone(bool stored, const QString& sent);
  std::optional<QString> pendingText_;
};
