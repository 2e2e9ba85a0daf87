#pragma once
// One row of a card's checklist: an item with its check box, its text and its menu, or, as the
// last row, the "Add Item" row. The row is painted by its table and owns no widget; while it is
// edited the table lays its one editor over the row and reports the editor's text and its end
// here. The row decides nothing itself: checks, saves, deletions and drafts go to its handlers,
// each called only when set. GUI thread only.
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

#include "core/kanban/CardItems.h"

class QPainter;

class CardTodoTableCellView {
 public:
  enum Type { kShow = 0, kEdit = 1, kAdd = 2 };
  enum class Hit { None, CheckBox, Cover, More, Add };

  static constexpr int kTextLimit = 100;
  // A multi-line paste makes at most this many items plus one.
  static constexpr int kPasteLineLimit = 10;
  static constexpr int kBottomViewHeight = 44;
  static constexpr int kMinTextHeight = 24;

  static QString cellReuseIdentifier() { return QStringLiteral("CardTodoTableCellView"); }

  void setTodo(const CardTodoPtr& todo);
  const CardTodoPtr& todo() const { return todo_; }
  void setType(int type);
  int type() const { return type_; }
  void setChecked(bool checked) { checked_ = checked; }
  bool checked() const { return checked_; }
  void setCanEdit(bool canEdit) { canEdit_ = canEdit; }
  bool canEdit() const { return canEdit_; }
  void setCardEditMode(bool editMode) { cardEditMode_ = editMode; }
  void setMoreButtonShown(bool shown) { moreShown_ = shown; }
  bool moreButtonShown() const { return moreShown_; }
  // The text shown, or the editor's text while editing.
  const QString& text() const { return text_; }

  // The row's height at a row width.
  int getCellHeight(int width) const;
  // Where, in a row of this width, the editor's text and its two buttons go.
  static QRect textRect(const QRect& row);
  // The buttons are at least kButtonWidth wide, wider for a longer title.
  static constexpr int kButtonWidth = 72;
  static QRect saveRect(const QRect& row, int width);
  static QRect cancelRect(const QRect& row, int saveWidth, int width);
  void paint(QPainter* painter, const QRect& row) const;
  Hit hitTest(const QRect& row, const QPoint& point) const;

  // The user's actions.
  void onCheckBtn();
  void onEditBtn();
  void onAddBtn();
  void onSaveBtn();
  void onCancelBtn();
  void onMenuEdit() { onEditBtn(); }
  void onMenuDelete();
  // The menu is offered only with the edit right.
  bool canOpenMenu() const { return canEdit_ && type_ == kShow; }

  // The editor asks before inserting `inserted` into a text that keeps `keptLength` units: Return
  // alone saves and inserts nothing; past the limit nothing is inserted; else the part that fits,
  // cut at a character boundary.
  QString allowedInsertion(const QString& inserted, int keptLength);
  // The editor's text after a change.
  void textDidChange(const QString& text);
  // The editor lost the keyboard focus while this row was edited.
  void editingDidEnd();

  std::function<void(const QString& todoId)> todoBeginEditing;
  std::function<void()> textViewDidChanged;
  std::function<void()> tapCheckBox;
  std::function<void(const QString& title)> createTodo;
  std::function<void(const CardTodoPtr& todo, const QString& title)> editTodo;
  std::function<void()> deleteTodo;
  std::function<void(const QString& todoId, const QString& text)> checkEscPressed;
  std::function<void(const QString& todoId)> clearTodoDraft;
  // For the table: the row's type or text changed, so its editor and layout follow.
  std::function<void()> needsLayout;

 private:
  QString todoIdText() const;
  void beginEditing();
  void save();
  void cancel();
  void changed();

  CardTodoPtr todo_;
  int type_ = kShow;
  bool checked_ = false;
  bool canEdit_ = false;
  bool cardEditMode_ = false;
  bool moreShown_ = false;
  bool editing_ = false;
  std::optional<QString> originalString_;
  bool enterPressed_ = false;
  bool cancelPressed_ = false;
  QString text_;
};
