/*
 * Builds the add-contact window's content and handles its tabs, country menu, typing and keys. The
 * constructor wires the model's callbacks, builds the widgets, styles them and then selects the ID
 * tab; setTabIndex decides which panel is visible from then on. Each edit runs through
 * controlTextDidChange, which keeps a field's clear button visible exactly while the field has
 * text, and isTyping reads that visibility back so that Esc can either empty the fields or close
 * the window. The Esc observer is registered when the window is shown and removed when it is
 * hidden. Callbacks that can outlive the window hold it through a QPointer.
 */
#include "ui/contacts/add/AddContactViewController.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSvgRenderer>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include "core/contacts/AddContactModel.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/shell/FeatureControl.h"
#include "ui/foundation/AvatarStack.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using widgetcolors::setBackground;
using widgetcolors::setTextColor;

// Sizes are in device-independent pixels. kWidth and kHeight feed sizeHint, so they are a
// preferred size and not a limit.
constexpr int kWidth = 400;
constexpr int kHeight = 540;
constexpr int kTabBarHeight = 56;
constexpr int kTabButtonSize = 40;
constexpr int kFieldHeight = 44;
constexpr int kAvatarSize = 64;

QString L(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// A name without a picture leaves the button's present icon in place, whereas setImage below
// empties its label in that case.
void setButtonImage(QPushButton* button, const QString& name, int side) {
  const QImage image = addcontactui::imageAt(name, side);
  if (image.isNull()) return;
  button->setIcon(QIcon(QPixmap::fromImage(image)));
  button->setIconSize(QSize(side, side));
}

void setImage(QLabel* label, const QString& name, int side) {
  const QImage image = addcontactui::imageAt(name, side);
  label->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

QWidget* underline(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  setBackground(line, palette::mutedText());
  return line;
}

// The ID and phone fields: Return searches and Esc empties both fields; other keys edit.
class AddContactTextField : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  // Each hook may stay unset: the key handler tests it first and, when it is empty, lets QLineEdit
  // treat the key as usual.
  std::function<void()> insertNewline;
  std::function<void()> cancelOperation;
  // A paste of a picture instead of text; answers whether the clipboard held one.
  std::function<bool()> pastePicture;

 protected:
  // Keys that a hook takes are accepted, so they do not travel on to the parent widget. All others
  // must reach QLineEdit, or ordinary typing, cursor movement and text paste would stop working.
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    // The order of the tests matters because pastePicture acts as well as answers: it runs just
    // for a paste key. When it returns false the event falls through to QLineEdit, which pastes
    // the clipboard's text.
    if (event->matches(QKeySequence::Paste) && pastePicture && pastePicture()) {
      event->accept();
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && insertNewline) {
      event->accept();
      insertNewline();
    } else if (key == Qt::Key_Escape && cancelOperation) {
      event->accept();
      cancelOperation();
    } else {
      QLineEdit::keyPressEvent(event);
    }
  }
};

// Starts hidden to match an empty field. isTyping takes a button that is not hidden to mean there
// is text, so a visible start would make the first Esc clear instead of close.
CursorButton* clearButton(QWidget* parent) {
  auto* button = new CursorButton(parent);
  button->setFlat(true);
  button->setFixedSize(24, 24);
  setButtonImage(button, QStringLiteral("icon_sign_clear_light"), 16);
  button->hide();
  return button;
}

// Returns the subclass and not a plain QLineEdit because the callers still have to set its key
// hooks. The transparent base colour lets the panel's own background show through.
AddContactTextField* field(QWidget* parent, const char* placeholderKey) {
  auto* edit = new AddContactTextField(parent);
  edit->setFrame(false);
  edit->setAttribute(Qt::WA_MacShowFocusRect, false);
  edit->setFont(DefaultStyle::systemFont(15));
  QPalette pal = edit->palette();
  pal.setColor(QPalette::Text, palette::mainText());
  pal.setColor(QPalette::PlaceholderText, palette::secondaryText());
  pal.setColor(QPalette::Base, Qt::transparent);
  edit->setPalette(pal);
  edit->setPlaceholderText(L(placeholderKey));
  edit->setFixedHeight(kFieldHeight);
  return edit;
}

}  // namespace

