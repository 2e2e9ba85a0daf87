#pragma once
// The four value sections of the card's detail cell: the attachment tiles with their menu (cover,
// rename, delete), the labels, the assignees, and the due date with its edit, clear and calendar
// buttons. They show what the card view hands the cell and turn clicks into the cell delegate's
// requests; the only things done here are renaming an attachment's record before reporting it and
// making the calendar entry. Built into the cell's section containers. GUI thread only.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "core/foundation/TextKeys.h"
#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"
#include "core/postedit/BVPostEditModel.h"
#include "ui/foundation/Palette.h"
#include "ui/posts/PostAttachCollectionViewItem.h"
#include "ui/shell/CustomTittleWindowController.h"

class CardMainCellMemberStrip;
class CardMainCellTagStrip;
class CardMainCellView;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;

namespace cardsections {
extern const QString kFile;
extern const QString kSetCover;
extern const QString kRemoveCover;
extern const QString kRename;
inline const QString& kDelete = foundation::textkey::kDelete;
extern const QString kAddToCalendar;
extern const QString kNoTitle;
extern const QString kOverdueColor;
extern const QString kDueDateColor;
extern const QString kCalendarColor;
inline constexpr int kNameLimit = 40;
}  // namespace cardsections

class CardMainCellSections : public QObject, public PostAttachCollectionViewItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kTileSide = 100;
  static constexpr int kTileSpacing = 12;

  explicit CardMainCellSections(CardMainCellView* cell);
  ~CardMainCellSections() override;

  // The attachment tiles, made again from the delegate's current list.
  void reloadAttachments();
  void setTags(const QList<BoardTagPtr>& tags);
  void setDelegateContacts(const QList<ContactPtr>& contacts);
  // The due-date row for the cell's due date (hidden when there is none).
  void updateDueDateView();

  // The cover key of a picture attachment: its stored file's key, or a local picture's identity
  // text; none for any other attachment.
  static std::optional<QString> coverKey(const posts::PostCreateAttachItem& item);
  // "<name>.<old extension>" with the name cut to 40 UTF-16 units.
  static QString renamedFileName(const QString& typed, const QString& oldName);
  // Whether the due date (ms) has passed by the machine clock, in whole seconds.
  static bool isOverdue(std::optional<qint64> expire);

  // The menu a right click on the tile opens; null on a read-only card or for a tile not shown.
  std::unique_ptr<QMenu> attachmentMenu(PostAttachCollectionViewItem& item);
  void setCardCover(const QString& key);
  void removeCardCover();
  void renameCardFileData(PostAttachCollectionViewItem& item);
  void deleteCardFileData(PostAttachCollectionViewItem& item);
  void onAddToCalendarBtn();

  // PostAttachCollectionViewItemDelegate
  void onPostAttachItemClick(PostAttachCollectionViewItem& item) override;
  void onPostAttachItemRemove(PostAttachCollectionViewItem& item) override;
  void onPostAttachItemRightClick(PostAttachCollectionViewItem& item) override;

  // --- Controls ---
  QLabel* fileIcon = nullptr;
  QLabel* fileLabel = nullptr;
  QScrollArea* attachCollectionView = nullptr;
  CardMainCellTagStrip* tagCollectionView = nullptr;
  CardMainCellMemberStrip* delegateCollectionView = nullptr;
  QWidget* dueDateView = nullptr;
  QLabel* dueDateImgView = nullptr;
  QPushButton* dueDateEditBtn = nullptr;
  QPushButton* dueDateCloseBtn = nullptr;
  QPushButton* addToCalendarButton = nullptr;
  const QList<PostAttachCollectionViewItem*>& tiles() const { return tiles_; }
  int tagContentViewHeight() const { return tagContentViewHeight_; }
  // The open rename window; null when none.
  CustomTittleWindowController* renameWindow() const { return renameWindow_; }

 private:
  void setupAttachments();
  void setupDueDate();
  // The attachment of a tile still in the grid.
  std::shared_ptr<posts::PostCreateAttachItem> attachmentOf(PostAttachCollectionViewItem& item) const;
  void finishRename(QPointer<PostAttachCollectionViewItem> item, const QString& typed);

  CardMainCellView* cell_;
  QWidget* tileContent_ = nullptr;
  QList<PostAttachCollectionViewItem*> tiles_;
  int tagContentViewHeight_ = 0;
  std::unique_ptr<QMenu> shownMenu_;
  QPointer<CustomTittleWindowController> renameWindow_;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
