#pragma once
// A small reusable search field: a rounded white card with a soft shadow, a magnifier and a
// borderless text field whose placeholder reads "Search". It searches nothing itself: its owner
// reads and clears textField() and listens to it.
#include <QWidget>

class QLabel;
class QLineEdit;

class SearchBarView : public QWidget {
  Q_OBJECT

 public:
  explicit SearchBarView(QWidget* parent = nullptr);
  ~SearchBarView() override;

  QWidget* bgView() const { return bgView_; }
  QLabel* searchImgView() const { return searchImgView_; }
  QLineEdit* textField() const { return textField_; }

  // The look; applying it again gives the same result (the placeholder follows the in-app
  // language of that moment).
  void applyStyle();

 private:
  QWidget* bgView_ = nullptr;
  QLabel* searchImgView_ = nullptr;
  QLineEdit* textField_ = nullptr;
};
