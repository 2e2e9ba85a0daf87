#pragma once
// The single-chat summary: one room card with every own message of that chat on the chosen day
// (no More button). A message's more control goes back to the page's menu. Made for each More,
// shown in the page's single-chat window. GUI thread only.
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include "core/schedule/BVMeDetailMessageUIModel.h"

class ReminderListView;
class SummaryModel;
class SummaryViewController;

class SummarySingleViewController : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 416;
  static constexpr int kHeight = 494;

  explicit SummarySingleViewController(QWidget* parent = nullptr);

  void setSingleDelegate(SummaryViewController* page) { singleDelegate_ = page; }
  void setRoomUIModel(BVMeChatroomUIModel::Ptr room) { roomUIModel_ = std::move(room); }
  const BVMeChatroomUIModel::Ptr& roomUIModel() const { return roomUIModel_; }
  void setModel(SummaryModel* model) { model_ = model; }
  ReminderListView* tableView() const { return tableView_; }
  void reload();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QPointer<SummaryViewController> singleDelegate_;
  BVMeChatroomUIModel::Ptr roomUIModel_;
  QPointer<SummaryModel> model_;
  ReminderListView* tableView_ = nullptr;
  QHash<QString, QImage> avatars_;
  QSet<QString> avatarsLoading_;
};
