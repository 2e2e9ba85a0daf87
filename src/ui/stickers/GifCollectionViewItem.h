#pragma once
// The cell of the GIF picker's grid: one GIF filling its square (axes scaled apart), a spinner
// until it has loaded. The GIF comes from the shared animated-picture cache, else from its
// address, fetched and decoded off the GUI thread through the picker's queue, at most five loads
// at a time. A load the cell no longer wants (reused, scrolled away) is cancelled before it starts
// and a late one is dropped. The GIF moves only while the cell is on screen. GUI thread only.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

#include "ui/foundation/AnimatedPicture.h"
#include "ui/stickers/StickerCollectionView.h"

class GifCollectionViewItem;
class GifDownloadQueue;

// A pending or running load of one cell.
class GifDownloadOperation {
 public:
  explicit GifDownloadOperation(QUrl url) : url_(std::move(url)) {}
  const QUrl& url() const { return url_; }
  void cancel() { cancelled_ = true; }
  bool isCancelled() const { return cancelled_; }

 private:
  friend class GifCollectionViewItem;
  friend class GifDownloadQueue;
  QUrl url_;
  bool cancelled_ = false;
  std::function<void(const std::shared_ptr<GifDownloadOperation>& self, std::function<void()> finished)> run_;
};
using GifDownloadOperationPtr = std::shared_ptr<GifDownloadOperation>;

// The picker's queue of cell loads, at most kMaxConcurrent running at once; cancelled operations
// are skipped when their turn comes.
class GifDownloadQueue : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxConcurrent = 5;
  explicit GifDownloadQueue(QObject* parent = nullptr) : QObject(parent) {}
  void addOperation(const GifDownloadOperationPtr& operation);
  int runningCount() const { return running_; }
  // The most that ran at once so far.
  int peakRunning() const { return peak_; }

 private:
  void startNext();
  QList<GifDownloadOperationPtr> pending_;
  int running_ = 0;
  int peak_ = 0;
};

class GifCollectionViewItemDelegate {
 public:
  virtual ~GifCollectionViewItemDelegate() = default;
  virtual void selectGifUsingDelegate(GifCollectionViewItem* item) = 0;
  // The object that bounds the delegate's life.
  virtual QObject* gifItemDelegateObject() = 0;
};

class GifCollectionViewItem : public StickerCollectionItem {
  Q_OBJECT

 public:
  static QString reuseIdentifier() { return QStringLiteral("GifCollectionViewItem"); }

  explicit GifCollectionViewItem(QObject* parent = nullptr);
  ~GifCollectionViewItem() override;

  void setDelegate(GifCollectionViewItemDelegate* delegate);
  // The GIF shown; a new address makes a new pending load (`downloadOperation`), none for none.
  void setUrl(const QUrl& url);
  const QUrl& url() const { return url_; }
  const GifDownloadOperationPtr& downloadOperation() const { return downloadOperation_; }
  // The loaded GIF (none while the spinner shows).
  const foundation::AnimatedPicturePtr& animation() const { return animation_; }
  bool isLoading() const { return !animation_; }

  void prepareForReuse() override;
  void viewDidDisappear() override;
  void paint(QPainter& painter, const QRect& rect, qint64 clockMs) override;
  bool wantsFrames() const override { return true; }
  std::optional<QCursor> cursor() const override;
  void mouseUp(const QPoint& pos) override;

 private:
  void cancelLoad();
  void show(const foundation::AnimatedPicturePtr& picture, const QString& key);

  QUrl url_;
  GifDownloadOperationPtr downloadOperation_;
  foundation::AnimatedPicturePtr animation_;
  GifCollectionViewItemDelegate* delegate_ = nullptr;
  QPointer<QObject> delegateObject_;
};
