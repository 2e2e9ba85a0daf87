#pragma once
// The vertical tab bar at the left edge of the main window: two tabs (chats 0, contacts 1) that
// switch the list pane, and five action buttons (Kanban, Moment, Keep, Me, Settings) that open
// feature windows. Every entry has an icon, a tool-tip and a badge: a number on the chats tab, a
// red dot on the others. The bar reports taps through its signals (the delegate,
// CustomTabbarViewDelegate) and follows "D_CHANGE_TABBAR_INDEX" ({"index": number}), which other
// parts of the program post to switch the tab.
//
// The constructor builds the entries; awakeFromNib() configures them (icons, tool-tips, badges,
// the Moment and Kanban entries) and starts following the notification, and the view that
// places the bar calls it right after making it. Main thread only; the notification is handled
// on the main queue.
#include <QJsonValue>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "platform/NotificationCenter.h"

class CursorButton;
class FeatureControl;
namespace foundation {
class ImageView;
}
class QAbstractButton;
class QLabel;

class CustomTabbarView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 72;
  static constexpr int kEntryHeight = 60;

  explicit CustomTabbarView(QWidget* parent = nullptr);
  ~CustomTabbarView() override;

  // Configures the entries with the running edition's switches.
  void awakeFromNib();
  // The same with the given switches (tests choose an edition).
  void awakeFromNib(const FeatureControl& features);

  // 0 chats, 1 contacts; any other value leaves both tabs unselected.
  int selectIndex() const { return selectIndex_; }
  void setSelectIndex(int index) { selectIndex_ = index; }

  // Target action of the seven buttons: an action button calls its delegate operation; a tab
  // selects its tag and tells the delegate, also when it is selected already.
  void buttonAction(QAbstractButton* sender);
  // "D_CHANGE_TABBAR_INDEX": a number under "index" other than the selected one selects it.
  void changeIndex(const QVariantMap& userInfo);
  // The two tab icons from selectIndex.
  void updateButtonImage();
  // Index 0: the number badge shows the text (hidden when it is empty). Index 1 (contacts) and 2
  // (Kanban): the dot shows exactly when the text is not empty. Other indexes: nothing.
  void setBadgeString(const QString& text, int tabIndex);
  void setSettingBadgeShow(bool show);
  // Collapse the Kanban or Moment entry; nothing shows it again.
  void hideKanban();
  void hideMoment();

  // Whether the Moment entry is shown: always with the edition's showMomment switch; otherwise
  // only for a non-empty block list (remote setting "feature_moment_country_blocklist") none of
  // whose texts equals the account's country (exactly). Values that are not texts are skipped.
  static bool showMomment(bool featureShowMomment, const QJsonValue& blocklist, const QString& country);
  // The same from the cached remote settings and the signed-in account's country (the keychain:
  // never on the main thread).
  static bool showMomment(bool featureShowMomment);
  // True once the Moment question of awakeFromNib has been answered and applied.
  bool momentResolved() const { return momentResolved_; }

  CursorButton* fullChatButton() const { return fullChatButton_; }
  CursorButton* fullContactButton() const { return fullContactButton_; }
  CursorButton* fullKanbanButton() const { return fullKanbanButton_; }
  CursorButton* fullMomentButton() const { return fullMomentButton_; }
  CursorButton* fullSafeBoxButton() const { return fullSafeBoxButton_; }
  CursorButton* fullMeButton() const { return fullMeButton_; }
  CursorButton* fullSettingButton() const { return fullSettingButton_; }
  foundation::ImageView* chatIconImgView() const { return chatIconImgView_; }
  foundation::ImageView* contactIconImgView() const { return contactIconImgView_; }
  QLabel* chatBadgeLabel() const { return chatBadgeLabel_; }
  QWidget* contactBadgeView() const { return contactBadgeView_; }
  QWidget* kanbanBadgeView() const { return kanbanBadgeView_; }
  QWidget* momentBadgeView() const { return momentBadgeView_; }
  QWidget* safeBoxBadgeView() const { return safeBoxBadgeView_; }
  QWidget* meBadgeView() const { return meBadgeView_; }
  QWidget* settingBadgeView() const { return settingBadgeView_; }
  // The whole entry of the Kanban and of the Moment button (collapsed: hidden).
  QWidget* kanbanEntry() const { return kanbanEntry_; }
  QWidget* momentEntry() const { return momentEntry_; }
  // The image names the two tabs show now.
  QString chatIconName() const { return chatIconName_; }
  QString contactIconName() const { return contactIconName_; }

 Q_SIGNALS:
  // CustomTabbarViewDelegate.
  void tabbarButtonDidSelectIndex(int index);
  void tabbarButtonDidTapKanBan();
  void tabbarButtonDidTapMoment();
  void tabbarButtonDidTapSafeBox();
  void tabbarButtonDidTapMe();
  void tabbarButtonDidTapSetting();

 private:
  void setupUi();
  QWidget* makeEntry(CursorButton*& button, foundation::ImageView*& icon, QWidget*& badge, bool numberBadge);
  void configureButton(CursorButton* button, const QString& toolTipKey);
  void resolveMoment(bool featureShowMomment);

  int selectIndex_ = 0;
  bool configured_ = false;
  bool momentResolved_ = false;
  platform::NotificationCenter::ObserverToken changeIndexObserver_ = 0;
  QString chatIconName_;
  QString contactIconName_;

  CursorButton* fullChatButton_ = nullptr;
  CursorButton* fullContactButton_ = nullptr;
  CursorButton* fullKanbanButton_ = nullptr;
  CursorButton* fullMomentButton_ = nullptr;
  CursorButton* fullSafeBoxButton_ = nullptr;
  CursorButton* fullMeButton_ = nullptr;
  CursorButton* fullSettingButton_ = nullptr;
  foundation::ImageView* chatIconImgView_ = nullptr;
  foundation::ImageView* contactIconImgView_ = nullptr;
  foundation::ImageView* kanbanIconImgView_ = nullptr;
  foundation::ImageView* momentIconImgView_ = nullptr;
  foundation::ImageView* safeboxIconImgView_ = nullptr;
  foundation::ImageView* meIconImgView_ = nullptr;
  foundation::ImageView* settingIconImgView_ = nullptr;
  QLabel* chatBadgeLabel_ = nullptr;
  QWidget* contactBadgeView_ = nullptr;
  QWidget* kanbanBadgeView_ = nullptr;
  QWidget* momentBadgeView_ = nullptr;
  QWidget* safeBoxBadgeView_ = nullptr;
  QWidget* meBadgeView_ = nullptr;
  QWidget* settingBadgeView_ = nullptr;
  QWidget* kanbanEntry_ = nullptr;
  QWidget* momentEntry_ = nullptr;
};
