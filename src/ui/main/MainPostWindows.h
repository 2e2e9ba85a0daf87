#pragma once
// The main window's post windows: the post editor, the window of one post or one album, and the
// add-to-album chooser. This class makes them (class, title, size), keeps each while it is open,
// decides which request opens which and hands over between them; what they show comes from the
// post subsystem through the content factories of mainview::PostWindows, each made with the main
// window's controller as its delegate. Until a factory is registered its window does not open
// and the request is logged. GUI thread only; the note-state request and the post window's name
// look-up run off it and report back (dropped once this class is gone).
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "core/posts/Post.h"
#include "core/rooms/Contact.h"

class CustomTittleWindowController;
class MainViewController;
class QWidget;
class ResizableCustomTittleWindowController;

namespace mainview {

// Usage types of the editor and the post controllers.
enum PostUsageType : int {
  kPostUsageMoment = 0,      // the user's own feed: no contact, no room
  kPostUsageChatPost = 1,    // a one-to-one chat: its contact and room
  kPostUsageGroupPost = 2,   // a group: its GroupInfo
  kPostUsageChatAlbum = 3,   // an album of a one-to-one chat
  kPostUsageGroupAlbum = 4,  // an album of a group
};

// What a new editor is given. roomInfo holds the room object (a ChatRoomPtr, ContactPtr or
// GroupInfoPtr) or nothing; editPost is null for a new post.
struct PostEditSetup {
  ContactPtr contact;
  QVariant roomInfo;
  int usageType = kPostUsageMoment;
  posts::PostPtr editPost;
  // Exactly when no room object is given.
  bool isMoment = true;
  QString preSetText;
  QVariantList presetMedias;
  QVariantList preSetFiles;
};

// What a new add-to-album chooser is given.
struct AlbumAddSetup {
  QString roomId;
  ContactPtr contact;
  QVariant roomInfo;
  QVariantList presetMedias;
};

// The contents, each a new controller with `host` as its delegate (null: none is made, and the
// window does not open).
struct PostWindows {
  // The post editor.
  std::function<QWidget*(MainViewController* host, const PostEditSetup& setup)> makePostEdit;
  // One post with its comments, opened at the reply and sub-reply when given (each above 0).
  std::function<QWidget*(MainViewController* host, const posts::PostPtr& post, std::optional<qint64> midReplyId,
                         std::optional<qint64> midSubReplyId)>
      makeSinglePost;
  // One album's photos; selectMode 1 when a chat's post list chose it, nullopt otherwise.
  std::function<QWidget*(MainViewController* host, const posts::PostPtr& note, std::optional<int> selectMode)>
      makeAlbum;
  // The add-to-album chooser.
  std::function<QWidget*(MainViewController* host, const AlbumAddSetup& setup)> makeAlbumAdd;
};

// Registered once at start on the main thread; any thread may read.
void setPostWindows(PostWindows windows);
PostWindows postWindows();

// The post a QVariant holds (a posts::PostPtr), or null.
posts::PostPtr postOfValue(const QVariant& value);

}  // namespace mainview

class MainPostWindows : public QObject {
  Q_OBJECT

 public:
  static constexpr QSize kEditorSize{416, 200};
  static constexpr QSize kEditorMaxSize{416, 1000};
  static constexpr QSize kPostSize{600, 200};
  static constexpr QSize kPostMaxSize{600, 1000};
  static constexpr QSize kAlbumAddSize{416, 591};

  explicit MainPostWindows(MainViewController* main);
  ~MainPostWindows() override;

  // --- Requests of the chats ---
  // Asks the service for the room's note state; whatever comes back, the editor then opens with
  // these (no post to edit).
  void onCreateNote(const ContactPtr& contact, const QVariant& roomInfo, const QString& roomId, int usageType,
                    const QString& preSetText, const QVariantList& presetMedias, const QVariantList& preSetFiles);
  // The chooser; one already made is shown again unchanged.
  void onAddToAlbum(const ContactPtr& contact, const QVariant& roomInfo, const QString& roomId,
                    const QVariantList& presetMedias);
  // AlbumAddViewControllerDelegate: the editor opens on the chosen album with the media; the
  // chooser closes and is forgotten.
  void finishSelectAddAlbumWithRoomId(const QString& roomId, const ContactPtr& contact, const QVariant& roomInfo,
                                      const posts::PostPtr& note, const QVariantList& presetMedias);
  // A chat's post list: open a post, edit it (as a moment), open an album (albums only).
  void didPostOpen(const posts::PostPtr& post);
  void didPostEdit(const posts::PostPtr& post);
  void didChooseAlbum(const posts::PostPtr& post);

