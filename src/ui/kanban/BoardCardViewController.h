#pragma once
// The content of a card window: one existing card (edit mode) or the form of a new one (create
// mode). It owns the card model and drives the card editor view: the view's events and delegate
// calls become model operations, the model's callbacks and completions become view updates, and
// after a change the kanban window is told what to redraw. It opens the sub-windows (due date,
// assignees, labels, cover style, share, gallery), follows the live kanban events of its card,
// closes on Esc and tells its opener when its window is to close. GUI thread only; completions
// of the service calls are brought there before they touch anything.
//
// Where the code lives:
//   BoardCardViewController.cpp         state, opening, wiring of view and model, loading, the
//                                       event table, closing, showing and hiding
//   BoardCardViewControllerLive.cpp     live kanban events and Esc
//   BoardCardViewControllerActions.cpp  field saves, due date and calendar, archive, move,
//                                       comments, checklist, attachments, creation
//   BoardCardViewControllerWindows.cpp  the sub-windows: assignees, share, labels, cover style,
//                                       gallery, and how one is shown or hidden
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "core/api/ApiTypes.h"
#include "core/kanban/BoardCardModel.h"
#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"
#include "ui/dialogs/DNMRDatePickViewController.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/gallery/BVGalleryViewController.h"
#include "ui/kanban/BoardCardView.h"
#include "ui/kanban/BoardTagViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

class BVScheduleSetting;
class CardCheckListView;
class QKeyEvent;

