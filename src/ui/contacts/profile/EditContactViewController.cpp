/*
 * Builds the contact profile's views in code and keeps them matched to one selected contact. The
 * constructor runs viewDidLoad(), which makes the model, then the main views, then the pill bar.
 * applyRequest() or the setters bring in the state, viewWillAppear() turns the group flags into
 * visibility and offsets, and layoutContent() places everything by hand. Shortened labels keep
 * their whole text in a "fullText" property, so a new layout starts from it again. Model callbacks
 * and notifications hold the profile weakly.
 */
#include "ui/contacts/profile/EditContactViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTextLayout>
#include <algorithm>

#include "core/contacts/EditContactModel.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/BaseMessageForward.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/MemberInfoGroupDelegate.h"
#include "ui/contacts/profile/EditContactTexts.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/DisplayNameTextFieldFormatter.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/ProgressIndicatorView.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

using namespace editcontact;

namespace {

constexpr int kMargin = 16;
constexpr int kAvatarSide = 56;
constexpr int kHeaderTop = 16;
constexpr int kButtonsTop = 84;
constexpr int kButtonsHeight = 48;
constexpr int kBarTop = 140;
constexpr int kPillHeight = 32;
constexpr int kLineHeight = 20;

// The name field's limit: growth past it is refused, but a name already longer (set elsewhere)
// can still be shortened or edited without getting longer.
class NameFieldFormatter : public DisplayNameTextFieldFormatter {
 public:
  using DisplayNameTextFieldFormatter::DisplayNameTextFieldFormatter;
  // Decides in two steps: text the field may keep is remembered and accepted here, and the rest
  // goes to the base formatter with its length limit.
  State validate(QString& input, int& pos) const override {
    const auto* field = qobject_cast<const QLineEdit*>(parent());
    // setText() clears the modified flag, so an unmodified field holding exactly this text was
    // filled by code and not by typing.
    const bool setInCode = field && !field->isModified() && input == field->text();
    // Say the limit is 20 and code set a name of 25. Deleting one character gives 24, which is
    // taken and remembered; typing one back gives 25, above both bounds, and goes to the base
    // class. The allowance thus shrinks with the name.
    if (setInCode || input.size() <= maximumLength() || input.size() <= accepted_.size()) {
      accepted_ = input;
      return Acceptable;
    }
    return DisplayNameTextFieldFormatter::validate(input, pos);
  }

 private:
  // The last text the field took: an edit may keep a longer name from growing.
  mutable QString accepted_;
};

// The text broken into at most `lines` lines of the width, also inside long words, the last line
// elided.
QString fitLines(const QString& text, const QFont& font, int width, int lines) {
  // Before the first layout a label can have no width; its text is then returned unbroken.
  if (text.isEmpty() || width <= 0) return text;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QStringList shown;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The line's length is known only once its width is set, so this must come before textLength()
    // is read.
    line.setLineWidth(width);
    // The last line takes the whole remainder and elides it, so the reader sees that text is
    // missing. With `lines` = 1 the first pass already ends here.
    if (shown.size() == lines - 1) {
      // simplified() turns line breaks in the remainder into spaces, because elidedText() has to
      // produce a single line.
      const QString rest = text.mid(line.textStart()).simplified();
      shown.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
      break;
    }
    shown.append(text.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return shown.join(QLatin1Char('\n'));
}

QString colorCss(const QString& hex) {
  // The ARGB form keeps a colour's transparency, which the default name() would drop.
  return StyleUtil::colorWithHex(hex).name(QColor::HexArgb);
}

}  // namespace

EditContactViewController::EditContactViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  setObjectName(QStringLiteral("EditContactViewController"));
  widgetcolors::fillWindow(this, Qt::white);
  // On a widget not shown yet Qt holds the resize event back until the show, so layoutContent()
  // does not run before viewDidLoad() has made the views.
  resize(kViewWidth, kViewHeight);
  viewDidLoad();
}

