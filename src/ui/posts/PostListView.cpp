// Set-up, rows and the kind picker of the room post list.
#include "ui/posts/PostListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/api/DomainConfig.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/FrameClock.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/posts/PostListItemCell.h"
#include "ui/posts/PostListTableView.h"
#include "ui/posts/PostOptionCell.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

constexpr int kTopBarHeight = 56;
constexpr int kButtonSide = 24;
// The staging deployment, where the kind picker is offered.
constexpr int kStagingEnv = 1;

// A QLabel guesses the text format by default; fixing it to plain text shows anything that looks
// like markup literally.
QLabel* plainLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QWidget* lineView(QWidget* parent) {
  auto* line = new QWidget(parent);
  widgetcolors::fillWindow(line, palette::separator());
  return line;
}

// "Post" and "Album" share their keys with the chat list's previews, whose texts are bracketed
// ("[Post]"); the picker shows the bare word.
QString bareWord(const QString& key) {
  const QString text = foundation::localized(key);
  // "[Post]" has six characters, so the four in the middle are returned. A text of two characters
  // or fewer, such as "[]", is left as it is, and so is one with a bracket on one side only.
  if (text.size() > 2 && text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
    return text.mid(1, text.size() - 2);
  return text;
}

void setButtonImage(CursorButton* button, const QString& name) {
  button->setIcon(QIcon(StyleUtil::getPixmapByName(name, kButtonSide)));
  button->setIconSize(QSize(kButtonSide, kButtonSide));
}

}  // namespace

PostListView::PostListView(QWidget* parent) : QWidget(parent) {
  setupUi();
  auto& center = platform::NotificationCenter::defaultCenter();
  // The observer block can outlive the view, so it holds a QPointer, which turns null when the
  // view is destroyed, instead of a bare this.
  QPointer<PostListView> weak(this);
  observers_.push_back(center.addObserver(foundation::kPostCreateOrUpdateNotification, QVariant(),
                                          platform::DispatchQueue::main(), [weak](const platform::Notification&) {
                                            if (weak) weak->reloadPostList();
                                          }));
}

PostListView::~PostListView() {
  // The clock is subscribed only while upload marks are animated; an id of 0 means there is
  // nothing to give back.
  if (frameClockId_) foundation::FrameClock::instance().unsubscribe(frameClockId_);
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const quint64 token : observers_) center.removeObserver(token);
  if (alertWindowController_) alertWindowController_->close();
}

