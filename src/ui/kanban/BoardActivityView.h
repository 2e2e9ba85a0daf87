#pragma once
// The activity panel's view: the title, the close button and the painted list of entries. A
// scroll that reaches the bottom of a list taller than its view asks for older entries
// (loadMoreEvent); a click on a row reports the entry's card (none for list and kanban events).
// GUI thread only.
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/kanban/BoardActivityModel.h"

class QLabel;
class QPushButton;
class BoardActivityTableView;

class BoardActivityView : public QWidget {
  Q_OBJECT

 public:
  explicit BoardActivityView(QWidget* parent = nullptr);
  ~BoardActivityView() override;

  // New rows, the list laid out anew.
  void updateActivityLogs(const QList<BoardActivityItem>& logs);
  const QList<BoardActivityItem>& dataSource() const { return dataSource_; }
  void closeButtonAction();

  std::function<void()> loadMoreEvent;
  std::function<void(std::optional<qint64> cardId)> tableDidSelectedEvent;
  std::function<void()> backButtonTap;

  QLabel* topLabel() const { return topLabel_; }
  QPushButton* closeButton() const { return closeButton_; }
  BoardActivityTableView* tableView() const { return tableView_; }

 private:
  void setupUi();
  void scrolled();

  QList<BoardActivityItem> dataSource_;
  bool haveData_ = false;
  QLabel* topLabel_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  BoardActivityTableView* tableView_ = nullptr;
};
