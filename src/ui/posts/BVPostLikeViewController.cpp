/*
 * Connects a post's model to the list of its likers. setPost hands the post to the model and asks
 * for a load; the model answers through postLikeBeChange, which replaces likeUsers_ and reloads
 * the list. The list reads likeUsers_ through a callback and reports a chosen row, which opens the
 * contact card. Scrolling to the end asks the model for more, and the answer comes back the same
 * way.
 */
#include "ui/posts/BVPostLikeViewController.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include "core/postmodels/BVSinglePostModel.h"
#include "core/session/LoginManager.h"
#include "ui/contacts/profile/ContactProfileOpener.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/posts/BVPostLikeTableView.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 420;

}  // namespace

BVPostLikeViewController::BVPostLikeViewController(QWidget* parent) : PostBaseViewController(parent) {
  viewDidLoad();
}

BVPostLikeViewController::~BVPostLikeViewController() = default;

void BVPostLikeViewController::viewDidLoad() {
  model_ = new posts::BVSinglePostModel(this);
  model_->post = post_;
  // No error texts and no busy indicator here.
  model_->setErrorAlert([](const auto&...) {});
  model_->setDataLoading([](const auto&...) {});
  QPointer<BVPostLikeViewController> self(this);
  // Each delivery replaces the whole list rather than adding to it, and the reload drops the
  // selection, so row numbers from before a delivery mean nothing after it.
  model_->postLikeBeChange = [self](const QList<ContactPtr>& contacts, std::optional<qint64>) {
    if (!self) return;
    self->likeUsers_ = contacts;
    self->reloadData();
  };

  // The window paints the background colour itself; the list and its viewport are made transparent
  // below so that it shows through.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, StyleUtil::colorWithHex(kBackgroundColor));
  setPalette(palette);

  tableView_ = new BVPostLikeTableView(this);
  tableView_->setFrameShape(QFrame::NoFrame);
  tableView_->viewport()->setAutoFillBackground(false);
  tableView_->setAttribute(Qt::WA_TranslucentBackground);
  tableView_->setStyleSheet(QStringLiteral("background: transparent;"));
  tableView_->likeUsers = [this] { return likeUsers_.value_or(QList<ContactPtr>()); };
  tableView_->selectionDidChange = [this](int row) {
    // Row -1 reports a cleared selection and opens nothing.
    if (row < 0 || !likeUsers_ || row >= likeUsers_->size()) return;
    showContactInfo(likeUsers_->at(row));
  };
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tableView_);

  if (post_) model_->reloadCurrentPost();
  connect(tableView_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &BVPostLikeViewController::clipViewBoundsDidChange);
}

void BVPostLikeViewController::setPost(const posts::PostPtr& post) {
  post_ = post;
  model_->post = post;
  // Must come before reloadRows, which reads the rows from here. Being unset also blocks paging
  // until the new post's first delivery.
  likeUsers_.reset();
  tableView_->reloadRows();
  // The model does nothing while it has no post.
  if (post) model_->reloadCurrentPost();
}

void BVPostLikeViewController::reloadData() {
  tableView_->reloadRows();
}

qint64 BVPostLikeViewController::contactCardReason() const {
  switch (usageType) {
    case kUsageFeed:
      return kReasonFeed;
    case kUsageGroupPost:
      return kReasonGroupPost;
    case kUsageContactPost:
      return kReasonContactPost;
    default:
      return kReasonDefault;
  }
}

void BVPostLikeViewController::showContactInfo(const ContactPtr& contact) {
  if (!contact || contact->accountName == LoginManager::instance().loginAccountName()) return;
  contactprofile::open(this, contact, contactCardReason());
}

CustomTittleWindowController* BVPostLikeViewController::editContactWindowController() const {
  // The cast is needed because this getter is const while the opener's window lookup takes a plain
  // widget pointer.
  return contactprofile::openWindow(const_cast<BVPostLikeViewController*>(this));
}

void BVPostLikeViewController::clipViewBoundsDidChange() {
  if (!likeUsers_) return;
  const QScrollBar* bar = tableView_->verticalScrollBar();
  const int origin = bar->value();
  const int visible = tableView_->viewport()->height();
  // Maximum plus page step is the full content height, provided the bar counts pixels as the
  // viewport height does. With a maximum of 860 and a page step of 420 the content is 1280, so in
  // a viewport 420 high the next page is asked for at origin 860. A list that fits has origin 0
  // and never asks.
  const int document = bar->maximum() + bar->pageStep();
  if (origin > 0 && origin + visible >= document) model_->loadMoreLike();
}

QSize BVPostLikeViewController::sizeHint() const {
  return QSize(kWidth, kHeight);
}