void PostListView::setupUi() {
  widgetcolors::fillWindow(this, palette::windowBackground());

  // The order matters: the row index also picks from the kinds in optionCell and from the hints
  // and kinds in didSelectOptionCellViewWithCell. 0 is all, 1 is posts and 2 is albums, so a new
  // entry has to go into those lists at the same place.
  optionList_ = {bareWord(kAllKey), bareWord(kPostKey), bareWord(kAlbumKey)};

  topContentView_ = new QWidget(this);
  topContentView_->setFixedHeight(kTopBarHeight);
  label_ = plainLabel(topContentView_);
  StyleUtil::styleLabel(label_, 20, QStringLiteral(DNMR_HEX_MAIN_TEXT));
  label_->setText(optionList_.value(0));
  backButton_ = new CursorButton(topContentView_);
  backButton_->setFlat(true);
  backButton_->setFixedSize(kButtonSide + 8, kButtonSide + 8);
  setButtonImage(backButton_, QStringLiteral("icon_sign_arrowdown"));
  addButton_ = new CursorButton(topContentView_);
  addButton_->setFlat(true);
  addButton_->setFixedSize(kButtonSide + 8, kButtonSide + 8);
  setButtonImage(addButton_, QStringLiteral("ic_post_add"));
  connect(backButton_, &QAbstractButton::clicked, this, &PostListView::onBackButton);
  // An arrow that could do nothing is not offered.
  backButton_->setVisible(kindPickerEnabled());
  connect(addButton_, &QAbstractButton::clicked, this, &PostListView::onAddButton);
  auto* bar = new QHBoxLayout(topContentView_);
  bar->setContentsMargins(16, 0, 12, 0);
  bar->setSpacing(4);
  bar->addWidget(label_);
  bar->addWidget(backButton_);
  bar->addStretch(1);
  bar->addWidget(addButton_);

  topLineView_ = lineView(this);
  topLineView_->setFixedHeight(1);
  leftLineView_ = lineView(this);

  tableView_ = new PostListTableView(this);
  tableView_->rowCount = [this] { return rowCount(); };
  // Heights follow the same split as painting: picker entries in option mode, then pending
  // uploads, then post cards. An index outside the list falls through to the card height.
  tableView_->rowHeight = [this](int row) {
    if (optionMode_) return PostOptionCellView::cellHeight();
    if (row >= 0 && row < postList_.size() && std::holds_alternative<filetransfer::CreatingNotePtr>(postList_.at(row)))
      return PostItemUploadingCellView::cellHeight();
    return PostListItemCellView::needHeight();
  };
  tableView_->paintRow = [this](QPainter* painter, const QRect& rect, int row, bool hovered) {
    if (optionMode_) {
      if (const PostOptionCellViewPtr cell = optionCell(row)) cell->paint(painter, rect, hovered);
      return;
    }
    if (row < 0 || row >= postList_.size()) return;
    if (const auto* note = std::get_if<filetransfer::CreatingNotePtr>(&postList_.at(row))) {
      if (const PostItemUploadingCellViewPtr cell = uploadingCell(*note)) {
        // The hovered flag covers the whole row, but the cell is told of a hover only when the
        // pointer is on the cancel button. The paint callback gets no pointer position, so the
        // cursor is asked for here.
        const QPoint pointer = tableView_->viewport()->mapFromGlobal(QCursor::pos());
        cell->paint(painter, rect, hovered && PostItemUploadingCellView::cancelRect(rect).contains(pointer));
        // Painting keeps the animation going. A cell that wants frames records its cancel
        // rectangle, the next clock tick repaints just that rectangle, and this records it again.
        // The test of frameClockId_ keeps several uploading rows on one subscription.
        if (cell->wantsFrames()) {
          animatedRects_ << PostItemUploadingCellView::cancelRect(rect);
          if (!frameClockId_)
            frameClockId_ =
                foundation::FrameClock::instance().subscribe(tableView_, [this](qint64) { animateUploads(); });
        }
      }
      return;
    }
    if (const PostListItemCellViewPtr cell = cellForPost(std::get<posts::PostPtr>(postList_.at(row))))
      cell->paint(painter, rect);
  };
  connect(tableView_, &PostListTableView::rowClicked, this, [this](int row, const QPoint& point) {
    // While the picker is open, row numbers index optionList_ and not postList_, so this case has
    // to be handled first.
    if (optionMode_) return didSelectOptionCellViewWithCell(row);
    if (row < 0 || row >= postList_.size()) return;
    if (std::holds_alternative<filetransfer::CreatingNotePtr>(postList_.at(row))) {
      // A pending row reacts only inside its cancel rectangle; a click elsewhere on it does
      // nothing, as there is no finished post to open.
      if (PostItemUploadingCellView::cancelRect(tableView_->rowRect(row)).contains(point))
        if (const PostItemUploadingCellViewPtr cell =
                uploadingCell(std::get<filetransfer::CreatingNotePtr>(postList_.at(row))))
          cell->cancelUploadAction();
      return;
    }
    didClickPostListItemCellView(row);
  });
  connect(tableView_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });
  connect(tableView_, &PostListTableView::tableViewRightClick, this, [this](int row, const QPoint& global) {
    if (QMenu* menu = contextMenuForRow(row)) {
      // popup returns at once while the menu stays open, so the menu deletes itself when it
      // closes. A null menu means that the row offers none.
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(global);
    }
  });

  // This widget is a child of the view but is added to no layout, because it has to lie over the
  // table; resizeEvent places it by hand.
  noPostContentView_ = new QWidget(this);
  noPostImageView_ = new QLabel(noPostContentView_);
  noPostImageView_->setAlignment(Qt::AlignCenter);
  noPostImageView_->setPixmap(StyleUtil::getPixmapByName(QStringLiteral("image_moment_light"), 120));
  noPostLabel1_ = plainLabel(noPostContentView_);
  noPostLabel1_->setAlignment(Qt::AlignCenter);
  noPostLabel1_->setWordWrap(true);
  {
    QFont font;
    font.setPixelSize(15);
    font.setBold(true);
    noPostLabel1_->setFont(font);
    QPalette p = noPostLabel1_->palette();
    p.setColor(QPalette::WindowText, DefaultStyle::greenTextColor());
    noPostLabel1_->setPalette(p);
  }
  noPostLabel1_->setText(foundation::localized(kNoContentKey));
  noPostLabel2_ = plainLabel(noPostContentView_);
  noPostLabel2_->setAlignment(Qt::AlignCenter);
  noPostLabel2_->setWordWrap(true);
  StyleUtil::styleLabel(noPostLabel2_, 13, QStringLiteral(DNMR_HEX_SECONDARY_TEXT));
  noPostLabel2_->setText(foundation::localized(kShareMomentsKey));
  auto* empty = new QVBoxLayout(noPostContentView_);
  empty->setContentsMargins(24, 0, 24, 0);
  empty->setSpacing(10);
  empty->addStretch(2);
  empty->addWidget(noPostImageView_);
  empty->addWidget(noPostLabel1_);
  empty->addWidget(noPostLabel2_);
  empty->addStretch(3);

  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(topContentView_);
  column->addWidget(topLineView_);
  column->addWidget(tableView_, 1);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  leftLineView_->setFixedWidth(1);
  outer->addWidget(leftLineView_);
  outer->addLayout(column, 1);
  // Comes last because it reads the list state and touches noPostContentView_, which must exist by
  // then.
  updateEmptyState();
}

