#pragma once
// Files dragged over the card window from another program. The desktop tells a program of drags
// only once they reach its windows, so the card view watches the drags that reach it: while the
// window is shown an application event filter sees every drag event sent to the view or a widget
// inside it (the comment box and the editors take drops of their own, so a drag over them reaches
// them, not the view). A drag carrying local files brings up the drop overlay over the whole view
// when the card may be edited; it goes 0.2 s after the drag leaves the view or is dropped, so a
// drop on it is still received. Other drags (texts, web addresses, pictures without a file) are
// refused. GUI thread only.
#include <QObject>
#include <QPointer>
#include <memory>

class BoardCardView;
class IMDragView;
class QMimeData;

class CardFileDrop : public QObject {
  Q_OBJECT

 public:
  static constexpr int kHideDelayMs = 200;

  // Makes the overlay, hidden, as a child of the view; the view hears of drops through
  // BoardCardView::dragViewFilePaths.
  explicit CardFileDrop(BoardCardView& view);
  ~CardFileDrop() override;

  IMDragView* overlay() const { return overlay_; }
  // Starts or stops watching (the window's showing and hiding); stopping ends a drag under way.
  void watch(bool on);
  bool watching() const { return watching_; }
  // A drag carrying local files is over the view.
  bool globalDragging() const { return globalDragging_; }

  // Whether a drag carries at least one local file.
  static bool carriesLocalFiles(const QMimeData* mime);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void dragEntered(const QMimeData* mime);
  void dragLeft();
  void dragDropped();
  void onGlobalDragStart();
  void onGlobalDragEnd();

  BoardCardView& view_;
  IMDragView* overlay_ = nullptr;
  bool watching_ = false;
  bool globalDragging_ = false;
  // Moving from one widget of the view to another leaves the first just before entering the
  // second: a leave is acted on only when no entry came after it.
  quint64 dragGeneration_ = 0;
  std::shared_ptr<quint64> showGeneration_ = std::make_shared<quint64>(0);
};