EditContactViewController::~EditContactViewController() {
  // The observers are registered with the notification centre, not with Qt, so destroying this
  // object does not remove them.
  platform::NotificationCenter::defaultCenter().removeObserver(logoutObserver_);
  platform::NotificationCenter::defaultCenter().removeObserver(contactObserver_);
  DLogInfo("edite contact vc dealloc");
  closeEditorWindow();
  // didCloseWindow() clears the pointer when the chooser closes, so it is set here only if no such
  // close was reported. deleteLater() leaves the deletion to the event loop.
  if (chooseContactWindowController_) chooseContactWindowController_->deleteLater();
}

void EditContactViewController::viewDidLoad() {
  QPointer<EditContactViewController> weakSelf(this);
  // Delivered on the main queue, since the handler closes windows. It can still be waiting there
  // when the profile is destroyed, which is why weakSelf is tested.
  logoutObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kUserLogoutNotification, {}, platform::DispatchQueue::main(),
      [weakSelf](const platform::Notification&) {
        if (weakSelf) weakSelf->logout();
      });
  editContactModel_ = std::make_unique<EditContactModel>();
  editContactModel_->setDataLoading([weakSelf](bool loading) {
    if (weakSelf) weakSelf->hudShow(loading);
  });
  editContactModel_->setErrorAlert([weakSelf](const QString& text) {
    if (!weakSelf) return;
    // A failed name save gives the window back its controls so that it can be closed.
    if (weakSelf->nameSaving_) weakSelf->restoreAfterNameSave();
    weakSelf->showAlert(text);
  });
  editContactModel_->showAddContactVerifyCaptch = [weakSelf](const QImage& image, const QString& targetName,
                                                             qint64 reason, int targetType, const QString& captchaId) {
    if (weakSelf) weakSelf->showAddContactVerifyCaptch(image, targetName, reason, targetType, captchaId);
  };
  // The pill bar comes second and ends by styling its pills, so after this line the views used by
  // the setters and the layout exist.
  customUI();
  configGroupAdminOperationView();
}

