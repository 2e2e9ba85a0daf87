/*
 * Builds the feed window's widgets and takes it through appearing and disappearing. The table
 * holds no posts itself: it asks back through rowCount and cellForRow, so a change to the model's
 * list shows once reloadData runs. Which of the two top bars is hidden decides whether pages and
 * checks ask for the feed or for one person's posts. Appearing fills an empty list, starts the
 * check timer and registers for the reload notice; disappearing stops the timer and the notice and
 * empties the list again.
 */
#include "ui/posts/BVPostViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/MessageLinks.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/posts/PostFeedPictures.h"
#include "ui/posts/PostFeedTableView.h"
#include "ui/posts/PostFeedTexts.h"
#include "ui/posts/PostPaintTools.h"

namespace t = postfeed::texts;

namespace {

QString tr_(const char* key) {
  return foundation::localized(QLatin1String(key));
}

// A rounded grey box that runs its action on a click.
class ClickBox : public QWidget {
 public:
  explicit ClickBox(std::function<void()> action, QWidget* parent) : QWidget(parent), action_(std::move(action)) {
    setCursor(Qt::PointingHandCursor);
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background: #" DNMR_HEX_SELECTED_BACKGROUND "; border-radius: 16px;"));
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The click counts on release and only inside the box, so pressing and then dragging off
    // cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_) action_();
  }

