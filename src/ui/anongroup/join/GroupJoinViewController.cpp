/*
 * Builds the two panes of the join window and fills the group pane from a local record or, failing
 * that, from the code information. The constructor creates the model and the file chooser, then
 * customUI lays out both panes; after that the opener sets the public inputs and calls reloadUI.
 * That call also settles isAnonymousGroup_, which later decides whether the join button leads to
 * the nickname pane. Letter avatars stand in at once, and a picture replaces them when its load
 * comes back through the main queue.
 */
#include "ui/anongroup/join/GroupJoinViewController.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/filetransfer/AvatarLoader.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupInfo.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CircleImage.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace {

constexpr int kImageSize = 80;
constexpr int kBadgeSize = 17;
// The code information and the local record number the anonymous type differently: 5 here under
// "type", but 1 in the record's own type, as reloadUI tests it.
constexpr qint64 kAnonymousCodeType = 5;
constexpr int kGradientStyle = 2;
const QString kTitleColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);

void styleRound(QLabel* view) {
  view->setFixedSize(kImageSize, kImageSize);
  view->setAlignment(Qt::AlignCenter);
}

QPixmap roundPixmap(const QImage& image) {
  return QPixmap::fromImage(circleimage::centred(image, kImageSize));
}

// An image view with a letter avatar of its size over it.
QWidget* avatarStack(QWidget* parent, QLabel** image, NameAvatarView** letters) {
  auto* holder = new QWidget(parent);
  holder->setFixedSize(kImageSize, kImageSize);
  auto* stack = new QStackedLayout(holder);
  // StackAll keeps both widgets visible; the default mode would show only the current one.
  stack->setStackingMode(QStackedLayout::StackAll);
  *image = new QLabel(holder);
  styleRound(*image);
  *letters = new NameAvatarView(holder);
  (*letters)->setFixedSize(kImageSize, kImageSize);
  (*letters)->setViewBackgroundColor(StyleUtil::getAvatarBGColor(0));
  // The first widget added becomes the current one, and in StackAll mode that lies on top. The
  // letters therefore cover the picture, and whoever sets a picture must also hide the letters.
  stack->addWidget(*letters);
  stack->addWidget(*image);
  return holder;
}

}  // namespace

GroupJoinViewController::GroupJoinViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  auto* model = new AnonymousGroupAddModel(this);
  QPointer<GroupJoinViewController> self(this);
  // The callbacks hold the window weakly and do nothing once it has gone. Errors of the anonymous
  // join reach the user through this alert, since onConfirmButton itself only handles success.
  model->setErrorAlert([self](const QString& text) {
    if (self) self->showAlert(text);
  });
  model->setDataLoading([self](bool on) {
    if (self) self->hudShow(on);
  });
  model_ = model;
  // An empty answer stands for a cancelled panel or a window that has gone; goSelectImage stops on
  // it.
  chooseImageFile = [self]() -> QString {
    if (!self) return {};
    return QFileDialog::getOpenFileName(self, foundation::localized(foundation::textkey::kSelect), QString(),
                                        QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.tif *.tiff)"));
  };
  customUI();
}

GroupJoinViewController::~GroupJoinViewController() = default;

// Runs once, from the constructor. The two make functions set the widget pointers, so they must
// come before the show and hide calls here and before any reloadUI.
void GroupJoinViewController::customUI() {
  widgetcolors::setBackground(this, palette::windowBackground());
  // Both panes sit in the same place; one is shown at a time.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(makeGroupPane());
  layout->addWidget(makeJoinPane());
  // A hidden widget takes no room in a box layout, so the visible pane fills the whole fixed area.
  setFixedSize(480, 280);
  groupInfoContentView->show();
  joinContentView->hide();
}

