/*
 * Holds the input rules shared by chat views: free functions that compute sizes, texts and window
 * places, and the ChatInput methods that call back into the deriving view's hooks. A key enters at
 * chatInputCommand and goes to the view's own handler, then the sticker grid, then the Return and
 * Up rules. A line break inserted here passes chatInputShouldChange first. For a send,
 * beginTextSend marks the text as pending and textSendDone ends that on the GUI thread.
 */
#include "ui/chat/ChatInput.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

#include "core/database/records/MessageProtocol.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatScreenCapture.h"
#include "ui/chat/IMSelectMessageView.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowChrome.h"

namespace chatinput {

// A text height of 10 counts as 18 and gives 44, 40 gives 66, and anything from 270 up stays at
// 296.
double inputAreaHeight(double textHeight) {
  return std::min(std::max(textHeight, kTextLineHeight) + kTextContentMargin, kTextContentMaxHeight);
}

double inputTextHeight(const QPlainTextEdit* view, const QString& text) {
  if (!view) return 0;
  // Measured at the width the view wraps its text at: its text area less the document's margins.
  const double margin = view->document()->documentMargin();
  const double width = std::max(0.0, view->viewport()->width() - 2 * margin);
  return IMMessageTextItem::sizeOfString(text, view->font(), width, view).height();
}

void replaceWholeText(QPlainTextEdit* view, const QString& text) {
  if (!view) return;
  QTextCursor cursor(view->document());
  // Inserting over a selection of the whole document is a single undo step, whereas setPlainText
  // would clear the undo history.
  cursor.select(QTextCursor::Document);
  cursor.insertText(text);
  view->setTextCursor(cursor);
}

int customFontSizeForDragOffset(double offset) {
  if (offset <= 0) return kSmallestCustomFontSize;
  if (offset >= 1) return kLargestCustomFontSize;
  // The product goes through single precision before it is cut, as the sizes were first chosen.
  const float steps = static_cast<float>(offset * 24);
  // Only even sizes come out between the ends: offset 0.5 gives 12 + 2 * 12 = 36, and 0.99 gives
  // 23.76, cut to 23, so 58.
  return 12 + 2 * static_cast<int>(std::trunc(steps));
}

double pointSizeOf(const QFont& font) {
  // pixelSize() is -1 for a font that was sized in points; then the point size counts.
  return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

QJsonObject customStyleInfo(const QFont& font) {
  return QJsonObject{{QStringLiteral("parse_mode"), QStringLiteral("CUSTOM_STYLE")},
                     {QStringLiteral("CUSTOM_STYLE_FONTSIZE"), pointSizeOf(font)}};
}

bool isCalculatorSign(const QString& replacement) {
  return replacement == QStringLiteral("=") || replacement == QStringLiteral("\uFF1D");
}

QString oneLineText(const QString& text) {
  // "\r\n" stands first in the pattern so that the pair becomes one blank, not two.
  static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\n\\r\\x{2028}\\x{2029}\\x{0085}]"));
  QString line = text;
  return line.replace(breaks, QStringLiteral(" "));
}

QString quoteBarSubText(const MessageProtocol& record) {
  return record.notDecoded() ? foundation::localized(foundation::textkey::kMessageDecodeFailed)
                             : oneLineText(record.getMessageString());
}

QString quoteBarTitle(bool editing, const QString& senderName) {
  return editing ? foundation::localized(QStringLiteral("Editing")) : senderName;
}

QRect selectMessageViewFrame(int viewWidth, int postListWidth, int inputTop) {
  return {0, inputTop - IMSelectMessageView::kHeight, std::max(0, viewWidth - postListWidth),
          IMSelectMessageView::kHeight};
}

void showCaptureMoreMenu(BaseMessageViewController& view) {
  auto* menu = new QMenu(&view);
  menu->setObjectName(QStringLiteral("captureMoreMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* item = menu->addAction(foundation::localized(QStringLiteral("Hide the window during screenshot.")));
  item->setCheckable(true);
  // Read at each opening, so the check mark shows the current preference.
  item->setChecked(view.screenCapture().screenShotHideWindow());
  QPointer<BaseMessageViewController> weakView(&view);
  QObject::connect(item, &QAction::triggered, &view, [weakView] {
    if (weakView) weakView->screenCapture().onScreenShotHideWindowItem();
  });
  menu->popup(QCursor::pos());
}

void openFilePanel(QWidget* owner, QPointer<QFileDialog>& panel, std::function<void(const QList<QUrl>&)> chosen) {
  // Closing deletes the dialog, which clears the caller's QPointer, so the next call opens a new
  // one.
  if (panel) {
    panel->raise();
    return;
  }
  auto* dialog = new QFileDialog(owner);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setLabelText(QFileDialog::Accept, foundation::localized(foundation::textkey::kSend));
  // One folder for all callers, kept while the program runs. It changes only when files are
  // chosen, so cancelling leaves it alone.
  static QString lastFolder;
  dialog->setDirectory(lastFolder.isEmpty() ? QDir::homePath() : lastFolder);
  panel = dialog;
  // Qt's own dialog tells the chosen files by path (urlsSelected comes only from native ones).
  QObject::connect(dialog, &QFileDialog::filesSelected, owner, [chosen = std::move(chosen)](const QStringList& files) {
    QList<QUrl> urls;
    for (const QString& file : files) urls << QUrl::fromLocalFile(file);
    if (!files.isEmpty()) lastFolder = QFileInfo(files.first()).absolutePath();
    chosen(urls);
  });
  dialog->open();
}

CustomTittleWindowController* makeStickerWindow(QWidget* owner, QWidget* page) {
  auto* window = new CustomTittleWindowController(QString(), owner);
  window->setObjectName(QStringLiteral("stickerGIFWindow"));
  window->setContentViewController(page);
  // The window fits the page below its title band.
  window->resize(kStickerPageWidth, shell::kTitleBarHeight + kStickerPageHeight);
  return window;
}

// QRect::bottom() is the last row inside the rectangle, hence the + 1. With the host's left at
// 100, its lower edge at 800, an offset of 10 and a picker 470 high, the picker moves to (110,
// 320). Without a host, or when the host is the picker itself, the primary screen's corner is
// used.
void placeStickerWindow(const QWidget* host, CustomTittleWindowController* picker, int offset) {
  if (!picker) return;
  QPoint hostBottomLeft;
  if (host && host != picker) {
    const QRect frame = host->frameGeometry();
    hostBottomLeft = QPoint(frame.left(), frame.bottom() + 1);
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    hostBottomLeft = QPoint(screen->geometry().left(), screen->geometry().bottom() + 1);
  }
  const int height = picker->frameGeometry().height();
  picker->move(hostBottomLeft.x() + offset, hostBottomLeft.y() - offset - height);
}

// In a view 800 wide with a 441 wide page, a button at x 400 leaves 400, less than the 457 needed,
// so x becomes 800 - 457 = 343. A button at 200 leaves 600 and keeps its x.
int stickerPickerX(int buttonX, int pageWidth, int viewWidth) {
  if (pageWidth + kStickerPickerMargin > viewWidth - buttonX) return viewWidth - (pageWidth + kStickerPickerMargin);
  return buttonX;
}

}  // namespace chatinput

bool ChatInput::chatInputCommand(Command command, const QKeyEvent& event) {
  // An own answer of false also ends the lookup; only nullopt lets the key go on to the rules
  // below.
  if (const std::optional<bool> own = chatInputOwnCommand(command, event)) return *own;
  const bool stripShown = stickerSuggestionsShown();
  if (stickerSuggestionSelectMode() && stripShown) return stickerSuggestionCommand(command, event);

  const bool shift = ShortcutKeyUtil::isPressingShift(&event);
  const bool ctrl = ShortcutKeyUtil::isPressingCommand(&event);
  const bool enterToSend = InAppSettingManager::getEnterToSend();
  bool handled = false;
  if (command == Command::MoveUp && stripShown) {
    setStickerSuggestionSelectMode(true);
    handled = true;
  }
  // With enter-to-send on, plain Return sends. With it off, plain Return breaks the line and
  // Ctrl+Return sends. Shift+Return matches neither branch and stays unhandled.
  if (command == Command::InsertNewline && !shift && !ctrl) {
    if (enterToSend)
      chatInputSend();
    else
      chatInputInsertNewline();
    handled = true;
  } else if (!enterToSend && ctrl && event.key() == Qt::Key_Return) {
    chatInputSend();
    handled = true;
  }
  // This leaves `handled` as it is, so Up on an empty input can open the last message and still be
  // reported as unhandled.
  if (command == Command::MoveUp && chatInputView() && chatInputView()->toPlainText().isEmpty())
    chatInputEditLastMessage();
  return handled;
}

// Moves the highlight through a grid filled row by row. Arrow keys are consumed even at an edge
// where the highlight can't move, so they don't reach the text while a sticker is being chosen.
bool ChatInput::stickerSuggestionCommand(Command command, const QKeyEvent& event) {
  const int count = stickerSuggestionCount();
  // A strip narrower than one sticker reports 0 per row; it still lays them out one a row.
  const int perRow = std::max(1, stickerSuggestionsPerRow());
  const int index = stickerSuggestionIndex();
  switch (command) {
    case Command::InsertNewline:
      if (ShortcutKeyUtil::isPressingShift(&event) || ShortcutKeyUtil::isPressingCommand(&event)) return false;
      pickStickerSuggestion(index);
      return true;
    case Command::MoveUp:
      if (index >= perRow) setStickerSuggestionIndex(index - perRow);
      return true;
    case Command::MoveDown: {
      // Ten stickers at four per row leave 2 in the last row, eight leave a full 4. On the last
      // row (index 8 or 9 of ten) Down leaves select mode. From index 7 it would reach 11, past
      // the end, and goes to 10 - 2 = 8, the last row's first sticker.
      const int lastRowCount = count % perRow == 0 ? perRow : count % perRow;
      if (index >= count - lastRowCount) {
        setStickerSuggestionSelectMode(false);
      } else {
        int next = index + perRow;
        if (next > count - 1) next = count - lastRowCount;
        setStickerSuggestionIndex(next);
      }
      return true;
    }
    case Command::MoveLeft:
      if (index > 0) setStickerSuggestionIndex(index - 1);
      return true;
    case Command::MoveRight:
      if (index < count - 1) setStickerSuggestionIndex(index + 1);
      return true;
    case Command::Other:
      return false;
  }
  return false;
}

// Judges an edit before it is made: `next` is the text as it would become, and true lets the edit
// go ahead. Without a view there is nothing to check.
bool ChatInput::chatInputShouldChange(int position, int length, const QString& replacement) {
  QPlainTextEdit* view = chatInputView();
  if (!view) return true;
  QString next = view->toPlainText();
  position = std::clamp(position, 0, static_cast<int>(next.size()));
  // Uses the position already clamped: in a text of 5, position 3 with length 10 is cut to length
  // 2.
  length = std::clamp(length, 0, static_cast<int>(next.size()) - position);
  next.replace(position, length, replacement);
  if (next.size() > chatinput::kInputTextLimit) {
    // A long paste is cut, not dropped.
    chatInputTextWasCut(chatinput::cutAtCharacterBoundary(next, chatinput::kInputTextLimit));
    return false;
  }
  // Only a replacement that is exactly the sign gets here, so pasting a longer text containing "="
  // does not start the calculator.
  if (chatinput::isCalculatorSign(replacement)) return !chatInputCalculator(next);
  return true;
}

// The handler has to be called on failure as well, since textSendDone is what clears the pending
// text. It captures `this` as a plain pointer, guarded only by `owner`, so `owner` must not
// outlive this ChatInput.
std::function<void(bool)> ChatInput::beginTextSend(QObject* owner, const QString& text) {
  pendingText_ = text;
  QPointer<QObject> alive(owner);
  return [this, alive, text](bool stored) {
    // The liveness check runs inside the queued block, because the owner may go away between the
    // outcome and its turn on the main queue.
    platform::DispatchQueue::main()->async([this, alive, text, stored] {
      if (alive) textSendDone(stored, text);
    });
  };
}

void ChatInput::textSendDone(bool stored, const QString& sent) {
  // Cleared for either outcome, so a failed text can be sent again.
  pendingText_.reset();
  // Not stored: the text stays in the input to be sent again.
  if (!stored) return;
  QPlainTextEdit* view = chatInputView();
  const QString now = view ? view->toPlainText() : QString();
  // With "Hello" sent and "Hello you" in the input, the rest is " you". If the input no longer
  // starts with the sent text, it is left untouched.
  if (now.startsWith(sent)) chatInputSentTextStored(now.mid(sent.size()));
}

void ChatInput::chatInputInsertNewline() {
  QPlainTextEdit* view = chatInputView();
  if (!view) return;
  QTextCursor cursor = view->textCursor();
  // The rule is asked about the whole selection because insertText replaces it; without a
  // selection the length is 0.
  const int position = cursor.selectionStart();
  const int length = cursor.selectionEnd() - position;
  // On a refusal for length the hook has already been given the cut text, so nothing more is
  // inserted.
  if (!chatInputShouldChange(position, length, QStringLiteral("\n"))) return;
  cursor.insertText(QStringLiteral("\n"));
  // textCursor() returns a copy; setting it back is what moves the visible caret.
  view->setTextCursor(cursor);
}