 private:
  std::function<void()> action_;
};

QPixmap circled(const QImage& image, int side) {
  QPixmap pixmap(side, side);
  // A new pixmap's contents are undefined; the corners outside the circle stay as filled here,
  // because the clip keeps the image out of them.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addEllipse(0, 0, side, side);
  painter.setClipPath(path);
  painter.drawImage(QRect(0, 0, side, side),
                    image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
  return pixmap;
}

}  // namespace

// setupUi must run first, as it creates the tableView_ that the lines after it hook up. Scrolling
// drives the paging: each change of the bar's value runs the handler, which decides whether the
// bottom has been reached.
BVPostViewController::BVPostViewController(QWidget* parent) : PostBaseViewController(parent) {
  setupUi();
  postModel = new SocialPostModel(this);
  tableView_->rowCount = [this] { return numberOfRowsInTableView(); };
  tableView_->cellForRow = [this](int row) { return cellForRow(row); };
  tableView_->linkClicked = [](const QUrl& link) { links::openLink(link); };
  connect(tableView_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { myBoundsChangeNotificationHandler(); });
}

BVPostViewController::~BVPostViewController() {
  // viewDidDisappear clears observing_ when it removes the observer, so the token is not removed a
  // second time here.
  if (observing_) platform::NotificationCenter::defaultCenter().removeObserver(reloadObserver_);
}

// Stacks two alternative bars above two alternative bodies, the empty notice and the table. Both
// members of each pair are in the layout at once; showPersonalBar, backAction and showList switch
// between them by hiding one, and a hidden widget takes no room.
void BVPostViewController::setupUi() {
  setObjectName(QStringLiteral("BVPostViewController"));
  setAttribute(Qt::WA_StyledBackground);
  // The class name as selector keeps the background on the window itself; a bare declaration would
  // be inherited by the child widgets.
  setStyleSheet(QStringLiteral("BVPostViewController { background: #" DNMR_HEX_WINDOW_BACKGROUND "; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  createPostBGView = new QWidget(this);
  auto* feedBar = new QHBoxLayout(createPostBGView);
  feedBar->setContentsMargins(16, 16, 16, 8);
  feedBar->setSpacing(12);
  avatarImageView = new QLabel(createPostBGView);
  avatarImageView->setFixedSize(40, 40);
  avatarImageView->setAlignment(Qt::AlignCenter);
  feedBar->addWidget(avatarImageView);
  auto* createPostView = new ClickBox([this] { createPost(); }, createPostBGView);
  createPostView->setFixedHeight(40);
  auto* boxLayout = new QHBoxLayout(createPostView);
  boxLayout->setContentsMargins(16, 0, 16, 0);
  createPostLabel = new QLabel(tr_(t::kWhatsOnYourMindKey), createPostView);
  createPostLabel->setFont(pixelFont(15));
  createPostLabel->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_SECONDARY_TEXT "; background: transparent;"));
  boxLayout->addWidget(createPostLabel);
  feedBar->addWidget(createPostView, 1);
  auto* myPosts = new QPushButton(tr_(t::kMyPostsKey), createPostBGView);
  myPosts->setObjectName(QStringLiteral("reviewPersonalPostButton"));
  myPosts->setCursor(Qt::PointingHandCursor);
  myPosts->setFlat(true);
  myPosts->setFont(pixelFont(14));
  connect(myPosts, &QPushButton::clicked, this, [this] { reviewPersonalPost(); });
  feedBar->addWidget(myPosts);
  layout->addWidget(createPostBGView);

  reviewPersonalActionView = new QWidget(this);
  auto* personalBar = new QHBoxLayout(reviewPersonalActionView);
  personalBar->setContentsMargins(16, 16, 16, 8);
  personalBar->setSpacing(12);
  auto* back = new QPushButton(tr_(t::kBackKey), reviewPersonalActionView);
  back->setObjectName(QStringLiteral("backButton"));
  back->setCursor(Qt::PointingHandCursor);
  back->setFlat(true);
  back->setFont(pixelFont(14));
  connect(back, &QPushButton::clicked, this, [this] { backAction(); });
  personalBar->addWidget(back);
  createPersonalPostView = new ClickBox([this] { createPost(); }, reviewPersonalActionView);
  createPersonalPostView->setFixedHeight(40);
  auto* personalBox = new QHBoxLayout(createPersonalPostView);
  personalBox->setContentsMargins(16, 0, 16, 0);
  createPersonalPostLabel = new QLabel(tr_(t::kWhatsOnYourMindKey), createPersonalPostView);
  createPersonalPostLabel->setFont(pixelFont(15));
  createPersonalPostLabel->setStyleSheet(
      QStringLiteral("color: #" DNMR_HEX_SECONDARY_TEXT "; background: transparent;"));
  personalBox->addWidget(createPersonalPostLabel);
  personalBar->addWidget(createPersonalPostView, 1);
  friendNameLabel = new QLabel(reviewPersonalActionView);
  friendNameLabel->setTextFormat(Qt::PlainText);
  QFont nameFont = pixelFont(20);
  friendNameLabel->setFont(nameFont);
  friendNameLabel->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_MAIN_TEXT ";"));
  personalBar->addWidget(friendNameLabel, 1);
  reviewPersonalActionView->hide();
  layout->addWidget(reviewPersonalActionView);

  emptyContentView = new QWidget(this);
  auto* emptyLayout = new QVBoxLayout(emptyContentView);
  emptyLayout->addStretch(1);
  auto* emptyImageView = new QLabel(emptyContentView);
  emptyImageView->setPixmap(StyleUtil::getPixmapByName(QLatin1String(t::kEmptyImage), 120));
  emptyImageView->setAlignment(Qt::AlignCenter);
  emptyLayout->addWidget(emptyImageView);
  emptyLabel = new QLabel(tr_(t::kFirstPostKey), emptyContentView);
  emptyLabel->setFont(pixelFont(12));
  emptyLabel->setAlignment(Qt::AlignCenter);
  emptyLabel->setWordWrap(true);
  emptyLabel->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_SECONDARY_TEXT ";"));
  emptyLayout->addWidget(emptyLabel);
  emptyLayout->addStretch(2);
  emptyContentView->hide();
  layout->addWidget(emptyContentView, 1);

  tableView_ = new PostFeedTableView(this);
  layout->addWidget(tableView_, 1);

  // The signed-in user's initial, until the picture comes.
  LoginManager& login = LoginManager::instance();
  const QString name = login.loginDisplayName();
  QPixmap initial(40, 40);
  initial.fill(Qt::transparent);
  {
    // The block ends the painter before the pixmap is handed to the label; a pixmap should not be
    // copied while it is being painted on.
    QPainter painter(&initial);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(StyleUtil::getAvatarBGColorByAccountName(login.loginAccountName()));
    painter.drawEllipse(0, 0, 40, 40);
    painter.setPen(palette::white());
    QFont font = pixelFont(18);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 40, 40), Qt::AlignCenter, foundation::avatarInitials(name, 1, QString()));
  }
  avatarImageView->setPixmap(initial);
  QPointer<BVPostViewController> weak(this);
  // The picture may come after the window is gone, hence the weak pointer, and the label is
  // touched only on the main queue. A null image leaves the initial in place.
  filetransfer::AvatarLoader::instance().getLoginAvatarImage([weak](const QImage& image) {
    platform::DispatchQueue::main()->async([weak, image] {
      if (weak && !image.isNull()) weak->avatarImageView->setPixmap(circled(image, 40));
    });
  });
}

