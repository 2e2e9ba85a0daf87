#pragma once
#include "core/foundation/TextKeys.h"
// The multi-line text input of the chat views and of other editors (card comments, the post
// editor, remarks, settings rows): the platform's plain-text edit with a placeholder drawn while
// the text is empty, a delegate that may take a paste over (a chat view sends a pasted file or
// picture instead), plain-text-only paste and drop, a small context menu of its own and no
// automatic dash substitution. GUI thread only.
//
// Where the code lives: placeholder, focus, paste, drops and the menu in IMTextView.cpp; the
// key commands and the asking before each edit in IMTextViewEditing.cpp.
#include <QPlainTextEdit>
#include <QPointF>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QVariant>
#include <memory>
#include <optional>

class IMTextView;
class QMenu;
class QTextDocument;

// The text view's own delegate (paste and focus). Both operations are optional; a missing
// delegate lets the text view go on (paste allowed).
class IMTextViewDelegate {
 public:
  virtual ~IMTextViewDelegate() = default;
  // true to let the text view paste text; false when the delegate dealt with the clipboard.
  virtual bool imTextViewCanPaste(IMTextView* /*textView*/) { return true; }
  // The text view is about to take the keyboard focus.
  virtual void checkFocusTextViewStartBecome(IMTextView* /*textView*/) {}
  // The object whose lifetime bounds the delegate; a gone object (or none) is not asked.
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
  // paste, drop, input method, deleting keys, cut): false refuses it. While it is asked, the
  // caret stands where the edit starts. A delegate that rewrites the text while asked and
  // answers true gets the typed text at the caret it left (a deletion is then dropped).
  virtual bool textViewShouldChangeText(IMTextView* /*textView*/, int /*position*/, int /*length*/,
                                        const QString& /*replacement*/) {
    return true;
  }
  // The object whose lifetime bounds the delegate; a gone object (or none) is not asked.
  virtual QObject* imTextViewEditDelegateObject() = 0;
};

class IMTextView : public QPlainTextEdit {
  Q_OBJECT

 public:
  // The context menu's entries.
  static inline const QString kSelectAllTextKey = QStringLiteral("btn_select_all");
  static inline const QString& kCopyTextKey = foundation::textkey::kCopy;
  static inline const QString kPasteTextKey = QStringLiteral("Paste");
  // The standard place of the placeholder, and its grey and size for plain text.
  static constexpr QPointF kStandardPlaceHolderPoint{8, 0};
  static constexpr int kPlaceHolderFontSize = 14;

  explicit IMTextView(QWidget* parent = nullptr);
  ~IMTextView() override;

  // A QString becomes the placeholder in grey at 14 pt; a QTextDocumentFragment (attributed text)
  // is kept as given; any other value leaves the placeholder as it is. Always redraws.
  void updatePlaceHolderString(const QVariant& placeHolder);
  void setPlaceHolderString(const QTextDocumentFragment& placeHolder);
  // Empty when none is set.
  QTextDocumentFragment placeHolderString() const;
  void setImTextViewDelegate(IMTextViewDelegate* delegate);
  void setEditDelegate(IMTextViewEditDelegate* delegate);
  // Where the placeholder is drawn; (0, 0) stands for the standard place (8, 0).
  void setCustomPlaceHolderPoint(const QPointF& point);
  QPointF customPlaceHolderPoint() const;

  // The context menu (built anew each time, popped up at the pointer, deleted when closed) and
  // its operations.
  QMenu* showMenu();
  void onSelectAllItem();
  void onCopyItem();
  void onPasteItem();
  bool checkCanPasted() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // An edit in document positions (UTF-16 units of the plain text).
  struct Edit {
    int position = 0;
    int length = 0;
    QString replacement;
  };
  // What the edit delegate said: refused (or the view went away while asked), allowed with the
  // text as it was, or allowed after the delegate rewrote the text.
  enum class Answer { Refused, Allowed, AllowedRewritten };

  IMTextViewDelegate* delegate() const;
  IMTextViewEditDelegate* editDelegate() const;
  bool askCanPaste();
  Answer askEdit(const Edit& edit);
  bool askCommand(IMTextViewEditDelegate::Command command, const QKeyEvent& event);
  // Puts plain text in place of the selection, once the edit delegate allowed it.
  void replaceSelectionAsked(const QString& text);
  std::optional<Edit> editForKey(const QKeyEvent& event) const;
  bool textIsEmpty() const;
  QMenu* buildMenu();
  void rebuildPlaceHolderDocument();

  QTextDocumentFragment placeHolderString_;
  std::unique_ptr<QTextDocument> placeHolderDocument_;  // the placeholder laid out for drawing
  QPointF customPlaceHolderPoint_;
  IMTextViewDelegate* delegate_ = nullptr;
  QPointer<QObject> delegateObject_;
  IMTextViewEditDelegate* editDelegate_ = nullptr;
  QPointer<QObject> editDelegateObject_;
  quint64 contentChanges_ = 0;
  bool focusKept_ = false;  // the focus went to another window or a menu, and comes back  // counts the document's
                            // changes, to see a rewrite while asking
};
