#pragma once
// The add-to-album chooser: the albums of one room under a first row "Create Album". Choosing a
// row hands the room, the media to add and the chosen album (none for a new one) to the opener,
// which closes the chooser and opens the post editor; the chooser itself creates nothing.
//
// The room's albums are read from the service page by page (the next page when the list is
// scrolled to its end after a full page); covers come through the feed's picture cache, fetched
// and decoded off the GUI thread. Rows are painted (no widget per row), 74 high, 8 apart.
// GUI thread only; replies are applied on it while the chooser lives.
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QWidget>
#include <functional>

#include "core/posts/Post.h"
#include "core/rooms/Contact.h"

class PostListTableView;

class AlbumAddViewController : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 74;
  static constexpr int kRowGap = 8;
  static constexpr int kSideGap = 16;
  static constexpr int kPageSize = 20;

  using FinishSelect = std::function<void(const QString& roomId, const ContactPtr& contact, const QVariant& roomInfo,
                                          const posts::PostPtr& note, const QVariantList& presetMedias)>;

  explicit AlbumAddViewController(QWidget* parent = nullptr);
  ~AlbumAddViewController() override;

  QSize sizeHint() const override { return {416, 591}; }

  // Inputs, set by the opener before viewDidLoad; contact, roomInfo and presetMedias are handed
  // back unchanged.
  QString roomId;
  ContactPtr contact;
  QVariant roomInfo;
  QVariantList presetMedias;
  // AlbumAddViewControllerDelegate::finishSelectAddAlbumWithRoomId.
  FinishSelect finishSelectAddAlbumWithRoomId;

  // Builds the list and, with a room id, loads its first page of albums.
  void viewDidLoad();
  const QList<posts::PostPtr>& albumList() const { return albumList_; }
  // Album pages asked so far, and answered (tests wait on them).
  int pagesAsked() const { return pagesAsked_; }
  int pagesAnswered() const { return pagesAnswered_; }

  // --- Rows, as painted ---
  int numberOfRows() const { return static_cast<int>(albumList_.size()) + 1; }
  QString rowTitle(int row) const;
  // The album's cover picture when at hand (a late one repaints the row).
  QImage coverOf(int row);
  // The user chose a row (-1: none): the choice is handed on.
  void tableViewSelectionDidChange(int row);

  PostListTableView* tableView() const { return tableView_; }

 private:
  void loadPage();
  void loadMoreWhenAtEnd();
  void paintRow(QPainter* painter, const QRect& rect, int row, bool hovered);

  QList<posts::PostPtr> albumList_;
  PostListTableView* tableView_ = nullptr;
  bool loaded_ = false;
  bool loading_ = false;
  bool atEnd_ = false;
  int pagesAsked_ = 0;
  int pagesAnswered_ = 0;
};
