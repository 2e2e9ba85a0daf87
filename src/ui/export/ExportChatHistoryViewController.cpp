/*
 * Loads a room's history, narrows it to the chosen dates and, once a save path is picked, posts
 * the messages, room name and path as a notification. setRoomID queues the load; the onRequestEnd
 * callback brings the list back to the GUI thread, where applyLoadedHistory drops the answer to an
 * older load. selectedDateList_ holds the span in force, and the button colour, the proposed name
 * and the export all filter chatList_ with it, so they agree. periodDateList_ keeps the last
 * calendar choice apart, so that the user can switch to the whole history and back.
 */
#include "ui/export/ExportChatHistoryViewController.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimeZone>
#include <QVBoxLayout>
#include <atomic>

#include "core/export/ExportChatHistoryViewModel.h"
#include "core/export/ExportChatUtility.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "ui/calendar/SingleCalendarWindow.h"
#include "ui/export/ExportKeys.h"
#include "ui/foundation/BVGradientView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 224;
constexpr int kMarkSide = 20;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 36;
constexpr int kPeriodBoxHeight = 40;
constexpr qreal kCornerRadius = 8;
constexpr int kCaptionFontSize = 14;
constexpr int kPeriodFontSize = 15;
const QString kLoadQueue = QStringLiteral("DNMR.Export.Load");
const char* const kGreyHex = DNMR_HEX_SECONDARY_TEXT;

// A function-local static, created on first use and shared by every controller. It is returned by
// reference so that setSavePanel can assign to it; while it is empty the Qt dialog is used.
ExportChatHistoryViewController::SavePanel& savePanelHook() {
  static ExportChatHistoryViewController::SavePanel panel;
  return panel;
}

// Returns without a result: the path comes later through `chosen`. When the Qt dialog is
// dismissed, fileSelected is not emitted and `chosen` is not called.
void openSavePanel(QWidget* parent, const QString& proposedName, std::function<void(const QString&)> chosen) {
  if (savePanelHook()) {
    savePanelHook()(parent, proposedName, std::move(chosen));
    return;
  }
  auto* dialog = new QFileDialog(parent);
  // open() does not block, so the dialog must outlive this function; it deletes itself when it
  // closes.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  // AnyFile accepts a name that does not exist yet, as a new export needs.
  dialog->setFileMode(QFileDialog::AnyFile);
  // The download folder, or the home folder on a machine without one.
  const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  dialog->setDirectory(QDir(downloads).exists() ? downloads : QDir::homePath());
  // Comes after setDirectory, so the bare name is proposed inside that folder.
  dialog->selectFile(proposedName);
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& path) { chosen(path); });
  dialog->open();
}

