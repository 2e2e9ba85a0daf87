#pragma once
// The gallery window's content: the pictures and videos of a chat room, a post, an album or a
// card shown one at a time, large, with the painted thumbnail strip below and a grid page of all
// items; the caption and reactions of a chat picture; zoom, next and previous, the keyboard;
// saving, forwarding, opening in the default application and the album's cover menu.
//
// Two modes, decided at every use: message mode while chatArray() holds records (one
// GalleryItemModel each, made when its row is first shown or neighbours the one shown), file mode
// otherwise (post files). The owner makes the content, puts it
// into a resizable window, hands in the items and the index and forwards resizes to
// resizeToFitWindow(). Pictures are read, decoded and downloaded off the GUI thread; a result
// that arrives after the selection moved on, or after the content is gone, is dropped.
//
//   BVGalleryViewController.cpp         building and laying out the controls
//   BVGalleryViewControllerItems.cpp    inputs, selection, loading, strip and grid, zoom, keys
//   BVGalleryViewControllerActions.cpp  save, forward, open, reactions, cover, going to the chat
//   BVGalleryViewControllerEdit.cpp     the picture editor and what its buttons send
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>

#include "core/chatlist/ChatListRow.h"
#include "core/posts/PostFile.h"
#include "ui/capture/ScreenCaptureEditViewController.h"
#include "ui/forward/ChooseContactData.h"
#include "ui/gallery/GalleryItemModel.h"
#include "ui/gallery/GalleryRules.h"
#include "ui/gallery/GalleryThumbnailView.h"
#include "ui/shell/DNMRAlertBaseViewController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

class CursorButton;
class GalleryImageView;
class GalleryReactionsView;
class IMFeedbackSelectView;
class QLabel;
class QStackedWidget;
class QTextEdit;

class BVGalleryViewController : public DNMRAlertBaseViewController, public ScreenCaptureEditViewControllerDelegate {
  Q_OBJECT

 public:
  using RowPtr = std::shared_ptr<MessageProtocol>;

  explicit BVGalleryViewController(QWidget* parent = nullptr);
  ~BVGalleryViewController() override;

  // --- Inputs (GUI thread) ---
  // Message mode: albums give their photos; the grid and strip reload; the selection stays.
  void setChatArray(const QList<RowPtr>& records);
  const QList<RowPtr>& chatArray() const { return chatArray_; }
  // File mode: the files; the strip shows again.
  void setPostFiles(const QList<posts::PostFilePtr>& files);
  // Nothing for an index outside the current list.
  void setSelectedIndex(qint64 index);
  qint64 selectedIndex() const { return selectedIndex_; }
  void showMenuPage(bool show);
  bool menuPageShown() const;
  // Magnification back to 1.
  void resizeToFitWindow();
  void hideAddToPostButton(bool hide);
  void hideEditPhotoBtnButton(bool hide);
  void setNeedShowMenuPage(bool need) { needShowMenuPage_ = need; }
  void setRoomInfo(const std::optional<chatlist::ChatListRow>& room);
  const std::optional<chatlist::ChatListRow>& roomInfo() const { return roomInfo_; }
  // The album's cover file; with one, the more button offers the cover menu.
  void setCoverObject(const posts::PostFilePtr& cover);
  void setMainImgViewMaxSize(QSize size) { mainImgViewMaxSize_ = size; }
  QSize mainImgViewMaxSize() const { return mainImgViewMaxSize_; }
  // Stored for the owner; the content never calls it.
  std::function<void()> closeWindowCompletion;
  // What Esc calls (unset: the custom-title window around the content closes).
  std::function<void()> closeWindow;

