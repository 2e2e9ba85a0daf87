#pragma once
// The whole content of a room's kanban window: the toolbar, the lists of the kanban side by side
// in a horizontally scrolling row (one BoardCell per list, then the BoardCreateCell), the
// background behind them, the search mode (panel, dimming mask, banner) and the transparent
// overlay the owner puts the activity panel in. The view holds no server state: the owner hands
// it the loaded kanban and tells it what changed; every user action goes back to the owner as a
// numbered event through BoardHomeViewDelegate.
//
// Files of this class:
//   BoardHomeView.cpp          building, the toolbar, kanban data, backgrounds, reloads, events
//   BoardHomeViewColumns.cpp   the virtualised row of columns: layout, recycling, configuration
//   BoardHomeViewDrag.cpp      card and list drags, their payloads and the on-screen moves
//   BoardHomeViewSearch.cpp    the search mode
//
// Only the columns within the viewport (and one either side, made after a new kanban's first
// paint) exist as BoardCell widgets; they are recycled as the row scrolls. GUI thread only.
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"
#include "core/rooms/Contact.h"
#include "ui/kanban/BoardCell.h"
#include "ui/kanban/BoardCreateCell.h"

class BoardCursorButton;
class BoardHomeViewRow;
class BoardSearchViewController;
class QDrag;
class QLabel;
class QMimeData;
class QScrollBar;
class QToolButton;

// The requests of the view, by number.
enum class BoardHomeViewEventType : qint32 {
  RenameBoard = 0,        // para1 the list, para2 the new title
  NewCardWindow = 1,      // para1 the list, para2 the preset title (may be empty)
  Unused2 = 2,            // never sent
  Unused3 = 3,            // never sent
  OpenCard = 4,           // para1 the card, para2 its list
  LoadCards = 5,          // para1 the list
  ShowArchivedCards = 6,  // no parameters
  ShareKanban = 7,        // no parameters
  ShowActivity = 8,       // no parameters
  ChangeBackground = 9,   // no parameters
  MoveCard = 10,          // para1 a BoardHomeCardMoveRequest
  MoveBoard = 11,         // para1 the dragged list (or none), para2 the drop index
  LeaveKanban = 12,       // no parameters
  CreateBoard = 13,       // para1 the title
  ArchiveAllCards = 14,   // para1 the list
  DeleteBoard = 15,       // para1 the list
  ArchiveCard = 16,       // para1 the card
  SortCards = 17,         // para1 the list, para2 the sort code
  MoveAllCards = 18,      // para1 the source list, para2 the target list
  QuickCreateCard = 19,   // para1 the list, para2 the title
  CopyCard = 20,          // para1 the card, para2 its list
  SearchOpened = 21,      // no parameters
  SearchClosed = 22,      // no parameters
  FilterApplied = 23,     // para1 a BoardSearchFilter
  ToggleFavorite = 24,    // no parameters
  ForwardCard = 25,       // para1 the card
};

// {"card", "fromBoard", "toBoard", "toIndex"} of a card move; toIndex -1 is the end of the list.
struct BoardHomeCardMoveRequest {
  CardDataPtr card;
  BoardDataPtr fromBoard;
  BoardDataPtr toBoard;
  qint64 toIndex = 0;
};

// {"tags", "contacts", "titles", "filterMode"} of a confirmed search; empty lists for none.
struct BoardSearchFilter {
  QList<BoardTagPtr> tags;
  QList<ContactPtr> contacts;
  QStringList titles;
  QString filterMode;  // "AND" or "OR"
};

// One parameter of a request; std::monostate when it has none.
using BoardHomeViewPara = std::variant<std::monostate, BoardDataPtr, CardDataPtr, QString, qint64,
                                       BoardHomeCardMoveRequest, BoardSearchFilter>;

// The owner's side; it clears the view's delegate before it goes.
class BoardHomeViewDelegate {
 public:
  virtual ~BoardHomeViewDelegate() = default;
  virtual void boardHomeViewEvent(BoardHomeViewEventType type, const BoardHomeViewPara& para1,
                                  const BoardHomeViewPara& para2) = 0;
  // The loaded kanban's id; none keeps the id the search panel had.
  virtual std::optional<qint64> getKanbanIdFromModel() { return std::nullopt; }
};