QLabel* makeLabel(QWidget* parent, int pixelSize, const QColor& color, Qt::Alignment alignment) {
  auto* label = new QLabel(parent);
  label->setFont(DefaultStyle::systemFont(pixelSize));
  label->setAlignment(alignment);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

void setTextColour(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

// A borderless, untitled button over a drawn area.
QPushButton* makeClickArea(QWidget* parent) {
  auto* button = new CursorButton(parent);
  button->setFlat(true);
  button->setText(QString());
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
  return button;
}

// The button is 4 larger than its icon, which leaves 2 on each side: a side of 20 gives a 24 x 24
// button.
CursorButton* makeImageButton(QWidget* parent, int side) {
  auto* button = new CursorButton(parent);
  button->setFlat(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedSize(side + 4, side + 4);
  button->setIconSize(QSize(side, side));
  button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
  return button;
}

// The frame with a centred caption and the click area over both.
void stack(QWidget* frame, QLabel* caption, QPushButton* button) {
  // Caption and button share one grid cell. The button must be created after the caption, as the
  // callers do, or it would lie beneath it and miss clicks on the text.
  frame->setFixedSize(kButtonWidth, kButtonHeight);
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(caption, 0, 0);
  grid->addWidget(button, 0, 0);
}

// Reads the day in UTC, so the machine's time zone cannot move it: 23:30 UTC on the 5th stays the
// 5th on a UTC+9 machine.
QString dayOf(const QDateTime& wallClock) {
  return wallClock.toTimeZone(QTimeZone::utc()).toString(QString::fromLatin1(exporting::kDayPattern));
}

}  // namespace

// Applies to every controller from the next time a panel opens; an empty function brings the Qt
// dialog back.
void ExportChatHistoryViewController::setSavePanel(SavePanel panel) {
  savePanelHook() = std::move(panel);
}

ExportChatHistoryViewController::ExportChatHistoryViewController(QWidget* parent)
    : QWidget(parent),
      viewModel_(std::make_shared<ExportChatHistoryViewModel>()),
      loadQueue_(platform::DispatchQueue::create(kLoadQueue)) {
  setObjectName(QStringLiteral("ExportChatHistoryViewController"));
  // Installed before any load: the loaded list goes to the GUI thread with the load it answers.
  QPointer<ExportChatHistoryViewController> self(this);
  // The callback is stored in the model itself, so a strong pointer here would make a cycle and
  // keep the model alive for good.
  std::weak_ptr<ExportChatHistoryViewModel> weakModel = viewModel_;
  auto running = runningLoad_;
  viewModel_->onRequestEnd = [self, weakModel, running] {
    const auto model = weakModel.lock();
    if (!model) return;
    // Copied before the hop to the GUI thread, so the next load cannot change the list being
    // delivered.
    const ChatHistoryList history = model->chatList();
    // Read here and not in the posted block: by the time that block runs, the next load may have
    // stored its own number.
    const quint64 load = running->load();
    platform::DispatchQueue::main()->async([self, load, history] {
      if (self) self->applyLoadedHistory(load, history);
    });
  };
  setupUi();
}

// Closes a calendar still open for this view. Its handlers hold a QPointer, so a late call from it
// does nothing.
ExportChatHistoryViewController::~ExportChatHistoryViewController() {
  if (calendarWindowController_) calendarWindowController_->closeWindow();
}

QSize ExportChatHistoryViewController::sizeHint() const {
  return QSize(kWidth, kHeight);
}

void ExportChatHistoryViewController::setupUi() {
  widgetcolors::fillWindow(this, palette::windowBackground());

  allOptionBtn_ = makeImageButton(this, kMarkSide);
  allOptionLabel_ = makeLabel(this, kCaptionFontSize, palette::mainText(), Qt::AlignLeft | Qt::AlignVCenter);
  allOptionLabel_->setText(foundation::localized(exportkeys::kAllTextKey));
  periodOptionBtn_ = makeImageButton(this, kMarkSide);
  periodOptionLabel_ = makeLabel(this, kCaptionFontSize, palette::mainText(), Qt::AlignLeft | Qt::AlignVCenter);
  periodOptionLabel_->setText(foundation::localized(exportkeys::kPeriodTextKey));
  auto* options = new QHBoxLayout;
  options->setSpacing(6);
  options->addWidget(allOptionBtn_);
  options->addWidget(allOptionLabel_);
  options->addSpacing(32);
  options->addWidget(periodOptionBtn_);
  options->addWidget(periodOptionLabel_);
  options->addStretch(1);

  selectedDateBackgroundView_ = new foundation::LayerView(this);
  selectedDateBackgroundView_->setLayerBackgroundColor(palette::softFill());
  selectedDateBackgroundView_->setLayerCornerRadius(kCornerRadius);
  selectedDateBackgroundView_->setFixedHeight(kPeriodBoxHeight);
  selectedDateLabel_ =
      makeLabel(selectedDateBackgroundView_, kPeriodFontSize, palette::mainText(0.5), Qt::AlignLeft | Qt::AlignVCenter);
  calendarBtn_ = makeImageButton(selectedDateBackgroundView_, kMarkSide);
  calendarBtn_->setIcon(StyleUtil::getPixmapByName(exportkeys::kCalendarImage, kMarkSide));
  auto* period = new QHBoxLayout(selectedDateBackgroundView_);
  period->setContentsMargins(12, 0, 8, 0);
  // The stretch of 1 gives the text all spare width and keeps the calendar button at the right
  // edge.
  period->addWidget(selectedDateLabel_, 1);
  period->addWidget(calendarBtn_);

  exportActionView_ = new BVGradientView(this);
  exportActionView_->setLayerCornerRadius(kCornerRadius);
  exportActionLabel_ = makeLabel(exportActionView_, kCaptionFontSize, QColor(Qt::white), Qt::AlignCenter);
  exportActionLabel_->setText(foundation::localized(exportkeys::kExportTextKey));
  exportActionBtn_ = makeClickArea(exportActionView_);
  stack(exportActionView_, exportActionLabel_, exportActionBtn_);

  cancelActionView_ = new foundation::LayerView(this);
  cancelActionView_->setLayerBorderWidth(1);
  cancelActionView_->setLayerBorderColor(palette::buttonBorder());
  cancelActionView_->setLayerCornerRadius(kCornerRadius);
  cancelActionLabel_ = makeLabel(cancelActionView_, kCaptionFontSize, palette::mainText(), Qt::AlignCenter);
  cancelActionLabel_->setText(foundation::localized(exportkeys::kCancelTextKey));
  cancelActionBtn_ = makeClickArea(cancelActionView_);
  stack(cancelActionView_, cancelActionLabel_, cancelActionBtn_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(16);
  buttons->addStretch(1);
  buttons->addWidget(cancelActionView_);
  buttons->addWidget(exportActionView_);
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 28, 32, 28);
  layout->setSpacing(16);
  layout->addLayout(options);
  layout->addWidget(selectedDateBackgroundView_);
  layout->addStretch(1);
  layout->addLayout(buttons);

  // The starting state is the whole history marked and no dates chosen, until a load is applied.
  setMarks(true);
  showNoPeriod();
  updateExportColours();

  connect(allOptionBtn_, &QPushButton::clicked, this, &ExportChatHistoryViewController::onAllOptionButton);
  connect(periodOptionBtn_, &QPushButton::clicked, this, &ExportChatHistoryViewController::onPeriodOptionButton);
  connect(calendarBtn_, &QPushButton::clicked, this, &ExportChatHistoryViewController::onCalendarAction);
  connect(exportActionBtn_, &QPushButton::clicked, this, &ExportChatHistoryViewController::onExportAction);
  connect(cancelActionBtn_, &QPushButton::clicked, this, &ExportChatHistoryViewController::onCancelAction);
}

// isGroup_ is copied into the queued load here, so it must be right before this call. Without a
// room an empty list is applied at once and nothing is queued.
void ExportChatHistoryViewController::setRoomID(std::optional<int> roomID) {
  roomID_ = roomID;
  // Raised on every call, also when there is no room. If room A gets 1 and room B gets 2, A's list
  // arrives with 1, differs from load_ and is dropped.
  const quint64 load = ++load_;
  loading_ = true;
  if (!roomID) {
    applyLoadedHistory(load, {});
    return;
  }
  // Database reads: off the GUI thread, one load at a time so that a later room's list never
  // mixes with an earlier one's.
  loadQueue_->async([model = viewModel_, running = runningLoad_, load, isGroup = isGroup_, id = *roomID] {
    // Stored before the load begins, because onRequestEnd reads it to label the result. The
    // captures are copies and shared handles, so the block does not need the widget.
    running->store(load);
    model->loadChatHistory(isGroup, id, std::nullopt, std::nullopt);
  });
}

void ExportChatHistoryViewController::applyLoadedHistory(quint64 load, const ChatHistoryList& history) {
  if (load != load_) return;  // a newer room was asked for meanwhile
  loading_ = false;
  // A period picked in the calendar belonged to the previous list.
  periodDateList_.reset();
  chatList_ = history;
  if (history.isEmpty()) {
    // An empty list here means the same as no list: the later checks test for both.
    selectedDateList_ = QList<QDateTime>{};
    showNoPeriod();
    updateExportColours();
    return;
  }
  selectWholeHistory();
}

// Takes the first and last entries as the ends of the span, so chatList_ must be in time order.
// With a single message both dates are equal and the label shows one day.
void ExportChatHistoryViewController::selectWholeHistory() {
  if (!chatList_ || chatList_->isEmpty()) return;
  const QString first = chatList_->first()->chatTime;
  const QString last = chatList_->last()->chatTime;
  selectedDateList_ =
      QList<QDateTime>{ExportChatUtility::wallClockValue(first), ExportChatUtility::wallClockValue(last)};
  showRangeLabel(exporting::dayText(first), exporting::dayText(last));
  updateExportColours();
}

// The two buttons act as a radio pair with exactly one on. Only the marks and isSelectAll_ change
// here; the dates are up to the caller.
void ExportChatHistoryViewController::setMarks(bool all) {
  isSelectAll_ = all;
  allOptionBtn_->setIcon(
      StyleUtil::getPixmapByName(all ? exportkeys::kRadioOnImage : exportkeys::kRadioOffImage, kMarkSide));
  periodOptionBtn_->setIcon(
      StyleUtil::getPixmapByName(all ? exportkeys::kRadioOffImage : exportkeys::kRadioOnImage, kMarkSide));
}

// The counterpart of showRangeLabel: these two set both the text and the colour of the label, so
// neither leaves the other's colour behind.
void ExportChatHistoryViewController::showNoPeriod() {
  selectedDateLabel_->setText(foundation::localized(exportkeys::kNoPeriodTextKey));
  setTextColour(selectedDateLabel_, palette::mainText(0.5));
}

// Compares the formatted days, not the times, so two moments on one day show that day once and not
// as a range.
void ExportChatHistoryViewController::showRangeLabel(const QString& first, const QString& last) {
  selectedDateLabel_->setText(first == last ? first : first + QStringLiteral(" - ") + last);
  setTextColour(selectedDateLabel_, palette::mainText());
}

// Must follow every change of selectedDateList_ or chatList_. The colour is only a sign: the
// button stays clickable, and onExportAction runs the same filter again before it acts.
void ExportChatHistoryViewController::updateExportColours() {
  const bool any = !ExportChatUtility::filterHistory(selectedDateList_, chatList_).isEmpty();
  if (any)
    exportActionView_->setColorArray(
        QList<QColor>{DefaultStyle::bubbleColorBlue1(), DefaultStyle::bubbleColorGreen4()});
  else
    exportActionView_->setColorArray(QList<QColor>{StyleUtil::colorWithHex(QString::fromLatin1(kGreyHex))});
  exportActionView_->redrawView();
}

void ExportChatHistoryViewController::onAllOptionButton() {
  setMarks(true);
  // All means the whole history again, whatever period was chosen before.
  selectWholeHistory();
}

// Brings back the last calendar choice after a spell on the whole history. Without one, only the
// marks move and the dates in force stay.
void ExportChatHistoryViewController::onPeriodOptionButton() {
  setMarks(false);
  if (!periodDateList_ || periodDateList_->isEmpty()) return;
  selectedDateList_ = periodDateList_;
  showRangeLabel(dayOf(periodDateList_->first()), dayOf(periodDateList_->last()));
  updateExportColours();
}

void ExportChatHistoryViewController::onCalendarAction() {
  // Moved before the calendar opens, and left there if the calendar is cancelled.
  setMarks(false);
  singlecalendarwindow::Settings settings;
  settings.singleSelection = false;
  QPointer<ExportChatHistoryViewController> self(this);
  singlecalendarwindow::Handlers handlers;
  handlers.doneMultiple = [self](const std::optional<QList<QDateTime>>& dates) {
    if (self) self->singleCalendarDonePressedWithMultipleDate(dates);
  };
  handlers.cancelled = [self] {
    if (self) self->singleCalendarCancelPressed();
  };
  // Keeps at most one calendar open for this view when the button is pressed again.
  if (calendarWindowController_) calendarWindowController_->closeWindow();
  calendarWindowController_ = singlecalendarwindow::open(this, settings, std::move(handlers));
}

// Closes the calendar before looking at the dates, so an empty answer also closes it but leaves
// the period as it was.
void ExportChatHistoryViewController::singleCalendarDonePressedWithMultipleDate(
    const std::optional<QList<QDateTime>>& dates) {
  if (calendarWindowController_) calendarWindowController_->closeWindow();
  calendarWindowController_ = nullptr;
  if (!dates || dates->isEmpty()) return;
  QDateTime earlier = dates->first();
  QDateTime later = dates->last();
  // Only the two ends of the list count, and they may come in either order: the 5th followed by
  // the 2nd becomes the 2nd to the 5th.
  if (later < earlier) std::swap(earlier, later);
  // Equal ends become a one-element list, so a single day and the same day twice are handled
  // alike.
  const QList<QDateTime> range = earlier == later ? QList<QDateTime>{earlier} : QList<QDateTime>{earlier, later};
  selectedDateList_ = ExportChatUtility::normalizeSelectedDates(range);
  // Keeps the normalised dates, so onPeriodOptionButton can restore them without normalising
  // again.
  periodDateList_ = selectedDateList_;
  showRangeLabel(dayOf(selectedDateList_->first()), dayOf(selectedDateList_->last()));
  updateExportColours();
}

void ExportChatHistoryViewController::singleCalendarCancelPressed() {
  if (calendarWindowController_) calendarWindowController_->closeWindow();
  calendarWindowController_ = nullptr;
}

// Empty when no message falls in the chosen dates. Otherwise the title is built from the messages
// kept, not from the whole history.
QString ExportChatHistoryViewController::proposedFileName() const {
  const ChatHistoryList kept = ExportChatUtility::filterHistory(selectedDateList_, chatList_);
  if (kept.isEmpty()) return {};
  // The room name is someone else's text: it must not make the proposal a path.
  QString name = chatRoomName_;
  // A room called "A/B" is proposed as "A_B"; with the slash, "A" would be read as a folder.
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  return ExportChatHistoryViewModel::titleText(kept, name) + QStringLiteral(".txt");
}

// Stops quietly when no dates are chosen or no message falls within them, so the save panel opens
// only when there is something to write.
void ExportChatHistoryViewController::onExportAction() {
  if (!selectedDateList_ || selectedDateList_->isEmpty()) return;
  const ChatHistoryList kept = ExportChatUtility::filterHistory(selectedDateList_, chatList_);
  if (kept.isEmpty()) return;
  QPointer<ExportChatHistoryViewController> self(this);
  // The filtered list is captured by value: a load that ends while the panel is open does not
  // change which messages are exported.
  openSavePanel(this, proposedFileName(), [self, kept](const QString& path) {
    // The view may be gone by the time a path is chosen, and a replacement panel may report an
    // empty path; neither exports anything.
    if (!self || path.isEmpty()) return;
    // Sent before the notification, so this view is asked to close before the progress display is
    // asked for.
    Q_EMIT self->closeExportChatHistoryViewController();
    QVariantMap info;
    // Wrapped with fromValue because the list is not a built-in QVariant type; whoever reads the
    // entry must ask for the same type.
    info.insert(exportkeys::kChatListKey, QVariant::fromValue(kept));
    info.insert(exportkeys::kChatRoomNameKey, self->chatRoomName_);
    info.insert(exportkeys::kFileURLKey, path);
    // The room id travels as the notification's object, and is an invalid QVariant when no room is
    // set.
    platform::NotificationCenter::defaultCenter().post(foundation::kShowExportChatHistoryProgressNotification,
                                                       self->roomID_ ? QVariant(*self->roomID_) : QVariant(), info);
  });
}

// Only asks to be closed; the chosen dates stay and a load under way is not stopped here.
void ExportChatHistoryViewController::onCancelAction() {
  DLogDebug("Cancel");
  Q_EMIT closeExportChatHistoryViewController();
}
