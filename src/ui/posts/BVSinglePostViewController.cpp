/*
 * Builds the single post window from top to bottom (list, mention picker, reply bar, input) and
 * links the model, the table object and the base window's dialogs. Control enters through
 * viewDidLoad, which sets the model's callbacks, builds the widgets and then asks for the post. A
 * post the model announces goes through refreshTable, which hands its rows and the user's rights
 * to the table object. Row actions come back as postTableObject_ calls and go on to the model or a
 * dialog; they use model_ unchecked, so viewDidLoad must have run.
 */
#include "ui/posts/BVSinglePostViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/posts/BVSinglePostMentionList.h"
#include "ui/posts/BVSinglePostTableView.h"
#include "ui/posts/BVSinglePostTexts.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace t = singlepost::texts;

namespace {

QColor hex(const char* value) {
  return StyleUtil::colorWithHex(QLatin1String(value));
}

// A round avatar of the side: the picture, or the initial on the person's colour.
QPixmap roundAvatar(const QImage& image, const QString& name, const QString& account, int side, qreal ratio) {
  // The pixmap is sized in device pixels and then told its ratio, so painting stays in logical
  // units: side 32 at ratio 2 gives 64 by 64 pixels, painted as 32 by 32.
  QPixmap pixmap(QSize(side, side) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  // A new pixmap has undefined content; clearing it keeps the corners outside the circle
  // see-through.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath circle;
  circle.addEllipse(QRectF(0, 0, side, side));
  if (!image.isNull()) {
    painter.setClipPath(circle);
    painter.drawImage(QRectF(0, 0, side, side), image.scaled(QSize(side, side) * ratio, Qt::KeepAspectRatioByExpanding,
                                                             Qt::SmoothTransformation));
    return pixmap;
  }
  painter.setPen(Qt::NoPen);
  // The account name picks the colour and the display name gives the letter.
  painter.setBrush(StyleUtil::getAvatarBGColorByAccountName(account));
  painter.drawPath(circle);
  QFont font;
  font.setPixelSize(side / 2);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, foundation::avatarInitials(name, 1, QString()));
  return pixmap;
}

}  // namespace

BVSinglePostViewController::BVSinglePostViewController(QWidget* parent) : PostBaseViewController(parent) {}

BVSinglePostViewController::~BVSinglePostViewController() {
  // The table object is a child and outlives this destructor body, going only with the base
  // classes. Without its delegate it can't call back into a window that is half destroyed.
  if (tableViewObject_) tableViewObject_->delegate = nullptr;
}

void BVSinglePostViewController::viewDidLoad() {
  // A second call returns here, so the model, widgets and layout are built once.
  if (loaded_) return;
  loaded_ = true;
  model_ = new posts::BVSinglePostModel(this);
  model_->post = post;
  model_->midReplyId = midReplyId;
  model_->midSubReplyId = midSubReplyId;

  // The pointer turns null when the window is destroyed, so a late callback does nothing.
  QPointer<BVSinglePostViewController> weak(this);
  model_->setErrorAlert([weak](const QString& text) {
    if (weak && !text.isEmpty()) weak->showAlert(text);
  });
  model_->setDataLoading([weak](bool loading) {
    if (weak) weak->hudShow(loading);
  });
  model_->postObjectBeChange = [weak](const posts::PostPtr& fresh) {
    if (weak) weak->refreshTable(fresh);
  };
  model_->scrollToNewReply = [weak](const posts::PostReplyPtr&) {
    if (weak) weak->tableViewObject_->scrollToNewReply();
  };
  model_->postPermissionBeChange = [weak] {
    if (weak) weak->checkComment();
  };

  // Creates the table object and the input, which the callbacks above use without a null check. It
  // therefore has to come before the load, whose answers arrive through those callbacks.
  customUI();
  model_->reloadCurrentPost();
}

void BVSinglePostViewController::customUI() {
  widgetcolors::fillWindow(this, hex(DNMR_HEX_WINDOW_BACKGROUND));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tableView_ = new BVSinglePostTableView(this);
  column->addWidget(tableView_, 1);

  mentioningView_ = new QWidget(this);
  auto* mentionColumn = new QVBoxLayout(mentioningView_);
  mentionColumn->setContentsMargins(0, 0, 0, 0);
  mentionColumn->setSpacing(0);
  mentioningTopLineView_ = new QWidget(mentioningView_);
  mentioningTopLineView_->setFixedHeight(1);
  widgetcolors::fillWindow(mentioningTopLineView_, hex(DNMR_HEX_SEPARATOR));
  mentionColumn->addWidget(mentioningTopLineView_);
  mentioningTableView_ = new BVSinglePostMentionList(mentioningView_);
  mentionColumn->addWidget(mentioningTableView_, 1);
  // The picker starts hidden with no height, so the list gets its room in the column.
  mentioningView_->setFixedHeight(0);
  mentioningView_->hide();
  column->addWidget(mentioningView_);

  replyContentView_ = new QWidget(this);
  column->addWidget(replyContentView_);
  textContentView_ = new QWidget(this);
  column->addWidget(textContentView_);

  // Has to come before setupAvatar, because it creates the avatar label that setupAvatar fills. It
  // also needs textContentView_, made just above.
  setupInput();
  tableViewObject_ = new BVSinglePostTableViewObject(this);
  tableViewObject_->setTableView(tableView_);
  // The opener's post is listed at once, before the model answers. The rights on the table object
  // keep their false defaults until refreshTable sets them.
  tableViewObject_->post = post;
  tableViewObject_->delegate = this;
  tableViewObject_->reloadData();
  setupAvatar();
  setupReplyView();
  loadMemberUsers();
}