void PostListView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The empty state covers the table's area.
  noPostContentView_->setGeometry(QRect(tableView_->mapTo(this, QPoint(0, 0)), tableView_->size()));
  // The empty state and the table are siblings, so the stacking order decides which of them is
  // seen.
  noPostContentView_->raise();
}

void PostListView::setDisableAddButton(bool disabled) {
  disableAddButton_ = disabled;
  addButton_->setHidden(disabled);
}

// Puts pending uploads first, in the order given, then posts from newest to oldest; null entries
// of both lists are dropped. The posts come in by value, so sorting leaves the caller's list
// alone.
QList<PostListView::Row> PostListView::rowsWith(const QList<filetransfer::CreatingNotePtr>& notes,
                                                QList<posts::PostPtr> posts) {
  // A post without a creation time counts as 0: times of 30, none and 50 come out as 50, 30, none.
  // The stable sort keeps posts with equal times in their incoming order, so they do not swap
  // places between fills.
  std::stable_sort(posts.begin(), posts.end(), [](const posts::PostPtr& a, const posts::PostPtr& b) {
    return (a ? a->createTime.value_or(0) : 0) > (b ? b->createTime.value_or(0) : 0);
  });
  QList<Row> rows;
  for (const auto& note : notes)
    if (note) rows << Row(note);
  for (const auto& post : posts)
    if (post) rows << Row(post);
  return rows;
}

