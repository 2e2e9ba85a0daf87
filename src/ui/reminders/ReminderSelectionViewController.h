#pragma once
// The small sheet with which the user sets a reminder on a message from a chat: "remind me" (one
// reminder after a chosen delay, or a custom time through the date picker) or "remind others"
// (the other people of the conversation, every few minutes for a chosen span). It only collects
// the choice and turns it into an interval in milliseconds and a number of reminders; the chat
// view creates the reminder and closes the sheet.
//
// The owner makes it, connects to the three signals (ReminderSelectionViewControllerDelegate),
// then sets `type`, then `selectChat`, and shows it in a window. It keeps no state across
// openings: every opening makes a new one. GUI thread.
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

class CursorButton;
class BVStyleButton;
class MessageProtocol;
class QLabel;

class ReminderSelectionViewController : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kRemindMe = 0;
  static constexpr qint64 kRemindOthers = 1;

  // The lists' values: how long others are reminded (minutes), how often (minutes), and the
  // delays of remind me (seconds). Fixed.
  static const QList<qint64>& durationValues();
  static const QList<qint64>& frequencyValues();
  static const QList<qint64>& remindMeValues();

  explicit ReminderSelectionViewController(QWidget* parent = nullptr);
  ~ReminderSelectionViewController() override;

  // Builds the controls (showing loads it too). Once only.
  void loadView();
  bool isViewLoaded() const { return loaded_; }

  // 0 remind me, 1 remind others; setting it shows that type's panel (any other: none).
  qint64 type() const { return type_; }
  void setType(qint64 type);
  // The message the reminder is for (an album photo for a photo); Done does nothing without one.
  std::shared_ptr<MessageProtocol> selectChat() const { return selectChat_; }
  void setSelectChat(const std::shared_ptr<MessageProtocol>& message) { selectChat_ = message; }

  // The chosen entry of each list; setting one renews the three selection labels.
  int durationIndex() const { return durationIndex_; }
  void setDurationIndex(int index);
  int frequencyIndex() const { return frequencyIndex_; }
  void setFrequencyIndex(int index);
  int remindMeIndex() const { return remindMeIndex_; }
  void setRemindMeIndex(int index);

  // The labels, in the in-app language, made when the view loads (remind me ends with "custom").
  QStringList durationLabels() const { return durationLabels_; }
  QStringList frequencyLabels() const { return frequencyLabels_; }
  QStringList remindMeLabels() const { return remindMeLabels_; }

  // ---- Controls (null before loading) ----
  QWidget* selectionContentView() const { return selectionContentView_; }
  QWidget* buttonView() const { return buttonView_; }
  BVStyleButton* doneBtn() const { return doneBtn_; }
  BVStyleButton* cancelBtn() const { return cancelBtn_; }
  QWidget* remindMeContentView() const { return remindMeContentView_; }
  QLabel* remindMeSelectionLabel() const { return remindMeSelectionLabel_; }
  CursorButton* remindMeSelectionBtn() const { return remindMeSelectionBtn_; }
  QWidget* remindOthersContentView() const { return remindOthersContentView_; }
  QLabel* durationLabel() const { return durationLabel_; }
  QLabel* durationSelectionLabel() const { return durationSelectionLabel_; }
  CursorButton* durationSelectionBtn() const { return durationSelectionBtn_; }
  QLabel* frequencyLabel() const { return frequencyLabel_; }
  QLabel* frequencySelectionLabel() const { return frequencySelectionLabel_; }
  CursorButton* frequencySelectionBtn() const { return frequencySelectionBtn_; }
  // The list opened last while it is open.
  QMenu* openMenu() const { return menu_; }

  // ---- Actions ----
  // A menu of that list's labels at the mouse, the current entry checked.
  void onDurationSelectionBtn();
  void onFrequencySelectionBtn();
  void onRemindMeSelectionBtn();
  // Type 1: every frequency × 60,000 ms, duration ÷ frequency times; type 0: the delay × 1,000 ms,
  // once. Nothing without a message, for another type or for a value that is not positive.
  void onDoneBtn();
  void onCancelBtn();
  // A list's item chosen: its title's place in the label list becomes the index.
  void selectDuration(const QString& title);
  void selectFrequency(const QString& title);
  void selectRemindMe(const QString& title);
  void selectCustom();

  QSize sizeHint() const override;
  void setVisible(bool visible) override;

 Q_SIGNALS:
  // ReminderSelectionViewControllerDelegate
  void selectionViewDoneClicked(qint64 duration, qint64 frequency);
  void selectionViewCancelClicked();
  void selectionViewCustomClicked();

 private:
  void setupUi();
  void viewDidLoad();
  void showPanelOfType();
  void updateSelectionLabels();
  // The menu of `labels` with `checked` marked; the items call `choose` with their title, the
  // item at `customAt` (when not -1) calls selectCustom and is never marked.
  void popUp(const QStringList& labels, int checked, void (ReminderSelectionViewController::*choose)(const QString&),
             int customAt);

  bool loaded_ = false;
  qint64 type_ = kRemindMe;
  std::shared_ptr<MessageProtocol> selectChat_;
  int durationIndex_ = 0;
  int frequencyIndex_ = 1;
  int remindMeIndex_ = 0;
  QStringList durationLabels_;
  QStringList frequencyLabels_;
  QStringList remindMeLabels_;

  QWidget* selectionContentView_ = nullptr;
  QWidget* buttonView_ = nullptr;
  BVStyleButton* doneBtn_ = nullptr;
  BVStyleButton* cancelBtn_ = nullptr;
  // The two panels belong to the sheet whichever of them is shown.
  QWidget* remindMeContentView_ = nullptr;
  QLabel* remindMeSelectionLabel_ = nullptr;
  CursorButton* remindMeSelectionBtn_ = nullptr;
  QWidget* remindOthersContentView_ = nullptr;
  QLabel* durationLabel_ = nullptr;
  QLabel* durationSelectionLabel_ = nullptr;
  CursorButton* durationSelectionBtn_ = nullptr;
  QLabel* frequencyLabel_ = nullptr;
  QLabel* frequencySelectionLabel_ = nullptr;
  CursorButton* frequencySelectionBtn_ = nullptr;
  QPointer<QMenu> menu_;
};