bool BVPostViewController::isPersonalList() const {
  // isHidden tells whether the bar itself was hidden, not whether it is on screen, so the answer
  // also holds before the window is first shown. isVisible would be false for both bars then.
  return createPostBGView->isHidden();
}
bool BVPostViewController::emptyViewShown() const {
  return !emptyContentView->isHidden();
}
QString BVPostViewController::emptyText() const {
  return emptyLabel->text();
}
QString BVPostViewController::friendName() const {
  return friendNameLabel->text();
}
bool BVPostViewController::ownPostsBarShown() const {
  return isPersonalList() && !createPersonalPostView->isHidden() && friendNameLabel->isHidden();
}

void BVPostViewController::showEvent(QShowEvent* event) {
  PostBaseViewController::showEvent(event);
  // Spontaneous show events come from the window system, for instance on restoring a minimized
  // window; they must not reset and load the list again.
  if (!event->spontaneous()) viewWillAppear();
}

void BVPostViewController::viewWillAppear() {
  postfeed::FeedPictures::shared().forgetFailures();
  // A person's list always starts empty here, with no name in the bar; the name is filled in from
  // the first post that arrives. Since the list is then empty, the load below follows.
  if (targetID && *targetID > 0) {
    showPersonalBar(false, QString());
    resetList();
  }
  if (postModel->allPostList.isEmpty()) {
    if (isPersonalList()) {
      // A cursor of -1 asks for the first page.
      loadPersonalData(-1, targetID);
    } else {
      loadData();
    }
  }
  // The timer is made once and afterwards only stopped and started, so an interval set by
  // setNewPostCheckInterval outlasts hiding the window.
  if (!newPostTimer_) {
    newPostTimer_ = new QTimer(this);
    newPostTimer_->setInterval(kNewPostCheckMs);
    connect(newPostTimer_, &QTimer::timeout, this, &BVPostViewController::checkNewPosts);
  }
  newPostTimer_->start();
  // The flag keeps a repeated call from registering a second observer, which would handle each
  // notice twice and lose the first token.
  if (!observing_) {
    QPointer<BVPostViewController> weak(this);
    reloadObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kPostViewReloadTableNotification, QVariant(), platform::DispatchQueue::main(),
        [weak](const platform::Notification& n) {
          if (weak) weak->updateTable(n.userInfo);
        });
    observing_ = true;
  }
}

void BVPostViewController::viewDidDisappear() {
  PostBaseViewController::viewDidDisappear();
  if (observing_) platform::NotificationCenter::defaultCenter().removeObserver(reloadObserver_);
  observing_ = false;
  if (newPostTimer_) newPostTimer_->stop();
  resetList();
}

void BVPostViewController::setNewPostCheckInterval(int milliseconds) {
  // Has no effect before the first viewWillAppear, which creates the timer.
  if (newPostTimer_) newPostTimer_->setInterval(milliseconds);
}

// observing_ serves as the sign that the window is between appearing and disappearing, so
// activation outside that span asks for nothing.
void BVPostViewController::changeEvent(QEvent* event) {
  PostBaseViewController::changeEvent(event);
  // Coming back to the window shows what was posted meanwhile at once.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && observing_) checkNewPosts();
}

// Drops the posts together with their cards and binding marks, so that cellForRow builds new cards
// for whatever is loaded next. Raising the generation makes a running checkNewPosts discard its
// answer. totalCount_ is left as it is; callers that need it at zero set it themselves.
void BVPostViewController::resetList() {
  ++listGeneration_;
  postModel->allPostList.clear();
  cards_.clear();
  bound_.clear();
  tableView_->reloadData();
}

// Hiding the feed bar is what turns isPersonalList true, so call this before anything that chooses
// a request by it. An empty name is a placeholder that the first loaded post replaces.
void BVPostViewController::showPersonalBar(bool ownPosts, const QString& name) {
  createPostBGView->hide();
  reviewPersonalActionView->show();
  createPersonalPostView->setVisible(ownPosts);
  friendNameLabel->setVisible(!ownPosts);
  friendNameLabel->setText(name);
}

// Exactly one of the two bodies is left shown, as both claim the same stretch of the layout.
void BVPostViewController::showList(bool hasPosts) {
  emptyContentView->setVisible(!hasPosts);
  tableView_->setVisible(hasPosts);
}