  // --- State ---
  bool useChatsData() const { return !chatArray_.isEmpty(); }
  qint64 dataCount() const;
  bool inTagRoom() const;
  bool isVideo() const { return isVideo_; }
  bool isExpired() const { return isExpired_; }
  bool isHide() const { return isHide_; }
  // The item of a row (message mode), made on first use; null outside the list.
  GalleryItemModel::Ptr itemAt(qint64 row);
  // Whether the row's item has been made yet.
  bool itemMade(qint64 row) const { return row >= 0 && row < itemModelArray_.size() && itemModelArray_.at(row); }
  const QList<posts::PostFilePtr>& postFiles() const { return postFiles_; }
  const QList<posts::PostFilePtr>& photoPostFiles() const { return photoPostFiles_; }
  const QList<gallery::ReactionEntry>& emojiInfoList() const;
  // The user's own reaction on the item shown (nullopt: none).
  std::optional<int> emojiActionSelectedIndex() const { return ownReaction_; }
  bool emojiActionShown() const { return emojiActionShow_; }
  double magnification() const;
  // The caption area: the caption's height, at most 200; 0 without a caption.
  int captionHeight() const;
  int stripHeight() const;

  // --- Controls, for the owner's layout tests ---
  GalleryImageView* mainImageView() const { return mainImageView_; }
  GalleryThumbnailView* bottomCollectionView() const { return bottomCollectionView_; }
  GalleryThumbnailView* menuCollectionView() const { return menuCollectionView_; }
  CursorButton* previousButton() const { return previousButton_; }
  CursorButton* nextButton() const { return nextButton_; }
  CursorButton* zoomInBtn() const { return zoomInBtn_; }
  CursorButton* zoomOutBtn() const { return zoomOutBtn_; }
  CursorButton* downloadButton() const { return downloadButton_; }
  CursorButton* forwardButton() const { return forwardButton_; }
  CursorButton* editPhotoBtn() const { return editPhotoBtn_; }
  CursorButton* goToChatroomBtn() const { return goToChatroomBtn_; }
  CursorButton* moreBtn() const { return moreBtn_; }
  CursorButton* emojiActionButton() const { return emojiActionButton_; }
  CursorButton* hideThumbnailButton() const { return hideThumbnailButton_; }
  QWidget* chatMessageInfoView() const { return chatMessageInfoView_; }
  QWidget* videoPlayImageView() const { return videoPlayImageView_; }
  QWidget* expiredNote() const { return expiredTextField_; }

  // --- Actions ---
  void previousButtonClick();
  void nextButtonClick();
  void zoomInBtnClick();
  void zoomOutBtnClick();
  void hideThumbnailButtonClick();
  void goToChatroomButtonClick();
  void downloadButtonClick();
  void forwardButtonClick();
  // Opens the item shown in the desktop's default application (two clicks, the play mark).
  void openFileInMac();
  void singleClickImg();
  void onEmojiActionButton();
  void emojiActionShow(bool show);
  // A quick reaction of the bar for the item shown.
  void sendQuickReaction(int value);
  // The album's cover menu; `popUp` shows it (tests answer it themselves).
  void onMoreButton();
  QString coverMenuTitle() const;
  void setCover();
  // The picture shown in the capture editor (made on first use and kept).
  void editPhotoButtonClick();
  ScreenCaptureEditViewController* screenEditVC() const { return screenEditVC_; }
  ResizableCustomTittleWindowController* screenEditWindowController() const { return screenEditWindowController_; }
  // The editor's OK sends the edited picture into the room shown (message mode, not in a
  // broadcast list); its forward button offers the chooser.
  void onScreenCaptureOkButtonWithImage(const QImage& image) override;
  void onScreenCaptureForwardButtonWithImage(const QImage& image) override;
  // An incoming reaction (the userInfo of "NOTIFICATION_FEEDBACK_INCOMMING").
  void handleFeedbackIncoming(const QVariantMap& userInfo);
  // Clicks right after the window came to the front are not commands.
  void becomeMainWindow();
  bool clicksDisabled() const { return disableClickWhenBecomeActive_; }

  // The expired-file alert, and the network-failure alert of a download's result code.
  void showExpiredError();
  void showDownloadFailure(qint64 code);

