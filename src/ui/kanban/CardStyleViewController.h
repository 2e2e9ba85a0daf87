#pragma once
// The card cover picker: one of the 19 kanban colours, one of the card's pictures (stored image
// attachments and pictures not yet uploaded), or no cover, plus a button to add a picture. It
// decides nothing about storage: every choice that differs from the card's current cover goes to
// the owner (the card window), which saves it or keeps it in the card being composed.
//
// Cover ids: "0" none, "1".."19" a colour number, a stored image's objectID, or a local picture's
// BoardCardModel::imageIdentityText(). The owner hands the attachment entries and the current
// cover before each showing; the card view re-posts the entries as "D_NOTIFICATION_CARD_STYLE_FILES"
// with a CardStyleViewController::AttachItems as the object. GUI thread only.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/postedit/BVPostEditModel.h"
#include "platform/NotificationCenter.h"
#include "ui/posts/PostAttachCollectionViewItem.h"

class ColorCollectionViewItem;
class QGridLayout;
class QLabel;
class QScrollArea;
class CursorButton;

class CardStyleViewController : public QWidget, private PostAttachCollectionViewItemDelegate {
  Q_OBJECT

 public:
  using AttachItemPtr = std::shared_ptr<posts::PostCreateAttachItem>;
  using AttachItems = QList<AttachItemPtr>;

  static inline const QString kWindowTitleKey = QStringLiteral("Card Pattern");
  static inline const QString kRemoveCoverKey = QStringLiteral("Remove Cover");
  static inline const QString kCoverColorKey = QStringLiteral("Cover Color");
  static inline const QString kUploadPictureKey = QStringLiteral("Upload Picture");
  static inline const QString kAddPhotoKey = QStringLiteral("Add Photo");
  static inline const QString kNoCover = QStringLiteral("0");
  static constexpr int kColorItemSide = 40;
  static constexpr int kColorSpacing = 12;
  static constexpr int kColorInset = 32;
  static constexpr int kPictureItemSide = 100;
  static constexpr int kPictureSpacing = 12;
  static constexpr int kPictureInset = 16;
  static constexpr int kRemoveRowHeight = 24;
  // Wide enough for six colours and three pictures a row.
  static constexpr int kWidth = 376;

  explicit CardStyleViewController(QWidget* parent = nullptr);
  ~CardStyleViewController() override;

  // Set by the owner before each showing; the cover is selected without being reported.
  void setItems(const AttachItems& items);
  const AttachItems& items() const { return items_; }
  void setCoverObjectID(const std::optional<QString>& cover);
  const std::optional<QString>& coverObjectID() const { return coverObjectID_; }
  const std::optional<QString>& selectedCoverID() const { return selectedCoverID_; }

  // The owner's handlers, set once.
  void setSaveBtnPressed(std::function<void(const QString& coverId)> handler) { saveBtnPressed_ = std::move(handler); }
  void setSelectFile(std::function<void()> handler) { selectFile_ = std::move(handler); }
  void setCloseWindowCompletion(std::function<void()> handler) { closeWindowCompletion_ = std::move(handler); }

  // The picture entries, in the order of the items: stored image files and local pictures.
  AttachItems imageItems() const;
  // The id a picture entry selects; null for an entry with neither an attachment nor a picture.
  static QString coverIdOf(const posts::PostCreateAttachItem& item);

  // Every choice goes through here.
  void setSelectedCoverID(const std::optional<QString>& coverId);
  // A colour grid position 0..18.
  void selectColorAt(int position);
  // A picture grid position; beyond the entries, or an entry with nothing to name, is ignored.
  void selectPictureAt(int position);
  void onRemoveCoverBtn();
  void onAddPhotoBtn();
  void closeWindowController();

  // What the grids show, for the owner's window and tests.
  int colorItemCount() const { return int(colorItems_.size()); }
  ColorCollectionViewItem* colorItemAt(int position) const { return colorItems_.value(position); }
  int pictureItemCount() const { return int(pictureItems_.size()); }
  PostAttachCollectionViewItem* pictureItemAt(int position) const { return pictureItems_.value(position); }
  QWidget* removeCoverBtnView() const { return removeCoverBtnView_; }
  int removeCoverBtnViewHeight() const;
  CursorButton* removeCoverBtn() const { return removeCoverBtn_; }
  CursorButton* addPhotoBtn() const { return addPhotoBtn_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupUi();
  void reloadColors();
  void reloadPictures();
  // Grows the window holding the picker when its rows need more room than the window gives.
  void fitHostWindow();
  void onPostAttachItemRemove(PostAttachCollectionViewItem& item) override;
  void onPostAttachItemClick(PostAttachCollectionViewItem& item) override;
  void onPostAttachItemRightClick(PostAttachCollectionViewItem& item) override;

  QList<QColor> colorArr_;
  AttachItems items_;
  std::optional<QString> coverObjectID_;
  std::optional<QString> selectedCoverID_;
  std::function<void(const QString&)> saveBtnPressed_;
  std::function<void()> selectFile_;
  std::function<void()> closeWindowCompletion_;
  platform::NotificationCenter::ObserverToken filesObserver_ = 0;

  QWidget* removeCoverBtnView_ = nullptr;
  CursorButton* removeCoverBtn_ = nullptr;
  QList<ColorCollectionViewItem*> colorItems_;
  CursorButton* addPhotoBtn_ = nullptr;
  QWidget* pictureGrid_ = nullptr;
  QGridLayout* pictureLayout_ = nullptr;
  QList<PostAttachCollectionViewItem*> pictureItems_;
  AttachItems shownPictures_;  // the entries the tiles were filled with
};
