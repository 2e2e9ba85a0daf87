/*
 * Builds a row of three tabs above a page area and swaps the page inside that area when a tab is
 * clicked. Clicks and construction both go through setMenuIndex, which first returns the tabs to
 * their plain look and empties the area, then marks one tab and inserts its page. Pages are
 * created on first request and parked as hidden children of the controller between uses. The maker
 * of the summary page is process-wide state behind a mutex, shared by all instances.
 */
#include "ui/me/MeViewController.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <mutex>

#include "core/foundation/BundleEx.h"
#include "platform/Format.h"
#include "ui/foundation/AttributedTitle.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/me/pages/ReminderViewController.h"
#include "ui/me/pages/ScheduleViewController.h"

namespace {

constexpr char kReminderKey[] = "reminder";
constexpr char kScheduleKey[] = "schedule_message";
constexpr char kSummaryKey[] = "Summary";
constexpr char kNotAvailableKey[] = "feature_window_not_available";
constexpr char kTabColor[] = DNMR_HEX_MUTED_TEXT;
constexpr char kChosenTabColor[] = DNMR_HEX_MAIN_TEXT;
constexpr char kChosenLineColor[] = DNMR_HEX_CALENDAR_MARK;
constexpr char kBottomLineColor[] = DNMR_HEX_SELECTED_BACKGROUND;
constexpr int kTabRowHeight = 48;

// A function-local static is built on the first call, so a maker can be registered during another
// source file's static initialisation without meeting an unbuilt mutex or slot.
std::mutex& makerMutex() {
  static std::mutex m;
  return m;
}
MeViewController::PageMaker& summaryMaker() {
  static MeViewController::PageMaker maker;
  return maker;
}

// Hands out a copy taken under the lock, so the maker itself runs unlocked. std::mutex is not
// recursive: a maker that called setSummaryPageMaker while the lock was held would block on
// itself.
MeViewController::PageMaker makerOf(MeViewController::PageMaker& slot) {
  std::lock_guard lock(makerMutex());
  return slot;
}

// A plain child widget does not paint its palette's window colour unless auto-fill is on, so both
// settings are needed. Passing Qt::transparent blanks a tab's underline while it keeps its place
// in the layout.
void setBackground(QWidget* widget, const QColor& color) {
  widget->setAutoFillBackground(true);
  QPalette p = widget->palette();
  p.setColor(QPalette::Window, color);
  widget->setPalette(p);
}

}  // namespace

// The slot is read only when summaryVC has no page to return, so a maker must be registered before
// an instance first opens its summary tab to take effect there.
void MeViewController::setSummaryPageMaker(PageMaker maker) {
  std::lock_guard lock(makerMutex());
  summaryMaker() = std::move(maker);
}

MeViewController::MeViewController(QWidget* parent) : QWidget(parent) {
  setupUI();
}

// The buttons, underlines, page area and its layout must all exist before the setMenuIndex call
// near the end, which uses them without null checks.
void MeViewController::setupUI() {
  setBackground(this, palette::white());
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  auto* tabRow = new QWidget(this);
  tabRow->setFixedHeight(kTabRowHeight);
  auto* tabs = new QHBoxLayout(tabRow);
  tabs->setContentsMargins(16, 0, 16, 0);
  tabs->setSpacing(8);
  // The pointer references are outputs that fill the members of one tab. Of the 48 pixel row, the
  // underline takes 2 and the stretching button the remaining 46.
  const auto makeTab = [&](const char* key, QWidget*& view, CursorButton*& button, QWidget*& line) {
    view = new QWidget(tabRow);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    button = new CursorButton(view);
    button->setFlat(true);
    button->setTitle(foundation::localized(QString::fromLatin1(key)));
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    line = new QWidget(view);
    line->setFixedHeight(2);
    column->addWidget(button, 1);
    column->addWidget(line);
    tabs->addWidget(view);
  };
  makeTab(kReminderKey, reminderView_, reminderBtn_, reminderLine_);
  makeTab(kScheduleKey, scheduleView_, scheduleBtn_, scheduleLine_);
  makeTab(kSummaryKey, summaryView_, summaryBtn_, summaryLine_);
  tabs->addStretch(1);
  connect(reminderBtn_, &QPushButton::clicked, this, &MeViewController::onReminderBtn);
  connect(scheduleBtn_, &QPushButton::clicked, this, &MeViewController::onScheduleBtn);
  connect(summaryBtn_, &QPushButton::clicked, this, &MeViewController::onSummaryBtn);
  root->addWidget(tabRow);

  menuBottomLine_ = new QWidget(this);
  menuBottomLine_->setFixedHeight(1);
  root->addWidget(menuBottomLine_);

  pageContentView_ = new QWidget(this);
  auto* pageLayout = new QVBoxLayout(pageContentView_);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->setSpacing(0);
  root->addWidget(pageContentView_, 1);

  // Creates the reminder page during construction; the other two wait until their tab is chosen.
  setMenuIndex(kReminderIndex);
  setBackground(menuBottomLine_, StyleUtil::colorWithHex(QString::fromLatin1(kBottomLineColor)));
}

