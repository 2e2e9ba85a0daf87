/*
 * Shows the logo, the version, an update tip and two link rows, and opens addresses in the default
 * browser. The open() helper is the common end of the click paths and ignores an empty address.
 * Addresses are read from DomainConfig at click time, while the texts shown stay as they were when
 * the page was built. The chosen row is kept in selectedRow_ and mirrored in the row views by
 * selectRow().
 */
#include "ui/settings/pages/SettingAboutViewController.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "core/api/DomainConfig.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DetectUtil.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/settings/pages/SettingPageStyle.h"
#include "ui/settings/rows/SettingItemCellView.h"
#include "ui/settings/rows/SettingItemTableRowView.h"
#include "ui/shell/AboutViewController.h"

namespace {

constexpr int kLeading = 41;

// The address with "https://" in front unless it names its scheme.
QUrl withScheme(const QString& address) {
  // Case is ignored so that a scheme written in capitals is not prefixed a second time.
  const bool hasScheme = address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                         address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
  return QUrl(hasScheme ? address : QStringLiteral("https://") + address);
}

void open(const QString& address) {
  // Without this test withScheme() would turn an empty address into a bare scheme and hand that to
  // the browser.
  if (address.isEmpty()) return;
  QDesktopServices::openUrl(withScheme(address));
}

}  // namespace

SettingAboutViewController::SettingAboutViewController(QWidget* parent) : QWidget(parent) {
  widgetcolors::setBackground(this, palette::windowBackground());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 32, 24, 24);
  layout->setSpacing(8);

  logoImageView = new QLabel(this);
  logoImageView->setAlignment(Qt::AlignCenter);
  const QImage logo = StyleUtil::getImageByName(QStringLiteral("img_login_logo"));
  // A missing logo image leaves the label empty.
  if (!logo.isNull())
    logoImageView->setPixmap(QPixmap::fromImage(logo.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  layout->addWidget(logoImageView);

  // Held as a QLabel pointer but must stay a ClickLabel: the connect() calls below cast it back
  // without a check. The same holds for versionTipLabel.
  versionLabel = new settingspages::ClickLabel(
      AboutViewController::versionText(DetectUtil::appVersion(), DetectUtil::build()), this);
  QFont versionFont = versionLabel->font();
  versionFont.setPixelSize(22);
  versionLabel->setFont(versionFont);
  versionLabel->setAlignment(Qt::AlignCenter);
  widgetcolors::setTextColor(versionLabel, palette::mainText());
  layout->addWidget(versionLabel);

  // Read once for the text; versionTipLabelClickAction() asks again when the tip is clicked.
  const bool newer = LoginManager::instance().haveNewVersionInStore();
  versionTipLabel = new settingspages::ClickLabel(
      newer ? foundation::localized(QStringLiteral("update_reason_app"))
            : platform::stringWithFormat(foundation::localized(QStringLiteral("your_brisvane_is_up_to_date")),
                                         MiscUtil::getAppName()),
      this);
  QFont tipFont = versionTipLabel->font();
  tipFont.setPixelSize(16);
  versionTipLabel->setFont(tipFont);
  versionTipLabel->setAlignment(Qt::AlignCenter);
  versionTipLabel->setWordWrap(true);
  widgetcolors::setTextColor(versionTipLabel, palette::accent());
  layout->addWidget(versionTipLabel);
  layout->addSpacing(16);
  connect(static_cast<settingspages::ClickLabel*>(versionLabel), &settingspages::ClickLabel::clicked, this,
          [this] { versionLabelClickAction(); });
  connect(static_cast<settingspages::ClickLabel*>(versionTipLabel), &settingspages::ClickLabel::clicked, this,
          [this] { versionTipLabelClickAction(); });

  for (int row = 0; row < 2; ++row) {
    auto* rowView = new SettingItemTableRowView(this);
    rowView->setType(0);
    rowView->setIsExpand(false);
    rowView->setFixedHeight(kRowHeight);
    auto* cell = new SettingItemCellView;
    cell->arrowImageView->hide();
    cell->setLeadingConstraint(kLeading);
    if (row == 0) {
      cell->centerLabel->setText(foundation::localized(QStringLiteral("setting_policy_item")));
      cell->itemLabel->hide();
    } else {
      cell->itemLabel->setText(foundation::localized(QStringLiteral("item_msg_download")));
      cell->linkLabel->setText(withScheme(api::DomainConfig::instance().webDomain()).toString());
      cell->linkLabel->show();
    }
    rowView->setCell(cell);
    // The row number is copied into the handler, since the loop variable is gone when a click
    // comes.
    rowView->clicked = [this, row] { selectRow(row); };
    layout->addWidget(rowView);
    // Appended in loop order, so the index in rows_ is the row number selectRow() takes.
    rows_.append(rowView);
  }
  layout->addStretch(1);
}

void SettingAboutViewController::selectRow(int row) {
  // selectedRow_ starts at -1, so the first click on either row passes.
  if (row == selectedRow_ || row < 0 || row >= rows_.size()) return;
  // Stored before the address is opened, and kept whether or not a browser appears.
  selectedRow_ = row;
  for (int i = 0; i < rows_.size(); ++i) rows_.at(i)->setSelected(i == row);
  api::DomainConfig& domains = api::DomainConfig::instance();
  open(row == 0 ? domains.policyDomain() : domains.webDomain());
}

void SettingAboutViewController::versionLabelClickAction() {
  open(api::DomainConfig::instance().webDomain());
}

void SettingAboutViewController::versionTipLabelClickAction() {
  if (LoginManager::instance().haveNewVersionInStore()) open(api::DomainConfig::instance().webDomain());
}
