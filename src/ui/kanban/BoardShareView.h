#pragma once
// The sharing page's view: a header with the page's title, its explanation and the invite
// button, the section title and the painted viewer list. A click (or right click) on a row opens
// a one-item menu that removes that viewer; choosing it reports the viewer at once. Without the
// right to manage viewers (setEditable(false)) the invite button is hidden and rows open no menu.
// GUI thread only.
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/kanban/KanbanData.h"

class CursorButton;
class QLabel;
class BoardShareTableView;

class BoardShareView : public QWidget {
  Q_OBJECT

 public:
  explicit BoardShareView(QWidget* parent = nullptr);
  ~BoardShareView() override;

  // New rows; the list is laid out anew.
  void setViewers(const QList<BoardViewerDataPtr>& viewers);
  const QList<BoardViewerDataPtr>& viewers() const { return viewers_; }
  void setEditable(bool editable);
  bool editable() const { return editable_; }

  std::function<void()> inviteDidPressed;
  std::function<void(const BoardViewerDataPtr&)> didPressedKick;

  // The remove menu for one viewer, at `globalPos`.
  void showMenu(const BoardViewerDataPtr& viewer, const QPoint& globalPos);
  void onInviteButton();
  void onKickViewer(const BoardViewerDataPtr& viewer);

  // Outlets, for the window and tests.
  QLabel* inviteLabel() const { return inviteLabel_; }
  QLabel* descLabel() const { return descLabel_; }
  QLabel* sectionLabel() const { return sectionLabel_; }
  CursorButton* inviteBtn() const { return inviteBtn_; }
  BoardShareTableView* tableView() const { return tableView_; }
  // The menu last opened (null when none is open).
  QMenu* menu() const { return menu_; }

 private:
  void setupUi();
  void rowClicked(int row, const QPoint& globalPos);

  QList<BoardViewerDataPtr> viewers_;
  bool editable_ = true;
  QLabel* inviteLabel_ = nullptr;
  QLabel* descLabel_ = nullptr;
  QLabel* sectionLabel_ = nullptr;
  CursorButton* inviteBtn_ = nullptr;
  BoardShareTableView* tableView_ = nullptr;
  QPointer<QMenu> menu_;
};
