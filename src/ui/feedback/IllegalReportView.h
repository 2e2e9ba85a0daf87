#pragma once
// The report form: a heading, five categories of which at most one is checked, Cancel and
// Submit. Submit is enabled only while a category is checked.
#include <QWidget>
#include <array>
#include <functional>

class BVStyleButton;
class QAbstractButton;
class QLabel;

class IllegalReportView : public QWidget {
  Q_OBJECT

 public:
  // The category labels (also their English texts), in the order of their codes 0..4.
  static const std::array<QString, 5>& categoryKeys();

  explicit IllegalReportView(QWidget* parent = nullptr);
  ~IllegalReportView() override;

  // The checked category's code, -1 when none is.
  int selectType() const { return selectType_; }
  void setSelectType(int selectType);
  std::function<void(int selectType)> confirmBtnPressed;
  std::function<void()> cancelBtnPressed;
  // Cancel, Submit and the five boxes together (Submit also needs a checked category).
  void enableButton(bool enable);

  QAbstractButton* checkBox(int code) const { return boxes_.at(code); }
  BVStyleButton* cancelButton() const { return cancel_; }
  BVStyleButton* submitButton() const { return submit_; }
  QSize sizeHint() const override;

 private:
  void onItemSelect(int code, bool checked);
  void updateSubmit();
  int selectType_ = -1;
  bool enabled_ = true;
  std::array<QAbstractButton*, 5> boxes_{};
  BVStyleButton* cancel_ = nullptr;
  BVStyleButton* submit_ = nullptr;
};
