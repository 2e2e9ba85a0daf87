#pragma once
// The post editor: writes a new post or album, or edits one, in the window the main window gives
// it: the keep period of a new post, the audience of a feed post, the text or the album's name,
// and the photos, videos and files. It hands what was entered to BVPostEditModel, shows the
// model's progress and errors, asks whether to keep a draft when an unfinished new post is
// closed, and closes itself once the work is handed over or done.
//
// Files of this class:
//   BVPostEditViewController.cpp        layout, modes, loading, audience, keep period, text
//   BVPostEditViewControllerSave.cpp    saving, drafts and the draft question on closing
//   BVPostEditViewControllerAttach.cpp  attachments: picking, starting files, areas, removal,
//                                       the file list window, the added-items line
//
// A failed save (the model answers false) keeps the window open with everything entered, and
// the draft question still applies. Picked files are classified, measured, read and
// thumbnailed off the GUI thread. GUI thread only.
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "core/foundation/TextKeys.h"
#include "core/postedit/BVPostEditModel.h"
#include "core/posts/Post.h"
#include "core/posts/PostFile.h"
#include "core/rooms/Contact.h"
#include "ui/posts/PostBaseViewController.h"

class BVEditFileListViewController;
class BVPostEditPhotoGridView;
class BVPostFilesContentView;
class BVStyleButton;
class CursorButton;
class CustomTittleWindowController;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
namespace filetransfer {
class DataTransferHandler;
}

class BVPostEditViewController : public PostBaseViewController {
  Q_OBJECT

 public:
  // The editor opens tall enough for the text and a row of attachments; its window keeps its
  // own limits (416 wide, 200 to 1000 high).
  QSize sizeHint() const override { return {416, 600}; }
  // Interface-text keys.
  static inline const QString& kDoneKey = foundation::textkey::kDone;
  static inline const QString kPostKey = QStringLiteral("btn_post");
  static inline const QString& kSaveKey = foundation::textkey::kSave;
  static inline const QString kKeepPostsKey = QStringLiteral("Keep posts");
  static inline const QString kKeepMomentsKey = QStringLiteral("Keep Moments");
  static inline const QString kKeepPostsInfoKey =
      QStringLiteral("Posts (include unread posts) will only be kept for a preset period of time.");
  static inline const QString kKeepMomentsInfoKey = QStringLiteral(
      "Moments (including unread ones) will be automatically deleted after the preset retention period.");
  static inline const QString kPublicSettingsKey = QStringLiteral("Public Settings");
  static inline const QString kPostAudienceInfoKey = QStringLiteral("Set who can see your post.");
  static inline const QString kMomentAudienceInfoKey = QStringLiteral("Set who can see your moment.");
  static inline const QString kPublicKey = QStringLiteral("Public");
  static inline const QString kPrivateKey = QStringLiteral("Private");
  static inline const QString kPostPlaceholderKey = QStringLiteral("Type your post here");
  static inline const QString kMomentPlaceholderKey = QStringLiteral("Type your moment here");
  static inline const QString kAlbumNameKey = QStringLiteral("Album Name");
  static inline const QString kDraftQuestionKey =
      QStringLiteral("You can save a draft and continue editing it in the next time");
  static inline const QString& kOkKey = foundation::textkey::kOk;
  static inline const QString kDiscardKey = QStringLiteral("Discard");
  static inline const QString kDraftFailedKey = QStringLiteral("The draft could not be kept.");
  static inline const QString kPostGoneKey = QStringLiteral("Unable to find this post.");
  static inline const QString kWordLimitKey = QStringLiteral("The word limit has been reached");
  static inline const QString kLimitExceededKey = QStringLiteral("limit exceeded");
  static inline const QString kUnreadableFileKey = QStringLiteral("A picked file could not be read.");
  static inline const QString kFileListKey = QStringLiteral("File List");
  static inline const QString kEditPhotoKey = QStringLiteral("Edit Photo");
  static inline const QString kEditFileKey = QStringLiteral("Edit File");
  static inline const QString kAddedInfoKey = QStringLiteral("%@ items have been added.");
  static inline const QString kTotalInfoKey = QStringLiteral("Total of %@ items");
  static inline const QString kAlbumType = QStringLiteral("album");
  static inline const QString kPostType = QStringLiteral("post");

