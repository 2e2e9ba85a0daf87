// The key commands and the asking before each edit. The plain-text edit makes its edits inside
// its own key and input-method handling, so the edit a key will make is worked out here the way
// the edit makes it, asked for, and then left to the edit (or dropped).
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

#include "ui/foundation/IMTextView.h"

namespace {

using Command = IMTextViewEditDelegate::Command;

constexpr Qt::KeyboardModifiers kCommandModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool isModifierKey(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_unknown:
      return true;
    default:
      return false;
  }
}

// The text a key types, by the rule the plain-text edit itself applies.
bool typesText(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty()) return false;
  const QChar c = text.at(0);
  // Joiners and direction marks, which some layouts type with Ctrl+Shift.
  if (c.category() == QChar::Other_Format) return true;
  const Qt::KeyboardModifiers mods = event.modifiers();
  if (mods == Qt::ControlModifier || mods == (Qt::ShiftModifier | Qt::ControlModifier)) return false;
  if (c.isPrint() || c.category() == QChar::Other_PrivateUse) return true;
  if (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate()) return true;
  return c == u'\t';
}

std::optional<Command> commandFor(const QKeyEvent& event) {
  const Qt::KeyboardModifiers mods = event.modifiers() & kCommandModifiers;
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return (mods & Qt::ControlModifier) ? Command::Other : Command::InsertNewline;
    case Qt::Key_Up:
      if (!mods) return Command::MoveUp;
      break;
    case Qt::Key_Down:
      if (!mods) return Command::MoveDown;
      break;
    case Qt::Key_Left:
      if (!mods) return Command::MoveLeft;
      break;
    case Qt::Key_Right:
      if (!mods) return Command::MoveRight;
      break;
    default:
      break;
  }
  if (mods && !isModifierKey(event.key()) && !typesText(event)) return Command::Other;
  return std::nullopt;
}

}  // namespace

bool IMTextView::askCommand(Command command, const QKeyEvent& event) {
  IMTextViewEditDelegate* d = editDelegate();
  return d && d->textViewDoCommand(this, command, event);
}

IMTextView::Answer IMTextView::askEdit(const Edit& edit) {
  IMTextViewEditDelegate* d = editDelegate();
  if (!d) return Answer::Allowed;
  QPointer<IMTextView> self(this);
  const quint64 changesBefore = contentChanges_;
  const bool allowed = d->textViewShouldChangeText(this, edit.position, edit.length, edit.replacement);
  if (!self || !allowed) return Answer::Refused;
  return contentChanges_ == changesBefore ? Answer::Allowed : Answer::AllowedRewritten;
}

void IMTextView::replaceSelectionAsked(const QString& text) {
  if (isReadOnly()) return;
  QTextCursor cursor = textCursor();
  const Edit edit{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), text};
  if (askEdit(edit) == Answer::Refused) return;
  // After a rewrite the caret the delegate left is where the text goes.
  cursor = textCursor();
  cursor.insertText(text);
  setTextCursor(cursor);
  ensureCursorVisible();
}

