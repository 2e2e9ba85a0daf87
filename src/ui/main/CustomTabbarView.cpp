/*
 * Builds a narrow column of icon entries, each with a button and a badge, and turns clicks into
 * signals. The constructor only creates the widgets; awakeFromNib() gives them their actions,
 * images and first selection, so it has to run before the bar is of use. Chat and contact are tabs
 * that share selectIndex_, which a click or a notification can change, while the other entries
 * just report a tap. Whether the Moment entry shows is worked out off the GUI thread and applied
 * later.
 */
#include "ui/main/CustomTabbarView.h"

#include <QFont>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/api/RemoteSettingManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/shell/FeatureControl.h"
#include "platform/DispatchQueue.h"
#include "platform/Numbers.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/ImageView.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/main/MainKeys.h"

using foundation::ImageView;

namespace {

constexpr int kIconSize = 24;
constexpr int kDotSize = 8;
constexpr int kNumberBadgeHeight = 16;

const QString kChatImage = QStringLiteral("icon_tab_chat");
const QString kChatOnImage = QStringLiteral("icon_tab_chat_on");
const QString kContactImage = QStringLiteral("icon_tab_contact");
const QString kContactOnImage = QStringLiteral("icon_tab_contact_on");

// A red badge: a circle (dot) or a capsule around a number. Clicks go through it.
class BadgeView : public QLabel {
 public:
  explicit BadgeView(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAlignment(Qt::AlignCenter);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    setFont(f);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(StyleUtil::colorWithHex(mainwindow::kBadgeColor));
    // A dot's radius is half its width, the number's half its height; both are round ends.
    const qreal radius = qMin(width(), height()) / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    // QLabel opens its own painter on this widget to draw the number, so this one must be finished
    // first. The text comes last, on top of the red.
    painter.end();
    QLabel::paintEvent(event);
  }
};

void setBackground(QWidget* widget, const QString& hex) {
  widgetcolors::fillWindow(widget, StyleUtil::colorWithHex(hex));
}

}  // namespace

CustomTabbarView::CustomTabbarView(QWidget* parent) : QWidget(parent) {
  setupUi();
}

CustomTabbarView::~CustomTabbarView() {
  if (changeIndexObserver_) platform::NotificationCenter::defaultCenter().removeObserver(changeIndexObserver_);
}

QWidget* CustomTabbarView::makeEntry(CursorButton*& button, ImageView*& icon, QWidget*& badge, bool numberBadge) {
  auto* entry = new QWidget(this);
  entry->setFixedSize(kWidth, kEntryHeight);
  icon = new ImageView(entry);
  icon->setGeometry((kWidth - kIconSize) / 2, (kEntryHeight - kIconSize) / 2, kIconSize, kIconSize);
  // Created after the icon, so it lies above it and takes the clicks of the whole entry. The badge
  // comes later still and lets clicks through to the button.
  button = new CursorButton(entry);
  button->setGeometry(0, 0, kWidth, kEntryHeight);
  button->setFocusPolicy(Qt::NoFocus);
  badge = new BadgeView(entry);
  // Puts the dot's centre 2 pixels below the icon's top edge. The number badge starts 4 higher and
  // is 8 taller, so its centre is at the same height.
  const int dotY = (kEntryHeight - kIconSize) / 2 - kDotSize / 2 + 2;
  if (numberBadge) {
    badge->setGeometry(kWidth / 2 + kIconSize / 2 - 8, dotY - 4, kNumberBadgeHeight, kNumberBadgeHeight);
  } else {
    badge->setGeometry(kWidth / 2 + kIconSize / 2 - kDotSize / 2, dotY, kDotSize, kDotSize);
  }
  return entry;
}

void CustomTabbarView::setupUi() {
  setObjectName(QStringLiteral("CustomTabbarView"));
  setFixedWidth(kWidth);

  QWidget* chatBadge = nullptr;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 12, 0, 12);
  layout->setSpacing(0);
  layout->addWidget(makeEntry(fullChatButton_, chatIconImgView_, chatBadge, true));
  // makeEntry() hands the badge back as a plain QWidget. The cast holds because it always creates
  // a BadgeView, which is a QLabel.
  chatBadgeLabel_ = static_cast<QLabel*>(chatBadge);
  layout->addWidget(makeEntry(fullContactButton_, contactIconImgView_, contactBadgeView_, false));
  // The stretch keeps chat and contact at the top and pushes the other entries to the bottom.
  layout->addStretch();
  // The whole entry is kept, not just its button, so that hiding it also closes its gap in the
  // layout.
  kanbanEntry_ = makeEntry(fullKanbanButton_, kanbanIconImgView_, kanbanBadgeView_, false);
  momentEntry_ = makeEntry(fullMomentButton_, momentIconImgView_, momentBadgeView_, false);
  layout->addWidget(kanbanEntry_);
  layout->addWidget(momentEntry_);
  layout->addWidget(makeEntry(fullSafeBoxButton_, safeboxIconImgView_, safeBoxBadgeView_, false));
  layout->addWidget(makeEntry(fullMeButton_, meIconImgView_, meBadgeView_, false));
  layout->addWidget(makeEntry(fullSettingButton_, settingIconImgView_, settingBadgeView_, false));
}

