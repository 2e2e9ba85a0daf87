#pragma once
// The settings window of one conversation: a list of entries on the left (as wide as the longest
// entry needs in the current language) and the chosen entry's page on the right. A chat, a group
// and an anonymous group each have their own entries; a group's managers see the management
// entry as well. Every page is made anew for the conversation shown. The entries and the role
// test are taken when the conversation is set.
//
// GUI thread only.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/groupsettings/ChatroomSettingRoom.h"

class QVBoxLayout;
class SettingItemTableRowView;

// One entry of the list: its shown title and the page number it opens.
struct GroupSettingItem {
  QString title;
  qint32 item = 0;
  static GroupSettingItem createItem(const QString& title, qint32 item) { return {title, item}; }
};

class AnonymousGroupMainSettingViewController : public QWidget {
  Q_OBJECT

 public:
  explicit AnonymousGroupMainSettingViewController(QWidget* parent = nullptr);
  ~AnonymousGroupMainSettingViewController() override;

  // Rebuilds the entries and shows page currentIndex again for the new conversation.
  void setRoomInfo(const ChatroomSettingRoom& room);
  const ChatroomSettingRoom& roomInfo() const { return roomInfo_; }
  bool isAnonymous() const { return roomInfo_.kind() == ChatroomSettingRoom::Kind::AnonymousGroup; }

  // The page the opener asks for (0: none); never reset.
  void setPreIndex(qint32 index) { preIndex_ = index; }
  qint32 preIndex() const { return preIndex_; }
  // With a page asked for, shows it.
  void checkPreIndex();
  // Shows that page unless it is the one shown.
  void setCurrentIndex(qint32 index);
  qint32 currentIndex() const { return currentIndex_; }

  void createDefaultItems();
  const QList<GroupSettingItem>& items() const { return items_; }
  void changeViewType(qint32 page);
  // The page shown in the pane (null when none).
  QWidget* tempController() const { return tempController_; }
  QWidget* rightContentView() const { return rightContentView_; }

  // The list: the entry views in order; a click on one.
  QList<SettingItemTableRowView*> rowViews() const;
  void tableViewSelectionDidChange(int row);
  void reloadList();

  QSize sizeHint() const override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void changeAnonymousViewType(qint32 page);
  void changeGroupViewType(qint32 page);
  void changeChatViewType(qint32 page);
  // The pages more than one kind of room shows.
  void showProfilePage(qint32 mode, const char* what);
  void showTagsPage();
  void showChatroomSettingsPage();
  void showManagementPage(bool isTempGroup);
  void showSubGroupsPage();
  void addNewVCToRight(QWidget* controller);
  // A page built elsewhere: the pane shows what the maker made, or nothing.
  void addLaterPage(QWidget* page, const char* what);

  ChatroomSettingRoom roomInfo_;
  QList<GroupSettingItem> items_;
  qint32 currentIndex_ = 0;
  qint32 preIndex_ = 0;
  QPointer<QWidget> tempController_;
  QWidget* tableView_ = nullptr;
  QVBoxLayout* listLayout_ = nullptr;
  QWidget* centerLineView_ = nullptr;
  QWidget* rightContentView_ = nullptr;
  QVBoxLayout* paneLayout_ = nullptr;
};
