#pragma once
// The content of the card window: an existing card (edit mode: its details, its comments or
// activity, the action column and the comment box) or the form for a new card (create mode: the
// details with Create and Cancel). The window controller hands the view the kanban, the card and
// the outcome of its calls; every user request goes back through `uiHandler` (a BoardCardUIEvent
// code and a value) or `delegate`. The view never talks to the service. GUI thread only.
//
// Files: BoardCardView.cpp (set-up and layout), BoardCardViewDisplay.cpp (showing a card, cover,
// labels, window title, relays to the detail cell), BoardCardViewTable.cpp (the content table),
// BoardCardViewActions.cpp (action column, position menu, Create and Cancel, picking files),
// BoardCardViewComment.cpp (the comment input), BoardCardViewFiles.cpp (dropped files, opening and
// removing an attachment, the confirmation).
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/kanban/BoardActivityLog.h"
#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"
#include "core/postedit/BVPostEditModel.h"
#include "ui/foundation/IMTextView.h"
#include "ui/kanban/CardInListCellView.h"
#include "ui/kanban/CardMainCellView.h"
#include "ui/kanban/CardReplyTableCellView.h"

class AspectFillView;
class BoardCardViewTable;
class BVStyleButton;
class CardFileDrop;
class IMDragView;
class CursorButton;
class DisableStyleView;
class QLabel;
class QMenu;
class QScrollArea;

using CardAttachItemPtr = std::shared_ptr<posts::PostCreateAttachItem>;

// The value kinds an event carries in its QVariant.
Q_DECLARE_METATYPE(CardFileDataPtr)
Q_DECLARE_METATYPE(CardAttachItemPtr)
Q_DECLARE_METATYPE(QList<CardAttachItemPtr>)
Q_DECLARE_METATYPE(ContactPtr)
Q_DECLARE_METATYPE(QList<ContactPtr>)

// What the view asks of the window controller, with the value each code carries.
enum BoardCardUIEvent : int {
  BoardCardUIEventReload = 0,               // none
  BoardCardUIEventClose = 1,                // none
  BoardCardUIEventCreate = 2,               // QVariantMap: the creation request (keys below)
  BoardCardUIEventArchive = 3,              // none
  BoardCardUIEventUnarchive = 4,            // none
  BoardCardUIEventPickDueDate = 5,          // none
  BoardCardUIEventChooseDelegates = 6,      // none
  BoardCardUIEventMoveToBoard = 8,          // qint64: the target list id
  BoardCardUIEventReply = 9,                // QString: the comment
  BoardCardUIEventDeleteReply = 10,         // qint64: the reply id
  BoardCardUIEventTitleChangedReload = 12,  // QString: the new title; reload afterwards
  BoardCardUIEventDescChangedReload = 13,   // QString: the new description; reload afterwards
  BoardCardUIEventTitleChanged = 14,        // QString
  BoardCardUIEventDescChanged = 15,         // QString
  BoardCardUIEventAddFiles = 16,            // QList<CardAttachItemPtr>: the picked files
  BoardCardUIEventRemoveFile = 17,          // CardFileDataPtr
  BoardCardUIEventRenameFile = 18,          // CardFileDataPtr carrying the new name
  BoardCardUIEventChooseTags = 19,          // none
  BoardCardUIEventShare = 20,               // none
  BoardCardUIEventChooseStyle = 21,         // none
  BoardCardUIEventClearDueDate = 22,        // none
};

// Keys of the creation request of BoardCardUIEventCreate.
namespace boardcardrequest {
extern const QString kTitle;                // QString, never empty
extern const QString kDesc;                 // QString
extern const QString kBoardId;              // qint64, when set
extern const QString kExpire;               // qint64 ms, 0 none
extern const QString kDelegates;            // QList<ContactPtr>
extern const QString kAttaches;             // QList<CardAttachItemPtr>
extern const QString kCoverObject;          // QString, only non-empty
extern const QString kTagIds;               // QVariantList of qint64
extern const QString kChecklistItemTitles;  // QStringList
}  // namespace boardcardrequest

