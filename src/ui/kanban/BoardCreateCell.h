#pragma once
// The last item of the board: a "Create List" button that turns into a name field with a
// counter, a save button and a close button. It only collects the name; the host decides
// whether a list may be created and tells the cell when to go back to its button. GUI thread
// only.
#include <QWidget>

class BoardCreateCell;
class BoardCursorButton;
class BVStyleButton;
class QLabel;
class QLineEdit;
class QToolButton;

class BoardCreateCellDelegate {
 public:
  virtual ~BoardCreateCellDelegate() = default;
  virtual void didBoardCreateCellTapSaveButton(const QString& name, BoardCreateCell* cell) = 0;
};

class BoardCreateCell : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kNameLimit = 60;

  explicit BoardCreateCell(QWidget* parent = nullptr);
  ~BoardCreateCell() override;

  static QString cellReuseIdentifier() { return QStringLiteral("BoardCreateCell"); }

  // The host's side; it clears it before it goes.
  BoardCreateCellDelegate* delegate = nullptr;

  // Back to the button with an empty name.
  void endBoardEdit();
  void onAddButton();
  void onSaveButton();
  void onCrossButton() { endBoardEdit(); }

  // Off for someone who may not make lists: the item shows nothing and takes no input.
  void setCreationShown(bool shown);
  bool creationShown() const { return shown_; }

  bool editing() const;
  QLineEdit* boardTextField() const { return boardTextField_; }
  QLabel* countLabel() const { return countLabel_; }
  BoardCursorButton* addButton() const { return addButton_; }
  QToolButton* closeButton() const { return cancelButton2_; }
  BVStyleButton* saveButton() const { return saveButton_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void nameChanged();
  void layoutParts();

  QWidget* addBoardContentView_ = nullptr;
  BoardCursorButton* addButton_ = nullptr;
  QLabel* addImage_ = nullptr;
  QLabel* addLabel_ = nullptr;
  QWidget* editContentView_ = nullptr;
  QWidget* editBgView_ = nullptr;
  QLineEdit* boardTextField_ = nullptr;
  QWidget* lineView_ = nullptr;
  QLabel* countLabel_ = nullptr;
  QToolButton* cancelButton2_ = nullptr;
  BVStyleButton* saveButton_ = nullptr;
  bool shown_ = true;
};