void BVSinglePostViewController::refreshTable(const posts::PostPtr& fresh) {
  if (!fresh) return;
  // Mention candidates belong to a room. When the room changes, the old list is dropped and a new
  // read is started; in the same room, the list already read is put on the post object just
  // received, except for a feed post.
  if (fresh->roomID != memberUsersRoom_) {
    memberUsers_.reset();
    loadMemberUsers();
  } else if (memberUsers_ && !fresh->isPublicPost()) {
    fresh->mentionUsers = *memberUsers_;
  }
  post = fresh;
  tableViewObject_->post = fresh;
  // Rows and rights are all set before reloadData, which refills the cells from them.
  tableViewObject_->postReplys = model_->getReplyUIModals(fresh->replies);
  tableViewObject_->canDelete = model_->canDelete();
  tableViewObject_->canEdit = model_->canEdit();
  tableViewObject_->canComment = model_->canComment();
  // Comments of a post inside a chat room offer no reply link.
  tableViewObject_->canReplyComment = model_->canComment() && fresh->isPublicPost();
  tableViewObject_->reloadData();
}

void BVSinglePostViewController::showEvent(QShowEvent* event) {
  PostBaseViewController::showEvent(event);
  // Runs at every show event, so a chat room post is reported as read again each time the window
  // is shown.
  viewWillAppear();
}

void BVSinglePostViewController::viewWillAppear() {
  // The model's post takes precedence over the opener's as soon as there is one, so the note id
  // and time come from the newest object.
  const posts::PostPtr shown = model_ && model_->post ? model_->post : post;
  if (!shown || shown->isPublicPost()) return;
  // With no current servicer the post is simply not reported; nothing is queued for later.
  if (const DNMRPostServicer::Ptr servicer = DNMRPostServicer::current())
    servicer->readPost(shown->noteID, shown->createTime);
}

void BVSinglePostViewController::setupAvatar() {
  LoginManager& login = LoginManager::instance();
  const QString name = login.loginDisplayName();
  const QString account = login.loginAccountName();
  const qreal ratio = devicePixelRatioF();
  // The initial is shown first and stays if there is no photo key or the loader brings no picture.
  avatarImageView_->setPixmap(roundAvatar(QImage(), name, account, kAvatarSide, ratio));
  const QString photoKey = AccountPreferenceManager::instance().getPhotoKeyByAccountName(account);
  if (filetransfer::AvatarLoader::isNoPhotoKey(photoKey)) return;
  QPointer<BVSinglePostViewController> weak(this);
  filetransfer::AvatarLoader::instance().getLocalAvatarImageByPhotoKey(
      photoKey, [weak, name, account, ratio](const QImage& image) {
        // Widgets may only be touched on the GUI thread, so the result is passed to the main
        // queue. The weak pointer is tested there too, as the window can close while the block
        // waits.
        platform::DispatchQueue::main()->async([weak, image, name, account, ratio] {
          if (weak && !image.isNull())
            weak->avatarImageView_->setPixmap(roundAvatar(image, name, account, kAvatarSide, ratio));
        });
      });
}

void BVSinglePostViewController::setupReplyView() {
  replyContentView_->setFixedHeight(kReplyBarHeight);
  widgetcolors::fillWindow(replyContentView_, hex(DNMR_HEX_WINDOW_BACKGROUND));
  auto* row = new QHBoxLayout(replyContentView_);
  row->setContentsMargins(kInputMargin, 0, 16, 0);
  replyLabel_ = new QLabel(replyContentView_);
  replyLabel_->setTextFormat(Qt::PlainText);  // names the commenter
  QFont font;
  font.setPixelSize(14);
  replyLabel_->setFont(font);
  QPalette text = replyLabel_->palette();
  text.setColor(QPalette::WindowText, hex(DNMR_HEX_MAIN_TEXT));
  replyLabel_->setPalette(text);
  row->addWidget(replyLabel_, 1);
  replyCloseButton_ = new QPushButton(replyContentView_);
  replyCloseButton_->setFlat(true);
  replyCloseButton_->setFixedSize(20, 20);
  replyCloseButton_->setIcon(QIcon(StyleUtil::getPixmapByName(QLatin1String(t::kCloseImage), 16)));
  replyCloseButton_->setCursor(Qt::PointingHandCursor);
  connect(replyCloseButton_, &QPushButton::clicked, this, [this] { onReplyCloseButton(); });
  row->addWidget(replyCloseButton_);
  // Stays hidden until updateReplyUI finds a comment being answered.
  replyContentView_->hide();
}

