#pragma once
// The multi-line text input of the chat views and of other editors (card comments, the post
// editor, remarks, settings rows): the platform's plain-text edit with a placeholder drawn while
// the text is empty, a delegate that may take a paste over (a chat view sends a pasted file or
// picture instead), plain-text-only paste and drop, a small context menu of its own and no
// automatic dash substitution. GUI thread only.
#include <QPlainTextEdit>
#include <QPointF>
#include <QVariant>

class IMTextView;
class QMenu;

// The text view's own delegate (paste and focus). Both operations are optional; a missing
// delegate lets the text view go on (paste allowed).
class IMTextViewDelegate {
 public:
  virtual ~IMTextViewDelegate() = default;
  // true to let the text view paste text; false when the delegate dealt with the clipboard.
  virtual bool imTextViewCanPaste(IMTextView* /*textView*/) { return true; }
  // The text view is about to take the keyboard focus.
  virtual void checkFocusTextViewStartBecome(IMTextView* /*textView*/) {}
  // The object whose lifetime bounds the delegate; a gone object is not asked.
  virtual QObject* imTextViewDelegateObject() = 0;
};

// The ordinary text-view delegate: the key commands and the edits, before the text view acts.
class IMTextViewEditDelegate {
 public:
  // The commands a key press stands for; Other is any other key with modifiers (Ctrl+Return
  // reaches the delegate as Other with Ctrl held).
  enum class Command { InsertNewline, MoveUp, MoveDown, MoveLeft, MoveRight, Other };
  virtual ~IMTextViewEditDelegate() = default;
  // true when the delegate handled the command (the key does nothing more).
  virtual bool textViewDoCommand(IMTextView* /*textView*/, Command /*command*/, const QKeyEvent& /*event*/) {
    return false;
  }
  // Before an edit that replaces `length` UTF-16 units at `position` with `replacement` (typing,
  // paste, drop, input method): false refuses it.
  virtual bool textViewShouldChangeText(IMTextView* /*textView*/, int /*position*/, int /*length*/,
                                        const QString& /*replacement*/) {
    return true;
  }
  virtual QObject* imTextViewEditDelegateObject() = 0;
};

class IMTextView : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit IMTextView(QWidget* parent = nullptr);
  ~IMTextView() override;

  // A QString becomes the placeholder in grey at 14 pt; a QTextDocumentFragment (attributed text)
  // is kept as given; any other value leaves the placeholder as it is. Always redraws.
  void updatePlaceHolderString(const QVariant& placeHolder);
  void setImTextViewDelegate(IMTextViewDelegate* delegate);
  void setEditDelegate(IMTextViewEditDelegate* delegate);
  // Where the placeholder is drawn; (0, 0) stands for the standard place (8, 0).
  void setCustomPlaceHolderPoint(const QPointF& point);
  QPointF customPlaceHolderPoint() const;

  // The context menu (built anew each time) and its operations.
  QMenu* showMenu();
  void onSelectAllItem();
  void onCopyItem();
  void onPasteItem();
  bool checkCanPasted() const;
};
