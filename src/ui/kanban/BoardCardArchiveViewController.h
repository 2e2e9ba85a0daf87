#pragma once
// The archived cards window's content: wires the archive view to its model and to the rest of the
// program. A click opens a card (selectCard) or, in a select mode, toggles it in the selection;
// deletions ask first; unarchiving asks for the list through the list chooser. The list follows
// "D_NOTIFICATION_UPDATE_ARCHIVED_CARDS" and the kanban events that change archived cards. GUI
// thread only; model callbacks hold the controller weakly.
#include <QPointer>
#include <functional>

#include "core/kanban/BoardCardArchiveModel.h"
#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"
#include "platform/NotificationCenter.h"
#include "ui/kanban/BoardSelectViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BoardCardArchiveView;

class BoardCardArchiveViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  static inline const QString kChooserTitleKey = QStringLiteral("Move selected cards to");
  static inline const QString kDeleteCardKey =
      QStringLiteral("Do you want to delete this card? You can't undo this action.");
  static inline const QString kDeleteAllKey =
      QStringLiteral("Are you sure you want to delete all the archived cards? This action cannot be reversed.");
  static inline const QString kDeleteCardsKey = QStringLiteral("Are you sure you want to delete cards?");
  // The kanban events after which the archive is fetched again.
  static bool reloadsArchive(qint64 remoteControlType);

  // `model` null: made on first use.
  explicit BoardCardArchiveViewController(BoardCardArchiveModel::Ptr model = nullptr, QWidget* parent = nullptr);
  ~BoardCardArchiveViewController() override;

  // Opens a card; set by the opener.
  std::function<void(const CardDataPtr& card)> selectCard;

  // Keeps the kanban, empties the list and the selection, fetches the first page, mode 0.
  void setKanban(const KanbanDataPtr& kanban);
  const KanbanDataPtr& kanban() const { return kanban_; }
  // The first page again, when a kanban is set.
  void reload();
  void showBoardSelected();
  void boardSelect_didSelectBoard(const BoardDataPtr& board, BoardSelectViewController* vc);
  void didCloseWindow(CustomTittleWindowController* windowController) override;

  BoardCardArchiveModel::Ptr model();
  BoardCardArchiveView* myView() const { return myView_; }
  CustomTittleWindowController* boardSelectWindow() const { return boardSelectWindow_; }
  BoardSelectViewController* boardSelectVC() const { return boardSelectVC_; }

 private:
  void setupViewCallbacks();
  void setupModelCallbacks();
  void reloadArchivedCards(const QVariant& object);
  void receivedWebsocket(const QVariant& object);
  void cardDidSelected(const CardDataPtr& card);
  void searchTitleConfirm(const QString& text);

  BoardCardArchiveModel::Ptr model_;
  KanbanDataPtr kanban_;
  BoardCardArchiveView* myView_ = nullptr;
  QPointer<CustomTittleWindowController> boardSelectWindow_;
  QPointer<BoardSelectViewController> boardSelectVC_;
  platform::NotificationCenter::ObserverToken archivedObserver_ = 0;
  platform::NotificationCenter::ObserverToken socketObserver_ = 0;
};