 Q_SIGNALS:
  // The album's cover: set or cancelled (the owner decides which).
  void onSetNoteCover(std::optional<qint64> noteID, const QString& objectId);
  // A save ended: written, or not (told to the user).
  void fileSaveFinished(const QString& path, bool saved);
  // Forwarding of a post file ended; `skipped` names the targets that got nothing.
  void forwardFinished(const QStringList& skipped);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildUi();
  void buildToolbar(QWidget* page);
  void layoutOverlays();
  void reloadMainImageView();
  void resetMainImageView();
  void setupMainImgViewWithImg(const QImage& image);
  void setIsVideo(bool video);
  void showEditor(const QImage& image);
  void playAnimation(const QString& path, quint64 generation);
  void hideExpiredInformation(bool hide);
  void checkShowLeftRightButton();
  void checkShowGoToChatroomBtn();
  void updateZoomBtns();
  void reloadThumbnails();
  void setStripShown(bool shown);
  void setCaption(const QString& caption);
  void loadReactions(const GalleryItemModel::Ptr& item);
  void setupEmojiInfo(const QJsonObject& feedbackValue);
  void layoutMessagePanel();
  GalleryItemModel::Ptr currentItem();
  posts::PostFilePtr currentFile() const;
  GalleryThumbnailView::Cell cellAt(int row);
  void saveMessagePicture(const GalleryItemModel::Ptr& item);
  void saveFileTo(const QString& source, const QString& chosen, bool forceJpg);
  void savePostFile(const posts::PostFilePtr& file);
  void forwardFile(const posts::PostFilePtr& file, const QList<choose::Entry>& targets);
  void openLocalFile(const QString& path, gallery::OpenKind kind);
  void downloadOriImage(const GalleryItemModel::Ptr& item, std::function<void(const QString& path)> then);

  QList<RowPtr> chatArray_;
  // One slot per record; an item is made when its row is shown or next to the one shown.
  QList<GalleryItemModel::Ptr> itemModelArray_;
  QList<posts::PostFilePtr> postFiles_;
  QList<posts::PostFilePtr> photoPostFiles_;
  qint64 selectedIndex_ = 0;
  std::optional<chatlist::ChatListRow> roomInfo_;
  posts::PostFilePtr coverObject_;
  QSize mainImgViewMaxSize_;
  bool needShowMenuPage_ = false;
  bool isVideo_ = false;
  bool isExpired_ = false;
  bool isHide_ = false;
  bool disableClickWhenBecomeActive_ = false;
  bool emojiActionShow_ = false;
  bool addToPostHidden_ = false;
  bool editPhotoHidden_ = false;
  std::optional<int> ownReaction_;
  QJsonObject feedbackValue_;
  quint64 loadGeneration_ = 0;
  quint64 reactionGeneration_ = 0;
  // Thumbnails of post files by key, the keys being fetched and those answered (also of chat items).
  QHash<QString, QImage> fileThumbs_;
  QSet<QString> fileThumbsPending_;
  QSet<QString> fileThumbsDone_;
  quint64 feedbackObserver_ = 0;

  QStackedWidget* pages_ = nullptr;
  QWidget* imgPageView_ = nullptr;
  QWidget* imageArea_ = nullptr;
  GalleryImageView* mainImageView_ = nullptr;
  QLabel* videoPlayImageView_ = nullptr;
  QLabel* expiredImageView_ = nullptr;
  QLabel* expiredTextField_ = nullptr;
  CursorButton* previousButton_ = nullptr;
  CursorButton* nextButton_ = nullptr;
  CursorButton* zoomInBtn_ = nullptr;
  CursorButton* zoomOutBtn_ = nullptr;
  CursorButton* downloadButton_ = nullptr;
  CursorButton* forwardButton_ = nullptr;
  CursorButton* editPhotoBtn_ = nullptr;
  QPointer<ResizableCustomTittleWindowController> screenEditWindowController_;
  QPointer<ScreenCaptureEditViewController> screenEditVC_;
  CursorButton* goToChatroomBtn_ = nullptr;
  CursorButton* moreBtn_ = nullptr;
  CursorButton* emojiActionButton_ = nullptr;
  CursorButton* hideThumbnailButton_ = nullptr;
  QWidget* chatMessageInfoView_ = nullptr;
  QTextEdit* captionTextView_ = nullptr;
  GalleryReactionsView* emojiInfoCollectionView_ = nullptr;
  IMFeedbackSelectView* emojiActionView_ = nullptr;
  GalleryThumbnailView* bottomCollectionView_ = nullptr;
  GalleryThumbnailView* menuCollectionView_ = nullptr;
};