// Resetting comes before marking because the reset repaints all three tabs. Choosing the current
// tab again also hides and re-shows its page, so the page gets a new show event. An unknown index,
// say 7, is still stored and returned by menuIndex().
void MeViewController::setMenuIndex(int index) {
  menuIndex_ = index;
  resetMenuButtons();
  removePageSubviews();
  switch (index) {
    case kReminderIndex:
      markTab(reminderBtn_, reminderLine_);
      showPage(reminderVC());
      break;
    case kScheduleIndex:
      markTab(scheduleBtn_, scheduleLine_);
      showPage(scheduleVC());
      break;
    case kSummaryIndex:
      markTab(summaryBtn_, summaryLine_);
      showPage(summaryVC());
      break;
    default:
      break;
  }
}

void MeViewController::resetMenuButtons() {
  QFont font;
  font.setPixelSize(15);
  const QColor color = StyleUtil::colorWithHex(QString::fromLatin1(kTabColor));
  // Sets the title text that markTab later recolours. The minimum width follows the translated
  // title: one that measures 60 pixels gives a button at least 84 wide.
  for (const auto& [button, key] : {std::pair{reminderBtn_, kReminderKey}, std::pair{scheduleBtn_, kScheduleKey},
                                    std::pair{summaryBtn_, kSummaryKey}}) {
    const QString title = foundation::localized(QString::fromLatin1(key));
    button->setAttributedTitle({title, color, font, std::nullopt});
    // Room for the whole title in every language, with a margin on each side.
    button->setMinimumWidth(QFontMetrics(font).horizontalAdvance(title) + 24);
  }
  for (QWidget* line : {reminderLine_, scheduleLine_, summaryLine_}) setBackground(line, Qt::transparent);
}

// Changes only the colour and font of the title already on the button, so it relies on
// resetMenuButtons having set the text. A button without a title would get an empty one.
void MeViewController::markTab(CursorButton* button, QWidget* line) {
  QFont font;
  font.setPixelSize(15);
  foundation::AttributedTitle title = button->attributedTitle().value_or(foundation::AttributedTitle{});
  title.foregroundColor = StyleUtil::colorWithHex(QString::fromLatin1(kChosenTabColor));
  title.font = font;
  button->setAttributedTitle(title);
  setBackground(line, StyleUtil::colorWithHex(QString::fromLatin1(kChosenLineColor)));
}

// Only direct children are taken; a recursive search would also pull the widgets inside a page out
// of it. findChildren returns a separate list, so reparenting does not disturb the loop.
void MeViewController::removePageSubviews() {
  for (QWidget* child : pageContentView_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    pageContentView_->layout()->removeWidget(child);
    // The page stays this controller's, out of sight, until its tab is chosen again.
    child->hide();
    child->setParent(this);
  }
}

// QWidget::setParent leaves the widget hidden, so show() has to come after it.
void MeViewController::showPage(QWidget* page) {
  if (!page) return;
  page->setParent(pageContentView_);
  pageContentView_->layout()->addWidget(page);
  page->show();
}

QWidget* MeViewController::missingPage(const QString& featureKey) {
  auto* page = new QWidget;
  auto* label = new QLabel(platform::stringWithFormat(foundation::localized(QString::fromLatin1(kNotAvailableKey)),
                                                      foundation::localized(featureKey)),
                           page);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_SECONDARY_TEXT ";"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(32, 32, 32, 32);
  layout->addWidget(label);
  return page;
}

// The QPointer turns null if the page is destroyed elsewhere, and the next call then makes a new
// one.
QWidget* MeViewController::reminderVC() {
  if (!reminderVC_) reminderVC_ = new ReminderViewController(this);
  return reminderVC_;
}

QWidget* MeViewController::scheduleVC() {
  if (!scheduleVC_) scheduleVC_ = new ScheduleViewController(this);
  return scheduleVC_;
}

QWidget* MeViewController::summaryVC() {
  if (!summaryVC_) {
    const PageMaker maker = makerOf(summaryMaker());
    QWidget* page = maker ? maker() : nullptr;
    summaryVC_ = page ? page : missingPage(QString::fromLatin1(kSummaryKey));
    // Takes ownership of the parentless page. The explicit hide matters when the accessor is
    // called before this widget is shown: otherwise the page would appear together with it,
    // outside any layout.
    summaryVC_->setParent(this);
    summaryVC_->hide();
  }
  return summaryVC_;
}