void CustomTabbarView::configureButton(CursorButton* button, const QString& toolTipKey) {
  button->setCursor(Qt::PointingHandCursor);
  button->setToolTip(foundation::localized(toolTipKey));
  connect(button, &QAbstractButton::clicked, this, [this, button] { buttonAction(button); });
}

void CustomTabbarView::awakeFromNib() {
  awakeFromNib(FeatureControl::instance());
}

void CustomTabbarView::awakeFromNib(const FeatureControl& features) {
  // A second run would connect every button again, so that one click gave two signals, and would
  // overwrite the observer's token, leaving the first observer registered for good.
  if (configured_) return;
  configured_ = true;

  configureButton(fullChatButton_, QStringLiteral("title_chat"));
  configureButton(fullContactButton_, QStringLiteral("title_contact"));
  configureButton(fullKanbanButton_, QStringLiteral("Kanban"));
  kanbanIconImgView_->setImage(StyleUtil::getImageByName(QStringLiteral("icon_me_kanban")));
  configureButton(fullMomentButton_, QStringLiteral("Moment"));
  momentIconImgView_->setImage(StyleUtil::getImageByName(QStringLiteral("icon_me_moment")));
  // Until the block list and the account's country are read (off the main thread), the entry
  // stays collapsed: no list, the common case, means no Moment.
  hideMoment();
  resolveMoment(features.showMomment());
  configureButton(fullSafeBoxButton_, QStringLiteral("Keep"));
  safeboxIconImgView_->setImage(StyleUtil::getImageByName(QStringLiteral("icon_me_safebox")));
  configureButton(fullMeButton_, QStringLiteral("Me"));
  meIconImgView_->setImage(StyleUtil::getImageByName(QStringLiteral("icon_tab_me_outlined")));
  if (features.disableBoard()) hideKanban();
  configureButton(fullSettingButton_, QStringLiteral("setting_tittle"));
  settingIconImgView_->setImage(StyleUtil::getImageByName(QStringLiteral("icon_tab_setting")));

  chatBadgeLabel_->clear();
  chatBadgeLabel_->hide();
  setBackground(this, mainwindow::kWindowColor);

  // Set directly, because changeIndex() reports nothing when the index stays the same. The signal
  // goes out during this call, so a receiver must be connected before it.
  selectIndex_ = 0;
  updateButtonImage();
  Q_EMIT tabbarButtonDidSelectIndex(0);

  // The notification may arrive after the bar is deleted; the guarded pointer is then null and the
  // handler does nothing.
  QPointer<CustomTabbarView> self(this);
  changeIndexObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kChangeTabbarIndexNotification, QVariant(), platform::DispatchQueue::main(),
      [self](const platform::Notification& n) {
        if (self) self->changeIndex(n.userInfo);
      });

  // Hides the dots at the end of the setup, and the chat badge was cleared above. A badge set
  // before awakeFromNib() is therefore lost.
  for (QWidget* dot :
       {contactBadgeView_, kanbanBadgeView_, momentBadgeView_, safeBoxBadgeView_, meBadgeView_, settingBadgeView_}) {
    dot->hide();
  }
}

void CustomTabbarView::resolveMoment(bool featureShowMomment) {
  QPointer<CustomTabbarView> self(this);
  // The worker gets only the flag, by value, and touches no member, so the bar may be deleted
  // while it runs.
  foundation::runOffGuiThread([featureShowMomment] { return showMomment(featureShowMomment); },
                              [self](bool show) {
                                if (!self) return;
                                // Set for a negative answer as well, which tells "decided, stays
                                // hidden" from "not decided yet".
                                self->momentResolved_ = true;
                                if (show) self->momentEntry_->show();
                              });
}

// The feature flag wins. Otherwise the entry needs a filled block list that does not name the
// country: with "AA" and "BB" listed, "CC" shows it and "BB" does not. A missing, malformed or
// empty list hides it.
bool CustomTabbarView::showMomment(bool featureShowMomment, const QJsonValue& blocklist, const QString& country) {
  if (featureShowMomment) return true;
  if (!blocklist.isArray()) return false;
  const QJsonArray list = blocklist.toArray();
  if (list.isEmpty()) return false;
  for (const QJsonValue& entry : list) {
    // Entries that are not strings are skipped, but they still make the list count as filled. The
    // comparison is exact, including case.
    if (!entry.isString()) continue;
    if (entry.toString() == country) return false;
  }
  return true;
}

