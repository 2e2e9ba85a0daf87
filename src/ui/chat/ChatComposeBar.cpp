/*
 * Turns the reports of the input text view and the send button into calls on the view's
 * ConversationSource, and keeps the results in the ChatComposeState it shares with the view. A
 * change the user makes runs from textChanged through textDidChange to a measurement, which
 * updateTextContentViewLayout turns into the input area's height and a relayout. The bar's own
 * replacements raise replacingInputText_ and skip that path, so their callers measure by hand. The
 * source is looked up at each use and may be null; the kind's part of a step is then left out.
 */
#include "ui/chat/ChatComposeBar.h"
#include "ui/chat/ChatCalculator.h"
#include "ui/chat/IMTableView.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QPointer>

#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ConversationSource.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/MiscUtilPasteboard.h"

namespace chatcompose {

void withSocketServicer(std::function<void(BVSocketServicer&)> send) {
  // Read before the hop, so the work keeps the account signed in at the time of the call even if
  // another one signs in before the queue runs it.
  const QString account = LoginManager::instance().loginAccountName();
  platform::DispatchQueue::global()->async([account, send = std::move(send)] {
    const auto servicer =
        std::dynamic_pointer_cast<BVSocketServicer>(DNMRIMSystem::defaultIMSystem().getSocketServicer(account));
    if (servicer) send(*servicer);
  });
}

namespace {

// Built at first use, so a registration during static initialisation finds it ready. Setting and
// reading go to this one object, so a reference taken from suggestStrip sees a later registration.
SuggestStrip& registeredStrip() {
  static SuggestStrip strip;
  return strip;
}

}  // namespace

void setSuggestStrip(SuggestStrip strip) {
  registeredStrip() = std::move(strip);
}

const SuggestStrip& suggestStrip() {
  return registeredStrip();
}

}  // namespace chatcompose

ChatComposeBar::ChatComposeBar(BaseMessageViewController& view, ChatComposeState& state) : view_(view), state_(state) {}

// The observer callbacks capture this, so they have to be gone before the bar is.
ChatComposeBar::~ChatComposeBar() {
  removeStickerObserver();
}

ConversationSource* ChatComposeBar::source() const {
  return view_.source();
}

// Each half has its own flag because the two widgets may be made at different times. Without the
// flags a repeated call would connect textChanged twice and run textDidChange twice per change.
// The view is the context of the connections, so they end with it.
void ChatComposeBar::install() {
  if (IMTextView* input = state_.textView; input && !textInstalled_) {
    textInstalled_ = true;
    input->setObjectName(QStringLiteral("inputTextView"));
    input->setImTextViewDelegate(this);
    input->setEditDelegate(this);
    QObject::connect(input, &QPlainTextEdit::textChanged, &view_, [this] {
      if (!replacingInputText_) textDidChange();
    });
    // Not held back by replacingInputText_: a caret move caused by the bar's own replacement still
    // reaches the kind.
    QObject::connect(input, &QPlainTextEdit::cursorPositionChanged, &view_, [this] {
      if (ConversationSource* kind = source()) kind->composeSelectionChanged();
    });
  }
  if (SendMsgButton* button = state_.dragSendMsgButton; button && !buttonInstalled_) {
    buttonInstalled_ = true;
    button->setDelegate(this);
  }
}

// ---- The text ----

QString ChatComposeBar::inputText() const {
  return state_.textView ? state_.textView->toPlainText() : QString();
}

// textChanged is emitted while replaceWholeText runs, so the flag has to be up around it; the flag
// also lets the edit through textViewShouldChangeText unchecked. Nothing is measured here, the
// callers do that.
void ChatComposeBar::replaceInputText(const QString& text) {
  if (!state_.textView) return;
  replacingInputText_ = true;
  chatinput::replaceWholeText(state_.textView, text);
  replacingInputText_ = false;
}