void EditContactViewController::customUI() {
  const QString dark = QStringLiteral(DNMR_HEX_MAIN_TEXT);
  // Header.
  avatarImageView = new QLabel(this);
  avatarImageView->setObjectName(QStringLiteral("avatarImageView"));
  avatarImageView->setScaledContents(true);
  // A QLabel has no clicked signal, so the avatar's mouse events are watched through the event
  // filter.
  avatarImageView->installEventFilter(this);
  avatarImageView->setCursor(Qt::PointingHandCursor);
  nameAvatarContentView = new NameAvatarView(avatarImageView);
  nameAvatarContentView->setGeometry(0, 0, kAvatarSide, kAvatarSide);
  // The initials view covers the whole avatar. Without this flag it would receive the clicks and
  // the label's filter would not see them.
  nameAvatarContentView->setAttribute(Qt::WA_TransparentForMouseEvents);
  nameAvatarContentView->nameLabel->setText(QString());

  displayNameLabel = new QLabel(this);
  // Names, IDs and statuses are chosen by their owners: never read as markup.
  displayNameLabel->setTextFormat(Qt::PlainText);
  displayNameLabel->setFont(DefaultStyle::systemFont(16));
  displayNameLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(dark)));
  accountIdLabel = new IMTableCellBottomLabel(this);
  accountIdLabel->setFont(DefaultStyle::systemFont(12));
  accountIdLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(QStringLiteral(DNMR_HEX_INK_FAINT))));
  accountIdLabel->setClickDelegate(this, this);
  accountIdLabel->setLabelCursor(Qt::PointingHandCursor);
  officialIconImageView = new QLabel(this);
  officialIconImageView->setScaledContents(true);
  officialIconImageView->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(kOfficialActiveImage)));
  officialIconImageView->hide();
  editDisplayNameBtn = new CursorButton(this);
  editDisplayNameBtn->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(kPenImage))));
  editDisplayNameBtn->setFlat(true);
  connect(editDisplayNameBtn, &QPushButton::clicked, this, [this] { editDisplayNameAction(); });

  // Name editor row.
  editDisplayNameView = new QWidget(this);
  widgetcolors::fillWindow(editDisplayNameView, palette::windowBackground());
  displayNameTextField = new QLineEdit(editDisplayNameView);
  displayNameTextField->setFont(DefaultStyle::systemFont(16));
  displayNameTextField->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(dark)));
  // The field has to be the formatter's parent: validate() reaches the field through parent(), and
  // with another one a long name set in code would be treated as typed.
  auto* formatter = new NameFieldFormatter(displayNameTextField);
  formatter->setMaximumLength(kNameLimit);
  displayNameTextField->setValidator(formatter);
  // textEdited is sent for the user's edits and not for setText(), so filling the field from code
  // does not run onNameTextChanged().
  connect(displayNameTextField, &QLineEdit::textEdited, this, [this] { onNameTextChanged(); });
  wordCountTipLabel = new QLabel(editDisplayNameView);
  wordCountTipLabel->setFont(DefaultStyle::systemFont(12));
  wordCountTipLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  wordCountTipLabel->setStyleSheet(
      QStringLiteral("color: %1;").arg(colorCss(QStringLiteral(DNMR_HEX_PROFILE_COUNT_TEXT))));
  editDisplayNameConfirmBtn = new BVStyleButton(editDisplayNameView);
  editDisplayNameConfirmBtn->setupStyle(2, foundation::localized(kSaveKey));
  connect(editDisplayNameConfirmBtn, &QPushButton::clicked, this, [this] { editDisplayNameConfirmAction(); });
  editDisplayNameCancelBtn = new BVStyleButton(editDisplayNameView);
  editDisplayNameCancelBtn->setupStyle(1, foundation::localized(kCancelKey));
  connect(editDisplayNameCancelBtn, &QPushButton::clicked, this, [this] { editDisplayNameCancelAction(); });
  editDisplayNameProgress = new ProgressIndicatorView(this);
  editDisplayNameProgress->hide();
  editDisplayNameView->hide();

  // Remark row: the whole row opens the editor.
  remarkStackView = new QWidget(this);
  remarkImageView = new QLabel(remarkStackView);
  remarkImageView->setScaledContents(true);
  remarkImageView->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(kNoteImage, palette::secondaryText())));
  remarkLabel = new QLabel(remarkStackView);
  remarkLabel->setObjectName(QStringLiteral("remarkLabel"));  // renders its own markup
  remarkLabel->setFont(DefaultStyle::systemFont(14));
  remarkLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(QStringLiteral(DNMR_HEX_SECONDARY_TEXT))));
  remarkLabel->setWordWrap(true);
  // A see-through button laid over the icon and the text makes the whole row clickable;
  // layoutContent() sizes and raises it.
  remarkClearButton = new QPushButton(remarkStackView);
  remarkClearButton->setFlat(true);
  remarkClearButton->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
  remarkClearButton->setCursor(Qt::PointingHandCursor);
  connect(remarkClearButton, &QPushButton::clicked, this, [this] { onEditRemark(); });

  // Buttons.
  stackView = new QWidget(this);
  const auto makeButton = [this](QWidget* parent, const QString& titleKey, const QString& image) {
    auto* button = new CursorButton(parent);
    button->setAttributedTitle(
        {foundation::localized(titleKey), palette::mainText(), DefaultStyle::systemFont(14), std::nullopt});
    if (!image.isEmpty()) button->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(image))));
    button->setLayerBackgroundColor(palette::profileButton());
    button->setLayerCornerRadius(8);
    return button;
  };
  chatBtn = makeButton(stackView, kChatKey, QString());
  connect(chatBtn, &QPushButton::clicked, this, [this] { chatBtnAction(); });
  phoneCallBtn = makeButton(stackView, kVoiceCallsKey, QString());
  connect(phoneCallBtn, &QPushButton::clicked, this, [this] { onCallBtn(); });
  videoCallBtn = makeButton(stackView, kVideoCallsKey, QString());
  connect(videoCallBtn, &QPushButton::clicked, this, [this] { onVideoCallBtn(); });
  momentBtn = makeButton(stackView, kMomentKey, QString());
  connect(momentBtn, &QPushButton::clicked, this, [this] { onMomentBtn(); });
  if (!showMomment()) {
    momentBtn->hide();
    // With the fourth button gone the other three get a larger least width, which layoutContent()
    // weighs against their equal share of the row.
    chatBtnConstraint = callBtnConstraint = videoBtnConstraint = kButtonWidthNoMoment;
  }
  favoriteButton = new CursorButton(this);
  favoriteButton->setCheckable(true);
  favoriteButton->setFlat(true);
  favoriteButton->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(kFavoriteOffImage))));
  connect(favoriteButton, &QPushButton::clicked, this, [this] { onFavoriteButton(); });
  settingButton = new CursorButton(this);
  settingButton->setFlat(true);
  settingButton->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(kSettingImage))));
  connect(settingButton, &QPushButton::clicked, this, [this] { onSettingButton(); });
  // Takes the same place as the button row, 6 lower, so the two are not meant to be shown
  // together.
  addFriendBtn = new CursorButton(this);
  connect(addFriendBtn, &QPushButton::clicked, this, [this] { onAddFriendBtn(); });
  addFriendBtn->hide();

  // Status.
  contactStatusLabel = new QLabel(this);
  // As with the name, the status is somebody else's text and must not be rendered as markup.
  contactStatusLabel->setTextFormat(Qt::PlainText);
  contactStatusLabel->setFont(DefaultStyle::systemFont(13));
  contactStatusLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(QStringLiteral(DNMR_HEX_STATUS_TEXT))));
  contactStatusLabel->setWordWrap(true);
  contactStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  contactStatusMoreLabel = new QLabel(this);
  contactStatusMoreLabel->setObjectName(QStringLiteral("contactStatusMoreLabel"));  // renders its own markup
  contactStatusMoreLabel->setFont(DefaultStyle::systemFont(13));
  contactStatusMoreLabel->setCursor(Qt::PointingHandCursor);
  // Clicks on this label also arrive through the event filter, as for the avatar.
  contactStatusMoreLabel->installEventFilter(this);
  contactStatusMoreLabel->hide();

  // Tags: one row of chips; the button over it opens the tag dialog.
  tagContentView = new QWidget(this);
  // Hidden views take no room in layoutContent(), so a profile without tags leaves no gap.
  tagContentView->hide();
  tagContentViewBtn = new CursorButton(tagContentView);
  tagContentViewBtn->setFlat(true);
  tagContentViewBtn->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
  connect(tagContentViewBtn, &QPushButton::clicked, this, [this] { showContactTagSelectVC(); });

  QPointer<EditContactViewController> weakSelf(this);
  contactObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kContactDataUpdateNotification, {}, platform::DispatchQueue::main(),
      [weakSelf](const platform::Notification& notification) {
        if (weakSelf) weakSelf->contactDataReloadNotify(notification);
      });
}

