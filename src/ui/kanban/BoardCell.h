#pragma once
// One list of the open kanban as a column of the board: a header (title, card count, more
// button), the card table (painted rows, BoardCellTable), a footer with the add-card button and
// the quick card creation area. The header and footer are painted (BoardCellParts); the title
// editor and the quick creation area are made the first time they are opened. The column never
// talks to the model: what the user does goes to the host through the callbacks and
// BoardCellDelegate. The menus, renaming and quick creation live in BoardColumnMenu.cpp. GUI
// thread only.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"

class BoardCell;
class BoardCellFooter;
class BoardCellHeader;
class BoardCellIconButton;
class BoardCellTable;
class BoardCellTextView;
class BVStyleButton;
class CardCell;
class QDrag;
class QMenu;
class QMimeData;
class QToolButton;

// The host's side; it clears `delegate` before it goes.
class BoardCellDelegate {
 public:
  virtual ~BoardCellDelegate() = default;
  virtual void boardCellStartQuickCreateCard(BoardCell* cell, const BoardDataPtr& board) = 0;
  virtual void boardCellEndQuickCreateCard(BoardCell* cell, const BoardDataPtr& board) = 0;
  virtual void boardCellQuickCreateCard(BoardCell* cell, const BoardDataPtr& board, const QString& title) = 0;
  virtual void boardCellExpandQuickCreateCard(BoardCell* cell, const BoardDataPtr& board, const QString& title) = 0;
  virtual void boardCellQuickTextFieldTextUpdate(BoardCell* cell, const QString& title) = 0;
  virtual void boardNameTextViewReachLimit(BoardCell* cell) = 0;
  // All lists of the open kanban in board order.
  virtual QList<BoardDataPtr> boardCellCurrentKanbanBoards() = 0;
};