void ChatComposeBar::textDidChange() {
  remeasure();
  ConversationSource* kind = source();
  if (!kind) return;
  kind->composeTyped();
  if (!kind->composeKeepsDraft()) return;
  // Seconds with a fraction: 2500 ms becomes 2.5. An emptied input clears the time, and in both
  // cases the idle check is armed again below.
  state_.lastTextChangeDate =
      inputText().isEmpty() ? std::nullopt : std::optional<double>(QDateTime::currentMSecsSinceEpoch() / 1000.0);
  state_.alreadyCheckIdle = false;
}

double ChatComposeBar::inputTextHeight(const QString& text) const {
  return chatinput::inputTextHeight(state_.textView, text);
}

void ChatComposeBar::remeasure() {
  if (!state_.textView) return;
  view_.updateTextContentViewLayout(inputTextHeight(inputText()));
}

// As typed, setPlainText emits textChanged and so runs textDidChange, which notes the time of
// change where the kind keeps drafts. Otherwise replaceInputText keeps that quiet, and the
// measurement at the end is the only one.
void ChatComposeBar::restoreDraft(const QString& draft, bool asTyped) {
  if (!state_.textView) return;
  if (asTyped)
    state_.textView->setPlainText(draft);
  else
    replaceInputText(draft);
  remeasure();
}

void BaseMessageViewController::updateTextContentViewLayout(double height) {
  ChatComposeBar* bar = composeBar();
  ConversationSource* kind = source();
  if (!bar || !kind) return;
  // A list showing its newest row keeps showing it above an input that grows.
  IMTableView& table = kind->pageTable();
  // Asked before the new height is laid out: a taller input leaves the list less room, after which
  // the newest row may no longer count as showing.
  const bool atBottom = table.isAtBottom();
  bar->state().textContentViewHeightConstraint =
      kind->composeInputAreaHeight(height).value_or(chatinput::inputAreaHeight(height));
  kind->composeRelayout();
  if (atBottom) table.scrollToEndOfDocument();
  kind->composeInputAreaMoved();
  updateGoDownButton();
}

// ---- Sending a text ----

void ChatComposeBar::setCustomStyleFont(const std::optional<QFont>& font) {
  // Choosing a font does not measure the input, so sendMsgButtonMouseDrag does that itself;
  // dropping the font measures here.
  customStyleFont_ = font;
  IMTextView* input = state_.textView;
  if (!input) return;
  if (font) {
    input->setFont(*font);
    return;
  }
  input->setFont(DefaultStyle::systemFont(chatinput::kNormalStyleFontSize));
  remeasure();
}

std::optional<QJsonObject> ChatComposeBar::takeCustomStyle() {
  if (!customStyleFont_) return std::nullopt;
  // Built before the reset below clears customStyleFont_; a second call then finds no font and
  // answers nullopt.
  const QJsonObject style = chatinput::customStyleInfo(*customStyleFont_);
  setCustomStyleFont(std::nullopt);
  return style;
}

std::function<void(bool)> ChatComposeBar::beginTextSend(const QString& text) {
  return ChatInput::beginTextSend(&view_, text);
}

void ChatComposeBar::sentTextStored(const QString& rest) {
  replaceInputText(rest);
  if (!source()) return;
  // The silent replacement above ran no textDidChange, so the height and the draft are brought up
  // to date here. An empty rest takes one line's height without being measured.
  view_.updateTextContentViewLayout(rest.isEmpty() ? chatinput::kTextLineHeight : inputTextHeight(rest));
  view_.storeInputText();
}

void ChatComposeBar::chatInputSentTextStored(const QString& rest) {
  sentTextStored(rest);
}

// ---- Sticker suggestions ----

void ChatComposeBar::showStickerSuggestions(const QList<imrowitems::RowSticker>& stickers) {
  state_.stickerRecommendArr = stickers;
  if (stickers.isEmpty())
    setStickerRecommendSelectMode(false);
  else
    setStickerRecommendIndex(0);
}

void ChatComposeBar::prepareStickerSuggestions() {
  if (const auto& prepare = chatcompose::suggestStrip().prepare) prepare(view_);
}

