#pragma once
// An image view that refuses everything dropped on it (icons and pictures inside message rows,
// crop handles and the like), even when made editable. It draws like any image view.
#include "ui/foundation/ImageView.h"

class DisableDropDragImageView : public foundation::ImageView {
  Q_OBJECT

 public:
  explicit DisableDropDragImageView(QWidget* parent = nullptr);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};
