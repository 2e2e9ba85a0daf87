#pragma once
// The about page of the settings window: the logo, the version with the build in brackets,
// whether a newer version is known, and two rows that open the privacy policy and the download
// page in the default browser. A row opens its address when it becomes the chosen one, so a
// second click on the chosen row opens nothing. The version opens the download page; the tip
// does so only while a newer version is known. GUI thread.
#include <QList>
#include <QWidget>

class QLabel;
class SettingItemTableRowView;

class SettingAboutViewController : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 60;

  explicit SettingAboutViewController(QWidget* parent = nullptr);

  // The two rows: 0 the policy, 1 the download page.
  const QList<SettingItemTableRowView*>& rows() const { return rows_; }
  int selectedRow() const { return selectedRow_; }
  void selectRow(int row);
  void versionLabelClickAction();
  void versionTipLabelClickAction();

  QLabel* logoImageView = nullptr;
  QLabel* versionLabel = nullptr;
  QLabel* versionTipLabel = nullptr;

 private:
  QList<SettingItemTableRowView*> rows_;
  int selectedRow_ = -1;
};