bool CustomTabbarView::showMomment(bool featureShowMomment) {
  if (featureShowMomment) return true;
  const QJsonValue blocklist =
      api::RemoteSettingManager::instance().getRemoteFunctionConfigByKey(mainwindow::kMomentCountryBlocklistKey);
  // Gives the same answer as the check in the other overload, but before the account's country is
  // looked up for nothing.
  if (!blocklist.isArray() || blocklist.toArray().isEmpty()) return false;
  const QString country =
      AccountPreferenceManager::instance().getCountryByAccountName(LoginManager::instance().loginAccountName());
  return showMomment(false, blocklist, country.isNull() ? QStringLiteral("") : country);
}

void CustomTabbarView::buttonAction(QAbstractButton* sender) {
  // These entries leave selectIndex_ and the icons alone, so the chat or contact tab stays lit
  // after such a tap.
  if (sender == fullKanbanButton_) {
    Q_EMIT tabbarButtonDidTapKanBan();
  } else if (sender == fullMomentButton_) {
    Q_EMIT tabbarButtonDidTapMoment();
  } else if (sender == fullSettingButton_) {
    Q_EMIT tabbarButtonDidTapSetting();
  } else if (sender == fullSafeBoxButton_) {
    Q_EMIT tabbarButtonDidTapSafeBox();
  } else if (sender == fullMeButton_) {
    Q_EMIT tabbarButtonDidTapMe();
  } else {
    // Every button not handled above ends here, and only contact gives 1. Unlike changeIndex(), a
    // click on the tab already selected is reported again.
    selectIndex_ = sender == fullContactButton_ ? 1 : 0;
    updateButtonImage();
    Q_EMIT tabbarButtonDidSelectIndex(selectIndex_);
  }
}

void CustomTabbarView::changeIndex(const QVariantMap& userInfo) {
  const QVariant value = userInfo.value(mainwindow::kIndexKey);
  if (!platform::isNumber(value)) return;
  const std::optional<qint64> index = platform::checkedInt64(value);
  // Without the range check the cast to int could wrap: 4294967296 would turn into 0 and select
  // the chat tab.
  if (!index || *index < INT_MIN || *index > INT_MAX) return;
  // An unchanged index sends no signal, so a receiver that posts the same index back does not
  // start a loop.
  if (*index == selectIndex_) return;
  selectIndex_ = static_cast<int>(*index);
  updateButtonImage();
  Q_EMIT tabbarButtonDidSelectIndex(selectIndex_);
}

// Has to follow each change of selectIndex_, as nothing else refreshes the two icons. An index
// other than 0 or 1 leaves both in their unselected image.
void CustomTabbarView::updateButtonImage() {
  chatIconName_ = selectIndex_ == 0 ? kChatOnImage : kChatImage;
  contactIconName_ = selectIndex_ == 1 ? kContactOnImage : kContactImage;
  chatIconImgView_->setImage(StyleUtil::getImageByName(chatIconName_));
  contactIconImgView_->setImage(StyleUtil::getImageByName(contactIconName_));
}

// Only chat shows the text itself; contact and kanban just show a dot when it is not empty. Other
// indexes are ignored. Here 2 means kanban, although a click on kanban never makes it the selected
// index.
void CustomTabbarView::setBadgeString(const QString& text, int tabIndex) {
  switch (tabIndex) {
    case 0: {
      chatBadgeLabel_->setText(text);
      chatBadgeLabel_->setHidden(text.isEmpty());
      // The capsule grows with the number and keeps its left edge.
      const int width = qMax(kNumberBadgeHeight, chatBadgeLabel_->fontMetrics().horizontalAdvance(text) + 8);
      chatBadgeLabel_->resize(width, kNumberBadgeHeight);
      break;
    }
    case 1:
      contactBadgeView_->setHidden(text.isEmpty());
      break;
    case 2:
      kanbanBadgeView_->setHidden(text.isEmpty());
      break;
    default:
      break;
  }
}

void CustomTabbarView::setSettingBadgeShow(bool show) {
  settingBadgeView_->setVisible(show);
}

// The badge is a child of the entry, so a later setBadgeString() for kanban does not bring it back
// into view.
void CustomTabbarView::hideKanban() {
  kanbanEntry_->hide();
}

// Holds only until resolveMoment() answers yes, which shows the entry again; a call made while
// that answer is pending can be undone by it.
void CustomTabbarView::hideMoment() {
  momentEntry_->hide();
}
