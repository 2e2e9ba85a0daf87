#include "ui/settings/window/SettingsMainViewController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/foundation/Log.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/settings/SettingsLater.h"
#include "ui/settings/account/SettingAccountViewController.h"
#include "ui/settings/privacy/SettingSecurityViewController.h"
#include "ui/settings/window/SettingListViewController.h"

namespace {

constexpr int kListWidth = 220;

}  // namespace

SettingsMainViewController::SettingsMainViewController(QWidget* parent) : QWidget(parent) {
  widgetcolors::setBackground(this, StyleUtil::colorWithHex(QStringLiteral("ffffff")));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  leftContentView_ = new QWidget(this);
  leftContentView_->setFixedWidth(kListWidth);
  rightContentView_ = new QWidget(this);
  layout->addWidget(leftContentView_);
  layout->addWidget(rightContentView_, 1);

  selectedPageIndex_ = -1;
  settingListViewController_ = new SettingListViewController(leftContentView_);
  auto* left = new QVBoxLayout(leftContentView_);
  left->setContentsMargins(0, 0, 0, 0);
  left->addWidget(settingListViewController_);
  settingListViewController_->delegate = [this](int page) { itemSelect(page); };
}

SettingsMainViewController::~SettingsMainViewController() {
  DLogInfo("setting main dealloc");
}

QSize SettingsMainViewController::sizeHint() const {
  return {860, 640};
}

void SettingsMainViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  int page = 0;
  if (preItem_ == 1) page = 3;
  if (preItem_ == 2) page = 5;
  if (preItem_ == 3) page = 12;
  itemSelect(page);
  preItem_ = 0;
}

void SettingsMainViewController::itemSelect(int pageIndex) {
  if (pageIndex == selectedPageIndex_) return;
  if (rightViewController_) {
    QWidget* old = rightViewController_;
    rightViewController_ = nullptr;
    old->hide();
    old->deleteLater();
  }
  if (QWidget* page = makePage(pageIndex)) {
    page->setParent(rightContentView_);
    rightViewController_ = page;
    layoutPage();
    page->show();
  }
  selectedPageIndex_ = pageIndex;
}

QWidget* SettingsMainViewController::makePage(int pageIndex) {
  const settingslater::Later& later = settingslater::later();
  settingslater::PageMaker maker;
  const char* name = "";
  switch (pageIndex) {
    case 0:
      return new SettingAccountViewController();
    case 6:
      return new SettingSecurityViewController();
    case 3:
      maker = later.aboutPage, name = "about";
      break;
    case 5:
      maker = later.feedbackPage, name = "feedback";
      break;
    case 7:
      maker = later.notificationPage, name = "notification";
      break;
    case 8:
      maker = later.blockListPage, name = "block list";
      break;
    case 9:
      maker = later.chatPage, name = "chat";
      break;
    case 10:
      maker = later.languagePage, name = "language";
      break;
    case 11:
      maker = later.appearancePage, name = "appearance";
      break;
    case 12:
      maker = later.shortcutPage, name = "shortcut";
      break;
    default:
      return nullptr;
  }
  QWidget* page = maker ? maker() : nullptr;
  if (!page) DLogDebug("settings: no %s page to show", name);
  return page;
}

void SettingsMainViewController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutPage();
}

void SettingsMainViewController::layoutPage() {
  QWidget* page = rightViewController_;
  if (!page) return;
  // Every page, the block list included, covers the pane's whole rectangle and follows it.
  page->setGeometry(QRect(QPoint(0, 0), rightContentView_->size()));
}
