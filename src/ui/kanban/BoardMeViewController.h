#pragma once
// The my-kanbans page: shows the signed-in account's kanban list (its BoardMeModel) in a
// BoardMeView, reloads it each time the page is shown and on "D_NOTIFICATION_RELOAD_ME_KANBAN",
// opens a clicked kanban's window ("D_NOTIFICATION_SHOW_KANBAN" with the room id) and adds or
// removes favourites through the model, whose refusals the main window shows as an alert.
// GUI thread only.
#include <QWidget>
#include <functional>

#include "core/kanban/BoardMeModel.h"
#include "platform/NotificationCenter.h"

class BoardMeView;

class BoardMeViewController : public QWidget {
  Q_OBJECT

 public:
  // The account's model, asked when the page is shown until it gives one (null: none yet).
  using ModelSource = std::function<BoardMeModel::Ptr()>;

  explicit BoardMeViewController(ModelSource modelSource, QWidget* parent = nullptr);
  ~BoardMeViewController() override;

  BoardMeView* myView() const { return myView_; }
  const BoardMeModel::Ptr& model() const { return model_; }

  // Before the page shows: takes the model (first time), then starts a load. Shown while the
  // source has none, the page takes it at the model's first publish and shows that list.
  void viewWillAppear();
  // Starts a load of the model (ignored by it while one is in flight).
  void reload();
  // Opens or brings forward the kanban's window.
  void goBoard(const KanbanDataPtr& kanban);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void setupUIHandler();
  // Asks the source for the model and installs the page's callbacks on it; false when none.
  bool takeModel();

  ModelSource modelSource_;
  BoardMeModel::Ptr model_;
  BoardMeView* myView_ = nullptr;
  platform::NotificationCenter::ObserverToken reloadObserver_ = 0;
  platform::NotificationCenter::ObserverToken publishedObserver_ = 0;
  // The page was shown once: only then does it take a model that appears later.
  bool appeared_ = false;
};
