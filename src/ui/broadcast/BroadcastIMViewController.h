#pragma once
// The chat view of one broadcast list (a contact tag): the user's own messages to the list, each
// sent once to every member. Shown in the main window's right-hand pane or alone in a separate
// chat window; the opener makes it, gives it the tag, sets the delegate and places it.
//
// Where the code lives:
//   BroadcastIMViewController.cpp          construction, the views, the parts, release
//   BroadcastIMViewControllerLayout.cpp    dressing of the views, the header, the wallpaper, layout
//   BroadcastIMViewControllerLife.cpp      loading and showing; the observers
//   BroadcastIMViewControllerLoad.cpp      the list's page, row order, live updates
//   BroadcastIMViewControllerScroll.cpp    scrolling, the date tip, the go-down button
//   BroadcastIMViewRows*.cpp               records into rows, kind by kind
//   BroadcastSend*.cpp                     sending and the buttons that start it
//   BroadcastInputTools*.cpp               the input's keys, suggestions, sticker window, contact
//                                          cards, the send button's drag, Esc
//   BroadcastActions*.cpp                  cell clicks, the message menu, copy, delete, resend,
//                                          save, the refresh tick
//   BroadcastListMenu*.cpp                 the header's setting menu: edit, clear, delete the list
//
// GUI thread only. Database reads and writes run off the GUI thread and report back holding the
// controller weakly. Later work goes through `BroadcastIMViewController::Later`
// (ui/broadcast/BroadcastViewLater.h).
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "core/groups/BroadcastChat.h"
#include "core/rooms/Tag.h"
#include "platform/NotificationCenter.h"
#include "ui/broadcast/BroadcastIMViewRows.h"
#include "ui/broadcast/BroadcastInputTools.h"
#include "ui/broadcast/BroadcastSource.h"
#include "ui/broadcast/BroadcastViewLater.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatComposeBar.h"
#include "ui/chat/ChatViewFrame.h"
#include "ui/chat/ChatViewLater.h"
#include "ui/chat/IMHeadView.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/CursorButton.h"

class BoardCursorButton;
class DNMRIMWebServicer;
class IMDateTipView;
class IMDragView;
class IMTextView;
class SendMsgButton;
namespace foundation {
class LayerView;
}

class BroadcastSend;
class BroadcastInputTools;
class BroadcastActions;
class BroadcastListMenu;

