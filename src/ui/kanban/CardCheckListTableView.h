#pragma once
// The painted rows of a card's checklist (CardTodoTableCellView) with the one editor that lies
// over the row being edited: the text, Cancel and Save. The list tracks the hovered row, turns
// releases into the row's actions and takes drops of the type "CheckListCell". The rows and what
// they mean belong to the owner (CardCheckListView). GUI thread only.
#include <QPlainTextEdit>
#include <functional>
#include <memory>

#include "ui/foundation/PaintedListView.h"
#include "ui/kanban/CardTodoTableCellView.h"

class QPushButton;

// The editor's text: asks before each insertion and reports losing the focus.
class CardTodoTextView : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit CardTodoTextView(QWidget* parent = nullptr);
  // (inserted text, length kept) -> what may go in; set by the owner.
  std::function<QString(const QString& inserted, int keptLength)> filterInsertion;
  std::function<void()> focusLost;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void insertFiltered(const QString& text);
};

class CardCheckListTableView : public PaintedListView {
  Q_OBJECT

 public:
  static QString dragType() { return QStringLiteral("CheckListCell"); }

  explicit CardCheckListTableView(QWidget* parent = nullptr);
  ~CardCheckListTableView() override;

  // Set by the owner before the first reload.
  std::function<int()> rowCount;
  std::function<CardTodoTableCellView*(int row)> cellAt;
  // The pointer entered (true) or left (false) a row.
  std::function<void(bool inside, int row)> hoverChanged;
  std::function<void(int row, const QPoint& globalPos)> menuRequested;
  // A drag of these rows may start (false refuses it).
  std::function<bool(int row)> dragStarted;
  // A drop before row d; false refuses it.
  std::function<bool(int destination)> dropped;
  // The rows' width changed, so their heights may have.
  std::function<void()> widthChanged;

  CardTodoTextView* editor() const { return editor_; }
  QPushButton* cancelButton() const { return cancelBtn_; }
  QPushButton* saveButton() const { return saveBtn_; }
  int hoveredRow() const { return hoveredRow_; }
  // Lays the editor over the edited row, or hides it when no row is edited.
  void placeEditor();
  // The row a drop at this viewport point goes before.
  int dropRowAt(const QPoint& point) const;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  class Delegate;
  void setHovered(int row);
  void startDrag(int row);
  int editedRow() const;

  Delegate* delegate_;
  CardTodoTextView* editor_;
  QPushButton* cancelBtn_;
  QPushButton* saveBtn_;
  int hoveredRow_ = -1;
  int pressedRow_ = -1;
  QPoint pressPos_;
};
