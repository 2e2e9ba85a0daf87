#pragma once
// The posts side list of a chat view, what the one-to-one and group views share: the 280-wide
// panel opened and closed (the window grows and shrinks around it), its first page with the room's
// pending notes, which posts of others count as new (the header's mark), the panel's delegate
// calls, new posts and albums, and chosen messages turned into a post or an album.
//
// Files: ChatPostList.cpp (panel, loading, delegate calls), ChatPostListReads.cpp (the reads and
// rules without widgets), ChatPostListSelect.cpp (messages into a post or album). The panel's
// own class is bound to it by ChatPostListPanel.h.
//
// GUI thread only. The pending notes, the page and the read records are read off it and reported
// back; an answer of a load since replaced, or for a view gone, is dropped.
#include <QDate>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "core/filetransfer/CreatingNote.h"
#include "core/posts/Post.h"
#include "ui/chat/ChatMessageSubject.h"

class BaseMessageViewController;
class Contact;
class MessageProtocol;

class QWidget;

namespace database {
class Connection;
}

namespace chatposts {

constexpr int kPanelWidth = 280;
constexpr int kAlbumSelectLimit = 50;
// A post of someone else is new up to this many calendar days after its creation day.
constexpr qint64 kNewPostDays = 7;

extern const QString kTypeAll;
extern const QString kTypePost;
extern const QString kTypeAlbum;

// Interface-text keys.
extern const QString kCreatePostKey;
extern const QString kCreateAlbumKey;
extern const QString kOverLimitKey;

// The one-to-one room's id text: the two user ids, the smaller first; the own id twice for the
// personal hideout.
QString oneToOneRoomId(qint64 ownId, qint64 peerId, bool hideout);

// The window's frame with the panel opened: 280 wider, but when it starts left of x = 280 not past
// the screen's right edge; and closed again: 280 narrower.
QRect frameWithPanel(const QRect& frame, int screenWidth);
QRect frameWithoutPanel(const QRect& frame);
// A chat shown with its panel already open keeps at least this much beside it (a chat window's
// own width).
constexpr int kMinChatWidth = 502;
// The frame of a window first showing a chat view `viewWidth` wide with the panel open: grown by
// what the chat beside the panel lacks of kMinChatWidth, not past the screen's right edge, never
// narrowed. Switching chats keeps a window already wide enough as it is; a window that came back
// at a stored frame keeps it.
QRect frameFittingPanel(const QRect& frame, int viewWidth, int screenWidth);

// Whether a post of someone else counts as new at `now` (seconds): created at most 7 calendar days
// before and not read since it was created (`readTime` none: never read).
bool isNewPost(std::optional<qint64> createTimeMs, std::optional<qint64> readTime, double now);

// The room's pending notes of a type ("all": every one), in row order; none when the room has no
// pending note at all (then an empty list would be wrong: the panel tells the two apart).
std::optional<QList<filetransfer::CreatingNotePtr>> readCreatingNotes(database::Connection& db, const QString& roomId,
                                                                      const QString& type);
// Removes a pending note and its files; false when a delete failed.
bool deleteCreatingNote(database::Connection& db, qint64 localNoteId);

// What a load hands the panel.
struct Loaded {
  std::optional<QList<filetransfer::CreatingNotePtr>> notes;
  QList<posts::PostPtr> posts;
  bool anyNew = false;
};

// The preset contents of a post or album made of messages.
struct PostPresets {
  QString text;
  QVariantList medias;  // posts::PostFilePtr each
  QVariantList files;   // {"url": file URL, "file_name": name} each
};
// Builds the presets from records read anew, in order (blocking: file reads, never on the GUI thread).
PostPresets presetsOf(const QList<std::shared_ptr<MessageProtocol>>& records);

}  // namespace chatposts

class ChatPostList : public QObject {
  Q_OBJECT

 public:
  // The room the list is of, as the kind answers it at the moment.
  struct Room {
    QString roomId;     // null: the room has no id yet (nothing loads)
    QVariant roomInfo;  // the ChatRoomPtr or GroupInfoPtr
    std::shared_ptr<Contact> contact;
  };
  // How the panel is told: filled by chatposts::bindPanel for the panel's class.
  struct Panel {
    QPointer<QWidget> widget;
    std::function<void(const Room& room, int usage)> setRoom;
    std::function<void(const chatposts::Loaded& loaded)> setPostList;
    std::function<void(bool disabled)> setDisableAddButton;
  };