// ---- Inputs ----

void EditContactViewController::setSelectContact(const ContactPtr& contact) {
  // A null contact changes nothing: the previous one stays selected and on screen.
  if (!contact) return;
  selectContact_ = contact;
  reloadContactInfo();
}

void EditContactViewController::setSelectContactIsAdmin(bool admin) {
  selectContactIsAdmin_ = admin;
  // A role given from outside ends the wait for a reply, and the pill is enabled again by the
  // reload below.
  adminPending_ = false;
  reloadGroupAdminOperatoinButtonStyle();
}

void EditContactViewController::setSelectContactIsBanned(bool banned) {
  selectContactIsBanned_ = banned;
  // The same for the ban: the given state wins over a reply still on its way.
  banPending_ = false;
  reloadGroupAdminOperatoinButtonStyle();
}

void EditContactViewController::setGroupDelegate(MemberInfoGroupDelegate* delegate, QObject* owner) {
  // The delegate is a plain pointer and says nothing about its lifetime, so the object behind it
  // is passed along as `owner`.
  groupDelegate_ = delegate;
  groupDelegateOwner_ = owner;
}

MemberInfoGroupDelegate* EditContactViewController::groupDelegate() const {
  // Callers ask here at the moment of use and do not keep the result: the delegate is handed out
  // only while its owner is set.
  return groupDelegateOwner_ ? groupDelegate_ : nullptr;
}

