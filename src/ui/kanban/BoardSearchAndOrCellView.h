#pragma once
// Row 1 of the search panel: the "Filter" title and a pop-up choosing whether a card must meet
// all chosen conditions ("AND") or any one of them ("OR"). Every new mode, from the pop-up or
// from the panel, goes to onFilterModeChanged. GUI thread only.
#include <QString>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;

class BoardSearchAndOrCellView : public QWidget {
  Q_OBJECT

 public:
  static QString cellReuseIdentifier() { return QStringLiteral("BoardSearchAndOrCellView"); }

  explicit BoardSearchAndOrCellView(QWidget* parent = nullptr);
  ~BoardSearchAndOrCellView() override;

  QLabel* titleLabel() const { return titleLabel_; }
  QComboBox* optionBtn() const { return optionBtn_; }

  const QString& filterMode() const { return filterMode_; }
  // Shows the mode in the pop-up (index 0 for "AND", 1 otherwise) and tells onFilterModeChanged.
  void setFilterMode(const QString& mode);
  std::function<void(const QString& mode)> onFilterModeChanged;

  // The pop-up's choice: "AND" for index 0, "OR" for any other.
  void optionButtonClicked(int index);

 private:
  QLabel* titleLabel_ = nullptr;
  QComboBox* optionBtn_ = nullptr;
  QString filterMode_;
};
