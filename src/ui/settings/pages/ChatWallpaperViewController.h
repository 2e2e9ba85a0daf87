#pragma once
// The wallpaper chooser: a grid of wallpaper tiles, optionally an add tile that imports a picture
// and a "Use Default Wallpaper" row, with cancel and OK. It only keeps the choice and reports the
// buttons to its owner, which stores the choice and closes the window. GUI thread.
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <limits>

class BVStyleButton;
class ChatWallpaperCollectionViewItem;
class ChatWallpaperViewController;
#include <QFileDialog>
class QGridLayout;
class QLabel;

// The owner's side; a member left empty is not called.
struct ChatWallpaperViewControllerDelegate {
  std::function<void(ChatWallpaperViewController* chooser)> onSaveButton;
  std::function<void(ChatWallpaperViewController* chooser)> onCancelButton;
  // Set: an imported picture goes to the owner and the chooser keeps nothing.
  std::function<void(ChatWallpaperViewController* chooser, const QImage& image)> onAddFromImageSelectDone;
};

class ChatWallpaperViewController : public QWidget {
  Q_OBJECT

 public:
  static constexpr qsizetype kNotFound = std::numeric_limits<qsizetype>::max();
  static constexpr int kColumns = 4;

  explicit ChatWallpaperViewController(QWidget* parent = nullptr);
  ~ChatWallpaperViewController() override;

  ChatWallpaperViewControllerDelegate delegate;
  // Set before the chooser is shown.
  void setShowAddButton(bool show);
  void setShowResetView(bool show);
  bool showAddButton() const { return showAddButton_; }
  bool showResetView() const { return showResetView_; }

  // The owner's key: a key not in the list goes to its front (one key that is not built in at
  // most), then it is chosen. An empty key leaves the list as it is.
  void setDefaultWallpaperKey(const QString& key);
  const QString& defaultWallpaperKey() const { return defaultWallpaperKey_; }
  const QStringList& wallpaperKeys() const { return wallpaperKeys_; }
  void setSelectWallpaperKey(const QString& key);
  const QString& selectWallpaperKey() const { return selectWallpaperKey_; }
  qsizetype selectWallpaperNumber() const;

  // The tiles shown, the add tile first when there is one.
  const QList<ChatWallpaperCollectionViewItem*>& tiles() const { return tiles_; }
  void selectTile(int index);
  // The default row chooses "" (the chat follows the global wallpaper).
  void onResetCheckBtn();
  // The import panel; importFile is what it does with the chosen file.
  void onAddButton();
  void importFile(const QString& path);
  QFileDialog* filePanel() const { return filePanel_; }

  BVStyleButton* cancelButton = nullptr;
  BVStyleButton* saveButton = nullptr;
  QWidget* resetView = nullptr;
  QLabel* resetLabel = nullptr;
  QLabel* resetCheckImgView = nullptr;
  // The tick image shown by the default row.
  const QString& resetCheckImageName() const { return resetCheckImageName_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void reloadData();
  void insertKey(const QString& key);

  bool showAddButton_ = false;
  bool showResetView_ = false;
  QString defaultWallpaperKey_;
  QStringList wallpaperKeys_;
  QString selectWallpaperKey_;
  QString resetCheckImageName_;
  QList<ChatWallpaperCollectionViewItem*> tiles_;
  QWidget* grid_ = nullptr;
  QGridLayout* gridLayout_ = nullptr;
  QPointer<QFileDialog> filePanel_;
};
