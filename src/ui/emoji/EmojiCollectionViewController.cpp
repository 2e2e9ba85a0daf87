/*
 * Builds the search field and the two emoji grids, and turns a click on a grid item into a
 * reaction handed to the registered services. Typing switches the full grid between the catalogue
 * and the search matches, while the message model supplies the selection mark for both grids. A
 * click arrives as a row number and is looked up in the lists held here, not in the grid's model,
 * so list and grid have to change together. Both kinds of click end in sendReaction, which decides
 * between sending and withdrawing.
 */
#include "ui/emoji/EmojiCollectionViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>
#include <mutex>

#include "core/emoji/EmojiFiles.h"
#include "core/emoji/EmojiJsonInfo.h"
#include "core/engine/IMManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "platform/DispatchQueue.h"
#include "ui/emoji/EmojiGridView.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/ImageView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

using emojipicker::EmojiGridView;

namespace {

// Guards the one Services value that all pickers share. registered() hands out a bare reference,
// so its callers hold this lock for as long as they use it.
std::mutex servicesMutex;
emojipicker::Services& registered() {
  static emojipicker::Services services;
  return services;
}

// The reaction value of a record: its value as a decimal integer, 0 when it has none, nothing
// when it holds something else (the catalogue's values are all decimal integers).
std::optional<qint64> reactionValue(const EmojiResourceDataModelPtr& record) {
  // A null value counts as 0, but an empty string that is not null fails the conversion and gives
  // nothing. "12" gives 12 and "1f" gives nothing.
  if (!record || record->value.isNull()) return 0;
  bool ok = false;
  const qint64 value = record->value.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

QLabel* sectionLabel(const QString& key, QWidget* parent) {
  auto* label = new QLabel(foundation::localized(key), parent);
  label->setFont(DefaultStyle::withEmojiFallback(DefaultStyle::systemFont(13, true)));
  QPalette palette = label->palette();
  // The local variable does not get in the way of palette:: here, because a name before :: is
  // looked up only among namespaces and types.
  palette.setColor(QPalette::WindowText, palette::secondaryText(1));
  label->setPalette(palette);
  return label;
}

}  // namespace

void EmojiCollectionViewController::setServices(emojipicker::Services services) {
  std::lock_guard lock(servicesMutex);
  registered() = std::move(services);
}

// Returns a copy made under the lock, so callers run a service without holding the mutex, and a
// setServices call in the meantime does not change the copy they hold.
emojipicker::Services EmojiCollectionViewController::services() {
  std::lock_guard lock(servicesMutex);
  return registered();
}

EmojiCollectionViewController::EmojiCollectionViewController(QWidget* parent) : QWidget(parent) {
  setupUi();
}

EmojiCollectionViewController::~EmojiCollectionViewController() {
  emoji::EmojiConsole::write(QStringLiteral("EmojiCollectionViewController deinit"));
}

void EmojiCollectionViewController::setupUi() {
  setAttribute(Qt::WA_TranslucentBackground);  // the view itself is clear
  setAutoFillBackground(false);
  resize(kWidth, kHeight);

  searchContentView_ = new QWidget(this);
  // The style sheet below selects by this object name. Renaming one without the other loses the
  // fill and the rounded corners.
  searchContentView_->setObjectName(QStringLiteral("searchContentView"));
  searchContentView_->setAttribute(Qt::WA_StyledBackground);
  searchContentView_->setStyleSheet(
      QStringLiteral("#searchContentView { background: #" DNMR_HEX_SOFT_FILL "; border-radius: 8px; }"));
  searchContentView_->setFixedHeight(36);

  searchIconImageView_ = new foundation::ImageView(searchContentView_);
  searchIconImageView_->setImage(StyleUtil::getImageByName(QStringLiteral("icon_me_kanban_search")));
  searchIconImageView_->setFixedSize(18, 18);

  searchTextfield_ = new QLineEdit(searchContentView_);
  searchTextfield_->setFrame(false);
  searchTextfield_->setAttribute(Qt::WA_MacShowFocusRect, false);
  searchTextfield_->setFont(DefaultStyle::withEmojiFallback(DefaultStyle::systemFont(15)));
  searchTextfield_->setPlaceholderText(foundation::localized(QStringLiteral("btn_search")));
  QPalette fieldPalette = searchTextfield_->palette();
  fieldPalette.setColor(QPalette::Base, Qt::transparent);
  fieldPalette.setColor(QPalette::Text, palette::mainText(1));
  fieldPalette.setColor(QPalette::PlaceholderText, palette::secondaryText(1));
  searchTextfield_->setPalette(fieldPalette);
  searchTextfield_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
  // textChanged also fires for setText and clear, so emptying the field from code leaves search
  // mode just as typing does.
  connect(searchTextfield_, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });

