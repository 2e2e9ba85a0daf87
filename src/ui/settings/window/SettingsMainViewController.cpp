/*
 * Joins the settings list with a pane that holds one page at a time. Page requests come from two
 * sides, the list's delegate and the first page picked in showEvent(), and both end in
 * itemSelect(). That method drops the old page, has makePage() build the new one and sizes it with
 * layoutPage(). Since the starting page is read when the widget is shown, setPreItem() has to be
 * called before that.
 */
#include "ui/settings/window/SettingsMainViewController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/foundation/Log.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/settings/SettingsLater.h"
#include "ui/settings/account/SettingAccountViewController.h"
#include "ui/settings/privacy/SettingSecurityViewController.h"
#include "ui/settings/rows/SettingItemCellView.h"
#include "ui/settings/window/SettingListViewController.h"

namespace {

constexpr int kListWidth = 220;
// A language with longer titles widens the list up to this; the pane keeps its width.
constexpr int kMaxListWidth = 300;
constexpr int kPaneWidth = 640;

// The list's width for its titles in the current language, its two edge lines included.
int listWidth() {
  constexpr int kLines = 2;
  QStringList titles;
  for (const SettingItem& item : SettingListViewController::createDefaultItems()) titles.append(item.title);
  // The edge lines are taken off both limits and added back to the result, so the list ends up
  // between 220 and 300 wide. Titles needing 250 give 252, while titles needing 180 are held at
  // 218 and give 220.
  return SettingItemCellView::columnWidthFor(titles, kListWidth - kLines, kMaxListWidth - kLines) + kLines;
}

}  // namespace

SettingsMainViewController::SettingsMainViewController(QWidget* parent) : QWidget(parent) {
  widgetcolors::setBackground(this, palette::white());
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  leftContentView_ = new QWidget(this);
  // Measured once, here; titles in another language get their width only when a new instance is
  // made.
  leftContentView_->setFixedWidth(listWidth());
  rightContentView_ = new QWidget(this);
  layout->addWidget(leftContentView_);
  layout->addWidget(rightContentView_, 1);

  // No page has the index -1, so the first request, even for page 0, is not taken for a repeat.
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
  // setFixedWidth() also sets the minimum width, so this reads the list's real width: 220 gives a
  // hint of 860 by 640.
  return {leftContentView_->minimumWidth() + kPaneWidth, 640};
}

void SettingsMainViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, such as when a minimised window is
  // restored; the page on view must survive those.
  if (event->spontaneous()) return;
  // A preItem of 2 opens page 5, for example. The value is used up below, so a later show by the
  // program starts on the account page unless it is set again.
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
    // The pointer is cleared before the old page goes, and deleteLater() keeps that page alive
    // until control is back in the event loop, so code still running inside it can finish.
    QWidget* old = rightViewController_;
    rightViewController_ = nullptr;
    old->hide();
    old->deleteLater();
  }
  if (QWidget* page = makePage(pageIndex)) {
    // setParent() leaves the page hidden, hence the show() below. layoutPage() works on
    // rightViewController_, so that is assigned first, and the page gets its size before it
    // appears.
    page->setParent(rightContentView_);
    rightViewController_ = page;
    layoutPage();
    page->show();
  }
  // Recorded even when no page was made, so asking for the same index again does nothing until
  // another one has been chosen.
  selectedPageIndex_ = pageIndex;
}

namespace {

// The pages built elsewhere, by their index in the list, with the name the log gives them.
struct LaterPage {
  int pageIndex;
  // A pointer to a member, so the table can be constant while the maker itself is looked up when a
  // page is asked for.
  settingslater::PageMaker settingslater::Later::*maker;
  const char* name;
};

constexpr LaterPage kLaterPages[] = {
    {3, &settingslater::Later::aboutPage, "about"},
    {5, &settingslater::Later::feedbackPage, "feedback"},
    {7, &settingslater::Later::notificationPage, "notification"},
    {8, &settingslater::Later::blockListPage, "block list"},
    {9, &settingslater::Later::chatPage, "chat"},
    {10, &settingslater::Later::languagePage, "language"},
    {11, &settingslater::Later::appearancePage, "appearance"},
    {12, &settingslater::Later::shortcutPage, "shortcut"},
};

}  // namespace

QWidget* SettingsMainViewController::makePage(int pageIndex) {
  if (pageIndex == 0) return new SettingAccountViewController();
  if (pageIndex == 6) return new SettingSecurityViewController();
  for (const LaterPage& entry : kLaterPages) {
    if (entry.pageIndex != pageIndex) continue;
    // Index 9, for example, reads the chatPage member at this moment. An unset maker and one that
    // returns null end alike, in a log line and an empty pane.
    const settingslater::PageMaker& maker = settingslater::later().*entry.maker;
    QWidget* page = maker ? maker() : nullptr;
    if (!page) DLogDebug("settings: no %s page to show", entry.name);
    return page;
  }
  // Reached by indexes in neither the two tests nor the table, such as 1, 2 and 4.
  return nullptr;
}

void SettingsMainViewController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutPage();
}

void SettingsMainViewController::layoutPage() {
  // The pane has no layout of its own, so the page is sized by hand on each resize and when it is
  // put in.
  QWidget* page = rightViewController_;
  if (!page) return;
  // Every page, the block list included, covers the pane's whole rectangle and follows it.
  page->setGeometry(QRect(QPoint(0, 0), rightContentView_->size()));
}