// Renders the drawing at the screen's real pixel count: side 24 at a ratio of 2 gives a 48 by 48
// image that still lays out as 24. Without a drawing of that name the picture comes from StyleUtil
// by name alone, so side has no effect there and the result may be null, which the callers test
// for.
QImage addcontactui::imageAt(const QString& name, int side) {
  const QString svg = QStringLiteral(":/images/%1.svg").arg(name);
  if (QFile::exists(svg)) {
    QSvgRenderer renderer(svg);
    const qreal ratio = qApp->devicePixelRatio();
    QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without this fill, leftovers would show wherever the
    // drawing is transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    // Set after painting, so that the painter and the renderer work in plain pixels and the
    // drawing fills the whole image.
    image.setDevicePixelRatio(ratio);
    return image;
  }
  return StyleUtil::getImageByName(name);
}

// The order matters. setupUi creates the widgets that customUI styles and setTabIndex shows or
// hides, and the recommendations are requested last, once their list has been set up. The model is
// a child of this object, so Qt deletes it.
AddContactViewController::AddContactViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  setObjectName(QStringLiteral("AddContactViewController"));
  model_ = new AddContactModel(this);
  installModelHooks();
  setupUi();
  customUI();
  setTabIndex(kTabId);
  updateCountryButton(Country::getCurrentCountry());
  setupRecommendList();
  setupQRCodePicture();
  loadRecommendOfficeAccount();
}

AddContactViewController::~AddContactViewController() {
  // The token is zero when hideEvent has already removed the observer.
  if (shortcutToken_) platform::NotificationCenter::defaultCenter().removeObserver(shortcutToken_);
  // These are QPointers, so a menu or window that has already gone reads as null here. deleteLater
  // leaves the deletion to the event loop, which keeps it valid even when this destructor runs
  // from inside one of their own handlers.
  if (countryMenu_) countryMenu_->deleteLater();
  if (editContactWindow_) editContactWindow_->deleteLater();
  if (joinGroupWindow_) joinGroupWindow_->deleteLater();
}

QSize AddContactViewController::sizeHint() const {
  return {kWidth, kHeight};
}

void AddContactViewController::installModelHooks() {
  // The hooks may be called after a request or a captcha has taken its time, so each one checks
  // this pointer before touching the window.
  QPointer<AddContactViewController> weakSelf(this);
  model_->setDataLoading([weakSelf](bool loading) {
    if (weakSelf) weakSelf->hudShow(loading);
  });
  model_->setErrorAlert([weakSelf](const QString& text) {
    if (weakSelf) weakSelf->showAlert(text);
  });
  // The search's key, type and id are captured and handed back unchanged with the typed text, so
  // the retry repeats the same search even if the fields have changed meanwhile. The inner
  // callback checks again because the window may close while the captcha is open.
  model_->showSearchVerifyCaptch = [weakSelf](const QImage& image, const QString& key, int type, const QString& id) {
    if (!weakSelf) return;
    weakSelf->showCaptchaImageVC(image, [weakSelf, key, type, id](const QString& text) {
      if (weakSelf) weakSelf->model_->reCaptchDoneSearch(key, type, id, text);
    });
  };
  // Same pattern for adding: the account's record and the found-by reason travel with the captcha,
  // so the retry does not depend on what the result panel shows by then.
  model_->showAddContactVerifyCaptch = [weakSelf](const QImage& image, const QVariantMap& record, qint64 reason,
                                                  const QString& id) {
    if (!weakSelf) return;
    weakSelf->showCaptchaImageVC(image, [weakSelf, record, reason, id](const QString& text) {
      if (weakSelf) weakSelf->model_->reAddContactWithResultInfo(record, reason, id, text, QString());
    });
  };
}

// ---- Set-up ----

