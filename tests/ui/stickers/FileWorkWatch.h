#pragma once
// Counts the sticker file reads and writes while it lives, apart by thread: the GUI thread must
// never do one (the pictures' loaders and the servicer do them on their queues).
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <memory>

#include "core/stickers/StickerLocation.h"

namespace stickerstest {

class FileWorkWatch {
 public:
  FileWorkWatch() {
    stickers::StickerLocation::setFileWorkObserverForTesting([counts = counts_] {
      const bool gui =
          QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
      (gui ? counts->onGui : counts->offGui).fetch_add(1);
    });
  }
  ~FileWorkWatch() { stickers::StickerLocation::setFileWorkObserverForTesting({}); }
  FileWorkWatch(const FileWorkWatch&) = delete;
  FileWorkWatch& operator=(const FileWorkWatch&) = delete;
  int onGui() const { return counts_->onGui.load(); }
  int offGui() const { return counts_->offGui.load(); }

 private:
  struct Counts {
    std::atomic<int> onGui{0};
    std::atomic<int> offGui{0};
  };
  std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};

}  // namespace stickerstest
