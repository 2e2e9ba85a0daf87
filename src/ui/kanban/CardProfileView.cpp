/*
 * Lays out the creator's avatar, name and time line, and fills them from a card in setCardData.
 * That call first stores the creator's account name in avatarReuseKey_ and then takes one of two
 * paths: the signed-in user is shown at once from LoginManager, another creator is read on the
 * global queue and shown back on the main one. Pictures from both paths end in showPicture, which
 * compares their account name with the key. The initials are a child lying over the picture,
 * hidden once a picture is set.
 */
#include "ui/kanban/CardProfileView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/DisableDropDragImageView.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/CardCellTexts.h"

namespace {
const QString kNameColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
const QColor kTimeColor(0, 0, 0, 0x66);

// Paints the cropped image through a circular clip, so what lies outside the circle stays
// transparent. The fill comes first because a new QImage holds uninitialised pixels.
QImage roundImage(const QImage& image, int side) {
  QImage round(side, side, QImage::Format_ARGB32_Premultiplied);
  round.fill(Qt::transparent);
  QPainter painter(&round);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addEllipse(QRectF(0, 0, side, side));
  painter.setClipPath(circle);
  painter.drawImage(QRectF(0, 0, side, side), StyleUtil::cropItemImage(image, QSizeF(side, side)));
  return round;
}

}  // namespace

CardProfileView::CardProfileView(QWidget* parent) : QWidget(parent) {
  setupUI();
}

CardProfileView::~CardProfileView() = default;

void CardProfileView::setupUI() {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);

  avatarImageView = new DisableDropDragImageView(this);
  avatarImageView->setFixedSize(kAvatarSize, kAvatarSize);
  // A child of the picture view, so it covers the picture while shown. One setGeometry is enough
  // because the parent's size is fixed.
  nameAvatarContentView = new NameAvatarView(avatarImageView);
  nameAvatarContentView->setGeometry(avatarImageView->rect());
  row->addWidget(avatarImageView, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(2);
  createrNameLabel = new QLabel(this);
  createrNameLabel->setTextFormat(Qt::PlainText);  // the creator chose the name
  createrNameLabel->setFont(DefaultStyle::systemFont(kNameFontSize));
  QPalette namePalette = createrNameLabel->palette();
  namePalette.setColor(QPalette::WindowText, StyleUtil::colorWithHex(kNameColor));
  createrNameLabel->setPalette(namePalette);
  createTimeLabel = new QLabel(this);
  createTimeLabel->setFont(DefaultStyle::systemFont(kTimeFontSize));
  QPalette timePalette = createTimeLabel->palette();
  timePalette.setColor(QPalette::WindowText, kTimeColor);
  createTimeLabel->setPalette(timePalette);
  texts->addWidget(createrNameLabel);
  texts->addWidget(createTimeLabel);
  row->addLayout(texts, 1);

  moreButton = new CursorButton(this);
  moreButton->setIcon(QIcon(StyleUtil::getPixmapByName(kanbancells::kMenuIcon, 24)));
  moreButton->setFlat(true);
  moreButton->hide();
  row->addWidget(moreButton, 0, Qt::AlignTop);
}

// The times are cut to whole seconds, so 5999 ms counts as 5 s. Created 5000 and modified 9000
// give the two-part text; modified 5000 or 0 gives the created text alone. With both 0 the answer
// is empty but not null, so setCardData does write it and clears the label.
QString CardProfileView::timeLine(std::optional<qint64> createTime, std::optional<qint64> modifyTime) {
  if (!createTime || !modifyTime) return {};
  const QString created = StyleUtil::getCardTimeStringByDate(double(*createTime / 1000));
  const QString modified = StyleUtil::getCardTimeStringByDate(double(*modifyTime / 1000));
  if (*modifyTime != *createTime && *modifyTime != 0)
    return foundation::shownFormat(foundation::localized(kanbancells::kUpdatedCreated), modified, created);
  if (*createTime != 0) return foundation::shownFormat(foundation::localized(kanbancells::kCreated), created);
  return QStringLiteral("");
}

// The disc's colour follows the account name and the letters the display name. The final show() is
// needed because showPicture may have hidden the disc for an earlier card.
void CardProfileView::showInitial(const QString& accountName, const QString& displayName) {
  nameAvatarContentView->setViewBackgroundColor(StyleUtil::getAvatarBGColorByAccountName(accountName));
  if (nameAvatarContentView->nameLabel)
    nameAvatarContentView->nameLabel->setText(foundation::personInitials(displayName));
  nameAvatarContentView->show();
}

// A null image leaves the initials standing, as there is nothing better to show.
void CardProfileView::showPicture(const QString& accountName, const QImage& image) {
  if (image.isNull() || accountName != avatarReuseKey_) return;
  avatarImageView->setImage(roundImage(image, kAvatarSize));
  nameAvatarContentView->hide();
}

void CardProfileView::setCardData(const CardDataPtr& card) {
  if (!card) return;
  const QString creator = card->creatorName;
  // Set before anything is asked for, since each answer is compared with it.
  avatarReuseKey_ = creator;
  // The closures can outlive the widget. The pointer is tested inside the main queue's blocks, on
  // the thread where the widget lives.
  QPointer<CardProfileView> self(this);
  auto onMain = [self, creator](const QImage& image) {
    platform::DispatchQueue::main()->async([self, creator, image] {
      if (self) self->showPicture(creator, image);
    });
  };
  const QString login = LoginManager::instance().loginAccountName();
  // The empty test keeps a card without a creator off this path when the login name is empty too.
  if (!creator.isEmpty() && creator == login) {
    const QString name = LoginManager::instance().loginDisplayName();
    createrNameLabel->setText(name);
    showInitial(login, name);
    filetransfer::AvatarLoader::instance().getLoginAvatarImage(onMain);
  } else {
    // The contact is read from the account's database: off the GUI thread.
    createrNameLabel->setText(QString());
    platform::DispatchQueue::global()->async([self, creator, onMain] {
      const ContactPtr contact = creator.isEmpty() ? nullptr : Contact::readByAccountName(creator);
      const QString name = contact ? contact->searchKey() : QString();
      const QImage cached = contact ? contact->avatarImage() : QImage();
      const QString photoKey = contact ? contact->photoKey : QString();
      const QString account = contact ? contact->accountName : QString();
      platform::DispatchQueue::main()->async([self, creator, contact, name, cached, photoKey, account, onMain] {
        // Another card may have been set during the read. Without a contact the name stays blank.
        if (!self || creator != self->avatarReuseKey_ || !contact) return;
        self->createrNameLabel->setText(name);
        if (!cached.isNull()) return self->showPicture(creator, cached);
        self->showInitial(account, name);
        // The initials are already up, so they remain if the loader answers with a null image.
        filetransfer::AvatarLoader::instance().getLocalAvatarImageByPhotoKey(photoKey, onMain);
      });
    });
  }
  // Needs no look-up, so the time is shown without waiting for the creator.
  const QString line = timeLine(card->createTime, card->modifyTime);
  if (!line.isNull()) createTimeLabel->setText(line);
  moreButton->hide();
}