  // --- Requests by notification ---
  void popupCreatePublicPostVC();
  // userInfo {"Post"}: its window opens; without a post nothing happens.
  void popupPostDetailVCByNotification(const QVariantMap& userInfo);
  // The album window's edit request: the editor with only the post.
  void goToEditPostWithPost(const posts::PostPtr& post);

  // --- The editor ---
  void showPostCreate(const ContactPtr& contact, const QVariant& roomInfo, int usageType,
                      const posts::PostPtr& editPost, const QString& preSetText, const QVariantList& presetMedias,
                      const QVariantList& preSetFiles);
  void postCreateViewControllerHidden(bool hide);
  // BVPostEditViewControllerDelegate: the created or changed post (null: none). The editor and
  // its window go, "D_NOTIFICATION_POST_CREATE_OR_UPDATE" is posted, and a post opens.
  void postDidEdit(const posts::PostPtr& post);
  // The editor window's title for a new window.
  static QString postCreateTitle(const QVariant& roomInfo, int usageType, const posts::PostPtr& editPost);

  // --- The post or album window ---
  void showPostDetail(const posts::PostPtr& post);
  void showPostDetail(const posts::PostPtr& post, std::optional<qint64> midReplyId,
                      std::optional<qint64> midSubReplyId);
  void postDetailViewControllerHidden(bool hide, const QString& type);
  // BVSinglePostViewControllerDelegate: the asking controller's window closes and the editor
  // opens on the post with that controller's contact, room object and usage type.
  void postDetailViewControllerClickEditPost(const posts::PostPtr& post, QWidget* vc, const ContactPtr& contact,
                                             const QVariant& roomInfo, int usageType);
  // The title of a post's window when it names a room: "[name] Post" or "[name] Album"; for
  // another type nullopt (the title stays); with an empty name the bare "Post".
  static std::optional<QString> postDetailTitle(const QString& name, const QString& type);

  // Every post window closes and is forgotten with its controllers.
  void closeAllPostWindows();

  CustomTittleWindowController* postCreateWindowViewController() const;
  QWidget* postCreateViewController() const { return postCreateViewController_; }
  CustomTittleWindowController* postDetailWindowViewController() const { return postDetailWindowViewController_; }
  QWidget* postDetailViewController() const { return postDetailViewController_; }
  QWidget* albumViewController() const { return albumViewController_; }
  CustomTittleWindowController* albumAddWindowsController() const { return albumAddWindowsController_; }
  QWidget* albumAddViewController() const { return albumAddViewController_; }
  // Name look-ups of the post window applied so far (tests wait on it).
  quint64 titleLookupsApplied() const { return titleLookupsApplied_; }

 private:
  CustomTittleWindowController* makeWindow(bool resizable, const QString& title, QSize size,
                                           std::optional<QSize> minimum, std::optional<QSize> maximum);
  void didCloseWindow(CustomTittleWindowController* windowController);
  void present(CustomTittleWindowController* window);
  // Sets the post window's title from the post's room (a name read off the GUI thread).
  void updatePostDetailTitle(const posts::PostPtr& post);

  QPointer<MainViewController> main_;
  QPointer<ResizableCustomTittleWindowController> postCreateWindowViewController_;
  QPointer<QWidget> postCreateViewController_;
  QPointer<CustomTittleWindowController> postDetailWindowViewController_;
  QPointer<QWidget> postDetailViewController_;
  QPointer<QWidget> albumViewController_;
  QPointer<CustomTittleWindowController> albumAddWindowsController_;
  QPointer<QWidget> albumAddViewController_;
  // The newest name look-up: an older answer sets no title.
  quint64 titleRequest_ = 0;
  quint64 titleLookupsApplied_ = 0;
};
