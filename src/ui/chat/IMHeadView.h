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
class QSpacerItem;

namespace foundation {
class LayerView;
}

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
  // Interface-text key of the scheduled-messages notice's tool tip.
  static inline const QString kScheduleToolTipKey = QStringLiteral("You have set %@ schedule message.");
  // The strip's height; the owners give it this height.
  static constexpr int kHeight = 64;
  // The notice bar's height while a notice shows.
  static constexpr int kNoticeBarHeight = 16;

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

  // The strip's background, filling the header.
  foundation::LayerView* view() const { return view_; }
  QLabel* scheduleImgView() const { return scheduleImgView_; }
  QLabel* historyImgView() const { return historyImgView_; }
  QLabel* disbandTimeImgView() const { return disbandTimeImgView_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // Mouse delegate of historyBtn and scheduleButton (the pointer over a notice); reports from
  // any other button are ignored.
  void cursorButtonMouseEntered(CursorButton* button, QMouseEvent* event);
  void cursorButtonMouseExited(CursorButton* button, QMouseEvent* event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setupUi();
  void setupButtons(QBoxLayout* strip);
  void setupNotices(QBoxLayout* column);
  // Colours, fonts, images and the hidden elements, set once the children exist.
  void awakeFromNib();

  // Clicks, each reported to the delegate.
  void onAvatarLabelFakeButton();
  void onAlertIconButton();
  void onSettingButton();
  void onCallButton();
  void onPostButton();
  void onSearchButton();
  void showKanban();
  void onScheduleButton();
  void onHistoryBtn();

  void checkShowingBottomView();
  // A notice's look with the pointer over its button or not; other buttons change nothing.
  void showNoticeHover(CursorButton* button, bool hovered);
  void updatePostButtonIcon();
  void placeLeadingIcons();
  // Narrow headers close the gaps around the buttons, so that more of the name shows.
  void fitSpacingToWidth();
  // The delegate while its object lives, else null.
  IMHeadViewDelegate* liveDelegate() const;

  IMHeadViewDelegate* delegate_ = nullptr;
  QPointer<QObject> delegateObject_;
  bool haveNewPost_ = false;
  int nameLeading_ = 0;

  foundation::LayerView* view_ = nullptr;
  QBoxLayout* stripLayout_ = nullptr;
  QBoxLayout* buttonsLayout_ = nullptr;
  QSpacerItem* nameButtonsGap_ = nullptr;
  QWidget* nameRow_ = nullptr;
  QBoxLayout* nameRowLayout_ = nullptr;
  ClickableTextField* nameLabel_ = nullptr;
  QLabel* officialIconImageView_ = nullptr;
  QLabel* alertIconImageView_ = nullptr;
  QLabel* muteImageView_ = nullptr;
  QLabel* blockImageview_ = nullptr;
  BoardCursorButton* settingButton_ = nullptr;
  BoardCursorButton* callButton_ = nullptr;
  BoardCursorButton* postButton_ = nullptr;
  QWidget* postContentView_ = nullptr;
  foundation::LayerView* postButtonRedDotView_ = nullptr;
  BoardCursorButton* kanbanButton_ = nullptr;
  QWidget* kanbanContentView_ = nullptr;
  foundation::LayerView* kanbanButtonRedDotView_ = nullptr;
  BoardCursorButton* searchButton_ = nullptr;
  QWidget* bottomStackView_ = nullptr;
  QWidget* scheduleView_ = nullptr;
  QLabel* scheduleImgView_ = nullptr;
  QLabel* scheduleLabel_ = nullptr;
  BoardCursorButton* scheduleButton_ = nullptr;
  QWidget* historyView_ = nullptr;
  QLabel* historyImgView_ = nullptr;
  QLabel* historyLabel_ = nullptr;
  BoardCursorButton* historyBtn_ = nullptr;
  QWidget* disbandTimeView_ = nullptr;
  QLabel* disbandTimeImgView_ = nullptr;
  QLabel* disbandTimeLabel_ = nullptr;
  CursorButton* disbandTimeBtn_ = nullptr;
  // Never shown: removed elements live here, so that showing them later shows nothing.
  QWidget* removedHolder_ = nullptr;
};
