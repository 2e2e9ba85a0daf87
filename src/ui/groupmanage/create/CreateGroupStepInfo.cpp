// Step 1 of the create-group window: photo, name, the settings row and, by kind, the disband
// date or the privacy of a sub-group.
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NetworkClock.h"
#include "ui/foundation/AvatarStack.h"
#include "ui/foundation/CircleImage.h"
#include "ui/foundation/ClickRow.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/ImagePicker.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/groupmanage/create/CreateGroupLater.h"
#include "ui/groupmanage/create/CreateGroupViewController.h"
#include "ui/groupmanage/management/CreatingGroupManagementWindow.h"
#include "ui/shell/CustomTittleWindowController.h"

using namespace creategroup;

namespace {

// The avatar, the camera badge's position and the chosen photo's circle all derive from this side,
// so changing it moves them together.
constexpr int kAvatarSide = 80;
constexpr int kGroupManagementHeight = 743;

// The name starts with the alpha (#AARRGGBB), a form Qt style sheets read, so translucent palette
// colours survive.
QString hex(const QString& value) {
  return StyleUtil::colorWithHex(value).name(QColor::HexArgb);
}

QString L(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// Wraps, so long translations grow downwards instead of widening the step. An empty colour leaves
// the inherited text colour in place.
QLabel* label(const QString& text, QWidget* parent, const QString& color = QString()) {
  auto* view = new QLabel(text, parent);
  QFont font = view->font();
  font.setPointSize(14);
  view->setFont(font);
  view->setWordWrap(true);
  if (!color.isEmpty()) view->setStyleSheet(QStringLiteral("color: %1;").arg(hex(color)));
  return view;
}

// The size is a minimum: a longer translated choice may widen the button beyond 120.
QPushButton* choiceButton(QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumSize(120, 32);
  button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; background: white; "
                                       "padding: 0 12px; }")
                            .arg(hex(DNMR_HEX_BUTTON_BORDER)));
  return button;
}

using foundation::ClickRow;

QImage circular(const QImage& image, int side) {
  return circleimage::centred(image, side);
}

// A function-local static holds the chooser. It is empty until a test sets one, and
// cameraButtonAction passes it on either way.
CreateGroupViewController::ImageFileChooser& fileChooser() {
  static CreateGroupViewController::ImageFileChooser chooser;
  return chooser;
}

}  // namespace

void CreateGroupViewController::setImageFileChooserForTesting(ImageFileChooser chooser) {
  fileChooser() = std::move(chooser);
}