QWidget* GroupJoinViewController::makeGroupPane() {
  groupInfoContentView = new QWidget(this);
  widgetcolors::setBackground(groupInfoContentView, palette::windowBackground());
  auto* layout = new QVBoxLayout(groupInfoContentView);
  layout->setContentsMargins(16, 20, 16, 20);
  layout->setSpacing(10);
  auto* avatar = avatarStack(groupInfoContentView, &groupImageView, &groupNameAvatarContentView);
  layout->addWidget(avatar, 0, Qt::AlignHCenter);

  auto* titleRow = new QHBoxLayout;
  titleRow->addStretch(1);
  anonymousIconImageView = new QLabel(groupInfoContentView);
  anonymousIconImageView->setFixedSize(kBadgeSize, kBadgeSize);
  anonymousIconImageView->setPixmap(
      QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("badge_identity_avatar_anonymous_default_17_light"))
                             .scaled(kBadgeSize, kBadgeSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  anonymousIconImageView->hide();
  titleRow->addWidget(anonymousIconImageView);
  groupNameLabel = new QLabel(groupInfoContentView);
  // The group's name and introduction are its members' own: never read as markup.
  groupNameLabel->setTextFormat(Qt::PlainText);
  QFont bold = groupNameLabel->font();
  bold.setPixelSize(16);
  bold.setBold(true);
  groupNameLabel->setFont(bold);
  widgetcolors::setTextColor(groupNameLabel, StyleUtil::colorWithHex(kTitleColor));
  titleRow->addWidget(groupNameLabel);
  titleRow->addStretch(1);
  layout->addLayout(titleRow);

  groupIntroductionTextView = new QLabel(groupInfoContentView);
  groupIntroductionTextView->setTextFormat(Qt::PlainText);
  QFont small = groupIntroductionTextView->font();
  small.setPixelSize(12);
  groupIntroductionTextView->setFont(small);
  groupIntroductionTextView->setAlignment(Qt::AlignCenter);
  groupIntroductionTextView->setWordWrap(true);
  widgetcolors::setTextColor(groupIntroductionTextView, StyleUtil::colorWithHex(kTitleColor));
  // The stretch gives the introduction all spare height, which keeps the button at the bottom
  // whether the text is short, long or empty.
  layout->addWidget(groupIntroductionTextView, 1);

  addButton = new BVStyleButton(groupInfoContentView);
  // Only a starting caption: reloadUI sets it to join or chat once the group is known.
  addButton->setupStyle(kGradientStyle, foundation::localized(QStringLiteral("Join")));
  addButton->setFixedHeight(36);
  layout->addWidget(addButton);
  connect(addButton, &QPushButton::clicked, this, &GroupJoinViewController::onAddButton);
  return groupInfoContentView;
}

QWidget* GroupJoinViewController::makeJoinPane() {
  joinContentView = new QWidget(this);
  widgetcolors::setBackground(joinContentView, palette::windowBackground());
  auto* layout = new QVBoxLayout(joinContentView);
  layout->setContentsMargins(16, 12, 16, 20);
  layout->setSpacing(12);
  backButton = new QPushButton(joinContentView);
  backButton->setFlat(true);
  backButton->setIcon(
      QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_navigation_arrowleft")))));
  backButton->setIconSize(QSize(20, 20));
  backButton->setFixedSize(28, 28);
  layout->addWidget(backButton, 0, Qt::AlignLeft);

  auto* avatar = avatarStack(joinContentView, &imageView, &nameAvatarContentView);
  // The button is a child of the avatar holder but not part of its layout, so it needs its own
  // geometry, and raise() to lie above the letters and the picture. Being transparent, it leaves
  // them visible while it takes the clicks.
  photoClearButton = new QPushButton(avatar);
  photoClearButton->setFlat(true);
  photoClearButton->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  photoClearButton->setGeometry(0, 0, kImageSize, kImageSize);
  photoClearButton->raise();
  layout->addWidget(avatar, 0, Qt::AlignHCenter);

  auto* titleLabel = new QLabel(foundation::localized(QStringLiteral("Enter nickname")), joinContentView);
  widgetcolors::setTextColor(titleLabel, StyleUtil::colorWithHex(kTitleColor));
  auto* fieldRow = new QHBoxLayout;
  inputView = new QLineEdit(joinContentView);
  // The same limit appears in the counter, so the field stops accepting text when the counter
  // reads 30/30.
  inputView->setMaxLength(kNicknameLimit);
  inputView->setPlaceholderText(foundation::localized(QStringLiteral("Enter nickname")));
  inputCountLabel = new QLabel(joinContentView);
  fieldRow->addWidget(inputView, 1);
  fieldRow->addWidget(inputCountLabel);
  layout->addWidget(titleLabel);
  layout->addLayout(fieldRow);
  layout->addStretch(1);

  confirmButton = new BVStyleButton(joinContentView);
  confirmButton->setupStyle(kGradientStyle, foundation::localized(foundation::textkey::kDone));
  confirmButton->setFixedHeight(36);
  layout->addWidget(confirmButton);

  connect(backButton, &QPushButton::clicked, this, &GroupJoinViewController::onBackButton);
  connect(photoClearButton, &QPushButton::clicked, this, &GroupJoinViewController::onPhotoClearButton);
  connect(confirmButton, &QPushButton::clicked, this, &GroupJoinViewController::onConfirmButton);
  connect(inputView, &QLineEdit::textChanged, this, &GroupJoinViewController::inputViewTextChange);
  // textChanged fires only on a change, so the first counter text, "0/30", has to be set by hand.
  // The letter avatar and the counter label must exist by now, as the slot writes to both.
  inputViewTextChange(QString());
  return joinContentView;
}

// Takes a text key, not finished text; the translation is looked up here.
void GroupJoinViewController::setActionTitle(const QString& key) {
  addButton->setupStyle(kGradientStyle, foundation::localized(key));
}

// Hides the letters that lie over the picture; reloadUI shows them again for the next group.
void GroupJoinViewController::showGroupImage(const QImage& image) {
  groupImageView->setPixmap(roundPixmap(image));
  groupNameAvatarContentView->hide();
}

// Called once a photo has been compressed, so the preview stands for bytes held in compressData_;
// resetJoinContentView takes both back.
void GroupJoinViewController::showJoinImage(const QImage& image) {
  imageView->setPixmap(roundPixmap(image));
  nameAvatarContentView->hide();
}

// A record takes precedence over the code information, which is then not looked at. With neither,
// the pane is left as it stands. The old picture is cleared first because the same window is
// filled again for other groups.
void GroupJoinViewController::reloadUI() {
  if (!groupInfo && groupDataDict.isEmpty()) return;
  groupImageView->clear();
  QPointer<GroupJoinViewController> self(this);
  if (groupInfo) {
    // Only official groups and sub-groups can offer a join from a record. Official with relation 0
    // reads "Join"; with relation 1 it reads chat. An ordinary record reads chat even with
    // relation 0, which matches onAddButton opening the chat for it. The two conditions must be
    // kept in step.
    const bool special = groupInfo->official_group.value_or(0) == 1 || groupInfo->mainGroupId.value_or(0) >= 1;
    setActionTitle(special && groupInfo->relation == 0 ? QStringLiteral("Join") : QStringLiteral("btn_chat"));
    anonymousIconImageView->setVisible(groupInfo->type.value_or(0) == 1);
    const QString name = groupInfo->groupName.isNull() ? QStringLiteral("") : groupInfo->groupName;
    groupNameLabel->setText(name);
    groupNameAvatarContentView->nameLabel->setText(MiscUtil::leadingCharacters(name, 2));
    groupNameAvatarContentView->setViewBackgroundColor(StyleUtil::getAvatarBGColor(groupInfo->groupId.value_or(0)));
    groupIntroductionTextView->setText(groupInfo->introduction);
    // An earlier picture may have hidden the letters. They stay up when there is no photo key or
    // the loaded image is null.
    groupNameAvatarContentView->show();
    const QString photoKey = groupInfo->photoKey;
    if (!filetransfer::AvatarLoader::isNoPhotoKey(photoKey)) {
      filetransfer::AvatarLoader::instance().getLocalAvatarImageByPhotoKey(photoKey, [self](const QImage& image) {
        if (image.isNull()) return;
        // Widgets may be touched only on the GUI thread, so the picture is passed on through the
        // main queue, where the window is checked again.
        platform::DispatchQueue::main()->async([self, image] {
          if (self) self->showGroupImage(image);
        });
      });
    }
    return;
  }
  setActionTitle(QStringLiteral("Join"));
  const QString title = groupDataDict.value(QStringLiteral("title")).toString();
  groupNameLabel->setText(title);
  groupNameAvatarContentView->nameLabel->setText(MiscUtil::leadingCharacters(title, 2));
  groupNameAvatarContentView->show();
  // Set only on this path. With a record the flag keeps its former value, which does no harm
  // because onAddButton reads it only when there is no record. Type 5 makes the button open the
  // nickname pane; any other type sends the code at once.
  isAnonymousGroup_ = groupDataDict.value(QStringLiteral("type")).toLongLong() == kAnonymousCodeType;
  // An ordinary group's introduction is left out even if the code information carries one;
  // clearing the label also removes the text of a group shown before.
  groupIntroductionTextView->setText(isAnonymousGroup_ ? groupDataDict.value(QStringLiteral("introduction")).toString()
                                                       : QStringLiteral(""));
  anonymousIconImageView->setVisible(isAnonymousGroup_);
  const QString photoKey = groupDataDict.value(QStringLiteral("photoKey")).toString();
  const auto handler = filetransfer::DataTransferHandler::hubHandler();
  // Without a photo key or a transfer handler the letters remain as the avatar.
  if (photoKey.isEmpty() || !handler) return;
  handler->storage().downloadChatroomPhotoFromS3WithKey(
      photoKey, [self](const std::optional<QByteArray>& data, qint64 code, const QString&) {
        if (code != 1 || !data || data->isEmpty()) return;
        // Decoding into a QImage may run off the GUI thread, a QPixmap should not; the pixmap is
        // therefore made in showGroupImage, after the hop. Data that does not decode gives a null
        // image and changes nothing.
        const QImage image = QImage::fromData(*data);
        platform::DispatchQueue::main()->async([self, image] {
          if (self && !image.isNull()) self->showGroupImage(image);
        });
      });
}

// Typing "Anna" puts "4/30" in the counter and hands the text to the letter avatar for one leading
// character. QString sizes count UTF-16 units, so an emoji outside the basic plane adds 2.
void GroupJoinViewController::inputViewTextChange(const QString& text) {
  nameAvatarContentView->nameLabel->setText(MiscUtil::leadingCharacters(text, 1));
  inputCountLabel->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kNicknameLimit));
}

// Brings the join pane back to its blank state. Clearing compressData_ matters most: otherwise a
// photo picked for one group would be sent with the join of the next.
void GroupJoinViewController::resetJoinContentView() {
  compressData_.clear();
  imageView->clear();
  // If there was text, this fires textChanged, and inputViewTextChange puts the counter back to
  // "0/30".
  inputView->clear();
  nameAvatarContentView->nameLabel->setText(QString());
  nameAvatarContentView->setViewBackgroundColor(StyleUtil::getAvatarBGColor(0));
  // showJoinImage hides the letters, so they are brought back along with the cleared picture.
  nameAvatarContentView->show();
}

// Only swaps the panes. What was typed stays in the hidden pane until the join button is pressed
// again, when onAddButton resets it.
void GroupJoinViewController::onBackButton() {
  joinContentView->hide();
  groupInfoContentView->show();
}
