#pragma once
// The wallpaper page of a group: choose a picture for the group's chat background, or remove it.
// Success shows in the chat once the group is reloaded; failures arrive as the model's text.
// GUI thread only.
#include <QFileDialog>
#include <QPointer>

#include "core/groups/GroupInfo.h"
#include "ui/groupsettings/pages/AnonymousGroupSettingPage.h"

class QLabel;
class QPushButton;

class AnonymousGroupWallpaperViewController : public AnonymousGroupSettingPage {
  Q_OBJECT

 public:
  explicit AnonymousGroupWallpaperViewController(QWidget* parent = nullptr);
  ~AnonymousGroupWallpaperViewController() override;

  // Opens the file panel for one picture.
  void onTopButton();
  void onBottomButton();
  // The file chosen in the panel: a JPEG, PNG, BMP or TIFF picture (by its content) is uploaded
  // as the group's background; any other file is ignored.
  void wallpaperChosen(const QString& path);
  QFileDialog* filePanel() const { return filePanel_; }

  QLabel* topLabel = nullptr;
  QLabel* bottomLabel = nullptr;
  QPushButton* topButton = nullptr;
  QPushButton* bottomButton = nullptr;

 private:
  QPointer<QFileDialog> filePanel_;
};
