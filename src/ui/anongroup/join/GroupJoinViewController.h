#pragma once
// The window through which the user joins a group, a sub-group or an anonymous group that a code,
// a link, a search or the sub-group list pointed to. The group pane shows what is known of the
// group and one button that joins it or opens its chat; for an anonymous group the join pane asks
// first for the nickname (and an optional photo) the user will go by in it.
//
// GUI thread. Requests and database work run off it; their replies come back holding the window
// weakly. Files: GroupJoinViewController.cpp (panes and filling them), GroupJoinActions.cpp (the
// buttons and the joins).
#include <QImage>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "core/anongroup/AnonymousGroupAddModel.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BVStyleButton;
class GroupInfo;
class NameAvatarView;
class QLabel;
class QLineEdit;
class QPushButton;

class GroupJoinViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  static constexpr int kNicknameLimit = 30;

  explicit GroupJoinViewController(QWidget* parent = nullptr);
  ~GroupJoinViewController() override;

  // What the opener knows, set before reloadUI(): the local record, or the code information
  // ("type", "creator", "title", "photoKey", "introduction", "classification"), and the join token.
  std::shared_ptr<GroupInfo> groupInfo;
  QVariantMap groupDataDict;
  QString qrCodeToken;

  // Fills the group pane from the record, else the code information; nothing when neither is set.
  void reloadUI();

  void onAddButton();
  void onBackButton();
  void onConfirmButton();
  void onPhotoClearButton();
  void doQRcodeJoinGroup();
  // Stores the joined group (updating a record that exists), then has it reloaded.
  void createGroupBy(qint64 groupId, const QString& photoKey, const QString& title);
  void resetJoinContentView();
  void goSelectImage();
  void openCropImageWindow(const QImage& image);
  void uploadImageSuccess(const QImage& image);
  void inputViewTextChange(const QString& text);
  void closeSelf();

  bool isAnonymousGroup() const { return isAnonymousGroup_; }
  QByteArray compressData() const { return compressData_; }
  AnonymousGroupAddModel* model() const { return model_; }
  // Picks the picture file for the photo; the file panel unless a test replaces it.
  std::function<QString()> chooseImageFile;

  QWidget* groupInfoContentView = nullptr;
  QLabel* groupImageView = nullptr;
  NameAvatarView* groupNameAvatarContentView = nullptr;
  QLabel* anonymousIconImageView = nullptr;
  QLabel* groupNameLabel = nullptr;
  QLabel* groupIntroductionTextView = nullptr;
  BVStyleButton* addButton = nullptr;
  QWidget* joinContentView = nullptr;
  QPushButton* backButton = nullptr;
  QLabel* imageView = nullptr;
  NameAvatarView* nameAvatarContentView = nullptr;
  QPushButton* photoClearButton = nullptr;
  QLineEdit* inputView = nullptr;
  QLabel* inputCountLabel = nullptr;
  BVStyleButton* confirmButton = nullptr;

 private:
  void customUI();
  QWidget* makeGroupPane();
  QWidget* makeJoinPane();
  void setActionTitle(const QString& key);
  void showGroupImage(const QImage& image);
  void showJoinImage(const QImage& image);
  // The text of a join request's transport failure or refusal.
  static QString joinFailureText(const std::optional<platform::Error>& error, qint64 status);
  void finishCodeJoin(qint64 groupId, const QString& photoKey, const QString& title);

  QPointer<AnonymousGroupAddModel> model_;
  bool isAnonymousGroup_ = false;
  QByteArray compressData_;
};
