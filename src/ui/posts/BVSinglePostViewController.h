#pragma once
// The content of the single post window: one post with its comments and sub-replies, and the
// comment input at the bottom with the reply bar above it, the "@" mention picker and the user's
// own avatar. Loading, rights, paging and the actions are the single post model's; the rows are
// the table object's; this window owns the input and answers the rows' actions. Only what the
// model allows is offered, and every refusal of the service comes back as an alert.
//
// Files of this class:
//   BVSinglePostViewController.cpp       building, the model's callbacks, the rows' actions
//   BVSinglePostViewControllerInput.cpp  the input: limit, keys, reply mode, sending
//   BVSinglePostViewControllerMention.cpp the mention search, candidates and insertion
//
// GUI thread only. The mention candidates (group members, the one-to-one pair, friends for a
// feed post) are read from the account's read-only pool off the GUI thread and come back while
// the window lives; every model callback holds the window weakly.
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "core/postmodels/BVSinglePostModel.h"
#include "ui/foundation/IMTextView.h"
#include "ui/posts/BVSinglePostTableViewObject.h"
#include "ui/posts/PostBaseViewController.h"

class QLabel;
class QPushButton;
class BVSinglePostMentionList;
class BVSinglePostTableView;

class BVSinglePostViewController : public PostBaseViewController,
                                   public BVSinglePostTableViewObjectDelegate,
                                   public IMTextViewEditDelegate {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 5000;  // UTF-16 code units
  static constexpr int kMinInputHeight = 33;
  static constexpr int kInputPadding = 16;
  static constexpr int kInputMargin = 24;
  static constexpr int kMaxInputAreaHeight = 178;
  static constexpr int kMentionRowHeight = 40;
  static constexpr int kMentionMaxRows = 5;
  static constexpr int kMentionExtra = 17;
  static constexpr int kReplyBarHeight = 36;
  static constexpr int kAvatarSide = 32;

  explicit BVSinglePostViewController(QWidget* parent = nullptr);
  ~BVSinglePostViewController() override;

  // Set by the opener before viewDidLoad.
  posts::PostPtr post;
  std::optional<qint64> midReplyId;
  std::optional<qint64> midSubReplyId;
  // The opener's answer when the user chooses to edit the post (the post, this window).
  std::function<void(const posts::PostPtr& post, BVSinglePostViewController* vc)> postDetailViewControllerClickEditPost;

  // Room for the post and a page of comments: the post window opens at this size (with its title
  // band it fits a screen 768 high).
  QSize sizeHint() const override { return {600, 720}; }

  // Builds the window and asks the model for the post (once).
  void viewDidLoad();
  // The window is about to show: a post of a chat room is marked read.
  void viewWillAppear();

  // --- Reply mode and sending (BVSinglePostViewControllerInput.cpp) ---
  void setReferReply(const posts::PostReplyPtr& reply);
  posts::PostReplyPtr referReply() const { return referReply_; }
  void onSendButton();
  void onReplyCloseButton() { setReferReply(nullptr); }
  void updateTextContentViewLayout(int textHeight);
  void checkComment();
  void showReachLimitToast();
  // The text's height in the input at its width.
  int measuredInputHeight(const QString& text) const;

  // --- Mentions (BVSinglePostViewControllerMention.cpp) ---
  // The candidates known now; a first call starts reading them off the GUI thread.
  QList<ContactPtr> getMemberUsers();
  void showMentioningViewWithSearchText(const QString& text);
  void apendContactDisplayNameToTextView(const ContactPtr& contact);
  void textViewDidChangeSelection();
  void setMentioningSearching(bool searching);
  bool mentioningSearching() const { return mentioningSearching_; }
  const QList<ContactPtr>& mentioningContactSearchResults() const { return mentioningContactSearchResults_; }
  const QList<ContactPtr>& tempContactArray() const { return tempContactArray_; }
  // Reads a room's candidates (any thread but the GUI thread's): group members, the other party of
  // a one-to-one room, or for a feed room the friends (no service, bot or blocked accounts).
  static QList<ContactPtr> readMemberUsers(const QString& roomID, bool isPublicPost, qint64 ownUserId);
  // Whether the candidates of the current post have arrived.
  bool memberUsersLoaded() const { return memberUsers_.has_value(); }

  // --- BVSinglePostTableViewObjectDelegate ---
  void postTableObject_LikeOrUnlikeByNoteID(std::optional<qint64> noteID, bool isLiked) override;
  void postTableObject_openPostFile(const posts::PostFilePtr& file) override;
  void postTableObject_tapMoreFileList() override;
  void postTableObject_openPhotoBrowser(const QList<posts::PostFilePtr>& photos, int index) override;
  void postTableObject_tapShare(const posts::PostPtr& post) override;
  void postTableObject_tapLikeCount() override;
  void postTableObject_tapCommentReply(const posts::PostReplyPtr& reply) override;
  void postTableObject_tapDeleteReply(const posts::PostReplyPtr& reply) override;
  void postTableObject_tapMoreReply(const posts::BVMoreReplyPtr& more) override;
  void postTableObject_tableScrollToBotton(bool flag) override;
  void postTableObject_tapDeletePost() override;
  void postTableObject_tapEditPost() override;
  // Whether deleting asks with the moment text (a public feed post, or no room id).
  bool isMoment() const;

  // --- IMTextViewEditDelegate ---
  bool textViewDoCommand(IMTextView* textView, Command command, const QKeyEvent& event) override;
  bool textViewShouldChangeText(IMTextView* textView, int position, int length, const QString& replacement) override;
  QObject* imTextViewEditDelegateObject() override { return this; }

  // The parts, for the wiring and tests.
  posts::BVSinglePostModel* model() const { return model_; }
  BVSinglePostTableViewObject* tableViewObject() const { return tableViewObject_; }
  BVSinglePostTableView* tableView() const { return tableView_; }
  IMTextView* inputTextView() const { return inputTextView_; }
  QPushButton* sendButton() const { return sendButton_; }
  QWidget* textContentView() const { return textContentView_; }
  QWidget* replyContentView() const { return replyContentView_; }
  QLabel* replyLabel() const { return replyLabel_; }
  QWidget* mentioningView() const { return mentioningView_; }
  BVSinglePostMentionList* mentioningTableView() const { return mentioningTableView_; }
  int textContentViewHeight() const { return textContentViewHeight_; }
  int mentioningTableViewHeight() const { return mentioningTableViewHeight_; }
  QString placeholderText() const;
  // The toasts shown so far (tests wait on it).
  int toastsShown() const { return toastsShown_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void customUI();
  void setupInput();
  void setupAvatar();
  void setupReplyView();
  void updateReplyUI();
  void refreshTable(const posts::PostPtr& fresh);
  void textDidChange();
  void hideMentioningView();
  void showMentioningView();
  void loadMemberUsers();
  void backView();

  posts::BVSinglePostModel* model_ = nullptr;
  BVSinglePostTableViewObject* tableViewObject_ = nullptr;
  posts::PostReplyPtr referReply_;
  QList<ContactPtr> tempContactArray_;
  QList<ContactPtr> mentioningContactSearchResults_;
  bool mentioningSearching_ = false;
  QString mentionSearchText_;
  // The candidates of the current post's room; none until read.
  std::optional<QList<ContactPtr>> memberUsers_;
  QString memberUsersRoom_;
  bool memberUsersLoading_ = false;
  bool loaded_ = false;
  bool cutting_ = false;
  int textContentViewHeight_ = 0;
  int mentioningTableViewHeight_ = 0;
  int toastsShown_ = 0;

  BVSinglePostTableView* tableView_ = nullptr;
  QWidget* textContentView_ = nullptr;
  QWidget* inputTextBGView_ = nullptr;
  IMTextView* inputTextView_ = nullptr;
  QPushButton* sendButton_ = nullptr;
  QWidget* replyContentView_ = nullptr;
  QLabel* replyLabel_ = nullptr;
  QPushButton* replyCloseButton_ = nullptr;
  QWidget* mentioningView_ = nullptr;
  QWidget* mentioningTopLineView_ = nullptr;
  BVSinglePostMentionList* mentioningTableView_ = nullptr;
  QLabel* avatarImageView_ = nullptr;
};