void EditContactViewController::applyRequest(const forwarding::ContactCardRequest& request) {
  // The flags, delegate and reason go in before the contact, because setSelectContact() refreshes
  // at once. viewWillAppear() then runs last to apply the flags to the bar.
  viewAsGroupAdmin = request.viewAsGroupAdmin;
  viewShowRemoveUser = request.viewShowRemoveUser;
  // An absent role or ban counts as false. Both setters also clear the pending flags, so nothing
  // of the previous member's requests carries over.
  setSelectContactIsAdmin(request.selectContactIsAdmin.value_or(false));
  setSelectContactIsBanned(request.selectContactIsBanned.value_or(false));
  QObject* owner = request.groupDelegate.data();
  // A cross-cast from QObject to the delegate interface; it gives null when the owner is null or
  // does not implement it, and the pills then just log.
  setGroupDelegate(dynamic_cast<MemberInfoGroupDelegate*>(owner), owner);
  reason = request.reason;
  setSelectContact(request.contact);
  viewWillAppear();
}

// ---- Window ----

void EditContactViewController::closeSelf() {
  // Without a surrounding window the profile is its own top level and is not closed here; the
  // completion runs either way.
  if (QWidget* top = window(); top && top != this) top->close();
  if (closeWindowCompletion) closeWindowCompletion();
}

void EditContactViewController::logout() {
  // The alert goes first, while the profile is certain to be there: the completion in closeSelf()
  // may arrange its deletion.
  closeAlertWindow();
  closeSelf();
}

void EditContactViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  // Spontaneous shows come from the window system, such as restoring a minimised window, and need
  // no refresh.
  if (!event->spontaneous()) viewWillAppear();
}

void EditContactViewController::resizeEvent(QResizeEvent* event) {
  DNMRAlertBaseViewController::resizeEvent(event);
  layoutContent();
}

void EditContactViewController::viewWillAppear() {
  updateFriendView();
  if (viewAsGroupAdmin) {
    remarkToTStatusConstraint = 92;
    adminControlViewH = 76;
    commonGroupViewTopConstraint = 40;
    // The pills are shown before the reload below, which shows the banned mark only if the ban
    // pill is not hidden.
    setAdminView->show();
    groupBanView->show();
    removeMemberView->setVisible(viewShowRemoveUser);
    reloadGroupAdminOperatoinButtonStyle();
  } else {
    setAdminView->hide();
    removeMemberView->hide();
    groupBanView->hide();
    bannedIconImageView->hide();
    // One row of pills: the common-groups pill at 2 ends at 34, inside 40. For an administrator it
    // moves to 40 below the role and ban pills and ends at 72, inside 76.
    adminControlViewH = 40;
    commonGroupViewTopConstraint = 2;
    remarkToTStatusConstraint = 60;
  }
  layoutContent();
}

void EditContactViewController::didCloseWindow(CustomTittleWindowController* windowController) {
  // Cleared before the base class handles the close, so that the destructor does not delete a
  // window already on its way out.
  if (windowController && windowController == chooseContactWindowController_) chooseContactWindowController_ = nullptr;
  DNMRAlertBaseViewController::didCloseWindow(windowController);
}

