#pragma once
// The message cell: frames one message row of a one-to-one, group or broadcast chat with the date
// separator, avatar, sender name, time, send status and read marks, and hosts the painted
// content of the row's bubble item. It is a plain object, not a widget: the message list
// (IMTableView) keeps cells only for the rows on screen, reuses them per kind through their reuse
// identifier, gives each its size, paints it and hands it the mouse and key events that land in
// it. The cell reports every click to its chat view through IMTableCellViewDelegate.
//
// The sub-views of the system's cell (labels, images, buttons, overlays) are painted parts of
// the cell with the same rules: shown or hidden, texts, colours and the layout constants the
// binding sets.
//
// Everything runs on the GUI thread, except the two transfer-progress observers, which only
// compare their key on the posting thread and hand the update to the GUI thread.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/NotificationCenter.h"
#include "ui/cells/CellStatusLine.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/IMTableCellImageView.h"
#include "ui/cells/IMTableCellTextView.h"
#include "ui/cells/IMTableCellViewParts.h"
#include "ui/cells/LinkRule.h"
#include "ui/cells/MessageItemView.h"

class ChatRoom;
class GroupInfo;
class GroupRead;
class IMTableCellView;
class QKeyEvent;
class QPainter;
class QTimer;
class QWidget;
class IMMessageItem;
class IMTableCellFeedbackView;
class MessageProtocol;

// The room of the chat a row belongs to, as the chat view holds it: a one-to-one (or broadcast
// list) room, or a group.
struct CellRoomInfo {
  std::shared_ptr<ChatRoom> chatRoom;
  std::shared_ptr<GroupInfo> groupInfo;
};

// The list that shows a cell.
class IMTableCellHost {
 public:
  virtual ~IMTableCellHost() = default;
  // Repaint the cell's row (contents changed, size unchanged).
  virtual void cellNeedsDisplay(IMTableCellView* cell) = 0;
  // The cell shows something that moves: give it frames (advanceFrame) while it is on screen and
  // answers needsFrames().
  virtual void cellNeedsFrames(IMTableCellView* cell) = 0;
  // The cell (its text) takes the keyboard focus of the list: key presses and copy go to it.
  virtual void cellBecameFirstResponder(IMTableCellView* cell) = 0;
  // The widget the cell is painted in (menus, tool tips, the window).
  virtual QWidget* cellHostWidget() = 0;
};

// What the cell asks of and reports to its chat view. Every operation is optional: the defaults
// are what a chat view that does not answer it gives (nothing happens; no value).
class IMTableCellViewDelegate {
 public:
  virtual ~IMTableCellViewDelegate() = default;

  virtual void doubleClickEntireCellView(IMTableCellView*) {}
  virtual void tableViewDidClickCustomViewByCell(IMTableCellView*) {}
  virtual void tableViewDidDoubleClickCustomViewByCell(IMTableCellView*) {}
  virtual void tableViewDidRightClickCustomViewByCell(IMTableCellView*) {}
  virtual void tableViewDidClickImageByCell(IMTableCellView*) {}
  virtual void tableViewDidDoubleClickImageByCell(IMTableCellView*) {}
  virtual void tableViewDidRightClickImageByCell(IMTableCellView*) {}
  virtual void tableViewDidRightClickTextViewByCell(IMTableCellView*, const QString& /*selected*/) {}
  virtual void tableViewDidClickAvatarImageByCell(IMTableCellView*) {}
  virtual void tableViewDidClickNameLabelByCell(IMTableCellView*) {}
  virtual void tableViewDidClickFeedbackInfoView(IMTableCellView*) {}
  // May the reaction button show while the pointer is over the cell; nullopt: not answered.
  virtual std::optional<bool> needShowTableViewDidClickFeedbackButtonByCell(IMTableCellView*) { return std::nullopt; }
  virtual void tableViewDidClickFeedbackButtonByCell(IMTableCellView*) {}
  virtual void tableViewDidClickQuickUnsendButtonByCell(IMTableCellView*) {}
  virtual void tableViewDidClickSelectButton(IMTableCellView*) {}
  // The photo key of a member's avatar; nullopt: not answered, or no key.
  virtual std::optional<QString> getPhotoKey(const QString& /*accountName*/, IMTableCellView*) { return std::nullopt; }
  // The user's own sender id in this chat; nullopt: not answered.
  virtual std::optional<QString> getIMVCSenderIdByCell(IMTableCellView*) { return std::nullopt; }
  // The chat's group read table; null: none.
  virtual std::shared_ptr<GroupRead> getGroupReadByCell(IMTableCellView*) { return nullptr; }
  // The row's reaction summary as a dictionary ({"feedback_type", "feedback_value"}); nullopt:
  // not answered, or none.
  virtual std::optional<QVariantMap> tableViewGetFeedbackInfoByRow(int /*row*/) { return std::nullopt; }
  // The reaction bar's tool tip for the row; a null text: not answered.
  virtual QString tableViewGetFeedbackInfoTooltip(int /*row*/) { return {}; }
  // The chat's room record (declared for the chat views; no cell asks).
  virtual CellRoomInfo getRoomInfoByCell(IMTableCellView*) { return {}; }
  virtual void tableViewDidClickBottomLabelByCell(IMTableCellView*, qint64 /*index*/) {}

