#pragma once
// The content of one room's kanban window: owns the window model (BoardHomeModel) and the board
// view (BoardHomeView), turns the view's numbered requests into model calls or secondary windows,
// applies the model's numbered results and the service's live kanban events to the view, keeps the
// window title, the progress overlays, the keyboard and the kanban notifications. Card windows are
// the main window's: asked for with "D_NOTIFICATION_KEEP_NAME_SHOW_CARD".
//
// Observing follows the window: while the content is shown it follows the live events and the
// kanban notifications; once its window is closed it stops, and showing it again reloads the
// kanban and lays it out afresh.
//
// Files of this class:
//   BoardHomeViewController.cpp         state, reload, showing and hiding, title, overlays, keys
//   BoardHomeViewControllerRequests.cpp the view's requests and the card window requests
//   BoardHomeViewControllerResults.cpp  the model's results, notifications, live events
//   BoardHomeViewControllerWindows.cpp  sharing, viewer chooser, background, archive, forwarding,
//                                       copy, confirmation, the activity panel
//
// GUI thread only; the model's events and completions arrive there.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/kanban/BoardHomeModel.h"
#include "core/kanban/BoardLiveUpdate.h"
#include "platform/NotificationCenter.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/foundation/DNMRProgressView.h"
// Each view before its controller: the controllers' headers need them complete.
#include "ui/kanban/BoardActivityView.h"
#include "ui/kanban/BoardActivityViewController.h"
#include "ui/kanban/BoardHomeView.h"
#include "ui/kanban/BoardShareView.h"
#include "ui/kanban/BoardShareViewController.h"
#include "ui/settings/pages/ChatWallpaperViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"

class QKeyEvent;

