#pragma once
// One check box with a title. A click flips the mark first and then tells the owner, so an owner
// that refuses the change must redraw the mark itself. GUI thread only.
#include <QWidget>
#include <functional>

class CursorButton;
class QLabel;

class CheckListItemView : public QWidget {
  Q_OBJECT

 public:
  explicit CheckListItemView(QWidget* parent = nullptr);
  ~CheckListItemView() override;

  QLabel* checkImgView = nullptr;
  QLabel* titleLabel = nullptr;
  // Covers the whole item.
  CursorButton* fullBtn = nullptr;

  // Setting it does not redraw: the owner calls updateCheckImage() afterwards.
  bool isChecked = false;
  std::function<void()> fullBtnPressed;

  void updateCheckImage();
  void onFullBtn();
  // The name of the image shown now (for the owner's and tests' eyes).
  QString checkImageName() const { return imageName_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showImage(const QString& name);
  QString imageName_;
};
