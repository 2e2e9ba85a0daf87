/*
 * Shows a titled list of uploaders and reports which one the album should be filtered by. The
 * table stores no rows: it asks numberOfRows() and paintRow() through callbacks, and these read
 * uploadUsers_, post and currentSelectIndex afresh each time. Row 0 stands for all items, so
 * uploader n of the list sits in row n + 1. The owner calls viewDidLoad() once to build the
 * widgets; after changing the post or the uploaders it calls reloadData() to bring the rows up to
 * date.
 */
#include "ui/album/AlbumUploadUserListViewController.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "ui/album/AlbumTexts.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/posts/PostListTableView.h"

namespace {

const QString kCheckOn = QStringLiteral("button_control_checkbox_on");
const QString kCheckOff = QStringLiteral("button_control_checkbox_off");
const QString kAllIcon = QStringLiteral("icon_momentcreatpost_photo");
constexpr int kSideMargin = 20;
constexpr int kCheckSide = 22;

QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

}  // namespace

// Builds no widgets: titleLabel_ and tableView_ stay null until viewDidLoad(), which is why
// updateTitle() and reloadData() test them first.
AlbumUploadUserListViewController::AlbumUploadUserListViewController(QWidget* parent) : QWidget(parent) {}

AlbumUploadUserListViewController::~AlbumUploadUserListViewController() = default;

void AlbumUploadUserListViewController::viewDidLoad() {
  // A second run would create another label and table and try to install a second layout on the
  // same widget.
  if (loaded_) return;
  loaded_ = true;
  widgetcolors::fillWindow(this, Qt::white);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(4);
  titleLabel_ = new QLabel(this);
  titleLabel_->setTextFormat(Qt::PlainText);
  QFont titleFont = titleLabel_->font();
  titleFont.setPixelSize(16);
  titleFont.setBold(true);
  titleLabel_->setFont(titleFont);
  titleLabel_->setContentsMargins(kSideMargin, 4, kSideMargin, 4);
  widgetcolors::setTextColor(titleLabel_, hex(DNMR_HEX_MAIN_TEXT));
  column->addWidget(titleLabel_);
  tableView_ = new PostListTableView(this);
  tableView_->rowCount = [this] { return numberOfRows(); };
  tableView_->rowHeight = [](int) { return kRowHeight; };
  tableView_->paintRow = [this](QPainter* painter, const QRect& rect, int row, bool hovered) {
    paintRow(painter, rect, row, hovered);
  };
  connect(tableView_, &PostListTableView::rowClicked, this,
          [this](int row, const QPoint&) { tableViewSelectionDidChange(row); });
  column->addWidget(tableView_, 1);
  // Rows are painted on the table's viewport, so that is the widget to repaint when an avatar
  // changes.
  avatars_.changed = [this] {
    if (tableView_) tableView_->viewport()->update();
  };
  // Uploaders may have been set before the label and table existed; these two calls catch up with
  // them.
  updateTitle();
  reloadData();
}

// Changes the list and the title but not the table, so the caller follows it with reloadData().
void AlbumUploadUserListViewController::setUploadUsers(std::optional<QList<ContactPtr>> users) {
  uploadUsers_ = std::move(users);
  // The count in the title follows the album shown now, not the one of the first showing.
  updateTitle();
}

// Counts uploaders, not rows: three uploaders give "(3)" although the table has four rows. An
// unset list gives "(0)".
void AlbumUploadUserListViewController::updateTitle() {
  if (!titleLabel_) return;
  const qsizetype count = uploadUsers_ ? uploadUsers_->size() : 0;
  titleLabel_->setText(foundation::localized(albumtexts::kMembers) + QStringLiteral("(%1)").arg(count));
}

void AlbumUploadUserListViewController::reloadData() {
  if (tableView_) tableView_->reloadData();
}

// An unset list has no rows, while a set but empty one still has the "All items" row: nullopt
// gives 0, an empty list 1, three uploaders 4.
int AlbumUploadUserListViewController::numberOfRows() const {
  return uploadUsers_ ? static_cast<int>(uploadUsers_->size()) + 1 : 0;
}