void AddContactViewController::setupUi() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(setupTabBar());

  // One body holds both search panels and the result area. Hidden widgets take no room in a
  // layout, so the visible panel moves to the top without any repositioning.
  auto* body = new QWidget(this);
  searchBodyView_ = body;
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  bodyLayout->setSpacing(0);
  bodyLayout->addWidget(setupEmailPanel());
  bodyLayout->addWidget(setupPhonePanel());
  bodyLayout->addSpacing(24);
  bodyLayout->addWidget(setupInfoPanel());

  notFoundImageView_ = new QLabel(body);
  notFoundImageView_->setAlignment(Qt::AlignCenter);
  notFoundLabel_ = new QLabel(body);
  // It may show the service's own text.
  notFoundLabel_->setTextFormat(Qt::PlainText);
  notFoundLabel_->setAlignment(Qt::AlignCenter);
  notFoundLabel_->setWordWrap(true);
  notFoundLabel_->setContentsMargins(24, 8, 24, 0);
  bodyLayout->addSpacing(16);
  bodyLayout->addWidget(notFoundImageView_);
  bodyLayout->addWidget(notFoundLabel_);
  // Takes up the spare height, which keeps the panels at the top instead of spreading them out.
  bodyLayout->addStretch(1);

  tableView_ = new QTableView(this);
  tableView_->setObjectName(QStringLiteral("tableView"));
  // The body and the list have equal stretch, but setTabIndex shows one at a time, so the visible
  // one gets all the height under the tab bar.
  layout->addWidget(body, 1);
  layout->addWidget(tableView_, 1);
}

QWidget* AddContactViewController::setupTabBar() {
  shadowView_ = new QWidget(this);
  shadowView_->setObjectName(QStringLiteral("shadowView"));
  shadowView_->setFixedHeight(kTabBarHeight);
  auto* bar = new QHBoxLayout(shadowView_);
  bar->setContentsMargins(16, 8, 16, 8);
  bar->setSpacing(16);
  // Creates one tab button and appends it to the bar, so the order of the calls below is the order
  // on screen.
  const auto tab = [this, bar](const char* name) {
    auto* button = new CursorButton(shadowView_);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setFixedSize(kTabButtonSize, kTabButtonSize);
    bar->addWidget(button);
    return button;
  };
  emailTabButton_ = tab("emailTabButton");
  phoneTabButton_ = tab("phoneTabButton");
  officeAccountButton_ = tab("officeAccountButton");
  bar->addStretch(1);
  connect(emailTabButton_, &QPushButton::clicked, this, [this] { onEmailTabButton(); });
  connect(phoneTabButton_, &QPushButton::clicked, this, [this] { onPhoneTabButton(); });
  connect(officeAccountButton_, &QPushButton::clicked, this, [this] { onOfficeAccountButton(); });
  return shadowView_;
}

QWidget* AddContactViewController::setupEmailPanel() {
  emailContentView_ = new QWidget(this);
  emailContentView_->setObjectName(QStringLiteral("emailContentView"));
  auto* layout = new QVBoxLayout(emailContentView_);
  layout->setContentsMargins(24, 12, 24, 12);
  layout->setSpacing(0);
  auto* row = new QHBoxLayout;
  // Kept under its own type for the hooks set below; emailTextField_ is a plain QLineEdit pointer
  // and does not have them.
  auto* edit = field(emailContentView_, "title_enter_id");
  emailTextField_ = edit;
  clearEmailButton_ = clearButton(emailContentView_);
  row->addWidget(emailTextField_, 1);
  row->addWidget(clearEmailButton_);
  layout->addLayout(row);
  emailBottomLine_ = underline(emailContentView_);
  layout->addWidget(emailBottomLine_);
  edit->insertNewline = [this] { onTextFieldEnter(); };
  edit->cancelOperation = [this] { clearTyping(); };
  edit->pastePicture = [this] { return pasteIntoField(); };
  // textChanged also fires for changes made by code, so setupPreSearchText and clear update the
  // clear button the same way typing does.
  connect(emailTextField_, &QLineEdit::textChanged, this, [this] { controlTextDidChange(emailTextField_); });
  connect(clearEmailButton_, &QPushButton::clicked, this, [this] { onClearEmailButton(); });
  return emailContentView_;
}

