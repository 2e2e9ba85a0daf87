#pragma once
// The label window's content for one card: the kanban's labels in one list where the user ticks
// the labels the card should carry, searches them by title, and creates, renames, recolours and
// deletes them. Done reports the ticked labels to the delegate; the window itself never changes
// the card. The service work is BoardTagSettingModel's; rows are painted BoardTagTableCellViews.
//
// The opener makes it once, sets kanbanData, cardData, delegate, closeWindowCompletion and the
// selection before each showing, and shows it in a custom-title window titled "Label". The first
// showing sets the model up and adds the card's own labels to the selection; every showing loads
// the labels again. Live kanban label events of the kanban reload them too. GUI thread only.
//
// Where the code lives:
//   BoardTagViewController.cpp        the window, the list, ticks, search, Done and Cancel
//   BoardTagViewControllerEditor.cpp  the create/edit sheet with its colour grid, deleting
//   BoardTagViewControllerTable.cpp   the painted list
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

#include "core/kanban/BoardTagSettingModel.h"
#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"
#include "ui/kanban/BoardTagTableCellView.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BVStyleButton;
class BoardTagTableView;
class BoardTagViewController;
class ColorCollectionViewItem;
class CursorButton;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;

class BoardTagViewControllerDelegate {
 public:
  virtual ~BoardTagViewControllerDelegate() = default;
  // The ticked labels in ticking order (labels the kanban no longer has are left out). The
  // window stays open; the delegate closes it with closeVC() when it is done with the choice.
  virtual void boardTagSettingSelectTags(const QList<BoardTagPtr>& tags, BoardTagViewController* vc) = 0;
};

class BoardTagViewController : public DNMRAlertBaseViewController, public BoardTagTableCellViewDelegate {
  Q_OBJECT

 public:
  static constexpr int kNameLimit = 60;
  static inline const QString kWindowTitleKey = QStringLiteral("Label");

  explicit BoardTagViewController(QWidget* parent = nullptr);
  ~BoardTagViewController() override;

  // ---- set by the opener ----
  const KanbanDataPtr& kanbanData() const { return kanbanData_; }
  void setKanbanData(const KanbanDataPtr& kanban);
  const CardDataPtr& cardData() const { return cardData_; }
  void setCardData(const CardDataPtr& card) { cardData_ = card; }
  // The ticked labels' ids in ticking order.
  const QList<qint64>& selectedTagIds() const { return selectedTagIds_; }
  void setSelectedTagIds(const QList<qint64>& ids);
  // Not owned; the opener clears it (or closes the window) before it goes.
  void setDelegate(BoardTagViewControllerDelegate* delegate) { delegate_ = delegate; }
  BoardTagViewControllerDelegate* delegate() const { return delegate_; }
  // Run after Cancel or closeVC() closed the window.
  void setCloseWindowCompletion(std::function<void()> completion) { closeWindowCompletion_ = std::move(completion); }

  // Closes the window as Cancel does.
  void closeVC();

  // ---- state ----
  // Every label of the kanban in display order, as the model delivered it.
  const QList<BoardTagPtr>& tags() const { return tags_; }
  // The labels matching the search text (empty when no search is active).
  const QList<BoardTagPtr>& searchTags() const { return searchTags_; }
  bool searching() const { return searching_; }
  // The labels the list shows: the search result while searching, else all.
  const QList<BoardTagPtr>& shownTags() const { return searching_ ? searchTags_ : tags_; }
  bool isTicked(const BoardTagPtr& tag) const;
  // The label open in the editor (null when the editor creates a label or is closed).
  const BoardTagPtr& editBoardTag() const { return editBoardTag_; }
  // The colour number (1 to 19) chosen in the editor.
  int editTagColor() const { return editTagColor_; }
  bool editorOpen() const;
  // Null until the first showing.
  const BoardTagSettingModel::Ptr& model() const { return model_; }