void BVSinglePostViewController::backView() {
  // This widget is normally only the content of a titled window, so the parents are searched for
  // that window and it is closed. If there is none, the plain top-level window is closed, unless
  // this widget is itself the top level.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* window = qobject_cast<CustomTittleWindowController*>(w)) {
      window->closeWindow();
      return;
    }
  }
  if (window() != this) window()->close();
}

// ---- The rows' actions ----

void BVSinglePostViewController::postTableObject_LikeOrUnlikeByNoteID(std::optional<qint64> noteID, bool isLiked) {
  model_->postModel_likeOrUnlikeByNoteID(noteID, isLiked, [] {});
}

void BVSinglePostViewController::postTableObject_openPostFile(const posts::PostFilePtr& file) {
  openFile(file, model_->post);
}

void BVSinglePostViewController::postTableObject_tapMoreFileList() {
  // Collects the attachments that are not images. A post with two pictures and one document lists
  // one file; a post with pictures only opens no list.
  if (!model_->post) return;
  QList<posts::PostFilePtr> files;
  for (const posts::PostFilePtr& file : std::as_const(model_->post->files))
    if (file && !file->isImageFile()) files.append(file);
  if (!files.isEmpty()) openFileList(files, model_->post, foundation::localized(QLatin1String(t::kFileListKey)));
}

void BVSinglePostViewController::postTableObject_openPhotoBrowser(const QList<posts::PostFilePtr>& photos, int index) {
  // Cast directly, a negative index would become a huge unsigned number, so -1 is raised to 0
  // first. The upper end is not checked here.
  openPhotosVCFromArray(photos, static_cast<quint32>(std::max(0, index)));
}

void BVSinglePostViewController::postTableObject_tapShare(const posts::PostPtr& shared) {
  // Holds the post that was shared until the user has chosen, even if a reload gives the window
  // another post object meanwhile.
  const posts::PostPtr chosenPost = shared;
  showForwardChooseViewControllerFromPost(true, [chosenPost](const QList<choose::Entry>& chosen) {
    QList<posts::BVSinglePostModel::ShareTarget> targets;
    for (const choose::Entry& entry : chosen) {
      // An entry is taken as a contact first, then as a group; one that is neither is left out.
      if (const auto contact = choose::contactOf(entry))
        targets.append(contact);
      else if (const auto group = choose::groupOf(entry))
        targets.append(group);
    }
    // A static call, so the share needs neither this window nor its model to be alive still.
    posts::BVSinglePostModel::doSendSharePostMessage(chosenPost, targets);
  });
}

void BVSinglePostViewController::postTableObject_tapLikeCount() {
  showPostLikeList(model_->post);
}

void BVSinglePostViewController::postTableObject_tapCommentReply(const posts::PostReplyPtr& reply) {
  setReferReply(reply);
}

void BVSinglePostViewController::postTableObject_tapDeleteReply(const posts::PostReplyPtr& reply) {
  model_->doDeletePostReply(reply);
}

void BVSinglePostViewController::postTableObject_tapMoreReply(const posts::BVMoreReplyPtr& more) {
  model_->loadMoreReplyByMoreReplyObject(more);
}

void BVSinglePostViewController::postTableObject_tableScrollToBotton(bool flag) {
  // Only a false flag asks for the next comments; a true one is ignored.
  if (!flag) model_->loadMoreReply();
}

bool BVSinglePostViewController::isMoment() const {
  const posts::PostPtr shown = model_ && model_->post ? model_->post : post;
  // A missing post, a null room id and the id "0" all count as a moment; a room id such as "1234"
  // does not.
  return !shown || shown->roomID.isNull() || shown->roomID == QLatin1String("0");
}

void BVSinglePostViewController::postTableObject_tapDeletePost() {
  // Only offered when the model allows it; checked again here, as the rights may have changed.
  if (!model_->canDelete()) return;
  const QString text = foundation::localized(QLatin1String(isMoment() ? t::kDeleteMomentKey : t::kDeletePostKey));
  QPointer<BVSinglePostViewController> weak(this);
  showConfirm(text, true, [weak](PopupAlertViewController*, qint32 index) {
    // Index 0 is the answer that deletes; any other leaves the post as it is.
    if (!weak || index != 0) return;
    // The window closes from the model's completion, not at the click. The weak pointer is tested
    // again there because the user may have closed the window during the request.
    weak->model_->doDeletePostCompleteDeleteAction([weak] {
      if (weak) weak->backView();
    });
  });
}

void BVSinglePostViewController::postTableObject_tapEditPost() {
  // The right is asked for again at the click. Without a handler from the opener, choosing edit
  // does nothing.
  if (!model_->canEdit()) return;
  if (postDetailViewControllerClickEditPost) postDetailViewControllerClickEditPost(model_->post, this);
}