void ChatComposeBar::suggestStickers() {
  if (const auto& search = chatcompose::suggestStrip().search) search(view_, inputText());
}

bool ChatComposeBar::hideStickerSuggestions() {
  const auto& hide = chatcompose::suggestStrip().hide;
  return hide && hide(view_);
}

void ChatComposeBar::sendSuggestedSticker(const std::optional<imrowitems::RowSticker>& sticker) {
  const chatcompose::SuggestStrip& strip = chatcompose::suggestStrip();
  if (sticker) {
    if (ConversationSource* kind = source()) kind->composeSendSticker(*sticker);
    if (strip.noteUsed) strip.noteUsed(*sticker);
  }
  if (strip.hide) strip.hide(view_);
  // The search forgets the text, so the same word typed again is searched again.
  if (strip.search) strip.search(view_, QString());
  view_.finishSendMessage();
}

// Stores the index unchecked; pickStickerSuggestion checks the range when a suggestion is picked.
void ChatComposeBar::setStickerRecommendIndex(int index) {
  state_.stickerRecommendIndex = index;
  if (const auto& show = chatcompose::suggestStrip().showHighlight) show(view_);
}

// Switching on redraws through setStickerRecommendIndex; switching off has to ask for the redraw
// itself and leaves the index as it was.
void ChatComposeBar::setStickerRecommendSelectMode(bool on) {
  state_.stickerRecommendSelectMode = on;
  if (on)
    setStickerRecommendIndex(0);
  else if (const auto& show = chatcompose::suggestStrip().showHighlight)
    show(view_);
}

int ChatComposeBar::stickerSuggestionsPerRow() {
  const auto& perRow = chatcompose::suggestStrip().perRow;
  return perRow ? perRow(view_) : 0;
}

void ChatComposeBar::pickStickerSuggestion(int index) {
  if (index < 0 || index >= state_.stickerRecommendArr.size()) return;
  // The argument becomes a temporary optional with its own copy, so the sticker outlasts a change
  // to the list while the strip hides.
  sendSuggestedSticker(state_.stickerRecommendArr.at(index));
}

// ---- The sticker button's mark ----

void ChatComposeBar::addStickerObserver() {
  // Drops the earlier tokens first, so a repeated call does not leave two observers per
  // notification.
  removeStickerObserver();
  auto& center = platform::NotificationCenter::defaultCenter();
  QPointer<BaseMessageViewController> alive(&view_);
  stickerTokens_ << center.addObserver(foundation::kShowStickerSelectorNotification, {},
                                       platform::DispatchQueue::main(), [this, alive](const platform::Notification&) {
                                         if (alive) onStickerSelectorShow();
                                       });
  stickerTokens_ << center.addObserver(foundation::kHideStickerSelectorNotification, {},
                                       platform::DispatchQueue::main(), [this, alive](const platform::Notification&) {
                                         if (alive) onStickerSelectorHide();
                                       });
}

void ChatComposeBar::removeStickerObserver() {
  auto& center = platform::NotificationCenter::defaultCenter();
  // The exchange empties the list as it is read, so a second call, such as the destructor's after
  // an explicit removal, removes nothing twice.
  for (const auto token : std::exchange(stickerTokens_, {})) center.removeObserver(token);
}

void ChatComposeBar::onStickerSelectorShow() {
  if (state_.stickerButton) state_.stickerButton->setSelected(true);
}

void ChatComposeBar::onStickerSelectorHide() {
  if (state_.stickerButton) state_.stickerButton->setSelected(false);
}

// ---- The text view's reports ----