  // ---- actions (also reached through the controls) ----
  // A click on the shown row: ticks or unticks its label; a row beyond the list only reloads.
  void tableViewClickedRow(int row);
  // The row's menu at the screen position: "btn_edit" and "Delete Label".
  void showMenuForRow(int row, const QPoint& globalPos);
  void onDoneButton();
  void onCancelButton();
  void filterWithText(const QString& text);
  // Esc in the search field and the clear button: no filter, an empty field.
  void clearSearch();
  // "New Label": the editor in create mode with the search text as the name.
  void openCreateEditor();
  void openEditEditor(const BoardTagPtr& tag);
  void closeEditor();
  void setEditTagColor(int color);
  void onSaveEditTag();
  // Asks for confirmation, then deletes the label.
  void confirmDeleteTag(const BoardTagPtr& tag);
  // A kanban web-socket event's object: label, kanban and viewer events of this kanban reload.
  void receivedWebsocket(const QVariant& object);

  // BoardTagTableCellViewDelegate: opens the menu of the row holding the cell at the pointer.
  void boardTagTableCellViewPressMoreButton(BoardTagTableCellView* cell) override;

  QSize sizeHint() const override { return QSize(400, 560); }

  // ---- outlets ----
  BVStyleButton* cancelButton() const { return cancelButton_; }
  BVStyleButton* saveButton() const { return saveButton_; }
  QLineEdit* searchTextField() const { return searchTextField_; }
  CursorButton* searchClearButton() const { return searchClearButton_; }
  BoardTagTableView* tagTableView() const { return tagTableView_; }
  CursorButton* createTagButton() const { return createTagButton_; }
  QWidget* editTagMaskView() const { return editTagMaskView_; }
  QWidget* editTagBubbleView() const { return editTagBubbleView_; }
  QPlainTextEdit* editTagTextView() const { return editTagTextView_; }
  QLabel* nameCountLabel() const { return nameCountLabel_; }
  BVStyleButton* cancelEditTagButton() const { return cancelEditTagButton_; }
  BVStyleButton* saveEditTagButton() const { return saveEditTagButton_; }
  // The colour grid's swatches by display position.
  const QList<ColorCollectionViewItem*>& colorItems() const { return colorItems_; }
  // The row menu that is up (null when none).
  QMenu* rowMenu() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupUi();
  void setupEditor();
  // The first showing: the model, the card's labels, the live events.
  void viewDidLoad();
  void reloadTable();
  void updateKanbanTags(const QList<BoardTagPtr>& tags);
  void updateNameCount();
  // Whether an edit of the name may go ahead; an insertion past the limit is cut at a character
  // boundary and made here.
  bool nameShouldChange(int position, int length, const QString& replacement);
  void reloadColorGrid();
  void layoutEditor();
  // Shows the filled-in editor over the list, the cursor at the end of the name.
  void showEditor();

  KanbanDataPtr kanbanData_;
  CardDataPtr cardData_;
  QList<qint64> selectedTagIds_;
  BoardTagViewControllerDelegate* delegate_ = nullptr;
  std::function<void()> closeWindowCompletion_;

  class NameLimit;
  NameLimit* nameLimit_ = nullptr;
  BoardTagSettingModel::Ptr model_;
  QList<BoardTagPtr> tags_;
  QList<BoardTagPtr> searchTags_;
  bool searching_ = false;
  BoardTagPtr editBoardTag_;
  int editTagColor_ = 19;
  bool loaded_ = false;
  qint64 observer_ = 0;

  BVStyleButton* cancelButton_ = nullptr;
  BVStyleButton* saveButton_ = nullptr;
  QWidget* searchBGView_ = nullptr;
  QLineEdit* searchTextField_ = nullptr;
  CursorButton* searchClearButton_ = nullptr;
  BoardTagTableView* tagTableView_ = nullptr;
  CursorButton* createTagButton_ = nullptr;
  QWidget* editTagMaskView_ = nullptr;
  QWidget* editTagBgView_ = nullptr;
  QWidget* editTagBubbleView_ = nullptr;
  QPlainTextEdit* editTagTextView_ = nullptr;
  QLabel* nameCountLabel_ = nullptr;
  BVStyleButton* cancelEditTagButton_ = nullptr;
  BVStyleButton* saveEditTagButton_ = nullptr;
  QList<ColorCollectionViewItem*> colorItems_;
  QPointer<QMenu> rowMenu_;
};