QWidget* AddContactViewController::setupPhonePanel() {
  phoneContentView_ = new QWidget(this);
  phoneContentView_->setObjectName(QStringLiteral("phoneContentView"));
  auto* layout = new QVBoxLayout(phoneContentView_);
  layout->setContentsMargins(24, 12, 24, 12);
  layout->setSpacing(0);

  countryButton_ = new CursorButton(phoneContentView_);
  countryButton_->setObjectName(QStringLiteral("countryButton"));
  countryButton_->setFlat(true);
  countryButton_->setFixedHeight(kFieldHeight);
  // The label and arrow are laid out inside the button itself, so the whole line acts as one
  // control.
  auto* countryRow = new QHBoxLayout(countryButton_);
  countryRow->setContentsMargins(0, 0, 0, 0);
  countryLabel_ = new QLabel(countryButton_);
  countryArrowImageView_ = new QLabel(countryButton_);
  countryArrowImageView_->setFixedSize(16, 16);
  // Without this the label and arrow would receive the mouse themselves, and clicks on the text
  // might not count as clicks on the button.
  countryLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  countryArrowImageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  countryRow->addWidget(countryLabel_, 1);
  countryRow->addWidget(countryArrowImageView_);
  layout->addWidget(countryButton_);
  countryBottomLine_ = underline(phoneContentView_);
  layout->addWidget(countryBottomLine_);
  layout->addSpacing(8);

  auto* row = new QHBoxLayout;
  auto* edit = field(phoneContentView_, "title_phone_number");
  phoneTextfield_ = edit;
  clearPhoneButton_ = clearButton(phoneContentView_);
  row->addWidget(phoneTextfield_, 1);
  row->addWidget(clearPhoneButton_);
  layout->addLayout(row);
  phoneBottomLine_ = underline(phoneContentView_);
  layout->addWidget(phoneBottomLine_);
  edit->insertNewline = [this] { onTextFieldEnter(); };
  edit->cancelOperation = [this] { clearTyping(); };
  edit->pastePicture = [this] { return pasteIntoField(); };
  // For this field the handler also rewrites the text, dropping whatever is not a digit.
  connect(phoneTextfield_, &QLineEdit::textChanged, this, [this] { controlTextDidChange(phoneTextfield_); });
  connect(clearPhoneButton_, &QPushButton::clicked, this, [this] { onClearPhoneButton(); });
  connect(countryButton_, &QPushButton::clicked, this, [this] { onCountryButton(); });
  return phoneContentView_;
}

QWidget* AddContactViewController::setupInfoPanel() {
  infoContentView_ = new QWidget(this);
  infoContentView_->setObjectName(QStringLiteral("infoContentView"));
  auto* layout = new QVBoxLayout(infoContentView_);
  layout->setContentsMargins(24, 0, 24, 0);
  layout->setSpacing(6);

  // The picture and the initials are separate views in one host; the host goes into the layout,
  // and the two views are kept so that either can be filled later.
  const avatarstack::Parts avatar = avatarstack::make(infoContentView_, kAvatarSize);
  avatarImageView_ = avatar.image;
  nameAvatarContentView_ = avatar.initials;
  layout->addWidget(avatar.host, 0, Qt::AlignHCenter);
  layout->addSpacing(6);

  nameLabel_ = new QLabel(infoContentView_);
  idLabel_ = new QLabel(infoContentView_);
  statusTextView_ = new QLabel(infoContentView_);
  for (QLabel* label : {nameLabel_, idLabel_, statusTextView_}) {
    // The found account's own name, ID and bio: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    // Lets the user select and copy the name, ID or bio.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
  }
  statusTextView_->setWordWrap(true);
  layout->addSpacing(18);

  addButton_ = new BVStyleButton(infoContentView_);
  chatButton_ = new BVStyleButton(infoContentView_);
  for (BVStyleButton* button : {addButton_, chatButton_}) {
    button->initialize();
    button->setFixedSize(160, 36);
    layout->addWidget(button, 0, Qt::AlignHCenter);
  }
  connect(addButton_, &QPushButton::clicked, this, [this] { onAddButtonAction(); });
  connect(chatButton_, &QPushButton::clicked, this, [this] { onChatButtonAction(); });
  return infoContentView_;
}