  static constexpr qint64 kKeepForever = posts::BVPostEditModel::kKeepForever;
  static constexpr int kTextLimit = 5000;
  static constexpr int kAlbumNameLimit = 50;
  static constexpr int kRowHeight = 59;
  static constexpr int kMinTextHeight = 160;
  static constexpr int kFileAreaHeight = 116;
  static constexpr qint64 kMaxServerFiles = 1000;
  static constexpr qint64 kMaxVideoSeconds = 300;
  static constexpr qint64 kMaxFileBytes = 314572800;
  static constexpr int kToastWidth = 316;
  static constexpr int kToastHeight = 48;
  static constexpr int kToastBottom = 64;
  // The keep menu's periods, in seconds.
  static const QList<qint64>& keepPeriods();
  // The extensions an album's picker offers.
  static const QStringList& albumExtensions();

  explicit BVPostEditViewController(QWidget* parent = nullptr);
  ~BVPostEditViewController() override;

  // --- Set by the opener before viewDidLoad() ---
  QString preSetText;
  // QImage or posts::PostFilePtr entries.
  QVariantList presetMedias;
  // QUrl entries, or {"url": QUrl, "file_name": text}.
  QVariantList preSetFiles;
  posts::PostPtr editPost;
  bool isMoment = false;

  // Builds the window's content for the fields above (the system's view loading).
  void viewDidLoad();

  // --- State ---
  qint64 keepTime = kKeepForever;
  qint32 publicSetting = 0;  // 0 Public, 1 Private, 2 Specific Friends
  QList<ContactPtr> specificContacts;
  bool receiverChange = false;
  QList<posts::PostFilePtr> tempPostFiles;
  QList<posts::PostFilePtr> tempPostPhotos;
  QList<posts::PostFilePtr> tempDeletePostFile;
  QList<posts::PostFilePtr> originalPostFileList;
  bool isPostMode = true;
  std::optional<qint64> serverFileCount;
  bool skipAskDraft = false;

  posts::BVPostEditModel* model() const { return model_; }
  std::shared_ptr<filetransfer::DataTransferHandler> dataHandler() const { return dataHandler_; }

  // --- Actions ---
  void onDoneButton();
  void backView();
  void onPublicItem();
  void onPrivateItem();
  void onSpecificItem();
  // The keep menu (13 periods, the current one checked).
  QMenu* createKeepMenu();
  void onKeepHistoryMenuItem(qint64 seconds);
  void onFileButton();
  void onEditPhotoButton();
  // Sets the album name as typed; a change beyond 50 UTF-16 units is refused whole.
  void albumNameEdited(const QString& text);

  // --- Attachments (BVPostEditViewControllerAttach.cpp) ---
  // Sorts picked URLs off the GUI thread, then adds them (the picker's confirmation).
  void addPickedURLs(const QList<QUrl>& urls);
  void removePhotoFromCell(int section, int item);
  void postFileContentView_didTapDeleteFile(BVPostFilesContentView* view, const posts::PostFilePtr& file, int index);
  void postFileContentView_didTapMore(BVPostFilesContentView* view);
  void tapMoreButtonFromCell(int section, int item);
  void editFileListVC_deleteFile(BVEditFileListViewController* list, const posts::PostFilePtr& file, int index);
  void editFileListVC_replaceFiles(BVEditFileListViewController* list, const QList<posts::PostFilePtr>& files);
  void showFileListVC(bool isPhoto);
  void setupAddInfoLabel();
  void reloadFileContentView();
  void reloadMediaContentView();
  // Attachment picks finished (tests wait on it).
  quint64 picksApplied() const { return picksApplied_; }

  // --- Views, for tests ---
  BVStyleButton* doneButton() const { return doneButton_; }
  QPushButton* fileButton() const { return fileButton_; }
  QWidget* postKeepContentView() const { return postKeepContentView_; }
  QWidget* postDirectionContentView() const { return postDirectionContentView_; }
  QPushButton* postKeepButton() const { return postKeepButton_; }
  QPushButton* postDirectButton() const { return postDirectButton_; }
  QPlainTextEdit* payloadTextView() const { return payloadTextView_; }
  QWidget* payloadContentView() const { return payloadContentView_; }
  QWidget* albumTitleView() const { return albumTitleView_; }
  QLineEdit* albumTitleTextView() const { return albumTitleTextView_; }
  BVPostEditPhotoGridView* photoCollectionView() const { return photoCollectionView_; }
  BVPostFilesContentView* postFileContentView() const { return postFileContentView_; }
  QLabel* addedInfoLabel() const { return addedInfoLabel_; }
  BVEditFileListViewController* editFileListVC() const;
  CustomTittleWindowController* editFileListWindow() const;
  bool isEditMode() const { return static_cast<bool>(editPost); }
  // The text handed over on save: null when it is blank.
  QString payloadText() const;