// Builds the step once for the current createGroupType_, which must be set beforehand: titles,
// placeholders and visible rows are decided here and do not follow a later change. The disband and
// privacy rows are created for every kind and only hidden, so their update methods can use the
// widgets without null tests.
void CreateGroupViewController::buildStepGroupInfoView() {
  const bool temp = createGroupType_ == kTypeTemp;
  const bool sub = createGroupType_ == kTypeSub;
  stepGroupInfoView_ = new QWidget(this);
  stepGroupInfoView_->setObjectName(QStringLiteral("stepGroupInfoView"));
  auto* root = new QVBoxLayout(stepGroupInfoView_);
  root->setContentsMargins(24, 24, 24, 12);
  root->setSpacing(12);

  // Photo with the name's first characters over it until one is chosen.
  const avatarstack::Parts avatar = avatarstack::make(stepGroupInfoView_, kAvatarSide);
  groupAvatarImageView_ = avatar.image;
  nameAvatarView_ = avatar.initials;
  nameAvatarView_->setViewBackgroundColor(StyleUtil::getAvatarBGColor(0));
  // Camera: a gradient disc with a white border, the icon over it and a clear button on top.
  const QRect cameraRect(kAvatarSide - 28, kAvatarSide - 28, 28, 28);
  // value() with a default covers short lists: one colour fills both ends, since first and last
  // index are 0, and an empty list falls back to dark cyan and dark green.
  const QList<QColor> gradient = StyleUtil::getGradientColorArray();
  auto* cameraContentView = new QWidget(avatar.host);
  cameraContentView->setObjectName(QStringLiteral("cameraContentView"));
  // With an 80 side the badge starts at 52, 52 and ends flush with the bottom right corner of the
  // avatar.
  cameraContentView->setGeometry(cameraRect);
  cameraContentView->setStyleSheet(
      QStringLiteral("#cameraContentView { border: 1px solid white; border-radius: 14px; "
                     "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2); }")
          .arg(gradient.value(0, Qt::darkCyan).name(), gradient.value(gradient.size() - 1, Qt::darkGreen).name()));
  // Disc, icon and button share one rectangle and one parent. Later siblings lie on top, so this
  // creation order keeps the icon visible and lets the button take the clicks.
  auto* cameraImageView = new QLabel(avatar.host);
  cameraImageView->setGeometry(cameraRect);
  cameraImageView->setAlignment(Qt::AlignCenter);
  cameraImageView->setPixmap(
      QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_basis_camera"), Qt::white)
                             .scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  cameraButton_ = new CursorButton(avatar.host);
  cameraButton_->setGeometry(cameraRect);
  // The mask limits clicks to the round badge; its square corners fall through to what lies below.
  cameraButton_->setMask(QRegion(0, 0, 28, 28, QRegion::Ellipse));
  cameraButton_->setFlat(true);
  cameraButton_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  connect(cameraButton_, &QAbstractButton::clicked, this, &CreateGroupViewController::cameraButtonAction);
  root->addWidget(avatar.host, 0, Qt::AlignHCenter);

  // Name.
  groupNameLabel_ = label(temp ? L("Temporary group name") : L("group_name_holder"), stepGroupInfoView_);
  root->addWidget(groupNameLabel_);
  auto* nameRow = new QWidget(stepGroupInfoView_);
  nameRow->setObjectName(QStringLiteral("groupNameContentView"));
  // Styled by object name, so the rounded fill applies to this row and not to the field and
  // counter inside it.
  nameRow->setStyleSheet(
      QStringLiteral("#groupNameContentView { background: %1; border-radius: 8px; }").arg(hex(DNMR_HEX_SOFT_FILL)));
  auto* nameLayout = new QHBoxLayout(nameRow);
  nameLayout->setContentsMargins(12, 6, 12, 6);
  groupNameField_ = new QLineEdit(nameRow);
  groupNameField_->setFrame(false);
  // The field's limit and the counter both count UTF-16 units, so they agree. An emoji outside the
  // basic plane uses two.
  groupNameField_->setMaxLength(kGroupNameLimit);
  groupNameField_->setPlaceholderText(temp ? L("Enter temporary group name") : L("msg_need_group_name"));
  groupNameField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
  groupNameCounter_ = new QLabel(nameRow);
  // Reserves room for a full two-digit count, so the name field does not change width as the
  // digits grow from "9" to "10".
  groupNameCounter_->setMinimumWidth(groupNameCounter_->fontMetrics().horizontalAdvance(QStringLiteral("60/60")) + 4);
  groupNameCounter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  groupNameCounter_->setStyleSheet(QStringLiteral("color: %1;").arg(hex(DNMR_HEX_SECONDARY_TEXT)));
  nameLayout->addWidget(groupNameField_, 1);
  nameLayout->addWidget(groupNameCounter_);
  connect(groupNameField_, &QLineEdit::textChanged, this, &CreateGroupViewController::groupNameChanged);
  // Return in the name field does nothing.
  connect(groupNameField_, &QLineEdit::returnPressed, this, [] {});
  root->addWidget(nameRow);
  // The empty field has emitted no textChanged yet, so this call sets the first count and
  // initials. It needs the counter and the avatar view built above.
  groupNameChanged(QString());

  // Settings row.
  groupManagementContentView_ = new ClickRow(stepGroupInfoView_, [this] { groupManagementAction(); });
  groupManagementContentView_->setObjectName(QStringLiteral("groupManagementContentView"));
  groupManagementContentView_->setStyleSheet(
      QStringLiteral("#groupManagementContentView { background: %1; }").arg(hex(DNMR_HEX_WINDOW_BACKGROUND)));
  auto* managementLayout = new QHBoxLayout(groupManagementContentView_);
  managementLayout->setContentsMargins(0, 8, 0, 8);
  // Only the label differs for a sub-group; the same action opens the settings, and
  // groupManagementAction makes the further distinction.
  groupManagementLabel_ =
      label(sub ? L("window_title_subgroup_management") : L("Group Management"), groupManagementContentView_);
  auto* arrow = new QLabel(groupManagementContentView_);
  arrow->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_sign_arrowright"))));
  managementLayout->addWidget(groupManagementLabel_, 1);
  managementLayout->addWidget(arrow);
  root->addWidget(groupManagementContentView_);

  // Disband date of a temporary group.
  disbandTimeView_ = new QWidget(stepGroupInfoView_);
  auto* disbandLayout = new QGridLayout(disbandTimeView_);
  disbandLayout->setContentsMargins(0, 0, 0, 0);
  disbandLayout->addWidget(label(L("Group disbandment date"), disbandTimeView_), 0, 0);
  disbandLayout->addWidget(
      label(L("The system will automatically disband the group after standard time (GMT+8), including unread "
              "messages, is set"),
            disbandTimeView_, QStringLiteral(DNMR_HEX_SECONDARY_TEXT)),
      1, 0);
  disbandTimeButton_ = choiceButton(disbandTimeView_);
  // The button spans both text rows in the second column, so it stays centred beside title and
  // explanation however far they wrap.
  disbandLayout->addWidget(disbandTimeButton_, 0, 1, 2, 1, Qt::AlignVCenter);
  connect(disbandTimeButton_, &QAbstractButton::clicked, this, &CreateGroupViewController::disbandTimeButtonAction);
  disbandTimeView_->setVisible(temp);
  // Runs for every kind, visible or not, so the button already has its text from
  // selectedDisbandDate_.
  updateDisbandButton();
  root->addWidget(disbandTimeView_);

  // Privacy of a sub-group.
  subGroupIsPrivateView_ = new QWidget(stepGroupInfoView_);
  auto* privacyLayout = new QGridLayout(subGroupIsPrivateView_);
  privacyLayout->setContentsMargins(0, 0, 0, 0);
  privacyLayout->addWidget(label(L("general_privacy_setting"), subGroupIsPrivateView_), 0, 0);
  // Starts empty; updatePrivacyTexts below fills it together with the button, so the explanation
  // and the choice cannot disagree at the start.
  subGroupIsPrivateSubLabel_ = label(QString(), subGroupIsPrivateView_, QStringLiteral(DNMR_HEX_SECONDARY_TEXT));
  privacyLayout->addWidget(subGroupIsPrivateSubLabel_, 1, 0);
  subGroupIsPrivateButton_ = choiceButton(subGroupIsPrivateView_);
  privacyLayout->addWidget(subGroupIsPrivateButton_, 0, 1, 2, 1, Qt::AlignVCenter);
  connect(subGroupIsPrivateButton_, &QAbstractButton::clicked, this,
          &CreateGroupViewController::subGroupIsPrivateButtonAction);
  subGroupIsPrivateView_->setVisible(sub);
  updatePrivacyTexts();
  root->addWidget(subGroupIsPrivateView_);
  // Takes up the spare height, which keeps the rows together at the top, also when the optional
  // ones are hidden.
  root->addStretch(1);
}

// Called for every edit, and once by hand while building. A name of four letters shows 4 before
// the slash. The initials, two at most, are updated even while a photo hides them.
void CreateGroupViewController::groupNameChanged(const QString& text) {
  groupNameCounter_->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kGroupNameLimit));
  nameAvatarView_->nameLabel->setText(foundation::avatarInitials(text, 2, QString()));
}