std::optional<IMTextView::Edit> IMTextView::editForKey(const QKeyEvent& event) const {
  const QTextCursor cursor = textCursor();
  const int start = cursor.selectionStart();
  const int selected = cursor.selectionEnd() - start;
  const auto removing = [](const QTextCursor& range) -> std::optional<Edit> {
    if (!range.hasSelection()) return std::nullopt;
    return Edit{range.selectionStart(), range.selectionEnd() - range.selectionStart(), QString()};
  };
  const auto removingTo = [&](QTextCursor::MoveOperation move) {
    QTextCursor range = cursor;
    if (!range.hasSelection()) range.movePosition(move, QTextCursor::KeepAnchor);
    return removing(range);
  };

  // Backspace removes one character (a surrogate pair whole), or the selection.
  const bool backspace = (event.key() == Qt::Key_Backspace && !(event.modifiers() & ~Qt::ShiftModifier)) ||
                         event.matches(QKeySequence::Backspace);
  if (backspace) {
    if (selected > 0) return Edit{start, selected, QString()};
    int from = cursor.position() - 1;
    if (from < 0) return std::nullopt;
    const QTextDocument* doc = document();
    if (from > 0 && doc->characterAt(from).isLowSurrogate() && doc->characterAt(from - 1).isHighSurrogate()) --from;
    return Edit{from, cursor.position() - from, QString()};
  }
  if (event.matches(QKeySequence::Undo) || event.matches(QKeySequence::Redo) || event.matches(QKeySequence::Paste) ||
      event.matches(QKeySequence::Copy)) {
    return std::nullopt;  // undo and redo pass; a paste is asked when it inserts
  }
  if (event.matches(QKeySequence::Cut)) return removing(cursor);
  if (event.matches(QKeySequence::Delete)) return removingTo(QTextCursor::NextCharacter);
  if (event.matches(QKeySequence::DeleteEndOfWord)) return removingTo(QTextCursor::NextWord);
  if (event.matches(QKeySequence::DeleteStartOfWord)) return removingTo(QTextCursor::PreviousWord);
  if (event.matches(QKeySequence::DeleteEndOfLine)) {
    QTextCursor range = cursor;
    const QTextBlock block = range.block();
    if (range.position() == block.position() + block.length() - 2) {
      range.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
    } else {
      range.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    return removing(range);
  }
  if (!typesText(event)) return std::nullopt;
  if (selected == 0 && overwriteMode() && !cursor.atBlockEnd()) {
    QTextCursor next = cursor;
    next.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    return Edit{start, next.selectionEnd() - start, event.text()};
  }
  return Edit{start, selected, event.text()};
}

void IMTextView::keyPressEvent(QKeyEvent* event) {
  if (const std::optional<Command> command = commandFor(*event)) {
    QPointer<IMTextView> self(this);
    const bool handled = askCommand(*command, *event);
    if (!self) return;
    if (handled) {
      event->accept();
      return;
    }
    if (*command == Command::InsertNewline) {
      event->accept();
      replaceSelectionAsked(QStringLiteral("\n"));
      return;
    }
  }
  if (isReadOnly() || !editDelegate()) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  const std::optional<Edit> edit = editForKey(*event);
  if (!edit) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  switch (askEdit(*edit)) {
    case Answer::Refused:
      event->accept();
      return;
    case Answer::Allowed:
      QPlainTextEdit::keyPressEvent(event);
      return;
    case Answer::AllowedRewritten:
      event->accept();
      // The range no longer names the same text: typed text goes in at the caret left by the
      // delegate, a deletion is dropped.
      if (!edit->replacement.isEmpty()) {
        QTextCursor cursor = textCursor();
        cursor.insertText(edit->replacement);
        setTextCursor(cursor);
        ensureCursorVisible();
      }
      return;
  }
}

void IMTextView::inputMethodEvent(QInputMethodEvent* event) {
  const QTextCursor cursor = textCursor();
  const QTextLayout* layout = cursor.block().layout();
  const QString shownPreedit = layout ? layout->preeditAreaText() : QString();
  const bool commits = !event->commitString().isEmpty() || event->replacementLength() > 0;
  // The edit drops the selection as soon as anything is typed or composed.
  const bool dropsSelection = cursor.hasSelection() && (commits || event->preeditString() != shownPreedit);
  if (isReadOnly() || !editDelegate() || (!commits && !dropsSelection)) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }

  const int start = cursor.selectionStart();
  const int selected = cursor.selectionEnd() - start;
  const int at = dropsSelection ? start : cursor.position();
  const bool replacesAround = event->replacementStart() != 0 || event->replacementLength() != 0;
  Answer answer = Answer::Allowed;
  if (dropsSelection && (!commits || replacesAround)) {
    answer = askEdit({start, selected, QString()});
  }
  if (answer != Answer::Refused && commits) {
    const int from = std::clamp(at + event->replacementStart(), 0, document()->characterCount() - 1);
    const Edit edit{from, std::max(0, event->replacementLength()), event->commitString()};
    const Answer second = askEdit(dropsSelection && !replacesAround ? Edit{start, selected, edit.replacement} : edit);
    if (second != Answer::Allowed) answer = second;
  }
  if (answer == Answer::Allowed) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }

  // Only the composition goes on; what was committed is dropped or put in at the caret left by
  // the delegate.
  if (answer == Answer::AllowedRewritten && !event->commitString().isEmpty()) {
    QTextCursor caret = textCursor();
    caret.insertText(event->commitString());
    setTextCursor(caret);
  } else if (answer == Answer::Refused && textCursor().hasSelection()) {
    // A refused removal keeps the selected text; the composition starts at the caret.
    QTextCursor caret = textCursor();
    caret.clearSelection();
    setTextCursor(caret);
  }
  QInputMethodEvent composing(event->preeditString(), event->attributes());
  QPlainTextEdit::inputMethodEvent(&composing);
  event->accept();
}
