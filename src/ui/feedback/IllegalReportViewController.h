#pragma once
// The content of a chat view's report window: the form, the request and its result. A failure
// is told and the window stays with the choice kept; success is told and, once that alert is
// dismissed, the window closes.
#include <QPointer>

#include "ui/feedback/IllegalReportModel.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class IllegalReportView;

class IllegalReportViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  explicit IllegalReportViewController(QWidget* parent = nullptr);
  ~IllegalReportViewController() override;

  bool isGroup() const { return model_.isGroup; }
  void setIsGroup(bool isGroup) { model_.isGroup = isGroup; }
  qint64 targetID() const { return model_.targetID; }
  void setTargetID(qint64 targetID) { model_.targetID = targetID; }
  IllegalReportView* reportView() const { return view_; }
  QSize sizeHint() const override;

 private:
  void submit(int selectType);
  void reported(bool success, const QString& error);
  IllegalReportModel model_;
  IllegalReportView* view_ = nullptr;
};