  // The platform's open panel (default: a non-blocking file dialog). `chosen` gets the picked
  // URLs on the GUI thread when the user confirms. Tests replace it.
  using OpenPanel = std::function<void(QWidget* parent, const QStringList& extensions,
                                       std::function<void(const QList<QUrl>& urls)> chosen)>;
  static void setOpenPanelForTesting(OpenPanel panel);

 Q_SIGNALS:
  // BVPostEditViewControllerDelegate: an edited post was saved, or it no longer exists.
  void postDidEdit(const posts::PostPtr& post);
  // A save ended: handed over (the window closes), or not (the window stays).
  void saveFinished(bool ok);
  // A draft write or removal ended.
  void draftFinished(bool kept, bool ok);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setupUi();
  QWidget* makeRow(QLabel*& title, QLabel*& info, QPushButton*& box);
  void setupHandler();
  void configUIToCreateMode();
  void configUIToEditMode();
  void handleEditPost();
  void handlePreSet();
  void checkDraft();
  void setRowHeight(QWidget* row, int height);
  void updatePublicSettingViewTitle();
  void updateKeepPostViewTitle();
  void updatePayloadTextViewAndFileViewLayout();
  void checkPostButtonEnable();
  void textDidChange();
  void saveEditedAlbum(const QList<posts::PostFilePtr>& newItems);
  void saveNewAlbum(const QList<posts::PostFilePtr>& newItems);
  // The window's close: true when the draft question was asked instead of closing.
  bool askDraftBeforeClosing();
  // A new post's text and files are kept as the draft of its room as they change, so a program
  // that is killed loses nothing; one write at a time, the newest content last.
  void keepDraftAsTyped();
  void finishSave(bool ok);
  void showToast(const QString& text);
  // Attachments (BVPostEditViewControllerAttach.cpp).
  void initPhotoView();
  void applyPresetFiles();
  void applyPresetMedias();
  void sortPostFiles(const QList<posts::PostFilePtr>& files);
  void checkServerFileCount();
  void applyPicked(const QList<posts::PostFilePtr>& photos, const QList<posts::PostFilePtr>& files, int unreadable);
  void showWindowResize();

  posts::BVPostEditModel* model_ = nullptr;
  std::shared_ptr<filetransfer::DataTransferHandler> dataHandler_;
  QPointer<QWidget> watchedWindow_;
  QString albumName_;
  bool closingAfterAnswer_ = false;
  // The program's quit waits for the draft question; it goes on once the question is answered.
  bool quitAfterAnswer_ = false;
  // Set once the room's stored draft was offered back (or preset content stood in for it), so that
  // the first writes never replace a draft not yet read.
  bool draftChecked_ = false;
  bool draftWriting_ = false;
  bool draftChanged_ = false;
  quint64 picksApplied_ = 0;
  quint64 heightRequests_ = 0;

  QScrollArea* scrollView_ = nullptr;
  QWidget* scrollContentView_ = nullptr;
  QWidget* toolbar_ = nullptr;
  BVStyleButton* doneButton_ = nullptr;
  QPushButton* fileButton_ = nullptr;
  QWidget* postKeepContentView_ = nullptr;
  QLabel* postKeepTopLabel_ = nullptr;
  QLabel* postKeepBottomLabel_ = nullptr;
  QPushButton* postKeepButton_ = nullptr;
  QWidget* postDirectionContentView_ = nullptr;
  QLabel* postDirectionTopLabel_ = nullptr;
  QLabel* postDirectionBottomLabel_ = nullptr;
  QPushButton* postDirectButton_ = nullptr;
  QWidget* payloadContentView_ = nullptr;
  QPlainTextEdit* payloadTextView_ = nullptr;
  QWidget* albumTitleView_ = nullptr;
  QLabel* albumTitleLabel_ = nullptr;
  QLineEdit* albumTitleTextView_ = nullptr;
  QWidget* photoContentView_ = nullptr;
  BVPostEditPhotoGridView* photoCollectionView_ = nullptr;
  QWidget* postFileBgView_ = nullptr;
  BVPostFilesContentView* postFileContentView_ = nullptr;
  QLabel* addedInfoLabel_ = nullptr;
  QPointer<CustomTittleWindowController> editFileListWindowController_;
  QPointer<BVEditFileListViewController> editFileListViewController_;
  bool fileListShowsPhotos_ = false;
};