class BoardHomeViewController : public QWidget,
                                public BoardHomeViewDelegate,
                                public BoardActivityViewControllerDelegate,
                                public BoardShareViewControllerDelegate {
  Q_OBJECT

 public:
  // What the archived-cards and card copy windows get; their contents come from later parts
  // through hooks().
  struct CardCopyRequest {
    BoardDataPtr oriBoardData;
    CardDataPtr needCopyCardData;
    KanbanDataPtr oriKanbanData;
    // cardCopyVCCopyCompleted: the target list and kanban of the copy.
    std::function<void(std::optional<qint64> targetBoardId, std::optional<qint64> targetKanbanId)> copyCompleted;
    // cardCopyVCClose.
    std::function<void()> close;
  };
  struct Hooks {
    // The archived-cards content: the one held (null the first time), the kanban, and what a card
    // chosen in it does (opens its card window). Answers the content to show. Unset: the window
    // does not open and the user is told it is not available.
    std::function<QWidget*(QWidget* current, const KanbanDataPtr& kanban,
                           std::function<void(const CardDataPtr& card)> showCard)>
        archivedCardContent;
    // The card copy content, the same way.
    std::function<QWidget*(QWidget* current, const CardCopyRequest& request)> cardCopyContent;
  };
  static Hooks hooks();
  static void setHooks(Hooks hooks);

  // Sizes in points.
  static constexpr int kActivityPanelWidth = 320;

  explicit BoardHomeViewController(QWidget* parent = nullptr);
  ~BoardHomeViewController() override;

  // --- Set by the opener, in this order, then reload() ---
  void setPerson(const ContactPtr& person);
  void setGroup(const GroupInfoPtr& group);
  // A new room drops the activity panel; any room ends an unfinished new list or quick card.
  void setRoomId(const QString& roomId);
  const QString& roomId() const { return roomId_; }
  ContactPtr person() const { return person_; }
  GroupInfoPtr group() const { return group_; }

  BoardHomeModel* model() const { return model_; }
  BoardHomeView* myView() const { return myView_; }
  BoardLiveUpdate& liveUpdate() { return *live_; }
  std::optional<qint64> lastReloadTime() const { return live_->lastReloadTime; }

  // Asks the model for the room's kanban; what shows follows from its events.
  void reload();
  std::optional<qint64> getKanbanIdFromModel() override;
  std::optional<qint64> loadedKanbanId() const;

  QString kanbanTitle() const { return kanbanTitle_; }
  // Retitles the window "Kanban: <title>" (in English) when that differs from its title.
  void setKanbanTitle(const QString& title);

  // --- The view's requests and the model's results (tables of the two enums) ---
  void boardHomeViewEvent(BoardHomeViewEventType event, const BoardHomeViewPara& para1,
                          const BoardHomeViewPara& para2) override;
  void boardHomeModelEvent(BoardHomeModelEventType event, const BoardHomeModelPara& para1,
                           const BoardHomeModelPara& para2);
  // The card-creation overlay.
  void creatingCard(bool creating);
  // While the card-creation overlay shows, every view request is dropped.
  bool isLoading() const;
  // The busy overlay of the first load and of the model's operations.
  bool isBusy() const;
  DNMRProgressView* hudView() const { return hudView_; }
  DNMRProgressView* busyView() const { return busyView_; }

  void onFocusSearch();
  // Through the main window's alert ("MainVCPopupNormalAlert").
  static void showAlert(const QString& message);
  void closeKanban();
  // Whether the live events and the kanban notifications are followed (while shown).
  bool isObserving() const { return !observers_.isEmpty(); }

  // --- Secondary windows (BoardHomeViewControllerWindows.cpp) ---
  void goShareKanban(bool chooseViewers);
  // One confirmation at a time; the callback gets the pressed button's index (0 confirms).
  void showConfirm(const QString& message, std::function<void(int index)> callback);
  void showActivityPanel();
  // BoardActivityViewControllerDelegate.
  void didPressCloseButton(BoardActivityViewController* controller) override;
  void didSelectActivity(std::optional<qint64> cardId) override;
  // BoardShareViewControllerDelegate: the viewer chooser, and the viewers loaded again.
  void showInviteWindow() override;
  void getViewMember() override;
  void selectedDelegates(const QList<ContactPtr>& contacts, bool editable);
  // The windows, for their owners' checks (null while not held).
  CustomTittleWindowController* boardShareWindowController() const { return boardShareWindowController_; }
  BoardShareViewController* boardShareViewController() const { return boardShareViewController_; }
  CustomTittleWindowController* chooseViewersWindowController() const { return chooseViewersWindowController_; }
  ChooseContactViewController* chooseViewersViewController() const { return chooseViewersViewController_; }
  CustomTittleWindowController* shareWindowController() const { return shareWindowController_; }
  ChooseContactViewController* shareViewController() const { return shareViewController_; }
  CustomTittleWindowController* wallpaperWindowController() const { return wallpaperWindowController_; }
  ChatWallpaperViewController* wallpaperViewController() const { return wallpaperViewController_; }
  CustomTittleWindowController* archivedCardWindowController() const { return archivedCardWindowController_; }
  CustomTittleWindowController* cardCopyWindowController() const { return cardCopyWindowController_; }
  QWidget* alertWindowController() const { return alertWindowController_; }
  PopupAlertViewController* alertViewController() const { return alertViewController_; }
  BoardActivityViewController* boardActivityViewController() const { return boardActivityViewController_; }

 Q_SIGNALS:
  // BoardHomeViewControllerDelegate: the user left the kanban; the owner closes its window.
  void kanbanDidClose(const QString& roomId);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The activity panel follows the overlay's height.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class ModelEvents;
  friend class ModelEvents;

  void startObserving();
  void stopObserving();
  void onShortcut(QKeyEvent* event);
  void setBusy(bool busy);
  void placeOverlay(QWidget* overlay);
  CustomTittleWindowController* windowController() const;

  // Requests (BoardHomeViewControllerRequests.cpp).
  void renameBoard(const BoardDataPtr& board, const QString& title);
  void showCardWindow(std::optional<qint64> cardId);
  void showNewCardWindow(const BoardDataPtr& board, const QString& preText);

  // Notifications and live events (BoardHomeViewControllerResults.cpp).
  void observeNotifications();
  bool isLoadedKanban(const QVariant& kanbanId) const;

  // Windows (BoardHomeViewControllerWindows.cpp).
  void showViewerChoose(const std::optional<QList<BoardViewerDataPtr>>& viewers, const QList<ContactPtr>& members);
  void showBoardShare(const QList<BoardViewerDataPtr>& viewers);
  void showWallpaperChooser();
  void showArchivedCards();
  void showCardForward(const CardDataPtr& card);
  void showCardCopy(const CardDataPtr& card, const BoardDataPtr& board);
  void confirmArchiveAll(const BoardDataPtr& board);
  void confirmArchiveCard(const CardDataPtr& card);
  void confirmLeave();
  void dropActivityPanel();
  void pinActivityPanel();
  void hideWindow(CustomTittleWindowController* window);
  void showWindow(CustomTittleWindowController* window, QWidget* content);
  void closeSecondaryWindows();

  QString roomId_;
  ContactPtr person_;
  GroupInfoPtr group_;
  QString kanbanTitle_;
  BoardHomeModel* model_ = nullptr;
  std::shared_ptr<ModelEvents> modelEvents_;
  std::unique_ptr<BoardLiveUpdate> live_;
  QPointer<BoardHomeView> myView_;
  DNMRProgressView* hudView_ = nullptr;
  DNMRProgressView* busyView_ = nullptr;
  // Operations of the model under way (its loading reports), and whether the first kanban is
  // still awaited.
  int busyCount_ = 0;
  bool awaitingKanban_ = false;
  // The window was closed since it was last shown: the next showing lays the kanban out afresh.
  bool hiddenSinceShown_ = false;
  QList<platform::NotificationCenter::ObserverToken> observers_;

  QPointer<BoardActivityViewController> boardActivityViewController_;
  QPointer<CustomTittleWindowController> wallpaperWindowController_;
  QPointer<ChatWallpaperViewController> wallpaperViewController_;
  QPointer<CustomTittleWindowController> archivedCardWindowController_;
  QPointer<QWidget> archivedCardViewController_;
  QPointer<CustomTittleWindowController> boardShareWindowController_;
  QPointer<BoardShareViewController> boardShareViewController_;
  QPointer<CustomTittleWindowController> chooseViewersWindowController_;
  QPointer<ChooseContactViewController> chooseViewersViewController_;
  QPointer<CustomTittleWindowController> shareWindowController_;
  QPointer<ChooseContactViewController> shareViewController_;
  QPointer<CustomTittleWindowController> cardCopyWindowController_;
  QPointer<QWidget> cardCopyViewControler_;
  QPointer<QWidget> alertWindowController_;
  QPointer<PopupAlertViewController> alertViewController_;
};