// Needs the widgets from setupUi and must run before the window is used. It sets looks, fixed
// texts and which tab buttons are offered.
void AddContactViewController::customUI() {
  setBackground(this, palette::windowBackground());
  setBackground(shadowView_, palette::windowBackground());
  auto* shadow = new QGraphicsDropShadowEffect(shadowView_);
  shadow->setBlurRadius(6);
  shadow->setColor(palette::selectedBackground(0.4));
  shadow->setOffset(1, 0);
  // The widget takes ownership of the effect, so nothing here has to delete it.
  shadowView_->setGraphicsEffect(shadow);

  // Hidden from the start; setTabIndex changes this button's icon but not its visibility.
  officeAccountButton_->hide();
  officeAccountButton_->setToolTip(L("Official accounts recommendations"));
  // Just the button goes. The phone panel is still built, so code such as clearTyping can use its
  // field without a null check.
  if (FeatureControl::instance().disablePhoneSearch()) phoneTabButton_->hide();

  setBackground(emailContentView_, palette::mediaBackdrop());
  setBackground(phoneContentView_, palette::mediaBackdrop());
  countryLabel_->setFont(DefaultStyle::systemFont(15));
  setTextColor(countryLabel_, palette::mainText());
  setImage(countryArrowImageView_, QStringLiteral("icon_sign_arrowdown"), 16);

  nameLabel_->setFont(DefaultStyle::systemFont(15, true));
  setTextColor(nameLabel_, palette::mainText());
  idLabel_->setFont(DefaultStyle::systemFont(12));
  setTextColor(idLabel_, palette::secondaryText());
  statusTextView_->setFont(DefaultStyle::systemFont(12));
  setTextColor(statusTextView_, palette::secondaryText());
  addButton_->setupStyle(2, L("btn_add"));
  chatButton_->setupStyle(2, L("btn_chat"));

  setImage(notFoundImageView_, QStringLiteral("image_no_items01_light"), 120);
  notFoundLabel_->setFont(DefaultStyle::systemFont(15));
  setTextColor(notFoundLabel_, palette::mainText());
  notFoundLabel_->setText(L("msg_not_found"));
}

// ---- Tabs ----

void AddContactViewController::setTabIndex(qint64 index) {
  // The three icons go back to their inactive pictures first, so that just the chosen one needs
  // changing afterwards. An index outside 0 to 2, such as 3, is still stored and clears the
  // result, but returns before the panels are switched.
  tabIndex_ = index;
  setButtonImage(emailTabButton_, QStringLiteral("icon_addcontacts_id"), 24);
  setButtonImage(phoneTabButton_, QStringLiteral("icon_addcontacts_call"), 24);
  setButtonImage(officeAccountButton_, QStringLiteral("icon_addcontacts_official"), 24);
  clearResult();
  if (index < kTabId || index > kTabOfficial) return;
  emailContentView_->setVisible(index == kTabId);
  phoneContentView_->setVisible(index == kTabPhone);
  tableView_->setVisible(index == kTabOfficial);
  // The body is hidden as a whole for the list tab; on the other two it stays, and the lines above
  // choose the panel inside it.
  searchBodyView_->setVisible(index != kTabOfficial);
  infoContentView_->hide();
  if (index == kTabId) {
    setButtonImage(emailTabButton_, QStringLiteral("icon_addcontacts_id_active"), 24);
  } else if (index == kTabPhone) {
    setButtonImage(phoneTabButton_, QStringLiteral("icon_addcontacts_call_active"), 24);
  } else {
    setButtonImage(officeAccountButton_, QStringLiteral("icon_addcontacts_official_active"), 24);
    // A null list means no accounts have been stored yet. The constructor has already asked once,
    // so this asks again when that has brought nothing so far.
    if (!recommendAccounts_) loadRecommendOfficeAccount();
  }
}