// Row 2 is the uploader at index 1. The files are counted on every call, so the number follows the
// current post without being stored; a row out of range or a null contact gives a null string.
QString AlbumUploadUserListViewController::rowText(int row) const {
  if (row == 0) return foundation::localized(albumtexts::kAllItems);
  if (!uploadUsers_ || row < 1 || row > uploadUsers_->size()) return QString();
  const ContactPtr& user = uploadUsers_->at(row - 1);
  if (!user) return QString();
  // Without an album there is nothing to count, so the name stands alone rather than with "(0)".
  if (!post) return user->displayName;
  qsizetype count = 0;
  // A file without a creator counts only for an uploader without a user id.
  for (const posts::PostFilePtr& file : post->files)
    if (file && file->creatorID == user->userId) ++count;
  return user->displayName + QStringLiteral("(%1)").arg(count);
}

QString AlbumUploadUserListViewController::checkImageName(int row) const {
  return row == currentSelectIndex ? kCheckOn : kCheckOff;
}

QString AlbumUploadUserListViewController::rowInitial(int row) const {
  if (row == 0 || !uploadUsers_ || row > uploadUsers_->size()) return QString();
  const ContactPtr& user = uploadUsers_->at(row - 1);
  if (!user || albumavatars::hasPhoto(*user)) return QString();
  return albumavatars::initialOf(user->displayName);
}

// A row outside the table becomes -1, which marks no row but reports 0 just as row 0 does. With
// three uploaders the valid rows are 0 to 3: row 2 reports the second uploader's id, row 7 turns
// into -1 and reports 0.
void AlbumUploadUserListViewController::tableViewSelectionDidChange(int row) {
  currentSelectIndex = row >= 0 && row < numberOfRows() ? row : -1;
  if (currentSelectIndex <= 0) {
    if (onFilterUploadUserWithUserId) onFilterUploadUserWithUserId(0);
  } else if (uploadUsers_) {
    // The check against numberOfRows() keeps the index at or below the number of uploaders, so
    // index - 1 is within the list.
    const ContactPtr& user = uploadUsers_->at(currentSelectIndex - 1);
    // An uploader without a user id reports nothing.
    if (user && user->userId && onFilterUploadUserWithUserId) onFilterUploadUserWithUserId(*user->userId);
  }
  reloadData();
}

void AlbumUploadUserListViewController::paintRow(QPainter* painter, const QRect& rect, int row, bool hovered) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (hovered) painter->fillRect(rect, hex(DNMR_HEX_PROFILE_BUTTON));
  // QRect::center() rounds down, hence the + 1: in a 64 high row starting at 0 the centre is 31,
  // the top 31 - 20 + 1 = 12, leaving 12 above and below the avatar.
  const QRect avatar(rect.left() + kSideMargin, rect.center().y() - kAvatarSide / 2 + 1, kAvatarSide, kAvatarSide);
  if (row == 0) {
    QPainterPath circle;
    circle.addEllipse(QRectF(avatar));
    painter->fillPath(circle, hex(DNMR_HEX_SOFT_FILL));
    const QImage icon = StyleUtil::getImageByName(kAllIcon, hex(DNMR_HEX_SECONDARY_TEXT));
    painter->drawImage(QRect(avatar.center() - QPoint(11, 11), QSize(22, 22)), icon);
  } else if (uploadUsers_ && row <= uploadUsers_->size()) {
    avatars_.paint(painter, avatar, uploadUsers_->at(row - 1), 17, false);
  }
  const QRect check(rect.right() - kSideMargin - kCheckSide, rect.center().y() - kCheckSide / 2 + 1, kCheckSide,
                    kCheckSide);
  painter->drawImage(check, StyleUtil::getImageByName(checkImageName(row)));
  QFont font = painter->font();
  font.setPixelSize(15);
  painter->setFont(font);
  painter->setPen(hex(DNMR_HEX_MAIN_TEXT));
  // The text runs from 13 past the avatar to 12 before the check mark. In a row 360 wide the
  // avatar ends at 59 and the check starts at 317, so the text starts at 72 and is 317 - 12 - 59 -
  // 13 = 233 wide.
  const QRect text(avatar.right() + 13, rect.top(), check.left() - 12 - avatar.right() - 13, rect.height());
  // Eliding in the middle keeps the file count at the end of a long name readable.
  painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(font).elidedText(rowText(row), Qt::ElideMiddle, text.width()));
  painter->restore();
}