class BroadcastIMViewController : public BaseMessageViewController,
                                  public chatview::LaterHooks<broadcastlater::Later>,
                                  public BroadcastRowContext,
                                  public IMHeadViewDelegate,
                                  public chatframe::FrameMembers,
                                  public BroadcastComposeState {
  Q_OBJECT

 public:
  explicit BroadcastIMViewController(QWidget* parent = nullptr);
  ~BroadcastIMViewController() override;
  // The broadcast kind's decisions for the shared parts of the view.
  ConversationSource* source() override { return &source_; }
  // The compose bar every chat view shares (ui/chat/ChatComposeBar.h).
  ChatComposeBar* composeBar() override { return &composeBar_; }

  // ---- List, identity and state ----
  // The broadcast list shown; set by the opener before the view loads.
  TagPtr roomInfo_;
  // Set by the main window when the view lives in a window of its own.
  bool seperatedInWindow = false;
  // The display rows in display order; the table's data source.
  QList<IMMessageUIModelPtr> messages;
  // The row brought into view each time the view is shown is the base's automaticallyScrollsToRow.
  // The account's web servicer, fetched on first use and kept; null while the account has none.
  std::shared_ptr<DNMRIMWebServicer> IMWebServicer();

  // ---- Views ----
  IMDragView* dragView = nullptr;
  // Catches clicks outside the open sticker picker; hidden while none is open.
  QWidget* stickerBackView = nullptr;
  void customUI();
  void updateHeadView();
  void layoutViews();

  // ---- Life cycle ----
  void viewDidLoad() override;
  void viewWillAppear() override;
  void viewDidAppear() override;
  QTimer* refreshTimerForTesting() const { return refreshTimer_; }

  // ---- Loading, order and live updates ----
  static constexpr int kPageSize = 15;
  // (Re)builds the rows from the store: the newest page and the user's unfinished messages, read
  // off the GUI thread; the newest read's answer is applied and the table reloads.
  void loadData();
  bool loadPending() const { return appliedGeneration_ != loadGeneration_; }
  // The rows of the records (in the order given), each put at its sorted place.
  QList<IMMessageUIModelPtr> chatModelsToIMMessageUIModel(const QList<BroadcastChatPtr>& records);
  // One new record's row put at its sorted place without reloading the table; its index, or -1
  // (logged) when the record makes no row.
  int addDataSourceByNewChat(const BroadcastChatPtr& record);
  // "NOTIFICATION_MESSAGE_UPDATED_MUTLI" of this list: rows take their new records in place; a
  // row whose sending state changed moves to its sorted place.
  void messagesUpdatedMulti(const platform::Notification& notification) override;

  // ---- Scrolling, date tip, go-down button ----
  // (The date tip, what a move of the table does and the go-down button are the base's.)
  // The end shows within a pixel; going there reloads the table first.
  void tableViewScrollToBottom() override;
  bool currentIsbottom() override;
  using BaseMessageViewController::checkIsBottomAndScrollToBottom;
  void updateGoDownButtonPosition() override;

  // ---- BroadcastRowContext ----
  BaseMessageViewController& baseView() override { return *this; }
  QString accountName() const override { return senderId; }
  IMMessageItemDelegate* itemDelegate() override { return this; }
  IMMessageTextItemDelegate* textItemDelegate() override { return this; }
  BroadcastIMViewRows& rowBuilder() { return rowBuilder_; }
  // The row context's reload is the chat base's.
  void reloadMessageTable() override { BaseMessageViewController::reloadMessageTable(); }

  // ---- Message table (the chat base's) ----
  QObject* headViewDelegateObject() override { return this; }

  // ---- The parts, each made on first use ----
  BroadcastSend& sending();
  BroadcastInputTools& inputTools();
  BroadcastActions& actions();
  BroadcastListMenu& listMenu();

  // ---- Cell, item and header reports, handed to the parts ----
  void tableViewDidClickImageByCell(IMTableCellView* cell) override;
  void onHeadViewSettingButton() override;
  void onHeadViewAvatarImgOrLabel() override;
  bool checkShouldCloseChatRoomByESC() override;
  void closeAllSubWindow() override;
  void onGlobalDragStart() override;
  void onGlobalDragEnd() override;

  // ---- What the view asks of the account's web servicer; tests record the calls ----
  struct SendCalls {
    // Hands a stored record and its list to the web servicer, which sends it by its kind.
    std::function<void(const BroadcastChatPtr& record, const TagPtr& tag)> sendMessageWithChat;
  };
  static void setSendCallsForTesting(SendCalls calls);
  static SendCalls sendCalls();

 private:
  BroadcastSource source_{*this};
  ChatComposeBar composeBar_{*this, *this};
  struct PageRecords {
    QList<BroadcastChatPtr> page;
    QList<BroadcastChatPtr> unfinished;
  };
  void applyPage(PageRecords& records);
  void buildLayoutViews();
  friend class BroadcastSource;

  BroadcastIMViewRows rowBuilder_;
  std::shared_ptr<DNMRIMWebServicer> webServicer_;
  quint64 loadGeneration_ = 0;
  quint64 appliedGeneration_ = 0;
  bool boundsObserved_ = false;

  std::shared_ptr<BroadcastSend> sending_;
  std::shared_ptr<BroadcastInputTools> inputTools_;
  std::shared_ptr<BroadcastActions> actions_;
  std::shared_ptr<BroadcastListMenu> listMenu_;
};