void AddContactViewController::onEmailTabButton() {
  clearTyping();
  setTabIndex(kTabId);
}

void AddContactViewController::onPhoneTabButton() {
  clearTyping();
  setTabIndex(kTabPhone);
}

void AddContactViewController::onOfficeAccountButton() {
  // Unlike the other two tab actions, this one leaves the typed text alone.
  setTabIndex(kTabOfficial);
  reloadRecommendList();
}

// ---- Country ----

QString AddContactViewController::countryTitle(const Country& country) {
  // With extension 49, name Germany and code DEU this gives "+49 Germany (DEU)". Passing all three
  // values to one arg call replaces the markers in a single pass, so a percent sign in a value is
  // not taken for a marker.
  return QStringLiteral("+%1 %2 (%3)").arg(country.phoneExtension, country.countryName, country.countryCodeAlpha3);
}

// Keeps the selection and its label in step; a null country empties both.
void AddContactViewController::updateCountryButton(const CountryPtr& country) {
  selectCountry_ = country;
  countryLabel_->setText(country ? countryTitle(*country) : QString());
}

void AddContactViewController::onCountryButton() {
  // The menu is built anew on each click, which puts the check mark on the current country. An
  // older one still around is discarded first.
  if (countryMenu_) countryMenu_->deleteLater();
  auto* menu = new QMenu(this);
  // The menu deletes itself on closing, and the QPointer in countryMenu_ then becomes null by
  // itself.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const auto add = [this, menu](const CountryPtr& country) {
    if (!country) return;
    QAction* item = menu->addAction(countryTitle(*country));
    item->setCheckable(true);
    // Compares the countries' values and not the pointers, since the entries and the selection may
    // be different objects. A country in both lists is checked in both places.
    item->setChecked(selectCountry_ && *country == *selectCountry_);
    connect(item, &QAction::triggered, this, [this, country] { onCountryMenuItemSelect(country); });
  };
  for (const CountryPtr& country : Country::listMajorCountry()) add(country);
  menu->addSeparator();
  for (const CountryPtr& country : Country::listAllCountry()) add(country);
  // menuWillOpen and menuDidClose.
  connect(menu, &QMenu::aboutToShow, this,
          [this] { setImage(countryArrowImageView_, QStringLiteral("icon_chatlist_arrowup"), 16); });
  connect(menu, &QMenu::aboutToHide, this,
          [this] { setImage(countryArrowImageView_, QStringLiteral("icon_sign_arrowdown"), 16); });
  countryMenu_ = menu;
  // popup returns at once, unlike exec, so the choice arrives later through the triggered signal.
  // The arrow's connections have to be in place before this call, as it emits aboutToShow.
  menu->popup(QCursor::pos());
}

void AddContactViewController::onCountryMenuItemSelect(const CountryPtr& country) {
  updateCountryButton(country);
}

// ---- Typing and keys ----

void AddContactViewController::controlTextDidChange(QLineEdit* field) {
  // Keeps the phone field to the digits 0 to 9: pasting "+1 234" leaves "1234". The explicit range
  // is narrower than QChar::isDigit, which also accepts digits of other scripts.
  if (field == phoneTextfield_) {
    const QString text = field->text();
    QString digits;
    for (const QChar c : text) {
      if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    }
    if (digits != text) {
      // setText emits textChanged and so re-enters this method with the clean text. That inner
      // call finds nothing to drop and sets the clear button, which is why this one just returns;
      // the recursion ends after one step.
      field->setText(digits);
      return;
    }
    clearPhoneButton_->setVisible(!digits.isEmpty());
  } else if (field == emailTextField_) {
    clearEmailButton_->setVisible(!field->text().isEmpty());
  }
}

void AddContactViewController::onClearEmailButton() {
  emailTextField_->clear();
  clearEmailButton_->hide();
}