// Places the views top to bottom; the view grows to hold whatever is shown, and never gets
// shorter than the height the refresh computed.
void EditContactViewController::layoutContent() {
  const int w = width();
  avatarImageView->setGeometry(kMargin, kHeaderTop, kAvatarSide, kAvatarSide);
  nameAvatarContentView->setGeometry(0, 0, kAvatarSide, kAvatarSide);
  const int textLeft = kMargin + kAvatarSide + 12;
  const int iconsLeft = w - kMargin - 2 * 28;
  // Room left of the two icons. At a width of 360 the icons start at 288 and the text at 84, which
  // leaves 196; the official badge takes 20 of that and the pen 28, leaving 148. Never below 0.
  const int nameRoom = std::max(0, iconsLeft - textLeft - 8 - (officialIconImageView->isHidden() ? 0 : 20) -
                                       (editDisplayNameBtn->isHidden() ? 0 : 28));
  // Elided from the full text, not from what the label shows; otherwise a name cut in a narrow
  // window could not grow back.
  const QString shownName = displayNameLabel->fontMetrics().elidedText(
      displayNameLabel->property("fullText").toString(), Qt::ElideRight, nameRoom);
  displayNameLabel->setText(shownName);
  // The label is made just as wide as the name, so that the badge and the pen follow right behind
  // it. The 2 extra keep the last letter from being cut.
  const int nameWidth = std::min(nameRoom, displayNameLabel->fontMetrics().horizontalAdvance(shownName) + 2);
  displayNameLabel->setGeometry(textLeft, kHeaderTop + 6, nameWidth, 24);
  int x = textLeft + nameWidth + 4;
  officialIconImageView->setGeometry(x, kHeaderTop + 10, 16, 16);
  // A hidden badge still gets a position but does not push the pen to the right.
  if (!officialIconImageView->isHidden()) x += 20;
  editDisplayNameBtn->setGeometry(x, kHeaderTop + 8, 20, 20);
  accountIdLabel->setGeometry(textLeft, kHeaderTop + 32, iconsLeft - textLeft - 8, 18);
  favoriteButton->setGeometry(w - kMargin - 56, kHeaderTop + 4, 24, 24);
  settingButton->setGeometry(w - kMargin - 24, kHeaderTop + 4, 24, 24);

  // The editor lies over the header and button area instead of moving the views below it. Counted
  // from its right edge, Cancel starts at 192 and Save at 96, with 8 between them.
  editDisplayNameView->setGeometry(kMargin, kHeaderTop, w - 2 * kMargin, 108);
  const int rowWidth = editDisplayNameView->width();
  displayNameTextField->setGeometry(8, 8, rowWidth - 16, 30);
  wordCountTipLabel->setGeometry(rowWidth - 88, 40, 80, 18);
  editDisplayNameCancelBtn->setGeometry(rowWidth - 8 - 2 * 88 - 8, 66, 88, 32);
  editDisplayNameConfirmBtn->setGeometry(rowWidth - 8 - 88, 66, 88, 32);

  stackView->setGeometry(kMargin, kButtonsTop, w - 2 * kMargin, kButtonsHeight);
  // The shown buttons share the row, none narrower than its width value.
  QList<CursorButton*> shownButtons;
  for (CursorButton* button : {chatBtn, phoneCallBtn, videoCallBtn, momentBtn})
    if (!button->isHidden()) shownButtons.append(button);
  const int count = static_cast<int>(shownButtons.size());
  int bx = 0;
  for (CursorButton* button : shownButtons) {
    // In a row of 328 four buttons get (328 - 24) / 4 = 76 and three get (328 - 16) / 3 = 104.
    // With no button shown the loop does not run, so there is no division by zero.
    const int share = (stackView->width() - 8 * (count - 1)) / count;
    const int least = button == chatBtn        ? chatBtnConstraint
                      : button == phoneCallBtn ? callBtnConstraint
                      : button == videoCallBtn ? videoBtnConstraint
                                               : kButtonWidth;
    // Least widths can add up to more than the row. The remaining room then wins, so a later
    // button shrinks, down to 0, rather than passing the edge.
    const int width = std::max(0, std::min(stackView->width() - bx, std::max(share, least)));
    button->setGeometry(bx, 0, width, kButtonsHeight);
    bx += width + 8;
  }
  addFriendBtn->setGeometry(kMargin, kButtonsTop + 6, w - 2 * kMargin, 36);

  groupAdminOperationView->setGeometry(kMargin, kBarTop, w - 2 * kMargin, adminControlViewH);
  // Two columns with 8 between: a bar of 328 gives pills of 160, at 0 and at 168.
  const int pillWidth = (groupAdminOperationView->width() - 8) / 2;
  setAdminView->setGeometry(0, 2, pillWidth, kPillHeight);
  groupBanView->setGeometry(pillWidth + 8, 2, pillWidth, kPillHeight);
  commonGroupView->setGeometry(0, commonGroupViewTopConstraint, pillWidth, kPillHeight);
  removeMemberView->setGeometry(pillWidth + 8, commonGroupViewTopConstraint, pillWidth, kPillHeight);
  for (QWidget* pill : {setAdminView, groupBanView, commonGroupView, removeMemberView}) {
    // The buttons are not in a Qt layout, so they are stretched over their pills here after every
    // change of size.
    for (auto* button : pill->findChildren<CursorButton*>(Qt::FindDirectChildrenOnly))
      button->setGeometry(0, 0, pill->width(), pill->height());
  }
  bannedIconImageView->setGeometry(groupBanView->x() + 4, groupBanView->y() - 2, 14, 14);
  // The mark overlaps the ban pill, its sibling, and has to be above it to be seen.
  bannedIconImageView->raise();

  // From here y moves down past the shown views only. It starts at 140 + 60 = 200, or at 232 for a
  // group administrator.
  int y = kBarTop + remarkToTStatusConstraint;
  if (!remarkStackView->isHidden()) {
    // The row count is read from a property set with the text. One line moves y from 200 to 228,
    // two lines to 248.
    const int lines = remarkLabel->property("twoLines").toBool() ? 2 : 1;
    remarkStackView->setGeometry(kMargin, y, w - 2 * kMargin, lines * kLineHeight);
    remarkImageView->setGeometry(0, 2, 16, 16);
    remarkLabel->setGeometry(22, 0, remarkStackView->width() - 22, lines * kLineHeight);
    // Only plain text is refitted; breaking and eliding a remark that holds markup could cut
    // through its tags.
    if (remarkLabel->textFormat() == Qt::PlainText)
      remarkLabel->setText(
          fitLines(remarkLabel->property("fullText").toString(), remarkLabel->font(), remarkLabel->width(), lines));
    remarkClearButton->setGeometry(0, 0, remarkStackView->width(), remarkStackView->height());
    // Kept on top so that clicks on the text or the icon reach the button.
    remarkClearButton->raise();
    y += lines * kLineHeight + 8;
  }
  if (!contactStatusLabel->isHidden()) {
    // Two lines are reserved even for a short status, so what follows does not shift with its
    // length.
    contactStatusLabel->setGeometry(kMargin, y, w - 2 * kMargin, 2 * 18);
    contactStatusLabel->setText(fitLines(contactStatusLabel->property("fullText").toString(),
                                         contactStatusLabel->font(), contactStatusLabel->width(), 2));
    y += 2 * 18 + 2;
  }
  if (!contactStatusMoreLabel->isHidden()) {
    // As wide as its text, so the empty space beside it is not clickable.
    contactStatusMoreLabel->setGeometry(kMargin, y, contactStatusMoreLabel->sizeHint().width() + 4, 18);
    y += kLineHeight;
  }
  if (!tagContentView->isHidden()) {
    y += 4;
    tagContentView->setGeometry(kMargin, y, tagContentViewWidth, tagContentViewHeight);
    tagContentViewBtn->setGeometry(0, 0, tagContentView->width(), tagContentView->height());
    // The chips are siblings of this button, so it is raised to take the clicks above them.
    tagContentViewBtn->raise();
    y += tagContentViewHeight + 8;
  }
  // With nothing shown below the bar, y is 200 and 216 is asked for, unless viewHeightConstraint
  // is larger.
  const int needed = std::max(viewHeightConstraint, y + kMargin);
  // Changing the height of a shown view sends a resize event, which calls this method again. That
  // pass finds the height already right and stops, so the test is what ends the recursion.
  if (height() != needed) {
    setFixedHeight(needed);
    // The surrounding window does not follow a fixed height by itself, so it is asked to fit its
    // content again.
    if (QWidget* top = window(); top && top != this) top->adjustSize();
  }
}