  // What differs per kind of view: the conversation source answers it (postListKind), the chat
  // view builds the one list from it.
  struct Kind {
    // Makes the panel under the view, hidden, bound to the list (chatposts::makePanel).
    std::function<Panel(ChatPostList& list, QWidget* parent)> makePanel;
    std::function<Room()> room;
    // Usage types of the panel, of a new post and of a new album.
    int panelUsage = 0;
    int postUsage = 0;
    int albumUsage = 0;
    // No posts in this view (a bot peer, posts switched off): nothing loads.
    std::function<bool()> postsOff;
    // The panel's add button is hidden (asked at each opening).
    std::function<bool()> addButtonDisabled;
    // The add button's question first: true when the kind refused it (and told the user).
    std::function<bool()> addRefused;
    // Select mode begun with the mode and callbacks, the input hidden, the subject ticked, the
    // rows reloaded and the confirm title updated; and ended (the input back, the selection
    // emptied when asked, the rows reloaded).
    std::function<void(qint64 mode, const ChatMessageSubject& subject, std::function<void()> confirm,
                       std::function<void()> cancel)>
        beginSelect;
    std::function<void(bool emptySelection)> endSelect;
    // A ticked message read anew from the database, or null when it is gone. Blocking: called off
    // the GUI thread.
    std::function<std::shared_ptr<MessageProtocol>(const std::shared_ptr<MessageProtocol>&)> readAgain;
    // The view lays itself out for the panel's width; the pinned list follows it.
    std::function<void()> layout;
    std::function<void()> pinReload;
    // The header's new-post mark.
    std::function<void(bool haveNewPost)> setHaveNewPost;
  };
  // The list of `view`, with the panel the kind makes.
  ChatPostList(BaseMessageViewController& view, Kind kind);
  ~ChatPostList() override;

  void setPanel(Panel panel);
  QWidget* panelWidget() const { return panel_.widget; }

  // --- The panel ---
  // Opens it and widens the shown view's window by the panel. A view being built is not in its
  // window yet: its window is fitted to the open panel when the view first shows.
  void showPostListView(bool resizingWindow = true);
  void hidePostListView(bool resizingWindow = true);
  bool shown() const { return shown_; }
  int width() const { return shown_ ? chatposts::kPanelWidth : 0; }
  // The header's post button: the setting flipped, the panel follows it.
  void togglePostListFromHeader();

  // --- Loading ---
  const QString& postListType() const { return postListType_; }
  void loadPostData();
  void onPostCreateOrEdit();
  // A pending note finished; the object is the room id text of its room.
  void onCreatingNoteComplete(const QVariant& object);
  // Loads answered so far (tests wait on it).
  quint64 loadsApplied() const { return loadsApplied_; }
  bool haveNewPost() const { return haveNewPost_; }

  // --- The panel's delegate ---
  void postListViewBackButtonDidClick();
  void postListViewAddButtonDidClick();
  void postListViewDidClickPostCell(const posts::PostPtr& post);
  void postListViewDidClickEditPost(const posts::PostPtr& post);
  void postListViewDidClickChooseAlbum(const posts::PostPtr& post);
  void postListViewDidChangeType(const QString& type);
  void postListViewDidClickCreatingNoteCell(qint64 localNoteId);
  // The add menu's entries.
  void onCreatePostButton();
  void onCreateAlbumButton();
  // The add menu as it pops up (tests read it; null while none shows).
  QMenu* addMenu() const { return addMenu_; }

  // --- Messages into a post or album (ChatPostListSelect.cpp) ---
  // Select mode on with the message ticked.
  void addChatToPost(const ChatMessageSubject& subject);
  void addChatToAlbum(const ChatMessageSubject& subject);
  // The ticked messages read anew, off the GUI thread, become the editor's (post) or the album
  // chooser's (album) presets.
  void createPostByChat(const QList<std::shared_ptr<MessageProtocol>>& ticked, const QString& type);
  // Post and album requests made from messages so far (tests wait on it).
  quint64 presetRequests() const { return presetRequests_; }

 private:
  void resizeWindow(bool opening);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void fitWindowToPanel();
  void applyLoaded(const chatposts::Loaded& loaded);
  void createNote(int usage);
  void confirmSelection(bool album);

  BaseMessageViewController& view_;
  Kind kind_;
  Panel panel_;
  bool shown_ = false;
  bool fitted_ = false;
  QString postListType_ = chatposts::kTypeAll;
  bool haveNewPost_ = false;
  // A load's generation: an older answer is dropped.
  quint64 loadGeneration_ = 0;
  quint64 loadsApplied_ = 0;
  quint64 presetRequests_ = 0;
  QPointer<QMenu> addMenu_;
};
