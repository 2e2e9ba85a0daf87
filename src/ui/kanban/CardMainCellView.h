#pragma once
// The detail cell of a card: everything of the card that is not a comment. From the top: the
// creator line, the due date, the labels, the assignees, the title, the description, the switch
// between comments and activity, the attachments and the checklist. It keeps its own copy of the
// values it shows and reports every request to its delegate (the card view) or through the
// callbacks the card view installs; it never talks to the service. It serves both the card of
// the window (edit mode) and the form of a new card (create mode). GUI thread only.
//
// The due date, labels, assignees and attachments sections are filled by CardMainCellSections;
// the checklist is a named container below, its rows built on top of this structure.
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"
#include "core/postedit/BVPostEditModel.h"

class CardMainCellTitleEditing;
class CardMainCellSections;
class CardCheckListView;
class CardMainCellView;
class CardProfileView;
class DisableStyleView;
class IMTextView;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

// The card view's side; all operations are required.
class CardMainCellViewDelegate {
 public:
  virtual ~CardMainCellViewDelegate() = default;
  virtual void onCardMainCellViewTagContentViewClick(CardMainCellView* cell) = 0;
  virtual void onCardMainCellViewDuedateEditClick(CardMainCellView* cell) = 0;
  virtual void onCardMainCellViewDuedateDeleteClick(CardMainCellView* cell) = 0;
  virtual void onCardMainCellViewFileClick(const std::shared_ptr<posts::PostCreateAttachItem>& item) = 0;
  virtual void onCardMainCellViewRemoveFile(const std::shared_ptr<posts::PostCreateAttachItem>& item) = 0;
  // The record's fileName already holds the new name.
  virtual void onCardMainCellViewRenameFile(const CardFileDataPtr& file) = 0;
  // The current attachments; the cell keeps no copy and asks at every use.
  virtual QList<std::shared_ptr<posts::PostCreateAttachItem>> getCurrentPostCreateAttaches(CardMainCellView* cell) = 0;
  virtual void setCardCover(const QString& objectId) = 0;
  virtual void removeCardCover() = 0;
  // type "title", "desc" or "todo"; todoId the item id as decimal text, null when none.
  virtual void checkDraft(const QString& type, const QString& todoId) = 0;
  virtual void checklistDidchange(const CardTodoPtr& todo, bool checked) = 0;
  virtual void deleteTodo(const CardTodoPtr& todo) = 0;
  virtual void createNewTodo(const QString& title) = 0;
  virtual void editTodo(const CardTodoPtr& todo, const QString& newTitle) = 0;
  virtual void setTodoPosition(const CardTodoPtr& todo, double position) = 0;
  virtual void textViewReachLimit(QWidget* editor) = 0;
};