// The window controller's side; it clears `delegate` before it goes.
class BoardCardViewDelegate {
 public:
  virtual ~BoardCardViewDelegate() = default;
  virtual void setCardCoverWithApi(const QString& objectId) = 0;
  virtual void removeCardCoverWithApi() = 0;
  virtual void updateWindowTitleDelegate(const QString& title) = 0;
  virtual void checklistDidchange(const CardTodoPtr& todo, bool checked) = 0;
  virtual void deleteTodo(const CardTodoPtr& todo) = 0;
  virtual void createNewTodo(const QString& title) = 0;
  virtual void editTodo(const CardTodoPtr& todo, const QString& newTitle) = 0;
  virtual void setTodoPosition(const CardTodoPtr& todo, double position) = 0;
  virtual void openImageWithArray(const QList<CardFileDataPtr>& files, int index) = 0;
};

class BoardCardView : public QWidget,
                      public CardMainCellViewDelegate,
                      public CardInListCellViewDelegate,
                      public CardReplyTableCellViewDelegate,
                      public IMTextViewEditDelegate {
  Q_OBJECT

 public:
  using UIHandler = std::function<void(int code, const QVariant& value)>;

  // Limits of the form and the comment input.
  static constexpr int kMaxPendingFiles = 10;
  static constexpr qint64 kMaxVideoSeconds = 300;
  static constexpr qint64 kMaxFileBytes = 314572800;
  static constexpr int kCommentLimit = 5000;
  static constexpr int kCommentMinHeight = 36;
  static constexpr int kCommentMaxHeight = 100;
  static constexpr int kArchiveRowHeight = 52;
  static constexpr int kColorCoverHeight = 56;
  static constexpr int kPictureCoverHeight = 120;
  // Rows of the content table before the comments or activity entries.
  static constexpr int kFixedRows = 2;
  static constexpr int kTableSourceComments = 0;
  static constexpr int kTableSourceActivity = 1;

  explicit BoardCardView(QWidget* parent = nullptr);
  ~BoardCardView() override;

  UIHandler uiHandler;
  BoardCardViewDelegate* delegate = nullptr;

  // --- Values the controller sets (plain setters only store) ---
  // Stores the kanban. Whether a group's kanban may be edited is read off the GUI thread; until
  // it is known the view offers no editing, then it shows the mode again with that right.
  void setKanban(const KanbanDataPtr& kanban);
  // The kanban's edit right as last known.
  bool kanbanCanEdit() const { return kanbanCanEdit_; }
  const KanbanDataPtr& kanban() const { return kanban_; }
  void setTitleNeedFill(const QString& text) { titleNeedFill_ = text; }
  void setContentNeedFill(const QString& text) { contentNeedFill_ = text; }
  // Files for a new card: QImage, QUrl or QString (a file location), or a QVariantMap with
  // "url" and "file_name"; read and cleared at the next setCard(nullptr).
  void setPreFiles(const QVariantList& files) { preFiles_ = files; }
  const QVariantList& preFiles() const { return preFiles_; }

  // --- Showing a card (BoardCardViewDisplay.cpp) ---
  void setBoardId(std::optional<qint64> boardId);
  std::optional<qint64> boardId() const { return boardId_; }
  // Whether the kanban shown has a list of that id (a card made from a chat comes with a
  // placeholder id that names none).
  bool kanbanHoldsList(std::optional<qint64> boardId) const;
  // A card: edit mode; none: create mode with the pre-filled values.
  void setCard(const CardDataPtr& card);
  const CardDataPtr& card() const { return card_; }
  // setCard(), then the archived look; scrolls to the first comment when asked.
  void updateCard(const CardDataPtr& card, bool scrollToComment);
  void setExpireDate(qint64 expire);
  qint64 expireDate() const { return expireDate_; }
  void setDelegates(const QList<ContactPtr>& delegates);
  const QList<ContactPtr>& delegates() const { return delegates_; }
  void setBoardTags(const QList<BoardTagPtr>& tags);
  const QList<BoardTagPtr>& boardTags() const { return boardTags_; }
  void setCoverObjectId(const QString& objectId);
  const QString& coverObjectId() const { return coverObjectId_; }
  void resetData();
  // Stores the entries once their texts are worked out (off the GUI thread); reloads the rows
  // while the activity is shown.
  void updateActivityLogs(const QList<BoardActivityLogPtr>& logs);
  const QList<BoardActivityLogPtr>& activityLogs() const { return activityLogs_; }
  const QList<CardReplyPtr>& replys() const { return replys_; }
  const QList<CardTodoPtr>& checklist() const { return checklist_; }
  void doDeleteReplySuccess(qint64 replyId);
  bool editMode() const { return editMode_; }
  int tableDataSource() const { return tableDataSource_; }
  // Not archived and the kanban editable (create mode: the kanban editable).
  bool canEdit() const;
  const QString& cardTitle() const { return cardTitle_; }
  const QString& cardPayload() const { return cardPayload_; }

  // Relays to the detail cell.
  void changeTitleSuccess();
  void changeTitleFailed();
  void changePayloadSuccess();
  void changePayloadFailed();
  void cardViewUpdateTodo(const CardTodoPtr& todo);
  bool checkMainCellIsEditing();
  void stopMainCellEditing();
  void didEscPressed();
  // Re-fits the detail cell and the comment rows to the table's width; after every resize.
  void updateMainCellViewWidth();

  // --- Attachments and progress ---
  QList<CardAttachItemPtr>& attaches() { return attaches_; }
  // Attachments without an uploaded file record.
  int getNeedUploadCount() const;
  bool isLoading() const { return isLoading_; }
  // The progress indicator of a creation, an upload or a download under way.
  void hudShow(bool show);

  // --- Dropped files and attachment actions (BoardCardViewFiles.cpp) ---
  // Watching file drags over the window, from its showing to its hiding (CardFileDrop).
  void addGlobalDragMonitor();
  void removeGlobalDragMonitor();
  // The drop overlay: "Drag files here to add", shown while files are dragged over an editable card.
  IMDragView* dragView() const;
  // What the overlay read from a drop: the local files go on to the intake.
  void dragViewFilePaths(const QVariantList& objects);
  // The intake of dropped files: the limit of ten pending files, then the kinds and sizes read off
  // the GUI thread; an existing card gets AddFiles, a new one appends them.
  void checkFileTypeAndSendURLs(const QList<QUrl>& urls, const QList<QImage>& images);
  // A Yes/No question through the window controller's confirmation; `callback` gets the pressed
  // button's index (0 Yes). Dropped while another is up, and without a controller.
  void showConfirm(const QString& message, std::function<void(int index)> callback);
  // Takes the dropped files' items read off the GUI thread.
  void filesDropped(const QList<CardAttachItemPtr>& items);

  // --- Actions (BoardCardViewActions.cpp) ---
  void onPositionView();
  void onExpiredView();
  void onClearExpiredBtn();
  void onStyleView();
  void onFileView();
  void onDelegatesView();
  void onTagView();
  void onShareView();
  void onArchiveView();
  void onCancelButton();
  void onCreateButton();
  // The position menu's entries, one per list; the current list checked.
  std::unique_ptr<QMenu> createMenuItems();
  // The position menu last popped up (null before the first).
  QMenu* positionMenu() const { return positionMenu_.get(); }
  // A picture or video for the cover picker.
  void selectImageFile();
  // The chosen files are being read (off the GUI thread).
  bool pickingFiles() const { return pickingFiles_; }
  // The creation request of the form (keys in boardcardrequest).
  QVariantMap creationRequest();

  // Opens the file panel; the chosen files, empty when cancelled. Tests set their own.
  using FilePicker = std::function<QList<QUrl>(QWidget* parent, bool coverPicker)>;
  static FilePicker& filePicker();
  // A video's duration in whole seconds (none when unreadable); asked off the GUI thread. Tests
  // set their own.
  using VideoDuration = std::function<std::optional<qint64>(const QString& path)>;
  static VideoDuration& videoDuration();

  // --- Comment input (BoardCardViewComment.cpp) ---
  void checkComment();
  void onSendButton();
  void doReplySuccess(bool success);
  bool replyProcessing() const { return replyProcessing_; }
  // The last permission applied to the input (a group's is read off the GUI thread).
  bool commentPermitted() const { return commentAllowed_; }
  void showReachLimitToast();
  void updateCommentTextContentViewH(int height);
  // Whether the signed-in user may comment on the kanban (see checkComment).
  static bool commentAllowed(const KanbanData& kanban);

  // Parts, for the controller and for tests.
  QWidget* leftView = nullptr;
  BoardCardViewTable* leftTableView = nullptr;
  QWidget* rightView = nullptr;
  QScrollArea* rightScrollView = nullptr;
  AspectFillView* coverView = nullptr;
  QLabel* coverImgView = nullptr;
  DisableStyleView* positionContentView = nullptr;
  QLabel* positionTitleLabel = nullptr;
  DisableStyleView* expiredContentView = nullptr;
  QLabel* expiredTitleLabel = nullptr;
  DisableStyleView* fileContentView = nullptr;
  QLabel* fileTitleLabel = nullptr;
  DisableStyleView* delegatesContentView = nullptr;
  QLabel* delegatesTitleLabel = nullptr;
  DisableStyleView* shareContentView = nullptr;
  QLabel* shareTitleLabel = nullptr;
  DisableStyleView* styleContentView = nullptr;
  QLabel* styleLabel = nullptr;
  DisableStyleView* tagContentView = nullptr;
  QLabel* tagTitleLabel = nullptr;
  QWidget* archiveContentView = nullptr;
  QLabel* archiveImageView = nullptr;
  QLabel* archiveTitleLabel = nullptr;
  BVStyleButton* cancelButton = nullptr;
  BVStyleButton* createButton = nullptr;
  QWidget* commentContentView = nullptr;
  QWidget* commentTopLine = nullptr;
  IMTextView* commentTextView = nullptr;
  CursorButton* sendMsgBtn = nullptr;
  QWidget* hudView = nullptr;

  int coverViewHeight() const { return coverViewHeight_; }
  int archivedHeight() const { return archivedHeight_; }
  int textViewH() const { return textViewH_; }
  const QColor& coverColor() const { return coverColor_; }
  const QList<QColor>& colorArray() const { return colorArray_; }
  // The rows of the content table.
  CardInListCellView* inListCell() const;
  CardMainCellView* mainCell() const;
  int numberOfRows() const;
  void reloadLeftRows();
  void changeTableSource(int source);
  // The window title last composed.
  const QString& windowTitleText() const { return windowTitleText_; }

  // --- CardMainCellViewDelegate ---
  void onCardMainCellViewTagContentViewClick(CardMainCellView* cell) override;
  void onCardMainCellViewDuedateEditClick(CardMainCellView* cell) override;
  void onCardMainCellViewDuedateDeleteClick(CardMainCellView* cell) override;
  void onCardMainCellViewFileClick(const CardAttachItemPtr& item) override;
  void onCardMainCellViewRemoveFile(const CardAttachItemPtr& item) override;
  void onCardMainCellViewRenameFile(const CardFileDataPtr& file) override;
  QList<CardAttachItemPtr> getCurrentPostCreateAttaches(CardMainCellView* cell) override;
  void setCardCover(const QString& objectId) override;
  void removeCardCover() override;
  void checkDraft(const QString& type, const QString& todoId) override;
  void checklistDidchange(const CardTodoPtr& todo, bool checked) override;
  void deleteTodo(const CardTodoPtr& todo) override;
  void createNewTodo(const QString& title) override;
  void editTodo(const CardTodoPtr& todo, const QString& newTitle) override;
  void setTodoPosition(const CardTodoPtr& todo, double position) override;
  void textViewReachLimit(QWidget* editor) override;
  // --- CardInListCellViewDelegate ---
  void cardInListCellView_didClickSelection() override;
  // --- CardReplyTableCellViewDelegate ---
  void deletePressed(std::optional<qint64> replyId) override;
  // --- IMTextViewEditDelegate (the comment input) ---
  bool textViewDoCommand(IMTextView* textView, Command command, const QKeyEvent& event) override;
  bool textViewShouldChangeText(IMTextView* textView, int position, int length, const QString& replacement) override;
  QObject* imTextViewEditDelegateObject() override { return this; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // BoardCardView.cpp
  void buildCover();
  void buildActionColumn();
  void buildComment();
  DisableStyleView* addActionRow(QWidget* column, const QString& icon, bool tinted, const QString& text, QLabel** label,
                                 void (BoardCardView::*action)());
  void sendEvent(int code, const QVariant& value = {});
  void endCommentEditing();
  // BoardCardViewDisplay.cpp
  void setEditMode(bool editMode);
  void updatePositionLabel();
  void updateArchiveView();
  void updateWindowTitle();
  void updateCoverImageView();
  void showCoverImage(const QImage& image);
  void appendPreFiles();
  void setupMainCell(CardMainCellView* cell);
  void saveTitleChanged(const QString& text, bool reloadUI);
  void saveDescChanged(const QString& text, bool reloadUI);
  void saveDraftByType(const QString& type, const QString& todoId, const QString& value);
  void setArchivedLook(bool archived);
  void kanbanRightKnown(bool canEdit);
  // BoardCardViewActions.cpp
  void onPositionItem(const QVariant& boardId, const QString& title);
  void alertTooManyFiles();
  static QList<CardAttachItemPtr> itemsForFiles(const QList<QUrl>& files, bool coverPicker);
  void attachFiles(bool coverPicker);
  void filesPicked(const QList<CardAttachItemPtr>& items, bool coverPicker);
  void keepEditorTexts();
  // BoardCardViewFiles.cpp
  void saveAttachment(const CardFileDataPtr& file);
  // BoardCardViewComment.cpp
  void commentTextChanged();
  void applyCommentPermission(bool allowed);

  KanbanDataPtr kanban_;
  CardDataPtr card_;
  bool editMode_ = false;
  std::optional<qint64> boardId_;
  qint64 expireDate_ = 0;
  QList<ContactPtr> delegates_;
  QList<BoardTagPtr> boardTags_;
  QString coverObjectId_;
  QString cardTitle_;
  QString cardPayload_;
  qint64 createTime_ = 0;
  qint64 updatedTime_ = 0;
  QList<CardReplyPtr> replys_;
  QList<BoardActivityLogPtr> activityLogs_;
  QStringList activityTexts_;  // each entry's text, by index
  quint64 logsGeneration_ = 0;
  int tableDataSource_ = kTableSourceComments;
  QList<CardTodoPtr> checklist_;
  QList<CardAttachItemPtr> attaches_;
  QString titleNeedFill_;
  QString contentNeedFill_;
  QVariantList preFiles_;
  QList<QColor> colorArray_;
  bool replyProcessing_ = false;
  bool commentAllowed_ = false;
  quint64 permissionGeneration_ = 0;
  bool isLoading_ = false;
  bool pickingFiles_ = false;
  bool commentHidden_ = true;
  bool kanbanCanEdit_ = false;
  bool shownByUpdate_ = false;  // the last card came through updateCard()
  quint64 kanbanGeneration_ = 0;
  int coverViewHeight_ = 0;
  int archivedHeight_ = 0;
  int textViewH_ = kCommentMinHeight;
  QColor coverColor_;
  QString windowTitleText_;
  std::map<QObject*, void (BoardCardView::*)()> actionOf_;
  CardFileDrop* fileDrop_ = nullptr;
  std::unique_ptr<QMenu> positionMenu_;  // the action rows
  std::shared_ptr<int> alive_;           // held weakly by late answers
};
