#pragma once
// The base of every window that shows or edits posts: saving a post's file to a place the user
// picks, the contact chooser (forwarding, and the "Specific Friends" audience), the room id text
// of the window's room, and the pop-ups every post window opens for its post: the likes list, the
// read-only file list and the photo and video gallery (PostBaseViewControllerPopups.cpp).
//
// Each pop-up belongs to the post window that opened it: made on first use, reused while open,
// forgotten when it closes. The file list alone stays once made and runs modally on each request.
// GUI thread only; downloads and file writes run off it and report back while this window lives.
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

#include "core/foundation/TextKeys.h"
#include "core/groups/GroupInfo.h"
#include "core/posts/Post.h"
#include "core/posts/PostFile.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "ui/forward/ChooseContactData.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BVPostLikeViewController;
class ChooseContactViewController;
class CustomTittleWindowController;
class ResizableCustomTittleWindowController;

class PostBaseViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  // Interface-text keys.
  static inline const QString kForwardTitleKey = QStringLiteral("forward_title");
  static inline const QString kSpecificFriendsKey = QStringLiteral("Specific Friends");
  static inline const QString& kSelectButtonKey = foundation::textkey::kSelect;
  static inline const QString kSaveFailedKey = QStringLiteral("msg_save_file_failed");

  // Where the window works (a PostUsageType): 0 feed or a single post opened from anywhere,
  // 1 a post of a one-to-one room, 2 of a group room; the editor also takes 3 and 4 (albums).
  static constexpr qint32 kUsageFeed = 0;
  static constexpr qint32 kUsageContactPost = 1;
  static constexpr qint32 kUsageGroupPost = 2;
  // The chooser's lists: the sectioned forward list, and contacts only.
  static constexpr int kForwardChooseType = choose::kChooseTypeAll;
  static constexpr int kFriendsChooseType = choose::kChooseTypeContactsOnly;

  using RoomInfo = std::variant<std::monostate, ChatRoomPtr, GroupInfoPtr>;
  using ChosenTargets = std::function<void(const QList<choose::Entry>& chosen)>;

  explicit PostBaseViewController(QWidget* parent = nullptr);
  ~PostBaseViewController() override;

  qint32 usageType = kUsageFeed;
  // For usage 1, the peer.
  ContactPtr contact;
  // The room record: the one-to-one room's ChatRoom or the group's GroupInfo.
  RoomInfo roomInfo;

  // "<group id>" for usage 2; for usage 1 the two user ids smaller first ("7-20"), the own id
  // twice for the own secret base. Null for other usages and when an id is missing.
  QString createRoomIDString() const;
  // The same for any usage, room and contact (the room post list files its posts by it too).
  static QString roomIDStringFor(qint32 usageType, const RoomInfo& roomInfo, const ContactPtr& contact);

  // Offers a save panel proposing the file's name without its extension, then downloads the file
  // through the account's post servicer and writes it to the chosen place (the post file's
  // extension put back), with the progress mask up meanwhile. Nothing for a null file; a failed
  // download or write is told. `post` is not used.
  void openFile(const posts::PostFilePtr& file, const posts::PostPtr& post);

  // The forward chooser; `hideSecretGroup` leaves out anonymous groups. The callback gets the
  // chosen contacts and groups.
  void showForwardChooseViewControllerFromPost(bool hideSecretGroup, ChosenTargets callback);
  // The "Specific Friends" chooser, starting with `selected` chosen (none: an empty choice).
  void showContactChooseViewController(const std::optional<QList<choose::Entry>>& selected, ChosenTargets callback);

  // --- Pop-ups (PostBaseViewControllerPopups.cpp) ---
  // The likes window titled "<likes> Likes", loading the post's likers.
  void showPostLikeList(const posts::PostPtr& post);
  // The read-only file list, run modally, titled `title` (null: empty). `post` is not used.
  void openFileList(const QList<posts::PostFilePtr>& files, const posts::PostPtr& post, const QString& title);
  // The gallery showing the files from `index`.
  void openPhotosVCFromArray(const QList<posts::PostFilePtr>& files, quint32 index);
  // The gallery's content while its window exists, else null.
  QWidget* galleryContent() const { return postGalleryViewController_; }

  // The window was taken off screen: the chooser, likes and gallery windows close, in that order;
  // the file list stays.
  virtual void viewDidDisappear();

  // --- Slots, for subclasses and tests ---
  ChooseContactViewController* chooseForwardViewController() const;
  CustomTittleWindowController* postLikeWindowController() const;
  BVPostLikeViewController* postLikeVC() const;
  CustomTittleWindowController* editFileListWindowController() const;
  QWidget* editFileListViewController() const;
  QWidget* postGalleryViewController() const;
  ResizableCustomTittleWindowController* postGalleryWindowController() const;

  // The platform's save panel (default: the chat views' non-blocking one). `chosen` gets the
  // picked path on the GUI thread, only when the user confirms. Tests replace it.
  using SavePanel = std::function<void(QWidget* parent, const QString& proposedName,
                                       std::function<void(const QString& path)> chosen)>;
  static void setSavePanelForTesting(SavePanel panel);

 public Q_SLOTS:
  void didCloseWindow(CustomTittleWindowController* windowController) override;
  // From the gallery window: the gallery fits itself to the window.
  void windowDidResize(ResizableCustomTittleWindowController* windowController);

 Q_SIGNALS:
  // A save of openFile ended: written, or not (a failed download or write, told to the user).
  void fileSaveFinished(const QString& path, bool saved);

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  // Makes the chooser window with its title and choose type unless one is open; the chooser.
  ChooseContactViewController* chooserWindow(const QString& titleKey, int chooseType);
  void finishSave(const QString& path, bool saved);
  void closeLikeWindow();
  void closeGalleryWindow();

  QPointer<ChooseContactViewController> chooseForwardViewController_;
  QPointer<CustomTittleWindowController> postLikeWindowController_;
  QPointer<BVPostLikeViewController> postLikeVC_;
  QPointer<CustomTittleWindowController> editFileListWindowController_;
  QPointer<QWidget> editFileListViewController_;
  QPointer<QWidget> postGalleryViewController_;
  QPointer<ResizableCustomTittleWindowController> postGalleryWindowController_;
};