// Replaces the whole list and starts paging afresh. Both cell maps are rebuilt before the table
// reloads, since the paint callback looks cells up by the address of the listed object.
void PostListView::setPostList(const QList<Row>& list) {
  postList_ = list;
  haveMorePost_ = true;
  loadingMore_ = false;
  ++listGeneration_;
  // Cards of posts no longer listed go.
  QHash<const posts::Post*, PostListItemCellViewPtr> kept;
  // A card is carried over only when the very same Post object is listed again. A new object for
  // the same post gets a new card, built by cellForPost when it is first painted.
  for (const Row& row : postList_)
    if (const auto* post = std::get_if<posts::PostPtr>(&row); post && *post && cells_.contains(post->get()))
      kept.insert(post->get(), cells_.value(post->get()));
  cells_ = kept;
  // Each listed pending note gets its row, set up anew, following its upload; others go.
  QHash<const filetransfer::CreatingNote*, PostItemUploadingCellViewPtr> uploads;
  for (const Row& row : postList_) {
    const auto* note = std::get_if<filetransfer::CreatingNotePtr>(&row);
    if (!note || !*note) continue;
    // A note that was already listed keeps its cell object, so nothing is built twice for it;
    // value() gives null for a new one.
    PostItemUploadingCellViewPtr cell = uploadCells_.value(note->get());
    if (!cell) cell = std::make_shared<PostItemUploadingCellView>();
    cell->delegate = this;
    QPointer<QWidget> viewport(tableView_->viewport());
    // Captures the viewport weakly, because the cell is shared and its callback may run after the
    // table is gone.
    cell->repaint = [viewport] {
      if (viewport) viewport->update();
    };
    cell->setupCellWithCreatingNote(*note);
    cell->setupStatusWithDownload(false, false, true);
    uploads.insert(note->get(), cell);
  }
  uploadCells_ = uploads;
  // Rights may have changed since the last fill.
  QSet<QString> rooms;
  for (const Row& row : postList_)
    if (const auto* post = std::get_if<posts::PostPtr>(&row); post && *post) rooms.insert((*post)->roomID);
  // The set holds each room once, so twenty posts of one room lead to a single call.
  for (const QString& room : std::as_const(rooms)) readAdminRights(room, true);
  updateEmptyState();
  reloadTable();
}

// Empties the list instead of merging changes into it. Through setPostList this also drops the
// post cards and upload cells and sets haveMorePost_ back to true.
void PostListView::reloadPostList() {
  // Later on the main queue: the poster may still be inside the list.
  QPointer<PostListView> weak(this);
  platform::DispatchQueue::main()->async([weak] {
    if (weak) weak->setPostList({});
  });
}

void PostListView::reloadTable() {
  tableView_->reloadData();
}

void PostListView::updateEmptyState() {
  // An open picker hides the empty state even when no posts are listed, as it would otherwise
  // cover the picker's entries.
  noPostContentView_->setVisible(postList_.isEmpty() && !optionMode_);
  if (noPostContentView_->isVisible()) noPostContentView_->raise();
}

int PostListView::rowCount() const {
  return optionMode_ ? static_cast<int>(optionList_.size()) : static_cast<int>(postList_.size());
}

// Builds a card the first time its post is asked for, which the paint callback does, and then
// returns the held one. If no contact is found for the author, the card starts without one and
// repaintPostsOf can fill it in later.
PostListItemCellViewPtr PostListView::cellForPost(const posts::PostPtr& post) {
  if (!post) return nullptr;
  if (PostListItemCellViewPtr held = cells_.value(post.get())) return held;
  auto cell = std::make_shared<PostListItemCellView>();
  cell->setData(post);
  if (const ContactPtr author = getContact(post->creatorName, post->creatorID)) cell->setContact(author);
  QPointer<PostListView> weak(this);
  // Pictures arrive late, possibly after the view has gone, so the callback checks a weak pointer.
  cell->needsRepaint = [weak] {
    if (weak) weak->tableView_->viewport()->update();
  };
  cells_.insert(post.get(), cell);
  return cell;
}

PostOptionCellViewPtr PostListView::optionCell(int row) {
  if (row < 0 || row >= optionList_.size()) return nullptr;
  while (optionCells_.size() < optionList_.size()) optionCells_ << std::make_shared<PostOptionCellView>();
  // The cells are made once and reused, while title and picked are set on every call, so the tick
  // follows queryType_ without a separate update.
  const PostOptionCellViewPtr cell = optionCells_.at(row);
  cell->title = optionList_.at(row);
  static const QStringList kinds = {kQueryAll, kQueryPost, kQueryAlbum};
  cell->picked = kinds.value(row) == queryType_;
  return cell;
}

// Hands the cached contact to each held card whose post was created by this account, then asks for
// one repaint for all of them. Without a cached contact nothing changes.
void PostListView::repaintPostsOf(const QString& accountName) {
  const ContactPtr author = contactCache_.value(accountName);
  if (!author) return;
  for (const PostListItemCellViewPtr& cell : std::as_const(cells_))
    if (cell && cell->post() && cell->post()->creatorName == accountName) cell->setContact(author);
  tableView_->viewport()->update();
}