class BoardHomeView : public QWidget, private BoardCellDelegate, private BoardCreateCellDelegate {
  Q_OBJECT

 public:
  static constexpr int kToolbarHeight = 56;
  static constexpr int kItemSpacing = 16;
  static constexpr int kSectionInset = 16;
  static constexpr int kSmallItemWidth = 190;
  static constexpr int kLargeItemWidth = 315;
  static constexpr int kItemHeightMargin = 14;
  // Columns kept live beyond each edge of the viewport.
  static constexpr int kLiveMargin = 1;
  static constexpr int kSearchPanelTop = 32;
  static constexpr int kSearchPanelWidth = 600;
  static constexpr int kSearchPanelHeight = 474;
  static constexpr int kSearchingBannerHeight = 57;
  static constexpr int kChipHeight = 28;
  static constexpr int kChipMaxWidth = 120;
  static constexpr int kToastWidth = 316;
  static constexpr int kToastHeight = 48;
  // Distance from the row's left or right edge within which a drag scrolls it.
  static constexpr int kAutoScrollEdge = 48;

  explicit BoardHomeView(QWidget* parent = nullptr);
  ~BoardHomeView() override;

  BoardHomeViewDelegate* delegate = nullptr;

  // Operations of the owner.
  void setupWithKanbanData(const KanbanDataPtr& kanban);
  void reloadWithBoard(const BoardDataPtr& board);
  void reloadWithCard(const CardDataPtr& card);
  void editBoardNameCallback(const BoardDataPtr& board);
  // A built-in background by number (0 shows the default wallpaper here), or a picture.
  void setupBackground(qint64 number);
  void setupBackground(const QImage& picture);
  void changeFavorite(bool favorite);
  void endBoardCreate();
  void endQuickCardCreate();
  void setupWithTags(const QList<BoardTagPtr>& tags);
  void setSmallStyle(bool small);

  // Card and list moves shown on screen.
  void replaceBoard(const BoardDataPtr& from, const BoardDataPtr& to);
  void changeCardPositionFromBoard(const BoardDataPtr& from, const BoardDataPtr& to, qint64 toIndex);
  void moveBoard(const KanbanDataPtr& kanban, const BoardDataPtr& board, qint64 toIndex);

  // Search mode.
  bool isSearching() const;
  void showCenterSearchView(bool show);
  void exitSearch();

  // The transparent overlay over the content, hidden at start, that hosts the activity panel.
  QWidget* invisibleView() const { return invisibleView_; }

  // State, for the owner and for tests.
  const KanbanDataPtr& kanban() const { return kanban_; }
  const QList<BoardDataPtr>& boards() const { return boards_; }
  bool smallStyle() const { return smallStyle_; }
  bool kanbanCanEdit() const { return kanbanCanEdit_; }
  QSize itemSize() const;
  const BoardDataPtr& quickCreateCardBoardData() const { return quickCreateCardBoardData_; }
  const QString& tempQuickTitle() const { return tempQuickTitle_; }
  const CardDataPtr& draggedCard() const { return draggedCard_; }
  int draggedCardIndex() const { return draggedCardIndex_; }
  const BoardDataPtr& draggedBoard() const { return draggedBoard_; }
  int draggedBoardIndex() const { return draggedBoardIndex_; }
  const QImage& backgroundImage() const { return background_; }

  // The live list columns by item index (others are not built), and the creation item when live.
  QList<BoardCell*> liveColumns() const;
  BoardCell* columnAt(int index) const;
  BoardCreateCell* createCell() const;
  int firstLiveIndex() const;
  // The scrolling row of lists, its horizontal bar and an item's place in the row's content.
  QWidget* collectionView() const;
  QScrollBar* horizontalScrollBar() const;
  QRect itemRect(int index) const;
  int itemAt(const QPoint& rowPoint) const;
  // The collection slot a list dropped at a point of the row goes before.
  int dropIndexAt(const QPoint& rowPoint) const;

