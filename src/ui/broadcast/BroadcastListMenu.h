#pragma once
// The broadcast list from the chat view's header: its setting menu (edit, delete all chats,
// delete the list), the list's edit window, clearing its messages on this device and deleting
// the list on the service and then here. GUI thread only; the service and the database are
// reached off the GUI thread.

class BroadcastIMViewController;

class BroadcastListMenu {
 public:
  explicit BroadcastListMenu(BroadcastIMViewController& view);
  ~BroadcastListMenu();

  void onHeadViewSettingButton();
  // Made on first use, shown (refreshed) on every request.
  void showEditTagWindow();
  void closeEditTagWindow();

 private:
  BroadcastIMViewController& view_;
};
