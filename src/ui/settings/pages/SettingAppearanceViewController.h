#pragma once
// The appearance page of the settings window: the account's global chat wallpaper (picked in the
// wallpaper chooser), the colour of the user's own bubbles (18 swatches, a sample pair of bubbles
// and a save bar), the message font size, and resetting every chat's wallpaper. Leaving the page
// (another page, the window closed) with a colour chosen but not saved asks whether to save it.
//
// A saved wallpaper or bubble colour is posted as "D_Reload_Chat_Appearance" so open chats apply
// it at once; the bubble colour goes to the service as the profile's "textBubbleColor" alone (the
// name and bio are never sent with it). A new font size is posted the same way, so open chats
// rebuild their rows in it; the reset posts nothing. GUI thread; database and service work runs
// off it.
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include "core/foundation/NotificationNames.h"
#include "ui/settings/pages/ChatWallpaperViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BVGradientButton;
class BVGradientView;
class IMBackgroundView;
class QLabel;
class QMenu;
class QPushButton;

class SettingAppearanceViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  static inline const QString& kReloadChatAppearanceNotification = foundation::kReloadChatAppearanceNotification;
  static constexpr int kFontSizes[] = {15, 17, 19, 23};
  static inline const QString kSaveChosenBubbleKey = QStringLiteral("Save the chosen bubble color?");

  explicit SettingAppearanceViewController(QWidget* parent = nullptr);
  ~SettingAppearanceViewController() override;

  // "Type1".."Type18" -> {"LabelColor", "ReadColor", "TextColor"}.
  const QVariantMap& receiverColorTable() const { return receiverColorTable_; }
  const QList<BVGradientButton*>& bubbleOptionButtonArray() const { return swatches_; }
  const QList<QWidget*>& bubbleOptionCircleViewArray() const { return rings_; }
  qint64 bubbleColorNumber() const { return bubbleColorNumber_; }
  int selectedFontSize() const { return selectedFontSize_; }

  // A swatch: shows its type; the save bar shows when it is not the saved one.
  void selectBubbleColorAction(int index);
  // Stores the shown type and sends it to the service.
  void saveBubbleSettings();
  // Opens the chooser on the global wallpaper (application-modal).
  void selectWallpaperAction();
  // Asks, then clears the global wallpaper and every chat's and group's own one.
  void onResetAllWallPaper();
  // The font sizes' menu, made anew for each press; onSelectFontSize applies one.
  QMenu* fontSizeMenu();
  void onSelectFonSizeButton();
  void onSelectFontSize(int size);

  // Shows the type of a name "TypeN".
  void setReceiverColor(const QString& typeName);
  void updateBGImageView();

  ChatWallpaperViewController* wallpaperViewController() const { return wallpaperViewController_; }
  CustomTittleWindowController* wallpaperWindowViewController() const { return wallpaperWindowViewController_; }

  QLabel* chatAppearanceTitleTextField = nullptr;
  QLabel* chatWallPaperTextField = nullptr;
  QLabel* chatWallpaperImageView = nullptr;
  QPushButton* chatWallpaperSelectBtn = nullptr;
  QPushButton* resetAllChatWallpaperButton = nullptr;
  QLabel* chatBubbleTitleTextField = nullptr;
  IMBackgroundView* defaultBGView = nullptr;
  QLabel* senderMessageTextField = nullptr;
  BVGradientView* receiverMessageBGView = nullptr;
  QLabel* receiverMessageTextField = nullptr;
  QLabel* receiverReadImageView = nullptr;
  QWidget* saveChangeView = nullptr;
  BVGradientButton* saveChangeBubbleBtn = nullptr;
  QLabel* fontSizeLabel = nullptr;
  QPushButton* selectFontSizeView = nullptr;

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  // Stores the colour number for the signed-in account and sends it to the service; open chats
  // are told once the service took it. Needs no page: the question on leaving outlives it.
  static void storeBubbleColor(qint64 number);
  void setupReceiverColorTable();
  void setupBubble(QWidget* parent);
  void wallpaperViewControllerHidden(bool hidden);
  QWidget* buildWallpaperSection();
  QWidget* buildBubbleSection();
  QWidget* buildFontSection();

  QVariantMap receiverColorTable_;
  QList<BVGradientButton*> swatches_;
  QList<QWidget*> rings_;
  qint64 bubbleColorNumber_ = 0;
  int selectedFontSize_ = 17;
  QPointer<CustomTittleWindowController> wallpaperWindowViewController_;
  QPointer<ChatWallpaperViewController> wallpaperViewController_;
};