  auto* searchRow = new QHBoxLayout(searchContentView_);
  searchRow->setContentsMargins(10, 0, 10, 0);
  searchRow->setSpacing(6);
  searchRow->addWidget(searchIconImageView_);
  searchRow->addWidget(searchTextfield_, 1);

  recentUseLabel_ = sectionLabel(QStringLiteral("Frequently used items"), this);
  emojiLabel_ = sectionLabel(QStringLiteral("Emoji"), this);

  recentUseCollectionView_ = new EmojiGridView(this);
  recentUseCollectionView_->setObjectName(QStringLiteral("recentUseCollectionView"));
  // Two lines hold the ten recent emoji.
  recentUseCollectionView_->setFixedHeight(2 * (EmojiGridView::kItemSide + EmojiGridView::kLineSpacing));
  recentUseCollectionView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  emojiCollectionView_ = new EmojiGridView(this);
  emojiCollectionView_->setObjectName(QStringLiteral("emojiCollectionView"));
  for (EmojiGridView* grid : {recentUseCollectionView_, emojiCollectionView_}) {
    grid->gridModel()->setDefaultBackgroundHidden(true);
  }
  connect(recentUseCollectionView_, &EmojiGridView::itemChosen, this,
          &EmojiCollectionViewController::chooseRecentEmoji);
  connect(emojiCollectionView_, &EmojiGridView::itemChosen, this, &EmojiCollectionViewController::chooseEmoji);

  // Of the width of 396 the side margins take 28, which leaves 368. Eight cells of 44 use 352, so
  // 16 remain for the scroll bar.
  auto* column = new QVBoxLayout(this);
  // Eight items of 40 with their 4-point gaps a line, and room for the grid's scroll bar, which
  // the list keeps free whether it shows or not.
  column->setContentsMargins(14, 16, 14, 8);
  column->setSpacing(8);
  column->addWidget(searchContentView_);
  column->addSpacing(4);
  column->addWidget(recentUseLabel_);
  column->addWidget(recentUseCollectionView_);
  column->addWidget(emojiLabel_);
  column->addWidget(emojiCollectionView_, 1);
}

// Sets what an empty search field shows and what the next search runs over. While a search is on,
// the grid goes on showing its matches.
void EmojiCollectionViewController::setEmojiResource(std::optional<EmojiResourceList> resource) {
  emojiResource_ = std::move(resource);
  reloadEmojiGrid();
}

// Only stores the list. The recent grid shows it once reloadRecentViewController has run, yet
// chooseRecentEmoji uses it at once, so the reload should follow directly.
void EmojiCollectionViewController::setRecentUsedEmojiResource(std::optional<EmojiResourceList> resource) {
  recentUsedEmojiResource_ = std::move(resource);
}

// The marks copy selectedEmojiIndex at this moment. A later change inside the model reaches the
// grids only when the model is set again, whereas sendReaction reads the index afresh.
void EmojiCollectionViewController::setEmojiDetailInfoDataModel(EmojiDetailInfoDataModelPtr model) {
  emojiDetailInfoDataModel_ = std::move(model);
  applySelectionMarks();
}

void EmojiCollectionViewController::applySelectionMarks() {
  const std::optional<qint64> selected =
      emojiDetailInfoDataModel_ ? std::optional<qint64>(emojiDetailInfoDataModel_->selectedEmojiIndex) : std::nullopt;
  recentUseCollectionView_->gridModel()->setSelectedValue(selected);
  emojiCollectionView_->gridModel()->setSelectedValue(selected);
}

// The list is read when the queued block runs, not at the call, so after several changes the
// latest one is shown. The QPointer covers a picker deleted in between.
void EmojiCollectionViewController::reloadRecentViewController() {
  QPointer<EmojiCollectionViewController> self(this);
  platform::DispatchQueue::main()->async([self] {
    if (self) self->recentUseCollectionView_->gridModel()->setList(self->recentUsedEmojiResource_);
  });
}

