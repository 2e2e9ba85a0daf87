#pragma once
// The drop overlay's timing that every chat view shares: shown when a file drag starts, hidden
// 0.2 s after it ends unless another drag began meanwhile or the view still sees one; and what a
// drop carried, split into files and pictures (texts are left out).
#include <QImage>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <memory>

class BaseMessageViewController;
class IMDragView;

class ChatDropOverlay {
 public:
  static constexpr int kHideDelayMs = 200;

  ChatDropOverlay(BaseMessageViewController& view, IMDragView* overlay);

  // Brings the overlay up (lay it out first).
  void show();
  // The drag ended: the overlay goes 0.2 s later, on the main queue, while the view exists.
  void hideAfterDrag();

  struct Dropped {
    QList<QUrl> urls;
    QList<QImage> images;
  };
  static Dropped split(const QVariantList& objects);

 private:
  QPointer<BaseMessageViewController> view_;
  QPointer<IMDragView> overlay_;
  std::shared_ptr<quint64> generation_ = std::make_shared<quint64>(0);
};