  // Toolbar and search parts.
  BoardCursorButton* searchButton() const { return searchButton_; }
  BoardCursorButton* archiveCardListButton() const { return archiveCardListButton_; }
  BoardCursorButton* kanbanBGButton() const { return kanbanBGButton_; }
  BoardCursorButton* shareKanbanButton() const { return shareKanbanButton_; }
  BoardCursorButton* leaveKanbanButton() const { return leaveKanbanButton_; }
  BoardCursorButton* activityLogButton() const { return activityLogButton_; }
  BoardCursorButton* favoriteButton() const { return favoriteButton_; }
  QWidget* activityLogRedDotView() const { return activityLogRedDotView_; }
  QWidget* searchMaskView() const { return searchMaskView_; }
  QWidget* searchingView() const { return searchingView_; }
  QWidget* searchView() const { return searchView_; }
  QToolButton* cancelSearchingBtn() const { return cancelSearchingBtn_; }
  int searchingViewHeight() const { return searchingHeight_; }
  QString searchingText() const;
  // The chips of the banner: (label text, whether it is a member) in the chosen order.
  QList<std::pair<QString, bool>> searchingChips() const;
  BoardSearchViewController* searchVC() const { return searchVC_; }
  QString favoriteImageName() const { return favoriteImageName_; }
  QString searchImageName() const { return searchImageName_; }

  // Toolbar actions.
  void onSearchButtonPressed();
  void archiveCardListPressed();
  void KanbanBGPressed();
  void shareKanbanPressed();
  void leaveKanbanPressed();
  void btnActivityPressed();
  void onFavoriteButtonPressed();
  void onCancelSearchingBtn();
  void onSearchingView();
  void onSearchMaskView();
  void confirmSearching();

  // Drag state and payloads (BoardHomeViewDrag.cpp).
  BoardDataPtr findBoardByBoardId(std::optional<qint64> boardId) const;
  void didDragBoard(const BoardDataPtr& board);
  // The private payload of a card or list drag: this kanban's id with the list (and card) ids.
  QMimeData* cardDragData(const CardDataPtr& card, const BoardDataPtr& board) const;
  QMimeData* boardDragData(const BoardDataPtr& board, int index) const;
  // Whether a drag's payload is one of this kanban's (refused: empty, other type, other kanban).
  bool acceptsCardPayload(const QMimeData* mime) const;
  bool acceptsBoardPayload(const QMimeData* mime) const;
  // The index of the list before which a list drop's insertion mark stands; -1 when none.
  int boardDropIndicator() const { return boardDropIndicator_; }

  // Every drag the view starts goes through here before it runs: the default runs QDrag::exec.
  using DragRunner = std::function<void(QDrag* drag)>;
  void setDragRunner(DragRunner runner);

  // How the cover picture's bytes are fetched (the login account's download servicer); the
  // callback runs once, on any thread. Tests register their own.
  using CoverFetch =
      std::function<void(const QString& coverObject, std::function<void(const std::optional<QByteArray>& data)> done)>;
  static CoverFetch& coverFetch();

