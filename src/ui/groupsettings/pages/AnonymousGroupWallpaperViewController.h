#pragma once
// The wallpaper page of a group: choose a picture for the group's chat background, or remove it.
// Success shows in the chat once the group is reloaded; failures arrive as the model's text.
// GUI thread only.
#include <QFileDialog>
#include <QPointer>
#include <memory>

#include "core/groups/GroupInfo.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class AnonymousGroupAddModel;

class QLabel;
class QPushButton;

class AnonymousGroupWallpaperViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  explicit AnonymousGroupWallpaperViewController(QWidget* parent = nullptr);
  ~AnonymousGroupWallpaperViewController() override;

  void setGroupInfo(const GroupInfoPtr& group);
  const GroupInfoPtr& groupInfo() const { return groupInfo_; }
  AnonymousGroupAddModel& model() const { return *model_; }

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
  GroupInfoPtr groupInfo_;
  std::unique_ptr<AnonymousGroupAddModel> model_;
  QPointer<QFileDialog> filePanel_;
};
