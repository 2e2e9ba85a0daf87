#pragma once
// The placeholder avatar of a person without a photo: a coloured circle with one letter.
// Callers colour the circle (StyleUtil::getAvatarBGColorByAccountName of the person), put the
// first letter of the display name into nameLabel, and hide the view once a photo is known.
#include <QPointer>
#include <QWidget>

#include "ui/foundation/ViewLayer.h"

class QLabel;

class NameAvatarView : public QWidget {
  Q_OBJECT

 public:
  // For a view placed by its parent's layout.
  explicit NameAvatarView(QWidget* parent = nullptr);
  // For a view made at a frame (in the parent's coordinates).
  explicit NameAvatarView(const QRect& frame, QWidget* parent = nullptr);
  ~NameAvatarView() override;

  // The content view: the disc behind the letter, covering the view's bounds (owned by the view).
  QWidget* view = nullptr;
  // The letter: white, system font of 20 points, centred, empty at first.
  QPointer<QLabel> nameLabel;

  // The content view's layer: its background is the disc colour; its corner radius is half the
  // content view's width, so a square view shows a circle.
  const foundation::ViewLayer& viewLayer() const { return viewLayer_; }
  void setViewBackgroundColor(const QColor& color);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setupUi();
  void awakeFromNib();

  foundation::ViewLayer viewLayer_;
};
