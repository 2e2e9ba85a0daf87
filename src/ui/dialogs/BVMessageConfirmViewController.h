#pragma once
// The small modal question of a deletion (and of other windows that need a yes or no with up to
// three choices): a title, up to three check boxes stacked in the order 1, 2, 3, and a confirm and
// a cancel button. The boxes answer as ticked only while they show. Its delegate
// (BVMessageConfirmViewControllerDelegate) is whoever connects to the two signals.
#include <QWidget>

class BVStyleButton;
class CursorButton;
class QLabel;
class QVBoxLayout;

class BVMessageConfirmViewController : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 360;

  explicit BVMessageConfirmViewController(QWidget* parent = nullptr);
  ~BVMessageConfirmViewController() override;

  // Outlets.
  QLabel* tittleLabel = nullptr;
  BVStyleButton* upButton = nullptr;    // confirm
  BVStyleButton* downButton = nullptr;  // cancel
  CursorButton* checkButton = nullptr;
  CursorButton* checkButton2 = nullptr;
  CursorButton* checkButton3 = nullptr;
  QWidget* checkButtonStackView = nullptr;

  // Which boxes exist and their titles: an empty title removes the box.
  void setCheckButtonTitle(const QString& title, const QString& title2, const QString& title3);
  // The first box's state: 1 on, 0 off.
  void setCheckButtonState(int state);
  // On: ticking one box unticks the other two.
  bool singleSelectMode() const { return singleSelectMode_; }
  void setSingleSelectMode(bool on) { singleSelectMode_ = on; }

  void onCheckButton();
  void onCheckButton2();
  void onCheckButton3();
  void onUpButton();
  void onDownButton();

 Q_SIGNALS:
  // The boxes' answers (a hidden box is not ticked) and the dialog.
  void bvMessgeConfirmVCPressUpButton(bool checkBox1, bool checkBox2, bool checkBox3,
                                      BVMessageConfirmViewController* vc);
  void bvMessgeConfirmVCPressDownButton(bool checkBox1, bool checkBox2, bool checkBox3,
                                        BVMessageConfirmViewController* vc);

 private:
  void viewDidLoad();
  void customUI();
  CursorButton* makeCheckButton(void (BVMessageConfirmViewController::*action)());
  void placeCheckButton(CursorButton* button, const QString& title);
  void toggle(CursorButton* clicked);
  static bool ticked(const CursorButton* button);
  static void showState(CursorButton* button);
  QVBoxLayout* stackLayout_ = nullptr;
  bool singleSelectMode_ = false;
};