  // The object whose lifetime bounds the delegate (the chat view).
  virtual QObject* delegateObject() = 0;
};

namespace cells {
// A layout constant the binding sets; `active` for the constraints that are switched on and off.
struct CellConstraint {
  double constant = 0;
  bool active = true;
};
// The part of the cell under a point, front to back.
enum class CellPart {
  None,
  SelectButton,
  QuickUnsendButton,
  FeedbackButton,
  AvatarFakeButton,
  NameLabelFakeButton,
  FeedbackViewFakeButton,
  FileFakeButton,
  CustomView,
  ThumbImage,
  FileCellBubble,
  TextView,
  Cell,
};
}  // namespace cells

class IMTableCellView : public QObject,
                        public IMTableCellImageViewDelegate,
                        public IMTableCellCutomViewDelegate,
                        public IMTableCellTextViewDelegate {
  Q_OBJECT

 public:
  // The picture of a photo key, the seam the chat list uses too: answers at once with a picture
  // in memory, else a null image, and may then call `arrived` once, later, on the GUI thread.
  // Unset (the default): rows show initials and fixed pictures only.
  using AvatarArrived = std::function<void(const QImage& image)>;
  using AvatarImageProvider = std::function<QImage(const QString& photoKey, AvatarArrived arrived)>;
  static void setAvatarImageProvider(AvatarImageProvider provider);

  IMTableCellView();
  ~IMTableCellView() override;

  // The kind's class name: the list's pool key and the kind's identity.
  virtual QString cellReuseIdentifier() const = 0;
  // YES in the four outgoing kinds.
  virtual bool isOutgoingCellView() const { return false; }
  // The one-time set-up after creation: configures the parts the kind holds and adds the shared
  // ones (click targets, reaction bar and button, quick unsend, edit label, overlay, select layer).
  virtual void awakeFromNib();
  // Makes the cell blank for its next row.
  virtual void prepareForReuse();

  // The list that shows the cell; set by the list when it makes the cell.
  void setHost(IMTableCellHost* host) { host_ = host; }
  IMTableCellHost* host() const { return host_; }
  // The row's width and height (points), set by the list before the cell is painted.
  virtual void setFrameSize(const QSizeF& size);
  QSizeF frameSize() const { return frameSize_; }

  // Paints the whole row in the cell's coordinates (origin top-left, size frameSize()).
  virtual void paint(QPainter& painter) const;
  // A mouse event in the cell's coordinates.
  virtual void mouseEvent(const CellMouseEvent& event);
  // A key press while the cell holds the list's keyboard focus; true when taken.
  virtual bool keyPress(QKeyEvent* /*event*/) { return false; }
  virtual Qt::CursorShape cursorAt(const QPointF& pos) const;
  // The reaction bar's tool tip over the bar; empty elsewhere.
  virtual QString toolTipAt(const QPointF& pos) const;
  // The text selected in the row; empty when nothing is.
  virtual QString selectedText() const;
  virtual void clearSelection();
  // True while something in the row moves; the list then calls advanceFrame on each tick.
  virtual bool needsFrames() const;
  virtual void advanceFrame(qint64 monotonicMs);
  // The part under a point (cell coordinates), in the order the events go to them.
  cells::CellPart hitTest(const QPointF& pos) const;

  // Asks the list to repaint the row.
  void setNeedsDisplay();

  void setDelegate(IMTableCellViewDelegate* delegate);
  // The chat view, while it exists; null otherwise.
  IMTableCellViewDelegate* delegate() const;

  // --- Binding (IMTableCellViewBinding.cpp) ---
  void setData(const IMMessageUIModelPtr& model, qint64 row, const CellRoomInfo& roomInfo);
  void setupTopLabel(const IMMessageUIModel& model, qint64 row);
  void reloadMediaView(const IMMessageUIModel& model);
  // The row's record is a "left" conference-call message (conferenceattendance::isLeave).
  bool messageIsConferenceCallAttendanceLeave(const IMMessageUIModel& model) const;
  void setupDateLabeUI(const IMMessageUIModel& model);
  void setupAvatarImageAndSenderLabel(const IMMessageUIModel& model, const CellRoomInfo& roomInfo);
  // Recomputes the status line of the bound row; repaints only when it changed.
  void handleRefreshTrigger();

  // --- Highlight flash, progress, transfers (IMTableCellViewEffects.cpp) ---
  void showHilgihtAnimatedWithCompletion(std::function<void(bool)> completion);
  void cancelHilgihtAnimated();
  void showProgressIndicator();
  void hideProgressIndicator();
  void setIsDownloading(bool value);
  bool isDownloading() const { return isDownloading_; }
  // Raises the ring to the fraction (0 to 1) on the GUI thread, later; never lowers it.
  void updateProgressViewProgress(double progress);
  void setDownloadProgressFromNotification(const platform::Notification& notification);
  void setUploadProgressFromNotification(const platform::Notification& notification);
  // The overlay's opacity as painted now (0 when no flash runs).
  double highlightOpacity() const { return overlayPresentationOpacity_; }

  // --- Selection, reaction host and edit mark (IMTableCellViewSelection.cpp) ---
  // Called by the chat views after binding. The check box shows "button_control_checkbox_on" or
  // "..._off" while the row can be selected (hidden otherwise); the layer shows with `show`, and
  // an incoming kind moves its avatar right (leading 52, else 20) to make room for it.
  void showSelectMode(bool show, bool selected, bool canSelect);
  // The numbered box: a selected row with an index of 0 or more shows
  // "button_control_number<index>_on"; every other selectable row the empty box.
  void showSelectCountMode(bool show, bool selected, bool canSelect, qint64 selectIndex);
  // Small: the layer covers only the check box column (outgoing: all but the right 330 points;
  // incoming: the left 52), for rows whose content handles its own selection.
  void enableSmallSelectView(bool small);
  // The reaction bar of the row from the delegate's summary: shown with its counts when the
  // summary is of type 1 and has a value, hidden otherwise.
  void reloadFeedbackInfoWithRow(int row);
  // The "%@ edited" line under an edited text row (under the reaction bar when it shows).
  void setupEditLabel(const IMMessageUIModel& model);
  // The summary's "feedback_value" as counts by type: a dictionary unchanged, the text "a,b[,c]"
  // as {"1": a, "2": b, "3": c or 0}; empty for anything else.
  static QVariantMap feedbackCountsFromValue(const QVariant& value);

  // --- Hover and presses ---
  void mouseEntered();
  void mouseExited();
  void mouseDown(const CellMouseEvent& event);

  // --- Click forwarders (the sub-views' delegate side) ---
  void userClickCustomView() override;
  void userDoubleClickCustomView() override;
  void userRightClickCustomView() override;
  void userClickImage() override;
  void userDoubleClickImage() override;
  void userRightClickImage() override;
  bool userRightClickTextViewWithSelectString(const QString& selected) override;
  // Actions of the buttons and click targets.
  void onAvatarFakeButton();
  void onNameLabelFakeButton();
  void onFeedbackViewFakeButton();
  void onFeedbackButton();
  void onFileFakeButton();
  void onSelectButton();
  void onQuickUnsendButton();
  // The quick-unsend button's mouse reports.
  void quickUnsendMouseEntered();
  void quickUnsendMouseExited();
  void quickUnsendMouseDown();
  void quickUnsendMouseUp(const QPointF& cellPos);

  // What the progress observers share with the cell (they may run on other threads).
  struct ProgressShared;

  // --- State ---
  const IMMessageUIModelPtr& model() const { return model_; }
  QString key;           // avatar request in flight
  QString gifReloadKey;  // the GIF the picture should show
  QString fileKey() const;
  void setFileKey(const QString& value);
  bool doAnimated() const { return doAnimated_; }
  bool quickButtonPressing() const { return quickButtonPressing_; }
  QColor textColor;  // never set by the cell
  // The row's text colour for the file labels and the text label; the cell does not keep it.
  void setTextColor(const QColor& color);
  // The size text of MiscUtil::fileLenghtToSizeString ("42 bytes", "1.50 KB").
  static QString getfileSizeString(qint64 bytes);
  // The links found in the text view's current text (kinds 5, 101, 103).
  QList<links::LinkMatch> matches;
  const cells::StatusLine& statusLine() const { return statusLine_; }
  // True while the cell observes the refresh tick.
  bool observesRefreshTick() const { return refreshToken_ != 0; }

  // --- Parts the kind's layout provides (absent: the kind has none) ---
  std::optional<cells::CellLabel> topLabel, nameLabel, textLabel, messageDateLabel, readStatusLabel, announceLabel,
      videoDurationLabel, fileSizeLabel, fileNameLabel, fileCellSizeLabel, progressLabel, fileExpriedLabel,
      forwardFromNameLabel;
  std::optional<cells::CellImage> avatarImageView, alertIconImageView, bubbleImageView, inprogressImageView,
      burnTipImageView, announceLabelBGView, videoDurationBackgroundImageView, fileSizeBackgroundImageView,
      playImageView, cancelImageView, failImageView, fileIconImageView, fileProgressContentView, fileExpiredContentView,
      fileExpiredImageView, lockImgView, forwardFromView, forwardIconImageView, giphyLogoView;
  std::optional<IMTableCellImageView> thumbImageView, fileCellBubbleImageView;
  std::optional<cells::CellSpinner> imageHolderProgress;
  std::optional<cells::CellProgressRing> progressView;
  std::optional<cells::CellButton> fileFakeButton;
  std::unique_ptr<IMTableCellTextView> textView;
  std::optional<IMTableCellCutomView> customView;
  // Layout constants the binding sets.
  std::optional<double> nameLabelHeightConstraint, bubbleToNameLabelTopConstraint, nameLabelLeadingConstraint,
      topLabelHeightConstraint, topLabelBottomToNameLabelTopConstraint, thumbImageViewHeightConstraint,
      thumbImageViewWidthConstraint, textViewWidthConstraint, textViewHeightConstraint, textViewLeadingConstraint,
      customViewWidthConstraint, customViewHeightConstraint, bubbleViewHeightConstraint, fileIconImageViewTopconstraint;
  std::optional<cells::CellConstraint> avatarImageViewLeadingConstraint, customViewCenterXConstraint,
      customViewTraillingConstraint;

  // --- Parts made on waking ---
  cells::CellInitials nameAvatarContentView;
  std::optional<cells::CellButton> avatarFakeButton, nameLabelFakeButton, feedbackButton;
  struct FeedbackHost {
    QRectF frame;
    bool hidden = true;
    bool asOutgoing = false;
    bool placed = false;  // pinned under a content anchor
    QVariantMap counts;   // what the bar shows: count by reaction type in decimal
    QString tooltip;
    // The painted bar of those counts; laid out again when its frame or counts change.
    std::shared_ptr<IMTableCellFeedbackView> bar;
    bool barDirty = true;
  };
  std::optional<FeedbackHost> feedbackView;
  cells::CellButton feedbackViewFakeButton;
  cells::CellButton quickUnsendButton;
  std::optional<cells::CellLabel> editTimeLabel;
  struct Overlay {
    QColor color;
    double opacity = 0;  // the layer's value (the end value of a running animation)
  } animatedView;
  struct SelectLayer {
    bool hidden = true;
    bool small = false;
    QRectF frame;  // the part of the row the layer covers
    cells::CellImage selectedImage;
  } selectView;
  cells::CellButton selectButton;
  cells::CellImage topLabelBGView;
  std::optional<ImageMessageMaskView> thumbMaskView;

 protected:
  // The kind's layout: places every part from the frame size and the layout constants.
  virtual void layoutParts() {}
  // The kind paints a bubble behind its content (file kinds: the gradient bubble).
  virtual void paintBubble(QPainter& /*painter*/) const {}
  // Steps of the cell-drawn rows and the reaction bar's reset, run by binding and reuse at their
  // places; the cell itself does nothing in them.
  virtual void clearFeedbackSubView() {}
  // Cell-drawn rows (IMTableCellViewDrawnRows.cpp): kinds 5, 101, 103; 501 to 504 and 507; 8.
  void setupTextViewUIByData(const IMMessageUIModel& model);
  void setupPhotoAndVoiceHideTextViewUIByData(const IMMessageUIModel& model);
  void setupFileInfoViewUI(const IMMessageUIModel& model);
  // The GIF row, kind 7, and its life-cycle hooks (IMTableCellViewGIF.cpp).
  void setupGIFImageViewUI(const IMMessageUIModel& model);
  void awakeFromNib_GIF();
  void prepareForReuse_GIF();
  void dealloc_GIF();

  // The first present of customView, thumbImageView, fileCellBubbleImageView, bubbleImageView.
  std::optional<QRectF> contentAnchorFrame() const;
  // Places the shared parts (reaction bar, reaction button, quick unsend, edit label, select
  // layer) against the anchor and the date label; kinds call it at the end of layoutParts.
  void layoutSharedParts();
  void setNeedsLayout() { layoutDirty_ = true; }
  // Kinds paint their own parts from these.
  void paintStatusLine(QPainter& painter) const;
  void paintAvatar(QPainter& painter) const;
  void paintHostedContent(QPainter& painter) const;
  double spinnerAngle() const { return spinnerAngle_; }
  // The item whose content the cell hosts; null when none.
  std::shared_ptr<IMMessageItem> hostedItem() const { return hostedItem_.lock(); }

 private:
  friend struct CellHostRegistry;
  void layoutIfNeeded() const;
  void unhostMediaView();
  void startObservingRefreshTick();
  void stopObservingRefreshTick();
  void applyAvatarImage(const QImage& image);
  void requestLateAvatar(const QString& photoKey, const QString& expectedKey);
  void applyProgress(double progress);
  void highlightFadeIn();
  void highlightFadeOut();
  void routeToPart(cells::CellPart part, const CellMouseEvent& event);
  bool mediaViewTakes(const CellMouseEvent& event);
  // Hands a hover move (or the leave once the pointer is off it) to the hosted content.
  void hoverHostedContent(const CellMouseEvent& event, bool over);

  IMTableCellHost* host_ = nullptr;
  QSizeF frameSize_;
  IMTableCellViewDelegate* delegate_ = nullptr;
  QPointer<QObject> delegateObject_;
  IMMessageUIModelPtr model_;
  cells::StatusLine statusLine_;
  std::weak_ptr<IMMessageItem> hostedItem_;
  QMetaObject::Connection hostedItemConnection_;
  bool isDownloading_ = false;
  bool quickButtonPressing_ = false;
  bool doAnimated_ = false;
  bool layoutDirty_ = true;
  bool awoke_ = false;
  quint64 refreshToken_ = 0;
  quint64 downloadToken_ = 0;
  quint64 uploadToken_ = 0;
  std::shared_ptr<ProgressShared> progressShared_;
  // Highlight: the delayed steps and the running opacity animation.
  QTimer* highlightTimer_ = nullptr;
  std::function<void(bool)> highlightCompletion_;
  struct OpacityAnimation {
    double from = 0;
    double to = 0;
    double durationMs = 1300;
    qint64 startMs = -1;  // set by the first frame
  };
  std::optional<OpacityAnimation> overlayAnimation_;
  double overlayPresentationOpacity_ = 0;
  double spinnerAngle_ = 0;
  // The part a press landed on: moves and the release go there.
  cells::CellPart pressedPart_ = cells::CellPart::None;
  bool hovered_ = false;
  bool contentHovered_ = false;  // the hosted content was handed the pointer's last move
  // Counts text bindings, so a link search that ends after the text changed is dropped.
  quint64 linkSearchGeneration_ = 0;
  // Alive while the cell is: late avatars hold it weakly.
  std::shared_ptr<IMTableCellView*> self_;
};