// Derives both texts from isPrivateSubGroup_, so any code that changes the flag must call this
// afterwards.
void CreateGroupViewController::updatePrivacyTexts() {
  subGroupIsPrivateSubLabel_->setText(isPrivateSubGroup_ ? L("group_creating_content_privacy_private")
                                                         : L("group_creating_content_privacy_public"));
  subGroupIsPrivateButton_->setText(isPrivateSubGroup_ ? L("Private") : L("Public"));
}

void CreateGroupViewController::updateDisbandButton() {
  // Month and day are padded to two digits. An invalid date formats as an empty string and leaves
  // the button blank.
  disbandTimeButton_->setText(selectedDisbandDate_.toString(QStringLiteral("yyyy/MM/dd")));
}

void CreateGroupViewController::cameraButtonAction() {
  // The flow ends in uploadImageSuccess with the picture; the crop step comes from the registered
  // hook.
  imagepicker::chooseAndCrop(*this, fileChooser(), creategrouplater::later().cropGroupPhoto, "createGroup",
                             &CreateGroupViewController::uploadImageSuccess);
}

// Stores the compressed bytes in avatarData_ but shows the picture it was given, cut to a circle
// for display only. The stored data is not round.
void CreateGroupViewController::uploadImageSuccess(const QImage& image) {
  const std::optional<QByteArray> data = DNMRMediaFileManager::compressAndResizeImage(image, 2);
  // If compression fails, the earlier data, photo and initials all stay, so what is shown still
  // matches what is stored.
  if (!data) return;
  avatarData_ = *data;
  groupAvatarImageView_->setPixmap(QPixmap::fromImage(circular(image, kAvatarSide)));
  // The initials lie over the photo and would cover it. Nothing in this step shows them again.
  nameAvatarView_->hide();
}

