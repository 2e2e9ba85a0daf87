#pragma once
// The Me window's content: three tabs (reminders, scheduled messages, summary) over a page area
// that shows the chosen tab's page. It only switches tabs: the pages hold all content. Each page
// controller is made once, on first use, and kept while this controller lives, so a page keeps
// what it loaded when another tab is chosen; choosing a tab again re-adds the same page.
//
// The summary page belongs to a later subsystem and comes from a registered maker
// (setSummaryPageMaker); until one is registered the summary tab shows a text saying the summary
// is not available.
#include <QPointer>
#include <QWidget>
#include <functional>

class CursorButton;
class QLabel;

class MeViewController : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kReminderIndex = 0;
  static constexpr int kScheduleIndex = 1;
  static constexpr int kSummaryIndex = 2;

  // Makes the summary page (parentless); null answers keep the stand-in text.
  using PageMaker = std::function<QWidget*()>;
  static void setSummaryPageMaker(PageMaker maker);

  explicit MeViewController(QWidget* parent = nullptr);

  // Marks the tab and shows its page; any other index marks no tab and leaves the page area empty.
  void setMenuIndex(int index);
  int menuIndex() const { return menuIndex_; }

  // The page controllers (made on first use).
  QWidget* reminderVC();
  QWidget* scheduleVC();
  QWidget* summaryVC();

  CursorButton* reminderBtn() const { return reminderBtn_; }
  CursorButton* scheduleBtn() const { return scheduleBtn_; }
  CursorButton* summaryBtn() const { return summaryBtn_; }
  QWidget* reminderLine() const { return reminderLine_; }
  QWidget* scheduleLine() const { return scheduleLine_; }
  QWidget* summaryLine() const { return summaryLine_; }
  QWidget* pageContentView() const { return pageContentView_; }

  void onReminderBtn() { setMenuIndex(kReminderIndex); }
  void onScheduleBtn() { setMenuIndex(kScheduleIndex); }
  void onSummaryBtn() { setMenuIndex(kSummaryIndex); }

 private:
  void setupUI();
  void resetMenuButtons();
  void removePageSubviews();
  void markTab(CursorButton* button, QWidget* line);
  void showPage(QWidget* page);
  QWidget* missingPage(const QString& featureKey);

  int menuIndex_ = -1;
  QWidget* reminderView_ = nullptr;
  QWidget* scheduleView_ = nullptr;
  QWidget* summaryView_ = nullptr;
  CursorButton* reminderBtn_ = nullptr;
  CursorButton* scheduleBtn_ = nullptr;
  CursorButton* summaryBtn_ = nullptr;
  QWidget* reminderLine_ = nullptr;
  QWidget* scheduleLine_ = nullptr;
  QWidget* summaryLine_ = nullptr;
  QWidget* menuBottomLine_ = nullptr;
  QWidget* pageContentView_ = nullptr;
  QPointer<QWidget> reminderVC_;
  QPointer<QWidget> scheduleVC_;
  QPointer<QWidget> summaryVC_;
};
