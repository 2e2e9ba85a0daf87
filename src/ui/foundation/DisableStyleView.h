#pragma once
// A container that can be greyed out and made unclickable by laying a translucent white mask
// over its content (the kanban card views).
#include <QPointer>
#include <QWidget>

class DisableMaskView;

class DisableStyleView : public QWidget {
  Q_OBJECT

 public:
  explicit DisableStyleView(QWidget* parent = nullptr);
  ~DisableStyleView() override;

  // true lays a mask over the content when there is none; false removes it. Repeats change nothing.
  bool disableStyle() const { return disableStyle_; }
  void setDisableStyle(bool disable);

  // The current mask; null while enabled.
  QWidget* maskView() const { return maskView_; }

  // Lays a new mask on top, whether or not one exists, and keeps it as maskView.
  void setupMaskView();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool disableStyle_ = false;
  QPointer<QWidget> maskView_;
};