  // Number of times the background picture was scaled for a size (tests read it).
  int backgroundScaleCount() const { return backgroundScaleCount_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class BoardHomeViewRow;

  // BoardCellDelegate
  void boardCellStartQuickCreateCard(BoardCell* cell, const BoardDataPtr& board) override;
  void boardCellEndQuickCreateCard(BoardCell* cell, const BoardDataPtr& board) override;
  void boardCellQuickCreateCard(BoardCell* cell, const BoardDataPtr& board, const QString& title) override;
  void boardCellExpandQuickCreateCard(BoardCell* cell, const BoardDataPtr& board, const QString& title) override;
  void boardCellQuickTextFieldTextUpdate(BoardCell* cell, const QString& title) override;
  void boardNameTextViewReachLimit(BoardCell* cell) override;
  QList<BoardDataPtr> boardCellCurrentKanbanBoards() override;
  // BoardCreateCellDelegate
  void didBoardCreateCellTapSaveButton(const QString& name, BoardCreateCell* cell) override;

  void send(BoardHomeViewEventType type, const BoardHomeViewPara& para1 = {}, const BoardHomeViewPara& para2 = {});
  bool userMayCreate() const;

  // BoardHomeView.cpp
  void buildToolbar();
  void layoutToolbar();
  void layoutParts();
  void updateFavoriteUI();
  void updateUserTypeButtons();
  void loadCoverPicture(const QString& coverObject);
  void setBackgroundPicture(const QImage& picture);
  void askKanbanCanEdit();
  // The creation controls ("Create Card", "Create List") show only to who may use them.
  bool creationShown() const;
  void applyCreationShown();
  void showReachLimitToast();

  // BoardHomeViewColumns.cpp
  void buildCollection();
  void reloadData();
  void layoutCollection();
  void updateLiveItems();
  // Builds the items past the viewport's edges once the paint under way is done.
  void buildMarginAfterPaint();
  void configureColumn(BoardCell* cell, const BoardDataPtr& board);
  void configureCreateCell(BoardCreateCell* cell);
  int itemCount() const { return int(boards_.size()) + 1; }

  // BoardHomeViewDrag.cpp
  void dragCardStarted(const CardDataPtr& card, int row);
  // The card a card payload names with its index in its list; none when it is not this kanban's.
  std::pair<CardDataPtr, int> payloadCard(const QMimeData* mime) const;
  void dropCardWithPayload(const BoardDataPtr& target, int index, const QMimeData* mime);
  void startBoardDrag(BoardCell* cell);
  void boardDragMoved(const QPoint& rowPoint);
  void boardDropped(const QMimeData* mime, const QPoint& rowPoint);
  void autoScrollFor(const QPoint& rowPoint);
  void runDrag(QDrag* drag);

  // BoardHomeViewSearch.cpp
  void buildSearch();
  void layoutSearch();
  void showSearchingView(bool show);
  void boardSearchViewSearchTitles(const QStringList& titles, const QList<BoardTagPtr>& tags,
                                   const QList<ContactPtr>& contacts, const QString& filterMode);
  QWidget* ensureSearchView();
  void giveSearchUsers();
  void requestChipAvatars();
  bool searchEventFilter(QObject* watched, QEvent* event);

  KanbanDataPtr kanban_;
  QList<BoardDataPtr> boards_;
  QList<BoardTagPtr> tags_;
  bool smallStyle_ = false;
  bool kanbanCanEdit_ = false;
  bool canEditAnswered_ = false;
  bool endCreateBoard_ = false;
  BoardDataPtr quickCreateCardBoardData_;
  QString tempQuickTitle_;
  CardDataPtr draggedCard_;
  int draggedCardIndex_ = -1;
  BoardDataPtr draggedBoard_;
  int draggedBoardIndex_ = -1;
  int boardDropIndicator_ = -1;
  QPointer<BoardCell> pressedColumn_;
  QPoint pressPoint_;
  DragRunner dragRunner_;

  // Background: the picture and its scaled copy for the current size.
  QImage background_;
  QImage scaledBackground_;
  QSize scaledFor_;
  int backgroundScaleCount_ = 0;
  QString favoriteImageName_;
  QString searchImageName_;

  QWidget* toolbarView_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  BoardCursorButton* searchButton_ = nullptr;
  BoardCursorButton* archiveCardListButton_ = nullptr;
  BoardCursorButton* kanbanBGButton_ = nullptr;
  BoardCursorButton* shareKanbanButton_ = nullptr;
  BoardCursorButton* leaveKanbanButton_ = nullptr;
  BoardCursorButton* activityLogButton_ = nullptr;
  BoardCursorButton* favoriteButton_ = nullptr;
  QWidget* activityLogRedDotView_ = nullptr;
  BoardHomeViewRow* row_ = nullptr;
  QWidget* invisibleView_ = nullptr;

  // Live items: column widgets by item index, spare ones for reuse, the creation item.
  std::vector<std::pair<int, BoardCell*>> live_;
  std::vector<BoardCell*> spare_;
  BoardCreateCell* createCell_ = nullptr;
  // Set by a new kanban until the first paint: the items past the viewport's edges wait.
  bool marginPending_ = false;
  bool marginQueued_ = false;

  // Search mode.
  QWidget* searchMaskView_ = nullptr;
  QWidget* searchingView_ = nullptr;
  QLabel* searchingLabel_ = nullptr;
  QWidget* searchingChipsView_ = nullptr;
  QToolButton* cancelSearchingBtn_ = nullptr;
  QWidget* searchView_ = nullptr;
  BoardSearchViewController* searchVC_ = nullptr;  // a child of the view
  int searchingHeight_ = 0;
  QList<std::pair<QString, bool>> chips_;

  std::shared_ptr<int> alive_;  // held weakly by the columns' blocks and replies
};
