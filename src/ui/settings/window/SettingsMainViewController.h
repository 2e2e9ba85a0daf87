#pragma once
// The settings window's content: the list of pages on the left (as wide as its longest title
// needs in the current language) and the chosen page on the right, one page alive at a time.
// The window opens on the page preItem names (1 about, 2 feedback, 3 shortcuts, anything else
// the account page) without choosing a list row.
// The account and privacy pages are made here; the others come from settingslater. GUI thread.
#include <QPointer>
#include <QWidget>

class SettingListViewController;

class SettingsMainViewController : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsMainViewController(QWidget* parent = nullptr);
  ~SettingsMainViewController() override;

  // Shows a page; the one shown already is kept, an index without a page empties the pane.
  void itemSelect(int pageIndex);
  void setPreItem(int preItem) { preItem_ = preItem; }
  int preItem() const { return preItem_; }

  int selectedPageIndex() const { return selectedPageIndex_; }
  QWidget* rightViewController() const { return rightViewController_; }
  SettingListViewController* settingListViewController() const { return settingListViewController_; }
  QWidget* leftContentView() const { return leftContentView_; }
  QWidget* rightContentView() const { return rightContentView_; }

  QSize sizeHint() const override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* makePage(int pageIndex);
  void layoutPage();

  QWidget* leftContentView_ = nullptr;
  QWidget* rightContentView_ = nullptr;
  SettingListViewController* settingListViewController_ = nullptr;
  QPointer<QWidget> rightViewController_;
  int selectedPageIndex_ = -1;
  int preItem_ = 0;
};