class CardMainCellView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSectionFontSize = 13;
  static constexpr int kUpdatedLabelHeightEdit = 18;
  static constexpr int kTitleFontSize = 18;
  static constexpr int kDescFontSize = 16;

  explicit CardMainCellView(QWidget* parent = nullptr);
  ~CardMainCellView() override;

  static QString cellReuseIdentifier() { return QStringLiteral("CardMainCellView"); }

  // Cleared by the owner before it goes.
  CardMainCellViewDelegate* delegate = nullptr;

  // Fills the cell; the two times are accepted and not used.
  void setupWithCard(const QString& title, const QString& desc, qint64 createTime, qint64 updateTime, bool showLog,
                     const QList<CardTodoPtr>& checklist, const QString& coverObject, const QList<BoardTagPtr>& tags);
  void setCardData(const CardDataPtr& card);
  const CardDataPtr& cardData() const { return cardData_; }
  void setEditMode(bool editMode);
  bool editMode() const { return editMode_; }
  void setKanbanCanEdit(bool canEdit) { kanbanCanEdit_ = canEdit; }
  bool kanbanCanEdit() const { return kanbanCanEdit_; }
  void setIsArchived(bool archived);
  bool isArchived() const { return isArchived_; }
  void setDataLoaded(bool loaded) { dataLoaded_ = loaded; }
  bool dataLoaded() const { return dataLoaded_; }
  // Not archived and the kanban editable.
  bool canEdit() const { return !isArchived_ && kanbanCanEdit_; }
  bool showLog() const { return showLog_; }

  void setTitle(const QString& title);
  const QString& title() const { return title_; }
  void setDesc(const QString& desc);
  const QString& desc() const { return desc_; }
  void setExpire(std::optional<qint64> expire);
  std::optional<qint64> expire() const { return expire_; }
  void setTags(const QList<BoardTagPtr>& tags);
  const QList<BoardTagPtr>& tags() const { return tags_; }
  void setDelegateContacts(const QList<ContactPtr>& contacts);
  const QList<ContactPtr>& delegateContacts() const { return delegateContacts_; }
  const QList<CardTodoPtr>& checklist() const;
  const QString& coverObjectId() const { return coverObjectId_; }

  // Save outcomes: the edited text becomes the stored one, or the editor returns to it.
  void saveTitleSuccess();
  void saveTitleFailed();
  void saveDescSuccess();
  void saveDescFailed();
  bool checkIsEditing() const;
  bool cancelPressed() const { return cancelPressed_; }
  void didEscPressed();
  // A restored draft for "title" or "desc".
  void changeValue(const QString& type, const QString& todoId, const QString& draft);
  // Title and description editing: counters, Save and Cancel, limits, links.
  CardMainCellTitleEditing* titleEditing() const { return titleEditing_; }
  // Re-measures the title and description editors for the column width.
  void updateTextViewHeight(int width);
  void mainViewUpdateTodo(const CardTodoPtr& todo);
  // The checklist's titles in order (sent with a new card).
  std::optional<QStringList> checklistTitles() const;
  // A restored draft of the checklist item with this id.
  void changeTodoDraft(const QString& todoId, const QString& text);
  // Width of the section column (the card view sets the table width − 32).
  void setStackViewWidth(int width);
  int stackViewWidth() const { return stackViewWidth_; }
  void setUpdatedLabellHeight(int height);
  int updatedLabellHeight() const { return updatedLabellHeight_; }

  // The switch's menu: "Comments" and "Activity", the current one checked.
  std::unique_ptr<QMenu> sectionMenu();
  void onSectionButton();
  void selectComment();
  void selectLog();

  std::function<void(const QString& text, bool reloadUI)> titleSaveChange;
  std::function<void(const QString& text, bool reloadUI)> descSaveChange;
  std::function<void()> changeShowComment;
  std::function<void()> changeShowLog;
  // type, item id (null when none), text
  std::function<void(const QString& type, const QString& todoId, const QString& text)> saveDraftByType;

  // Sections, in the order shown.
  CardProfileView* cardProfileView = nullptr;
  DisableStyleView* dueDateContentView = nullptr;
  QLabel* dueDateLabel = nullptr;
  DisableStyleView* tagContentView = nullptr;
  QPushButton* tagContentViewBtn = nullptr;
  DisableStyleView* delegateContentView = nullptr;
  DisableStyleView* titleContentView = nullptr;
  IMTextView* titleTextView = nullptr;
  DisableStyleView* descContentView = nullptr;
  IMTextView* descTextView = nullptr;
  QWidget* sectionContentView = nullptr;
  QLabel* sectionLabel = nullptr;
  QLabel* sectionImgView = nullptr;
  QPushButton* sectionButton = nullptr;
  QWidget* fileContentView = nullptr;
  DisableStyleView* checklistContentView = nullptr;
  QLabel* checklistLabel = nullptr;
  CardCheckListView* checklistTableView = nullptr;

  // The due date, label, assignee and attachment sections' contents.
  CardMainCellSections* sections() const { return sections_; }

  QSize sizeHint() const override;

 Q_SIGNALS:
  // The cell's height changed; the table lays its rows out again.
  void heightChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class CardMainCellTitleEditing;
  void setupUI();
  void resetEditing();
  void updateViewEditable();
  void updateSections();
  void measureEditor(IMTextView* editor);

  CardDataPtr cardData_;
  QString title_;
  QString desc_;
  std::optional<qint64> expire_;
  QList<BoardTagPtr> tags_;
  QList<ContactPtr> delegateContacts_;
  QString coverObjectId_;
  bool editMode_ = false;
  bool kanbanCanEdit_ = false;
  bool isArchived_ = false;
  bool showLog_ = false;
  bool dataLoaded_ = false;
  bool cancelPressed_ = false;  // how the last edit ended
  int stackViewWidth_ = 0;
  int updatedLabellHeight_ = 0;
  QVBoxLayout* stack_ = nullptr;
  CardMainCellTitleEditing* titleEditing_ = nullptr;
  CardMainCellSections* sections_ = nullptr;
  std::unique_ptr<QMenu> shownSectionMenu_;
};
