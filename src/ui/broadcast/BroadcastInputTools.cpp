// The broadcast chat view's input: its delegates, the keys (those every chat input shares), the
// input's height, the send button's drag for the text size, Esc, and the GIF and contact-card
// sends.
#include "ui/broadcast/BroadcastInputTools.h"

#include <QKeyEvent>
#include <QTextCursor>

#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastSend.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/ShortcutKeyUtil.h"

namespace {

// Clicks on the view behind the open sticker picker.
class ReleaseFilter : public QObject {
 public:
  ReleaseFilter(QWidget* watched, std::function<void()> released) : QObject(watched), released_(std::move(released)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) {
      released_();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> released_;
};

}  // namespace

BroadcastInputTools::BroadcastInputTools(BroadcastIMViewController& view) : view_(view) {}

BroadcastInputTools::~BroadcastInputTools() = default;

void BroadcastInputTools::install() {
  if (installed_) return;
  installed_ = true;
  if (IMTextView* input = view_.textView) {
    input->setObjectName(QStringLiteral("inputTextView"));
    input->setImTextViewDelegate(this);
    input->setEditDelegate(this);
    QObject::connect(input, &QPlainTextEdit::textChanged, &view_, [this] { textDidChange(); });
    // Typing moves the caret too: every move hands the whole text to the suggestions.
    QObject::connect(input, &QPlainTextEdit::cursorPositionChanged, &view_, [this] {
      if (view_.textView) updateTextToStickerSuggest(view_.textView->toPlainText());
    });
  }
  if (view_.dragSendMsgButton) view_.dragSendMsgButton->setDelegate(this);
  if (view_.contactInfoButton)
    QObject::connect(view_.contactInfoButton, &CursorButton::clicked, &view_, [this] { onContactInfoButton(); });
  if (view_.stickerBackView) new ReleaseFilter(view_.stickerBackView, [this] { userClickStickerBGView(); });
}

// ---- The input's height ----

double BroadcastInputTools::inputAreaHeight(double textHeight) {
  return std::min(std::max(textHeight, kTextLineHeight) + kTextContentMargin, kTextContentMaxHeight);
}

void BroadcastInputTools::updateTextContentViewLayout(double textHeight) {
  view_.textContentViewHeightConstraint = inputAreaHeight(textHeight);
  view_.layoutViews();
  view_.updateGoDownButton();
}

void BroadcastInputTools::textDidChange() {
  if (view_.textView)
    updateTextContentViewLayout(chatinput::inputTextHeight(view_.textView, view_.textView->toPlainText()));
}

// ---- Keys ----

QObject* BroadcastInputTools::imTextViewDelegateObject() {
  return &view_;
}

QObject* BroadcastInputTools::imTextViewEditDelegateObject() {
  return &view_;
}

bool BroadcastInputTools::textViewDoCommand(IMTextView* textView, Command command, const QKeyEvent& event) {
  if (textView != view_.textView) return false;
  return chatInputCommand(command, event);
}

QPlainTextEdit* BroadcastInputTools::chatInputView() const {
  return view_.textView;
}

void BroadcastInputTools::chatInputSend() {
  view_.sending().didPressSendButton();
}

std::optional<bool> BroadcastInputTools::chatInputOwnCommand(Command command, const QKeyEvent& event) {
  // This input has no length limit: Return's line break goes in as typed, never through a cut.
  if (command != Command::InsertNewline || InAppSettingManager::getEnterToSend()) return std::nullopt;
  if (ShortcutKeyUtil::isPressingShift(&event) || ShortcutKeyUtil::isPressingCommand(&event)) return std::nullopt;
  if (stickerRecommendSelectMode_ && stickerSuggestionsShown()) return std::nullopt;
  if (!view_.textView) return std::nullopt;
  QTextCursor cursor = view_.textView->textCursor();
  cursor.insertText(QStringLiteral("\n"));
  view_.textView->setTextCursor(cursor);
  return true;
}

void BroadcastInputTools::chatInputTextWasCut(const QString& text) {
  chatinput::replaceWholeText(view_.textView, text);
}

// ---- The send button ----

QObject* BroadcastInputTools::sendMsgButtonDelegateObject() {
  return &view_;
}

void BroadcastInputTools::sendMsgButtonMouseIN(SendMsgButton* button) {
  if (button != view_.dragSendMsgButton) return;
  view_.dragSendMsgButtonHeightConstraint = SendMsgButton::getMaxHeight();
  view_.layoutViews();
}

void BroadcastInputTools::sendMsgButtonMouseOut(SendMsgButton* button) {
  if (button != view_.dragSendMsgButton) return;
  view_.dragSendMsgButtonHeightConstraint = SendMsgButton::getSmallHeight();
  view_.layoutViews();
}

void BroadcastInputTools::sendMsgButtonMouseDrag(SendMsgButton* /*button*/, double dragOffset) {
  IMTextView* input = view_.textView;
  const int size = chatinput::customFontSizeForDragOffset(dragOffset);
  if (!input || chatinput::pointSizeOf(input->font()) == size) return;
  view_.sending().setCustomStyleFont(DefaultStyle::systemFont(size));
  updateTextContentViewLayout(chatinput::inputTextHeight(input, input->toPlainText()));
}

void BroadcastInputTools::sendMsgButtonMouseUp(SendMsgButton* button) {
  if (button == view_.dragSendMsgButton && view_.textView && !view_.textView->toPlainText().isEmpty())
    view_.sending().didPressSendButton();
  view_.sending().setCustomStyleFont(std::nullopt);
}

// ---- Esc ----

bool BroadcastInputTools::checkShouldCloseChatRoomByESC() {
  if (stickerSuggestionsShown()) {
    hideStickerSuggestView();
    return false;
  }
  return true;
}

// ---- GIFs and contact cards ----

void BroadcastInputTools::didTapGiphyKey(const QString& gifId) {
  if (gifId.isEmpty()) return;
  BroadcastSend::ShowStep step;
  view_.sending().sendRecordWithInfo(QJsonObject{{QStringLiteral("gif_key"), gifId}}, -1, GroupChat::kTypeGif, step);
}

void BroadcastInputTools::onContactInfoButton() {
  QPointer<BroadcastIMViewController> weakView(&view_);
  view_.showContactChooseViewControllerAndCallback([weakView](const QList<std::shared_ptr<Contact>>& contacts) {
    if (!weakView) return;
    for (const std::shared_ptr<Contact>& contact : contacts) {
      if (contact) weakView->inputTools().sendContactMessageWithInfo(contactCardInfo(*contact));
    }
  });
}

QJsonObject BroadcastInputTools::contactCardInfo(const Contact& contact) {
  QJsonObject info{{QStringLiteral("user_name"), contact.accountName}};
  if (!contact.displayName.isNull()) info.insert(QStringLiteral("display_name"), contact.displayName);
  if (contact.userId && *contact.userId > 0)
    info.insert(QStringLiteral("user_id"), static_cast<double>(*contact.userId));
  if (!contact.photoKey.isEmpty()) info.insert(QStringLiteral("photo_key"), contact.photoKey);
  return info;
}

void BroadcastInputTools::sendContactMessageWithInfo(const QJsonObject& info) {
  BroadcastSend::ShowStep step;
  view_.sending().sendRecordWithInfo(info, 0, GroupChat::kTypeContactCard, step);
}