class BoardCardViewController : public DNMRAlertBaseViewController,
                                public BoardCardViewDelegate,
                                public BoardTagViewControllerDelegate {
  Q_OBJECT

 public:
  // What the controller hands the cover style picker when it makes it.
  struct CardStyleCallbacks {
    std::function<void()> selectFile;                            // the view opens its picture chooser
    std::function<void(const QString& coverId)> saveBtnPressed;  // the chosen cover
    std::function<void()> closeWindowCompletion;                 // the picker's window is to hide
  };
  // Work built later, set once at start on the GUI thread.
  struct Hooks {
    // The cover style picker's content, made once per controller. Unset, or answering null: the
    // user is told the picker is not available and nothing opens.
    std::function<QWidget*(BoardCardViewController* owner, const CardStyleCallbacks& callbacks)> makeCardStyle;
    // Hands the picker the view's attachment items and cover id (at every opening and after every
    // delivery of the card). Unset: the picker keeps what it had.
    std::function<void(QWidget* picker, const QList<CardAttachItemPtr>& items, const QString& coverObjectId)>
        updateCardStyle;
  };
  static Hooks& hooks();

  // What a live kanban event asks of this window.
  enum class LiveAction { None, Reload, Close, RenameList };

  explicit BoardCardViewController(QWidget* parent = nullptr);
  // Every sub-window closes.
  ~BoardCardViewController() override;

  // ---------------------------------------------------------------- State
  const QString& roomId() const { return roomId_; }
  void setRoomId(const QString& roomId) { roomId_ = roomId; }
  // None while a new card is being made.
  std::optional<qint64> cardId() const { return cardId_; }
  void setCardId(std::optional<qint64> cardId) { cardId_ = cardId; }
  // The list chosen for a new card; handed to the view too.
  qint64 boardId() const { return boardId_; }
  void setBoardId(qint64 boardId);
  // The room's kanban once loaded; handed to the model and the view too.
  const KanbanDataPtr& kanban() const { return kanban_; }
  void setKanban(const KanbanDataPtr& kanban);
  // The card last delivered by the model.
  const CardDataPtr& card() const { return card_; }
  bool isArchive() const { return isArchive_; }
  // Pre-filled values of a new card, handed straight to the view.
  void setTitleNeedFill(const QString& text);
  void setContentNeedFill(const QString& text);
  void setPreFiles(const QVariantList& files);
  bool isLoading() const;
  BoardCardModel* model() const { return model_; }
  BoardCardView* myView() const { return myView_; }
  // Whether the live kanban events and Esc reach this controller now (while its view is shown).
  bool isObserving() const { return kanbanObserver_ != 0; }

  // ---------------------------------------------------------------- Operations used by others
  void reloadCard();
  void reloadCardToComment(bool scrollToComment);
  // Tells the opener (cardDidClose) that the window is to close; it does not close it itself.
  void closeCard();
  void reloadCardInKanban();
  void reloadBoardInKanbanWithBoardID(std::optional<qint64> boardId);
  void reloadBoardInKanban();
  void cardVCUpdateTodo(const CardTodoPtr& todo);
  bool cardViewIsEditing();
  void stopCardViewEditing();
  void closeAllSubWindow();
  // Shows or hides one sub-window, modally or not. Hiding a window never made does nothing.
  void windowController(CustomTittleWindowController* windowController, QWidget* viewController, bool hidden,
                        bool isRunModal);
  void chooseDelegateVCHidden(bool hidden);
  void shareVCHidden(bool hidden);
  void boardTagVCHidden(bool hidden);
  void cardStyleVCHidden(bool hidden);
  void datePickVCHidden(bool hidden);
  void didCloseWindow(CustomTittleWindowController* windowController) override;
  void windowDidResize(ResizableCustomTittleWindowController* windowController);

  // ---------------------------------------------------------------- Events and live updates
  // The view's uiHandler: one BoardCardUIEvent code and its value.
  void handleUIEvent(int code, const QVariant& value);
  // "D_NOTIFICATION_KANBAN_WEBSOCKET"'s object.
  void receivedWebsocket(const QVariant& object);
  // What an event's payload asks of a window showing `card` of the kanban `kanbanId`, and for
  // RenameList the new title.
  static LiveAction liveActionFor(const QVariantMap& payload, const CardDataPtr& card, std::optional<qint64> kanbanId,
                                  QString* title = nullptr);
  // "D_NOTIFICATION_SHORTCUT_PRESSED": Esc ends a field's editing, else closes the card.
  void onShortCutPressed(QKeyEvent* event);

  // ---------------------------------------------------------------- Actions
  void doChangeCardTitle(const QString& title, bool reloadUI);
  void doChangeCardContent(const QString& content, bool reloadUI);
  void goExpirePicker();
  void datePickViewControllerOnConfirmButton(DNMRDatePickViewController* picker,
                                             const std::shared_ptr<BVScheduleSetting>& settingResult,
                                             bool notifyMembers);
  void datePickViewControllerOnCancelButton(DNMRDatePickViewController* picker);
  void showCalendarDialog();
  void addToCalendar();
  void doClearExpire();
  void doArchive();
  void doUnarchive();
  void changeArchive(bool archived);
  void doChangeBoard(qint64 boardId);
  void doReply(const QString& text);
  void deDeleteReply(qint64 replyId);
  void goDelegater();
  void showDelegatesChooseViewControllerAndCallback(std::function<void(const QList<ContactPtr>&)> callback);
  void selectedDelegates(const QList<ContactPtr>& delegates);
  void goCardShare();
  void showTagViewController();
  void showStyleViewController();
  void openPhotosVCFromArray(const QList<CardFileDataPtr>& files, int index);
  // The form of a new card (keys in boardcardrequest).
  void createCard(const QVariantMap& form);

  // The text shown for a failed field save: a transport error by its code, else a refusal.
  static QString fieldSaveFailureText(const std::optional<platform::Error>& error);

  // BoardCardViewDelegate
  void setCardCoverWithApi(const QString& objectId) override;
  void removeCardCoverWithApi() override;
  void updateWindowTitleDelegate(const QString& title) override;
  void checklistDidchange(const CardTodoPtr& todo, bool checked) override;
  void deleteTodo(const CardTodoPtr& todo) override;
  void createNewTodo(const QString& title) override;
  void editTodo(const CardTodoPtr& todo, const QString& newTitle) override;
  void setTodoPosition(const CardTodoPtr& todo, double position) override;
  void openImageWithArray(const QList<CardFileDataPtr>& files, int index) override;
  // BoardTagViewControllerDelegate
  void boardTagSettingSelectTags(const QList<BoardTagPtr>& tags, BoardTagViewController* vc) override;

  // ---------------------------------------------------------------- Sub-windows (null until made)
  CustomTittleWindowController* datePickWindowViewController() const { return datePickWindowViewController_; }
  DNMRDatePickViewController* datePickViewController() const { return datePickViewController_; }
  CustomTittleWindowController* chooseDelegatesWindowController() const { return chooseDelegatesWindowController_; }
  ChooseContactViewController* chooseDelegatesViewController() const { return chooseDelegatesViewController_; }
  CustomTittleWindowController* shareWindowController() const { return shareWindowController_; }
  ChooseContactViewController* shareViewController() const { return shareViewController_; }
  CustomTittleWindowController* tagWindowController() const { return tagWindowController_; }
  BoardTagViewController* boardTagViewController() const { return boardTagViewController_; }
  CustomTittleWindowController* cardStyleWindowController() const { return cardStyleWindowController_; }
  QWidget* cardStyleViewController() const { return cardStyleViewController_; }
  ResizableCustomTittleWindowController* postGalleryWindowController() const { return postGalleryWindowController_; }
  BVGalleryViewController* postGalleryViewController() const { return postGalleryViewController_; }

 Q_SIGNALS:
  // BoardCardViewControllerDelegate: the window of that card and room is to close.
  void cardDidClose(std::optional<qint64> cardId, const QString& roomId);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The open card's checklist, where a refused change is taken back; null without a view.
  CardCheckListView* checklistView() const;
  // BoardCardViewController.cpp
  void setupHandler();
  void startObserving();
  void stopObserving();
  // The kanban-window refreshes.
  static void postReload(const QString& name, const QVariant& object);
  // BoardCardViewControllerActions.cpp
  using SaveOutcome = std::function<void(BoardCardViewController* self, bool saved, const QString& failure)>;
  // A field save's completion judged on the GUI thread: saved, or the failure text.
  api::DataCompletion fieldSaveCompletion(SaveOutcome outcome) const;
  // The model's editCardToServer with only the given fields.
  void saveFields(const QString& title, const QString& payload, std::optional<qint64> expire,
                  const std::optional<QList<ContactPtr>>& delegates, const std::optional<QList<qint64>>& tagIds,
                  const QString& coverObject, const QVariant& needCalendarMessage, api::DataCompletion completion);
  void saveCover(const QString& coverObject);
  void saveDueDate(qint64 dueTime, bool notifyMembers);
  // BoardCardViewControllerWindows.cpp
  CustomTittleWindowController* makeSubWindow(const QString& titleKey);
  void applyDelegatesChooser();
  void updateCardStylePicker();
  void shareToTargets(const QList<choose::Entry>& targets);

  BoardCardModel* model_ = nullptr;
  QPointer<BoardCardView> myView_;
  QString roomId_;
  std::optional<qint64> cardId_;
  qint64 boardId_ = 1;
  KanbanDataPtr kanban_;
  CardDataPtr card_;
  bool isArchive_ = false;
  qint64 kanbanObserver_ = 0;
  qint64 shortcutObserver_ = 0;

  QPointer<CustomTittleWindowController> datePickWindowViewController_;
  QPointer<DNMRDatePickViewController> datePickViewController_;
  QPointer<CustomTittleWindowController> chooseDelegatesWindowController_;
  QPointer<ChooseContactViewController> chooseDelegatesViewController_;
  QPointer<CustomTittleWindowController> shareWindowController_;
  QPointer<ChooseContactViewController> shareViewController_;
  QPointer<CustomTittleWindowController> tagWindowController_;
  QPointer<BoardTagViewController> boardTagViewController_;
  QPointer<CustomTittleWindowController> cardStyleWindowController_;
  QPointer<QWidget> cardStyleViewController_;
  QPointer<ResizableCustomTittleWindowController> postGalleryWindowController_;
  QPointer<BVGalleryViewController> postGalleryViewController_;
  // The assignee chooser's confirmation calls the callback of its first opening.
  std::function<void(const QList<ContactPtr>&)> delegatesCallback_;
  // Members read off the GUI thread for the newest opening only.
  quint64 memberRequest_ = 0;
};