class BoardCell : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBlankFooterRowHeight = 62;
  static constexpr int kFixedRowsHeight = 124;
  static constexpr int kQuickCreateHeight = 54;
  static constexpr int kBottomSpace = 20;
  static constexpr int kTitleLimit = 30;
  static constexpr int kQuickCreateLimit = 100;
  // Sort codes of the list's sort request.
  static constexpr int kSortCreatedOldToNew = 1;
  static constexpr int kSortCreatedNewToOld = 2;
  static constexpr int kSortExpiryOldToNew = 3;
  static constexpr int kSortExpiryNewToOld = 4;

  explicit BoardCell(QWidget* parent = nullptr);
  ~BoardCell() override;

  static QString cellReuseIdentifier() { return QStringLiteral("BoardCell"); }
  static double boardCellWidth(bool small) { return small ? 189 : 315; }

  void setupWithBoard(const BoardDataPtr& board, int userType, double boardWidth, double boardHeight, bool smallType);
  void setQuickCreateCardShow(bool show);
  void setQUickCreateText(const QString& text);
  void updateBoardTitle(const QString& title);
  void reloadCardCell(const CardDataPtr& card);
  void removeOriginalCardAfterMove(int row);
  void addCardAtNewPosition(int row);
  void updateTableViewHeight();
  QList<CardDataPtr> getCards() const;

  const BoardDataPtr& board() const { return board_; }
  bool kanbanCanEdit = false;
  // Whether the footer offers "Create Card" (not to someone who may not add cards).
  void setCreationShown(bool shown);
  int userType() const { return userType_; }
  bool smallStyle() const { return smallStyle_; }
  double boardWidth() const { return boardWidth_; }
  BoardCellDelegate* delegate = nullptr;

  std::function<void(const BoardDataPtr& board, const QString& title)> editBoard;
  std::function<void(const CardDataPtr& card)> selectCard;
  std::function<void(const CardDataPtr& card, int row)> dragCard;
  std::function<void(const BoardDataPtr& board, int index)> dropCard;
  std::function<void(const BoardDataPtr& board)> scrollToBottom;
  std::function<void(const BoardDataPtr& board)> boardDragged;
  std::function<void(const BoardDataPtr& board)> archiveAllCard;
  std::function<void(const BoardDataPtr& board, int sortBy)> sortingCards;
  std::function<void(const BoardDataPtr& board, const BoardDataPtr& target)> moveAllCards;
  std::function<void(const BoardDataPtr& board, const BoardDataPtr& target, const CardDataPtr& card)> moveSignleCards;
  std::function<void(const BoardDataPtr& board)> deleteBorad;
  std::function<void(const CardDataPtr& card)> archiveCard;
  std::function<void(const CardDataPtr& card)> shareCard;
  std::function<void(const CardDataPtr& card, const BoardDataPtr& board)> copyCard;
  // The host's rule for card drags, each optional: the payload a drag of this card carries
  // (unset: the row number), whether a drag's payload may land on this list (unset: any of the
  // card type), the drop with its payload (called in place of dropCard when set) and how a
  // drag is run (unset: QDrag::exec).
  std::function<QMimeData*(const CardDataPtr& card)> cardDragData;
  std::function<bool(const QMimeData* mime)> acceptsCardDrop;
  std::function<void(const BoardDataPtr& board, int index, const QMimeData* mime)> dropCardData;
  std::function<void(QDrag* drag)> runDrag;
  // A sideways wheel turn over a card's strip, handed on so that the board scrolls.
  std::function<void(QWheelEvent* event)> scrollBoardHorizontally;

  // Menus (BoardColumnMenu.cpp): built afresh on each opening; null when the kanban may not be
  // edited. The buttons pop them at the pointer.
  std::unique_ptr<QMenu> makeListMenu();
  std::unique_ptr<QMenu> makeCardMenu(const CardDataPtr& card);
  void btnEditPressed();
  void showMenu(const CardDataPtr& card);
  void startEditBoardName();
  void boardNameEnterDidPressed();
  void btnAddCardPressed();
  void onSaveButton();
  void onCancelButton();
  void onExpandButton();

  // Parts, for the host and for tests. The title editor and the quick creation area are made
  // on first use.
  BoardCellTable* tableView() const { return tableView_; }
  BoardCellTextView* boardNameTextView();
  BoardCellTextView* quickCreateCardTextView();
  QWidget* quickCreateCardContentView();
  bool editingBoardName() const;
  bool quickCreateBuilt() const { return quickCreateCardContentView_ != nullptr; }
  bool titleEditorBuilt() const { return boardNameTextView_ != nullptr; }
  QWidget* boardHeader() const;
  BoardCellFooter* boardFooter() const { return boardFooter_; }
  BoardCellIconButton* moreButton() const { return btnEdit_; }
  // The add-card button's place in the footer.
  QRect addCardButtonRect() const;
  QString cardCountText() const;
  QString shownTitle() const;
  int tableHeight() const { return tableHeight_; }
  int backgroundHeight() const { return bgHeight_; }
  bool quickCreateShown() const { return quickShown_; }
  int headerHeight() const;
  int heightOfRow(int row);
  // Index among the cards for a drop at a table row.
  int dropIndexForRow(int row) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A card dropped on the header or footer (all an empty list shows) goes first or last.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void buildHeader();
  void buildFooter();
  void buildQuickCreate();
  void buildTitleEditor();
  void layoutParts();
  void layoutQuickCreate();
  void updateHeader();
  void applyHeader();
  int cardHeight(CardData& card) const;
  int shownCardHeight(int row, CardData& card);
  QString quickCreateText() const;
  CardCell* cellForRow(int row);
  void rowClicked(int row);
  void tableScrolled(int top, int bottom, int contentHeight);
  bool startCardDrag(int row);
  bool acceptsCardMime(const QMimeData* mime) const;
  void titleChanged();
  bool quickCreateShouldInsert(const QString& text);
  void cancelEditBoardName();
  void onBoardMenuItemSelect(const QString& title);
  void onBoardSortingSelect(const QString& title);
  QList<BoardDataPtr> otherBoards();

  BoardDataPtr board_;
  int userType_ = 0;
  double boardWidth_ = 315;
  bool smallStyle_ = false;
  bool quickShown_ = false;
  int tableHeight_ = 0;
  int bgHeight_ = 0;
  int titleHeight_ = 24;

  BoardCellHeader* boardHeader_ = nullptr;
  BoardCellTextView* boardNameTextView_ = nullptr;
  BoardCellIconButton* btnEdit_ = nullptr;
  int moreIconSide_ = 0;
  QString countText_;
  BoardCellTable* tableView_ = nullptr;
  BoardCellFooter* boardFooter_ = nullptr;
  // The quick creation text while its area is not made yet.
  QString quickText_;
  QWidget* quickCreateCardContentView_ = nullptr;
  QWidget* quickCreateCardTextFieldBGView_ = nullptr;
  BoardCellTextView* quickCreateCardTextView_ = nullptr;
  QWidget* textFieldBottomLine_ = nullptr;
  QToolButton* cancelButton_ = nullptr;
  QToolButton* expandButton_ = nullptr;
  BVStyleButton* saveButton_ = nullptr;
  // One row object per shown card, made when the row is first painted (or, for the cards the
  // column shows from its top, when it first measures them).
  std::vector<std::unique_ptr<CardCell>> cells_;
  std::shared_ptr<int> alive_;  // held weakly by the rows' blocks
};