void PostListView::animateUploads() {
  // Only marks painted since the last tick move; none on screen stops the clock.
  if (animatedRects_.isEmpty()) {
    // When the marks scroll away or their uploads end, no paint records a rectangle and the next
    // tick ends up here. The id must go back to 0, because the paint callback subscribes again
    // only when it finds 0.
    foundation::FrameClock::instance().unsubscribe(frameClockId_);
    frameClockId_ = 0;
    return;
  }
  // The list is emptied before the updates are requested, so it then collects only what is painted
  // from now on. A row that is no longer painted drops out by itself.
  const QList<QRect> rects = std::exchange(animatedRects_, {});
  for (const QRect& rect : rects) tableView_->viewport()->update(rect);
}

// Only looks up: cells for pending notes are made in setPostList, so a note that is not listed
// gives null.
PostItemUploadingCellViewPtr PostListView::uploadingCell(const filetransfer::CreatingNotePtr& note) const {
  return note ? uploadCells_.value(note.get()) : nullptr;
}

// ---- Clicks ----

void PostListView::onAddButton() {
  Q_EMIT postListViewAddButtonDidClick(this);
}

void PostListView::didClickPostListItemCellView(int row) {
  if (row < 0 || row >= postList_.size()) return;
  const auto* post = std::get_if<posts::PostPtr>(&postList_.at(row));
  if (post && *post) Q_EMIT postListViewDidClickPostCell(*post);
}

// Passes the request on by the note's local id and leaves the row in the list; a cell without an
// id emits nothing.
void PostListView::cancelUploadWithCellView(PostItemUploadingCellView& cell) {
  if (const std::optional<qint64> id = cell.localNoteID()) Q_EMIT postListViewDidClickCreatingNoteCell(*id);
}

// ---- Kind picker ----

bool PostListView::kindPickerEnabled() const {
  // The testing switch wins over both conditions below; otherwise album support and the staging
  // environment are both required.
  if (kindPickerForced_) return true;
  return FeatureControl::instance().supportAlbum() && api::DomainConfig::instance().getEnv() == kStagingEnv;
}

void PostListView::setKindPickerEnabledForTesting(bool on) {
  kindPickerForced_ = on;
  backButton_->setVisible(kindPickerEnabled());
}

void PostListView::onBackButton() {
  // Checked again at the click, since the button's visibility was set earlier and the conditions
  // are read live.
  if (!kindPickerEnabled()) return;
  optionMode_ = !optionMode_;
  setButtonImage(backButton_,
                 optionMode_ ? QStringLiteral("icon_chatlist_arrowup") : QStringLiteral("icon_sign_arrowdown"));
  // Switching modes changes the row count, the heights and the painters all at once, so the empty
  // state and the table must both be refreshed after the flag is flipped.
  updateEmptyState();
  reloadTable();
}

void PostListView::didSelectOptionCellViewWithCell(int row) {
  if (!optionMode_ || row < 0 || row >= optionList_.size()) return;
  // The flag is cleared before the reloads below, because rowCount and the paint callbacks read
  // it; left set, they would go on showing the picker.
  optionMode_ = false;
  label_->setText(optionList_.at(row));
  setButtonImage(backButton_, QStringLiteral("icon_sign_arrowdown"));
  reloadTable();
  // Posts of the former kind are removed at once, so the list stays empty until it is filled
  // again.
  setPostList({});
  static const QStringList hints = {QString(), kAddPostHintKey, kAddAlbumHintKey};
  // Row 1 shows the post hint and row 2 the album hint, while row 0 clears the line. The blank
  // first entry of hints only keeps its indexes in step with optionList_.
  noPostLabel2_->setText(row == 0 ? QString() : foundation::localized(hints.at(row)));
  static const QStringList kinds = {kQueryAll, kQueryPost, kQueryAlbum};
  const QString kind = kinds.at(row);
  // A directly connected slot runs before queryType_ is assigned, so it has to take the new kind
  // from the argument.
  Q_EMIT postListViewDidChangeType(kind);
  queryType_ = kind;
}