// In search mode this is nullopt until the first matches have arrived, and the grid shows that as
// an empty list.
std::optional<EmojiResourceList> EmojiCollectionViewController::shownEmojiResource() const {
  return searchMode_ ? searchedEmojiResource_ : emojiResource_;
}

void EmojiCollectionViewController::reloadEmojiGrid() {
  emojiCollectionView_->gridModel()->setList(shownEmojiResource());
}

void EmojiCollectionViewController::controlTextDidChange() {
  const QString text = searchTextfield_->text();
  // Set before the search starts, so that a callback arriving during the call already reloads the
  // right list. An emptied field still runs the search: its matches are stored, but the catalogue
  // is what shows.
  searchMode_ = !text.isEmpty();
  const auto search = services().searchEmoji;
  if (search) {
    QPointer<EmojiCollectionViewController> self(this);
    search(text, emojiResource_.value_or(EmojiResourceList()), [self](const EmojiResourceList& matches) {
      if (!self) return;
      self->searchedEmojiResource_ = matches;
      self->reloadEmojiGrid();
    });
  } else {
    DLogWarn("emoji search not available");
  }
  // Leaving search mode shows the catalogue again even when no search answers.
  reloadEmojiGrid();
}

// Does nothing without a message or a recent list, or for a row that has no record. Unlike
// chooseEmoji, it does not store the choice as recently used.
void EmojiCollectionViewController::chooseRecentEmoji(int row) {
  if (!emojiDetailInfoDataModel_ || !recentUsedEmojiResource_) return;
  const EmojiResourceDataModelPtr record = recentUsedEmojiResource_->value(row);
  if (!record) return;
  if (const std::optional<qint64> value = reactionValue(record)) sendReaction(*value);
}

void EmojiCollectionViewController::chooseEmoji(int row) {
  if (!emojiDetailInfoDataModel_) return;
  // The row counts in the list on show, so during a search it means a match and not a place in the
  // catalogue.
  const EmojiResourceDataModelPtr record = shownEmojiResource().value_or(EmojiResourceList()).value(row);
  if (!record) return;
  const std::optional<qint64> value = reactionValue(record);
  if (!value) {
    DLogWarn("emoji without a decimal value not sent");
    return;
  }
  // Reached only with a usable value, and done before sending: the emoji is remembered even when
  // no sending service is registered or when the choice withdraws a reaction.
  EmojiJsonInfo().storeRecentUsedEmojiWithEmojiItem(record);
  sendReaction(*value);
}

// Needs the message model to be set, which both callers check first. With selectedEmojiIndex at 7,
// choosing 7 sends kWithdrawValue, which is 4, and choosing 9 sends 9.
void EmojiCollectionViewController::sendReaction(qint64 value) {
  const EmojiDetailInfoDataModel& message = *emojiDetailInfoDataModel_;
  const qint64 sent = value == message.selectedEmojiIndex ? kWithdrawValue : value;
  const QJsonObject feedbackInfo = IMManager::feedbackInfoWithGlobalID(
      message.feedbackGlobalID, message.feedbackMsgOwner, 1, static_cast<int>(sent), QStringLiteral(""));
  const auto send = services().sendEmojiFeedback;
  // Tested ahead of emojiSent_, so without a sender neither of the opener's callbacks runs.
  if (!send) {
    DLogWarn("emoji reaction sending not available");
    return;
  }
  // Told before the reaction is handed on (the gallery keeps it as its selected reaction).
  if (emojiSent_) emojiSent_(sent);
  // The send may finish after the picker has gone. emojiSentCompletion_ is then skipped.
  QPointer<EmojiCollectionViewController> self(this);
  send(message.isGroup, message.chatRoomID, feedbackInfo, [self] {
    if (self && self->emojiSentCompletion_) self->emojiSentCompletion_();
  });
}

void EmojiCollectionViewController::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The picker lives in a window of its own: going away closes it (a modal run ends with it).
  QWidget* top = window();
  // A picker that is itself the top-level window is left alone, and a window already hidden is not
  // closed again.
  if (top != this && top->isVisible()) top->close();
}
