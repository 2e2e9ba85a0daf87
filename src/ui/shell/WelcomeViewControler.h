#pragma once
// The right-hand pane of the main window while no chat is open: the program's logo on the
// window colour.
#include <QWidget>

class DisableDropDragImageView;

class WelcomeViewControler : public QWidget {
  Q_OBJECT

 public:
  explicit WelcomeViewControler(QWidget* parent = nullptr);

  DisableDropDragImageView* logoImageView() const { return logoImageView_; }

 private:
  void setupUi();

  DisableDropDragImageView* logoImageView_ = nullptr;
};