void AddContactViewController::onClearPhoneButton() {
  phoneTextfield_->clear();
  clearPhoneButton_->hide();
}

bool AddContactViewController::isTyping() const {
  // Uses isHidden, not isVisible: isVisible is also false when a parent is hidden, so text in the
  // panel of the other tab would go unnoticed.
  return !clearEmailButton_->isHidden() || !clearPhoneButton_->isHidden();
}

// Empties both fields whichever tab is showing, so isTyping is false afterwards.
void AddContactViewController::clearTyping() {
  onClearEmailButton();
  onClearPhoneButton();
}

void AddContactViewController::cancelSearchBtnAction() {
  clearTyping();
}

bool AddContactViewController::pasteIntoField() {
  // Text goes into the field as typed; copied files and pictures are read for a code.
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  // Copied files often come with their names as text, so text counts as plain only when there are
  // no URLs beside it. A copied web link may carry both: it is tried as a picture first, and if
  // that answers false the field's key handler still pastes the text.
  if (mime && mime->hasText() && !mime->hasUrls()) return false;
  return pasteQRCodePicture();
}

void AddContactViewController::setupPreSearchText(const QString& text) {
  // Fills in the ID without starting a search or changing the tab.
  emailTextField_->setText(text.isNull() ? QStringLiteral("") : text);
}

void AddContactViewController::onShortCutPressed(const platform::Notification& notification) {
  // The notification carries a generic event pointer. The cast gives null for an event that is not
  // a key event, and for a missing one, and both are ignored.
  auto* event = dynamic_cast<QKeyEvent*>(notification.object.value<QEvent*>());
  if (!event) return;
  QWidget* keyWindow = QApplication::activeWindow();
  auto* titled = qobject_cast<CustomTittleWindowController*>(keyWindow);
  // The notification is not tied to one window, so this acts just when the active window is this
  // one or a titled window whose content is this controller. Otherwise Esc in another window would
  // close this one.
  const QWidget* content = titled ? titled->contentViewController() : keyWindow;
  if (!keyWindow || content != this) return;
  if (ShortcutKeyUtil::isPressingCommand(event) || !ShortcutKeyUtil::isKeyEsc(event)) return;
  // Esc works in two steps: with text in either field the first press empties both, and the next
  // press closes the window.
  if (isTyping()) {
    clearTyping();
  } else {
    closeSelf();
  }
}

void AddContactViewController::closeSelf() {
  // A titled host is closed through its own closeWindow, another host through QWidget::close. When
  // this widget is itself the top-level window, nothing happens.
  if (auto* titled = qobject_cast<CustomTittleWindowController*>(window())) {
    titled->closeWindow();
  } else if (window() != this) {
    window()->close();
  }
}

// ---- Life ----

void AddContactViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  // Show events can come repeatedly, for example when a minimised window is restored. The guard
  // keeps one observer, so a key press is not handled twice.
  if (shortcutToken_) return;
  // The key event lives only while the key monitor posts it: heard there and then.
  QPointer<AddContactViewController> weakSelf(this);
  shortcutToken_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kShortcutPressedNotification, {}, nullptr, [weakSelf](const platform::Notification& n) {
        // Widgets may be touched only on the GUI thread, so a notification delivered on another
        // thread is dropped. It is not queued, because the event it points to could be gone by
        // then.
        if (weakSelf && QThread::currentThread() == weakSelf->thread()) weakSelf->onShortCutPressed(n);
      });
}

void AddContactViewController::hideEvent(QHideEvent* event) {
  DNMRAlertBaseViewController::hideEvent(event);
  // exchange zeroes the token in the same step, so the next showEvent registers again and the
  // destructor does not remove the observer a second time.
  if (shortcutToken_) platform::NotificationCenter::defaultCenter().removeObserver(std::exchange(shortcutToken_, 0));
  emailTextField_->clear();
  // A picture still being read when the window closes is forgotten.
  ++pictureGeneration_;
  // The spinner and the drop overlay are taken down here, so the window does not come back with
  // either still showing.
  hudShow(false);
  showDropOverlay(false);
}
