#pragma once
// The read-info panel laid over a chat view: the title, a read tab and an unread tab with their
// counts, and the members of the selected tab with avatar, name and reaction. The chat view makes
// one panel and binds it to each message it shows it for (setupChat); the panel asks its owner to
// close through messageInfoDidPressCloseButton (close button, a click beside the card, Esc).
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/readinfo/MessageInfoModel.h"
#include "ui/readinfo/MessageInfoTableView.h"

class CursorButton;
class DNMRModelProtocol;
class MessageProtocol;

class MessageInfoViewController : public QWidget, public MessageInfoTableDataSource {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 60;
  // Interface-text keys.
  static inline const QString kTitleKey = QStringLiteral("Read info");
  static inline const QString kReadKey = QStringLiteral("msg_read");
  static inline const QString kUnreadKey = QStringLiteral("chat_room_btn_no_read");

  explicit MessageInfoViewController(QWidget* parent = nullptr);
  ~MessageInfoViewController() override;

  // Binds the panel to the message (a one-to-one or group message or an album photo) with its
  // global id, whether its chat is a group, and the room (ChatRoom or GroupInfo), and starts the
  // computation. Every binding starts on the read tab with empty lists.
  void setupChat(const std::shared_ptr<MessageProtocol>& chat, std::optional<qint64> globalId, bool isGroup,
                 const std::shared_ptr<DNMRModelProtocol>& roomInfo);

  void onReadButton();
  void onUnreadButton();
  void onCloseButton();
  void onMaskView();
  void updateButtonTitleByReadCount(int readCount, int unReadCount);
  static void updateButtonTitle(CursorButton* button, const QString& title, const QColor& color);

  // The model, made on first use.
  const MessageInfoModelPtr& model();
  int displayType() const { return displayType_; }
  const MessageInfoModel::Rows& readDataSource() const { return readDataSource_; }
  const MessageInfoModel::Rows& unreadDataSource() const { return unreadDataSource_; }
  void setReadDataSource(const MessageInfoModel::Rows& rows);
  void setUnreadDataSource(const MessageInfoModel::Rows& rows);

  QWidget* contentView() const { return contentView_; }
  QWidget* headerView() const { return headerView_; }
  QLabel* topLabel() const { return topLabel_; }
  CursorButton* closeButton() const { return closeButton_; }
  QWidget* bottomView() const { return bottomView_; }
  CursorButton* readButton() const { return readButton_; }
  CursorButton* unreadButton() const { return unreadButton_; }
  QPushButton* maskButton() const { return maskButton_; }
  MessageInfoTableView* tableView() const { return tableView_; }

  // The table's data source.
  int numberOfRowsInTableView(MessageInfoTableView& tableView) override;
  MessageInfoCellView* tableView(MessageInfoTableView& tableView, int row) override;
  int tableViewHeightOfRow(MessageInfoTableView& tableView, int row) override;

 Q_SIGNALS:
  // MessageInfoViewControllerDelegate: the owner removes the panel's view.
  void messageInfoDidPressCloseButton(MessageInfoViewController* panel);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  class FeedbackSummaryWriter;

  void setupUi();
  void layoutCard();
  void colourTabs();
  const MessageInfoModel::Rows& selectedRows() const;

  QPushButton* maskButton_;
  QWidget* contentView_;
  QWidget* headerView_;
  QLabel* topLabel_;
  CursorButton* closeButton_;
  QWidget* bottomView_;
  CursorButton* readButton_;
  CursorButton* unreadButton_;
  MessageInfoTableView* tableView_;

  MessageInfoModelPtr model_;
  // One per binding: the model's delegate, which brings that message's stored reaction summary up
  // to date (a computation of an earlier binding finds its writer gone).
  std::shared_ptr<FeedbackSummaryWriter> feedbackWriter_;
  int displayType_ = 0;
  int readCount_ = 0;
  int unReadCount_ = 0;
  MessageInfoModel::Rows readDataSource_;
  MessageInfoModel::Rows unreadDataSource_;
};