void CreateGroupViewController::groupManagementAction() {
  // A subgroup's pane keeps its own temporary-group setting.
  const std::optional<bool> temp =
      createGroupType_ == kTypeSub ? std::nullopt : std::optional<bool>(createGroupType_ == kTypeTemp);
  // `temp` is true for a temporary group, false for other kinds and unset for a sub-group. The
  // window and pane are members, so they live on after this call.
  creatinggroupmanagement::show(this, this, groupManagementWindowController_, groupManagementVC_, temp,
                                kGroupManagementHeight);
}

// Opens the registered calendar and returns; the date arrives through the callback. Without a hook
// the current date is kept.
void CreateGroupViewController::disbandTimeButtonAction() {
  const auto& pick = creategrouplater::later().pickDisbandDate;
  if (!pick) {
    DLogDebug("createGroup: no calendar registered");
    return;
  }
  // The network clock counts in seconds and Qt in milliseconds: 1.5 becomes 1500. Using it keeps a
  // wrong computer clock from deciding which month is shown.
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(
      static_cast<qint64>(platform::NetworkClock::sharedNetworkClock().networkDate() * 1000.0));
  pick(*this, calendarMinDate(), calendarMaxDate(), now,
       [self = QPointer<CreateGroupViewController>(this)](std::optional<QDateTime> date) {
         // The window may be closed before the calendar answers, hence the weak pointer. A
         // cancelled pick carries no date and changes nothing.
         if (self && date) self->singleCalendarDonePressed(*date);
       });
}

// Takes the date as given. The permitted range is handed to the calendar when it opens and is not
// checked again here.
void CreateGroupViewController::singleCalendarDonePressed(const QDateTime& date) {
  selectedDisbandDate_ = date;
  updateDisbandButton();
}

// exec() blocks until the menu closes, so the menu can live on the stack and its actions are still
// valid in the comparisons below.
void CreateGroupViewController::subGroupIsPrivateButtonAction() {
  QMenu menu(QStringLiteral("PrivacyMenu"), this);
  QAction* pub = menu.addAction(L("Public"));
  QAction* priv = menu.addAction(L("Private"));
  // Opens the menu at the button's lower left corner, in screen coordinates as exec() expects.
  // Dismissing it returns null, which equals neither action, so the setting stays.
  QAction* chosen = menu.exec(subGroupIsPrivateButton_->mapToGlobal(QPoint(0, subGroupIsPrivateButton_->height())));
  if (chosen == pub) choosePrivacy(0);
  if (chosen == priv) choosePrivacy(1);
}

// Tag 0 is public and any other value private. The texts are refreshed after the flag is set,
// since they read it.
void CreateGroupViewController::choosePrivacy(int tag) {
  isPrivateSubGroup_ = tag != 0;
  updatePrivacyTexts();
}
