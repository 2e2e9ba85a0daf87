#pragma once
// The activity panel of a kanban window: the kanban's log, newest first, one painted row per
// entry (avatar, name with time, the entry's text, a red dot on entries not seen yet). Each time
// it is shown it loads the first page and marks the log as read; scrolling to the bottom loads
// older pages; a click on a row hands the entry's card to the delegate. GUI thread only.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/kanban/KanbanData.h"

class BoardActivityModel;
class BoardActivityView;
class BoardActivityViewController;

// Both operations are required.
class BoardActivityViewControllerDelegate {
 public:
  virtual ~BoardActivityViewControllerDelegate() = default;
  // The user closed the panel.
  virtual void didPressCloseButton(BoardActivityViewController* controller) = 0;
  // The user clicked an entry; none for an entry about a list or the kanban.
  virtual void didSelectActivity(std::optional<qint64> cardId) = 0;
};

class BoardActivityViewController : public QWidget {
  Q_OBJECT

 public:
  explicit BoardActivityViewController(QWidget* parent = nullptr);
  ~BoardActivityViewController() override;

  // Held while `guard` lives (the delegate's own QObject, usually the window controller).
  void setDelegate(BoardActivityViewControllerDelegate* delegate, QObject* guard);

  // Set by the kanban window before the panel is shown; passed on to the model.
  void setKanbanId(std::optional<qint64> kanbanId);
  std::optional<qint64> kanbanId() const { return kanbanId_; }
  void setKanbanData(const KanbanDataPtr& kanban);
  const KanbanDataPtr& kanbanData() const { return kanbanData_; }

  BoardActivityModel& model() const { return *model_; }
  BoardActivityView* myView() const { return myView_; }

 protected:
  // Each showing loads the first page and sends the read mark.
  void showEvent(QShowEvent* event) override;

 private:
  BoardActivityViewControllerDelegate* delegate() const;

  BoardActivityViewControllerDelegate* delegate_ = nullptr;
  QPointer<QObject> delegateGuard_;
  std::optional<qint64> kanbanId_;
  KanbanDataPtr kanbanData_;
  std::unique_ptr<BoardActivityModel> model_;
  QPointer<BoardActivityView> myView_;
};
