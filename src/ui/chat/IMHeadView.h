#pragma once
// The header strip at the top of every chat view (one-to-one, group, broadcast): the chat's name
// with status icons before and after it, a row of icon buttons (settings menu, call, posts, kanban,
// search) and under them a thin bar of up to three notices (scheduled messages, how long history
// stays, when a temporary group disbands). It holds no chat data: the owning chat view fills in
// the texts, shows or hides the elements and receives every click through IMHeadViewDelegate.
// GUI thread only.
#include <QPointer>
#include <QWidget>

class BoardCursorButton;
class ClickableTextField;
class CursorButton;
class QBoxLayout;
class QLabel;
class QMouseEvent;

// Every operation is optional: a delegate answers the ones it needs. None takes an argument; no
// control of the header sends onHeadViewVideoCallButton (the chat views use it themselves).
class IMHeadViewDelegate {
 public:
  virtual ~IMHeadViewDelegate() = default;
  virtual void onHeadViewAvatarImgOrLabel() {}
  virtual void onHeadViewSettingButton() {}
  virtual void onHeadViewCallButton() {}
  virtual void onHeadViewVideoCallButton() {}
  virtual void onHeadViewPostButton() {}
  virtual void onHeadViewKanbanButton() {}
  virtual void onHeadViewSearchButton() {}
  virtual void onHeadViewScheduleButton() {}
  virtual void onHeadViewDeleteTimeButton() {}
  virtual void onHeadViewAlertIcon() {}
  // The object whose lifetime bounds the delegate (the chat view); a gone object gets nothing.
  virtual QObject* headViewDelegateObject() = 0;
};

class IMHeadView : public QWidget {
  Q_OBJECT

 public:
  explicit IMHeadView(QWidget* parent = nullptr);
  ~IMHeadView() override;

  void setDelegate(IMHeadViewDelegate* delegate);
  IMHeadViewDelegate* delegate() const;

  // The elements the owner shows, hides or fills directly (never null).
  ClickableTextField* nameLabel() const;
  QLabel* officialIconImageView() const;
  QLabel* alertIconImageView() const;
  QLabel* muteImageView() const;
  QLabel* blockImageview() const;
  BoardCursorButton* settingButton() const;
  BoardCursorButton* callButton() const;
  BoardCursorButton* postButton() const;
  QWidget* postContentView() const;
  QWidget* postButtonRedDotView() const;
  BoardCursorButton* kanbanButton() const;
  QWidget* kanbanContentView() const;
  QWidget* kanbanButtonRedDotView() const;
  BoardCursorButton* searchButton() const;
  QWidget* bottomStackView() const;
  QWidget* scheduleView() const;
  QLabel* scheduleLabel() const;
  BoardCursorButton* scheduleButton() const;
  QWidget* historyView() const;
  QLabel* historyLabel() const;
  BoardCursorButton* historyBtn() const;
  QWidget* disbandTimeView() const;
  QLabel* disbandTimeLabel() const;
  CursorButton* disbandTimeBtn() const;

  // The owner removes an element for good (a bot has no call button): it is hidden and stays
  // hidden whatever the owner shows later.
  void removeElement(QWidget* element);

  // Space in front of the name, left for the official or alert icon (points).
  void setNameLabeLeadingConstraints(int leading);
  int nameLabeLeadingConstraints() const;

  // Notices: each shows or hides one, then the notice bar's height follows.
  void showScheduleListGroupView(bool show);
  void showHistoryView(bool show);
  void showDisbandTimeView(bool show);
  // 16 while at least one notice shows, 0 otherwise.
  int bottomStackViewHeight() const;
  void setScheduleMessageCount(int count);
  void setupHistoryString(const QString& text);
  void setupHistoryViewToolTip(const QString& text);
  void setupDisbandTimeViewString(const QString& text);
  void setupDisbandTimeViewToolTip(const QString& text);

  // Red dots of the post and kanban buttons.
  bool haveNewPost() const;
  void setHaveNewPost(bool haveNewPost);
  void showKanbanRedDot(bool show);
};