bool ChatComposeBar::imTextViewCanPaste(IMTextView* textView) {
  ConversationSource* kind = source();
  if (!kind || textView != state_.textView) return true;
  // A copied file or picture is offered to the kind first; text goes in as typed.
  const QMimeData* pasteboard = QApplication::clipboard()->mimeData();
  const QUrl fileURL = MiscUtilPasteboard::getFileURLFromePasteboard(pasteboard);
  // A kind that took the file answers true, which is turned into false so that the text view does
  // not paste it as well. A declined file goes to the normal paste, and a picture on the same
  // clipboard is not offered.
  if (!fileURL.isEmpty()) return !kind->composePasteFile(fileURL);
  const QImage image = MiscUtilPasteboard::getImageFromePasteboard(pasteboard);
  if (!image.isNull()) return !kind->composePasteImage(image);
  return true;
}

QObject* ChatComposeBar::imTextViewDelegateObject() {
  return &view_;
}

QObject* ChatComposeBar::imTextViewEditDelegateObject() {
  return &view_;
}

bool ChatComposeBar::textViewDoCommand(IMTextView* textView, Command command, const QKeyEvent& event) {
  if (textView != state_.textView) return false;
  return chatInputCommand(command, event);
}

bool ChatComposeBar::textViewShouldChangeText(IMTextView* textView, int position, int length,
                                              const QString& replacement) {
  if (textView != state_.textView || replacingInputText_) return true;
  ConversationSource* kind = source();
  if (!kind || !kind->composeChecksEdits()) return true;
  return chatInputShouldChange(position, length, replacement);
}

// ---- The send button ----

QObject* ChatComposeBar::sendMsgButtonDelegateObject() {
  return &view_;
}

void ChatComposeBar::sendMsgButtonMouseIN(SendMsgButton* button) {
  if (button != state_.dragSendMsgButton) return;
  state_.dragSendMsgButtonHeightConstraint = SendMsgButton::getMaxHeight();
  if (ConversationSource* kind = source()) kind->composeRelayout();
}

void ChatComposeBar::sendMsgButtonMouseOut(SendMsgButton* button) {
  if (button != state_.dragSendMsgButton) return;
  state_.dragSendMsgButtonHeightConstraint = SendMsgButton::getSmallHeight();
  if (ConversationSource* kind = source()) kind->composeRelayout();
}

void ChatComposeBar::sendMsgButtonMouseDrag(SendMsgButton* /*button*/, double dragOffset) {
  const int size = chatinput::customFontSizeForDragOffset(dragOffset);
  // Offsets that give the size already showing change nothing, which spares a font change and a
  // measurement for each small pointer move.
  if (!state_.textView || chatinput::pointSizeOf(state_.textView->font()) == size) return;
  setCustomStyleFont(DefaultStyle::systemFont(size));
  remeasure();
}

void ChatComposeBar::sendMsgButtonMouseUp(SendMsgButton* button) {
  ConversationSource* kind = source();
  // Sent before the font is reset below, so a send that calls takeCustomStyle here still finds the
  // chosen size. A release that sends nothing drops the size too.
  if (button == state_.dragSendMsgButton && kind && kind->composeSendsOnRelease(inputText())) kind->composeSend();
  setCustomStyleFont(std::nullopt);
}

// ---- ChatInput ----

QPlainTextEdit* ChatComposeBar::chatInputView() const {
  return state_.textView;
}

void ChatComposeBar::chatInputSend() {
  if (ConversationSource* kind = source()) kind->composeSend();
}

void ChatComposeBar::chatInputEditLastMessage() {
  if (ConversationSource* kind = source()) kind->composeEditLastMessage();
}

std::optional<bool> ChatComposeBar::chatInputOwnCommand(Command command, const QKeyEvent& event) {
  ConversationSource* kind = source();
  return kind ? kind->composeOwnCommand(command, event) : std::nullopt;
}

void ChatComposeBar::chatInputTextWasCut(const QString& text) {
  // The replacement is silent, so textDidChange is called by hand and the shortened text is
  // measured and reported like a typed change.
  replaceInputText(text);
  textDidChange();
}

bool ChatComposeBar::chatInputCalculator(const QString& text) {
  // Asked only where the kind checks edits.
  return chatcalculator::checkCaculator(text, state_.textView);
}
