// The chat view's input: its views, the keys the text view hands over (Return, the arrows,
// Ctrl+Return), the length limit, the calculator on "=", typing notices, editing the last own
// message and the custom text size of the next message.
#include <QDateTime>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewMessageMenu.h"
#include "ui/im/IMViewQuoteEdit.h"

namespace {

// The text's place inside the input area: 13 above and below make the area's 26 (the text view's
// own document margin is part of them).
constexpr int kTextInsetVertical = 13;
constexpr int kTextInsetSide = 12;
// The text view scrolls by whole lines and would offer a scroll for a fraction of a point: it
// takes that much of the bottom inset.
constexpr int kScrollSlack = 2;

// Calls back when the watched widget's width changes: the input's wrapping follows its width.
class WidthWatcher : public QObject {
 public:
  WidthWatcher(QWidget* watched, std::function<void()> changed) : QObject(watched), changed_(std::move(changed)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      const auto* resize = static_cast<QResizeEvent*>(event);
      if (resize->oldSize().width() != resize->size().width()) changed_();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> changed_;
};

iminput::Services& services() {
  static iminput::Services s;
  return s;
}

void sendTypingNotice(const IMViewController& vc) {
  const std::shared_ptr<Contact> peer = vc.peerContact();
  if (!peer || peer->isBotAccount()) return;
  const std::optional<qint64> userId = peer->userId;
  const QString account = LoginManager::instance().loginAccountName();
  // The servicer registry may be busy starting servicers: asked off the GUI thread.
  platform::DispatchQueue::global()->async([account, userId] {
    const auto servicer =
        std::dynamic_pointer_cast<BVSocketServicer>(DNMRIMSystem::defaultIMSystem().getSocketServicer(account));
    if (servicer) servicer->sendTypingMsgToUserID(userId);
  });
}

}  // namespace

void IMViewController::setInputServices(iminput::Services s) {
  services() = std::move(s);
}

const iminput::Services& IMViewController::inputServices() {
  return services();
}

void IMViewController::buildInputViews() {
  // Colours and font come with the message table's set-up (configTableView); the view's layout
  // places the area and gives it its height.
  textContentView = new QWidget(this);
  textContentView->setObjectName(QStringLiteral("textContentView"));
  textView = new IMTextView(textContentView);
  textView->setObjectName(QStringLiteral("inputTextView"));
  textView->setImTextViewDelegate(this);
  textView->setEditDelegate(this);
  // The scroller stays invisible; the text still scrolls with the caret and the wheel.
  textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* layout = new QVBoxLayout(textContentView);
  const int documentMargin = qRound(textView->document()->documentMargin());
  // The placeholder stands where the first typed character will.
  textView->setCustomPlaceHolderPoint(QPointF(documentMargin, documentMargin));
  const int vertical = std::max(0, kTextInsetVertical - documentMargin);
  layout->setContentsMargins(kTextInsetSide, vertical, kTextInsetSide, std::max(0, vertical - kScrollSlack));
  layout->addWidget(textView);

  connect(textView, &QPlainTextEdit::textChanged, this, [this] {
    // The plain-text view aligns every line one way: the text's first strong character decides,
    // so Arabic or Hebrew starts at the right edge.
    const Qt::Alignment alignment = inputText().isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
    QTextOption option = textView->document()->defaultTextOption();
    if (option.alignment() != alignment) {
      option.setAlignment(alignment);
      textView->document()->setDefaultTextOption(option);
    }
    // Replacements the view makes itself are not the user's typing.
    if (!replacingInputText_) textDidChange();
  });
  connect(textView, &QPlainTextEdit::cursorPositionChanged, this, [this] { textViewDidChangeSelection(); });
  new WidthWatcher(textView, [this] { remeasureInput(); });
}

QString IMViewController::inputText() const {
  return textView ? textView->toPlainText() : QString();
}

void IMViewController::replaceInputText(const QString& text) {
  if (!textView) return;
  replacingInputText_ = true;
  chatinput::replaceWholeText(textView, text);
  replacingInputText_ = false;
}

// ---- commands ----

bool IMViewController::textViewDoCommand(IMTextView* view, Command command, const QKeyEvent& event) {
  if (view != textView) return false;
  return chatInputCommand(command, event);
}

QPlainTextEdit* IMViewController::chatInputView() const {
  return textView;
}

void IMViewController::pickStickerSuggestion(int index) {
  if (index < 0 || index >= stickerRecommendArr.size()) return;
  if (services().selectSticker)
    services().selectSticker(*this, stickerRecommendArr.at(index));
  else
    DLogWarn("%s sticker suggestions not available", "textViewDoCommand");
}

int IMViewController::stickerRecommendItemNumPerRow() {
  return services().stickerRecommendItemNumPerRow ? services().stickerRecommendItemNumPerRow(*this) : 0;
}

void IMViewController::setStickerRecommendIndex(int index) {
  stickerRecommendIndex = index;
  if (services().stickerRecommendHighlightChanged) services().stickerRecommendHighlightChanged(*this);
}

void IMViewController::setStickerRecommendSelectMode(bool on) {
  stickerRecommendSelectMode = on;
  if (on)
    setStickerRecommendIndex(0);
  else if (services().stickerRecommendHighlightChanged)
    services().stickerRecommendHighlightChanged(*this);
}

// ---- edits ----

bool IMViewController::textViewShouldChangeText(IMTextView* view, int position, int length,
                                                const QString& replacement) {
  if (view != textView || replacingInputText_) return true;
  return chatInputShouldChange(position, length, replacement);
}

void IMViewController::chatInputTextWasCut(const QString& text) {
  replaceInputText(text);
  textDidChange();
}

bool IMViewController::chatInputCalculator(const QString& text) {
  return checkCaculator(text, textView);
}

void IMViewController::textDidChange() {
  remeasureInput();
  sendTypingNotice(*this);
  const bool empty = inputText().isEmpty();
  lastTextChangeDate = empty ? std::nullopt : std::optional<double>(QDateTime::currentMSecsSinceEpoch() / 1000.0);
  alreadyCheckIdle = false;
}

void IMViewController::textViewDidChangeSelection() {
  if (services().updateTextToStickerSuggest) services().updateTextToStickerSuggest(*this, inputText());
}

double IMViewController::inputTextHeight(const QString& text) const {
  return chatinput::inputTextHeight(textView, text);
}

void IMViewController::remeasureInput() {
  if (!textView) return;
  updateTextContentViewLayout(inputTextHeight(inputText()));
}

void IMViewController::setCustomStyleFont(const std::optional<QFont>& font) {
  customStyleFont_ = font;
  if (font || !textView) return;
  textView->setFont(DefaultStyle::systemFont(chatinput::kNormalStyleFontSize));
  remeasureInput();
}

// ---- editing the last message ----

void IMViewController::editLastMessage() {
  if (messages.isEmpty()) return;
  const IMMessageUIModelPtr last = messages.last();
  if (!last || !last->tag || !last->date) return;
  if (!messageMenu().checkModelCanEdit(immenu::MenuModel{last, nullptr})) return;
  if (MiscUtil::daysBetweenDate(*last->date, platform::NetworkClock::sharedNetworkClock().now()) != 0) return;

  quoteEdit().editMessageByObject(last);
}
