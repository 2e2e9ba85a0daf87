#include "ui/cells/PictureBudget.h"

namespace cells {

PictureBudget::Holder::~Holder() {
  PictureBudget::shared().remove(this);
}

PictureBudget& PictureBudget::shared() {
  // Never destroyed: items kept by other statics may leave after it at exit.
  static PictureBudget* budget = new PictureBudget(24LL * 1024 * 1024);
  return *budget;
}

void PictureBudget::touch(Holder* holder) {
  if (!holder) return;
  if (holder->listed_) {
    total_ -= holder->counted_;
    order_.erase(holder->at_);
  }
  holder->counted_ = holder->heldPictureBytes();
  total_ += holder->counted_;
  order_.push_front(holder);
  holder->at_ = order_.begin();
  holder->listed_ = true;
  // The oldest first; the one just shown keeps its pictures.
  auto it = order_.end();
  while (total_ > limit_ && it != order_.begin()) {
    --it;
    Holder* oldest = *it;
    if (oldest == holder || oldest->counted_ == 0 || !oldest->releasePictures()) continue;
    total_ -= oldest->counted_;
    oldest->counted_ = oldest->heldPictureBytes();
    total_ += oldest->counted_;
    if (oldest->counted_ == 0) {
      // Holding nothing now, it leaves the order until it is shown again, so later passes do not
      // walk over it.
      it = order_.erase(it);
      oldest->listed_ = false;
    }
  }
}

void PictureBudget::remove(Holder* holder) {
  if (!holder || !holder->listed_) return;
  total_ -= holder->counted_;
  order_.erase(holder->at_);
  holder->listed_ = false;
  holder->counted_ = 0;
}

}  // namespace cells
