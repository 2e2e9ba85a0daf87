/*
 * Runs the editor for a new or existing post or album: it builds the widgets, fills them from a
 * post, presets or a stored draft, and follows the user's changes. The constructor only builds the
 * layout; viewDidLoad does the rest and reads public fields such as usageType, roomInfo, editPost
 * and the presets, so they have to be set before it runs. The working content lives in the text
 * field, tempPostPhotos and tempPostFiles, and checkPostButtonEnable is called after changes to
 * them. Answers that arrive later come back through QPointer guards, and the event filter can hold
 * back closing or quitting for the draft question.
 */
#include "ui/postedit/BVPostEditViewController.h"

#include <QCoreApplication>

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/postedit/BVPostEditPhotoGridView.h"
#include "ui/posts/BVPostFilesContentView.h"

namespace {
constexpr int kHeightDelayMs = 1000;
constexpr int kTextPadding = 16;
constexpr int kToolbarHeight = 56;
constexpr int kBoxWidth = 132;
constexpr int kBoxHeight = 32;
constexpr int kSideMargin = 16;
constexpr int kAlbumFieldHeight = 76;

QLabel* makeLabel(QWidget* parent, int pixels, const char* hex) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(QStringLiteral("color: #%1; font-size: %2px;").arg(QLatin1String(hex)).arg(pixels));
  return label;
}

// The first `limit` UTF-16 units of the text, never splitting a surrogate pair.
QString cutAt(const QString& text, int limit) {
  if (text.size() <= limit) return text;
  int end = limit;
  if (end > 0 && text.at(end - 1).isHighSurrogate()) --end;
  return text.left(end);
}
}  // namespace

// The values are seconds, from 300 (5 minutes) to 2592000 (30 days), after the entry for keeping
// for good. createKeepMenu lists them in this order.
const QList<qint64>& BVPostEditViewController::keepPeriods() {
  static const QList<qint64> periods{kKeepForever, 300,    1800,   3600,   21600,   43200,  86400,
                                     172800,       259200, 432000, 604800, 1296000, 2592000};
  return periods;
}

const QStringList& BVPostEditViewController::albumExtensions() {
  static const QStringList extensions{"jpg", "jpeg", "JPG", "png", "PNG", "bmp", "BMP", "tiff"};
  return extensions;
}

BVPostEditViewController::BVPostEditViewController(QWidget* parent) : PostBaseViewController(parent) {
  setupUi();
}

// Takes back both filters installed by showEvent, on the window and on the application, since
// either object can outlive this view.
BVPostEditViewController::~BVPostEditViewController() {
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

// Builds one settings row and hands its title, explanation and button back through the reference
// parameters. The row is a child of scrollContentView_, which must therefore exist already; the
// caller adds the row to a layout.
QWidget* BVPostEditViewController::makeRow(QLabel*& title, QLabel*& info, QPushButton*& box) {
  auto* row = new QWidget(scrollContentView_);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(kSideMargin, 8, kSideMargin, 8);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title = makeLabel(row, 14, DNMR_HEX_MAIN_TEXT);
  info = makeLabel(row, 12, DNMR_HEX_SECONDARY_TEXT);
  info->setWordWrap(true);
  texts->addWidget(title);
  texts->addWidget(info);
  layout->addLayout(texts, 1);
  box = new QPushButton(row);
  box->setCursor(Qt::PointingHandCursor);
  box->setFixedSize(kBoxWidth, kBoxHeight);
  // Right-to-left layout puts the arrow icon on the right of the text, as in a drop-down box.
  box->setLayoutDirection(Qt::RightToLeft);
  box->setIcon(QIcon(StyleUtil::getPixmapByName(QStringLiteral("icon_chatlist_arrowdown"), 12, palette::mainText())));
  box->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid #" DNMR_HEX_MAIN_TEXT
                                    "; border-radius: 12px; color: #" DNMR_HEX_MAIN_TEXT
                                    "; font-size: 12px; padding: 0 10px; text-align: left; }"));
  layout->addWidget(box, 0, Qt::AlignVCenter);
  // At least the row's height; a wrapped explanation makes it taller rather than being cut.
  row->setMinimumHeight(kRowHeight);
  return row;
}

// Creates the widgets without mode-dependent texts or signal connections. The sections are stacked
// in one scrolling column and hidden or shown later by the mode; the toolbar sits outside the
// scroll area, so Done and the file button stay in reach however long the post is.
void BVPostEditViewController::setupUi() {
  widgetcolors::fillWindow(this, palette::windowBackground());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  scrollView_ = new QScrollArea(this);
  scrollView_->setFrameShape(QFrame::NoFrame);
  scrollView_->setWidgetResizable(true);
  scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollContentView_ = new QWidget;
  scrollContentView_->setAutoFillBackground(false);
  auto* body = new QVBoxLayout(scrollContentView_);
  body->setContentsMargins(0, 8, 0, 8);
  body->setSpacing(8);

  postKeepContentView_ = makeRow(postKeepTopLabel_, postKeepBottomLabel_, postKeepButton_);
  postDirectionContentView_ = makeRow(postDirectionTopLabel_, postDirectionBottomLabel_, postDirectButton_);
  body->addWidget(postKeepContentView_);
  body->addWidget(postDirectionContentView_);

  payloadContentView_ = new QWidget(scrollContentView_);
  auto* payloadLayout = new QVBoxLayout(payloadContentView_);
  payloadLayout->setContentsMargins(kSideMargin - 4, 0, kSideMargin - 4, 0);
  payloadTextView_ = new QPlainTextEdit(payloadContentView_);
  payloadTextView_->setFrameShape(QFrame::NoFrame);
  // The field never scrolls by itself: updatePayloadTextViewAndFileViewLayout makes its container
  // as tall as the text, and the whole page scrolls.
  payloadTextView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  payloadTextView_->setStyleSheet(
      QStringLiteral("QPlainTextEdit { background: transparent; color: #" DNMR_HEX_MAIN_TEXT "; font-size: 14px; }"));
  QPalette textPalette = payloadTextView_->palette();
  textPalette.setColor(QPalette::PlaceholderText, palette::secondaryText());
  payloadTextView_->setPalette(textPalette);
  payloadLayout->addWidget(payloadTextView_);
  payloadContentView_->setFixedHeight(kMinTextHeight + kTextPadding);
  body->addWidget(payloadContentView_);

  albumTitleView_ = new QWidget(scrollContentView_);
  auto* albumLayout = new QVBoxLayout(albumTitleView_);
  albumLayout->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
  albumTitleLabel_ = makeLabel(albumTitleView_, 14, DNMR_HEX_MAIN_TEXT);
  albumTitleTextView_ = new QLineEdit(albumTitleView_);
  albumTitleTextView_->setFixedHeight(36);
  albumTitleTextView_->setStyleSheet(QStringLiteral("QLineEdit { background: #" DNMR_HEX_SOFT_FILL
                                                    "; border: none; border-radius: 8px; padding: 0 10px;"
                                                    " color: #" DNMR_HEX_MAIN_TEXT "; font-size: 14px; }"));
  albumLayout->addWidget(albumTitleLabel_);
  albumLayout->addWidget(albumTitleTextView_);
  albumTitleView_->setFixedHeight(kAlbumFieldHeight);
  body->addWidget(albumTitleView_);

  photoContentView_ = new QWidget(scrollContentView_);
  auto* photoLayout = new QVBoxLayout(photoContentView_);
  photoLayout->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
  photoCollectionView_ = new BVPostEditPhotoGridView(photoContentView_);
  photoLayout->addWidget(photoCollectionView_);
  body->addWidget(photoContentView_);

  postFileBgView_ = new QWidget(scrollContentView_);
  auto* fileLayout = new QVBoxLayout(postFileBgView_);
  fileLayout->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
  postFileContentView_ = new BVPostFilesContentView(postFileBgView_);
  fileLayout->addWidget(postFileContentView_);
  body->addWidget(postFileBgView_);

  addedInfoLabel_ = makeLabel(scrollContentView_, 12, DNMR_HEX_SECONDARY_TEXT);
  addedInfoLabel_->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
  addedInfoLabel_->setWordWrap(true);
  body->addWidget(addedInfoLabel_);
  body->addStretch(1);
  scrollView_->setWidget(scrollContentView_);
  layout->addWidget(scrollView_, 1);

  toolbar_ = new QWidget(this);
  toolbar_->setFixedHeight(kToolbarHeight);
  toolbar_->setObjectName(QStringLiteral("postEditToolbar"));
  // The object name in the selector limits the border to the bar; without it the rule would also
  // apply to the buttons inside.
  toolbar_->setStyleSheet(QStringLiteral("#postEditToolbar { border-top: 1px solid #" DNMR_HEX_SEPARATOR "; }"));
  toolbar_->setAttribute(Qt::WA_StyledBackground);
  auto* bar = new QHBoxLayout(toolbar_);
  bar->setContentsMargins(kSideMargin, 10, kSideMargin, 10);
  fileButton_ = new QPushButton(toolbar_);
  fileButton_->setCursor(Qt::PointingHandCursor);
  fileButton_->setFlat(true);
  fileButton_->setIcon(QIcon(StyleUtil::getPixmapByName(QStringLiteral("ic_post_add"), 24)));
  fileButton_->setIconSize(QSize(24, 24));
  bar->addWidget(fileButton_);
  bar->addStretch(1);
  doneButton_ = new BVStyleButton(toolbar_);
  doneButton_->setFixedSize(96, 34);
  bar->addWidget(doneButton_);
  layout->addWidget(toolbar_);
}

// The order of the steps matters. The lists are cleared first, so anything put in them earlier is
// lost, while presets have their own fields and are applied last. The model and its callbacks must
// exist before handlePreSet, which may ask the model for a draft, and isPostMode must be settled
// before either configUI method reads it.
void BVPostEditViewController::viewDidLoad() {
  // 1. Lists start empty; the keep period is "never deleted".
  tempPostFiles.clear();
  tempPostPhotos.clear();
  tempDeletePostFile.clear();
  originalPostFileList.clear();
  keepTime = kKeepForever;

  // 2. Look, texts and targets.
  doneButton_->setupStyle(2, foundation::localized(kDoneKey));
  connect(doneButton_, &QAbstractButton::clicked, this, &BVPostEditViewController::onDoneButton);
  connect(fileButton_, &QAbstractButton::clicked, this, &BVPostEditViewController::onFileButton);
  // The menu is built anew for each click, so its check mark shows the current keepTime.
  connect(postKeepButton_, &QAbstractButton::clicked, this, [this] { createKeepMenu()->popup(QCursor::pos()); });
  connect(postDirectButton_, &QAbstractButton::clicked, this, [this] {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(foundation::localized(kPublicKey), this, &BVPostEditViewController::onPublicItem);
    menu->addAction(foundation::localized(kPrivateKey), this, &BVPostEditViewController::onPrivateItem);
    menu->addAction(foundation::localized(kSpecificFriendsKey), this, &BVPostEditViewController::onSpecificItem);
    menu->popup(QCursor::pos());
  });
  // textChanged is also sent when code calls setPlainText, so preset, draft and edited text pass
  // through the same length limit as typing.
  connect(payloadTextView_, &QPlainTextEdit::textChanged, this, &BVPostEditViewController::textDidChange);
  // textEdited reports only the user's own edits. Code that calls setText on this field therefore
  // has to update albumName_ itself, as both configUI methods do.
  connect(albumTitleTextView_, &QLineEdit::textEdited, this, &BVPostEditViewController::albumNameEdited);
  connect(postFileContentView_, &BVPostFilesContentView::postFileContentView_didTapDeleteFile, this,
          &BVPostEditViewController::postFileContentView_didTapDeleteFile);
  connect(postFileContentView_, &BVPostFilesContentView::postFileContentView_didTapMore, this,
          &BVPostEditViewController::postFileContentView_didTapMore);
  postKeepTopLabel_->setText(foundation::localized(isMoment ? kKeepMomentsKey : kKeepPostsKey));
  postKeepBottomLabel_->setText(foundation::localized(isMoment ? kKeepMomentsInfoKey : kKeepPostsInfoKey));
  postDirectionTopLabel_->setText(foundation::localized(kPublicSettingsKey));
  postDirectionBottomLabel_->setText(foundation::localized(isMoment ? kMomentAudienceInfoKey : kPostAudienceInfoKey));
  payloadTextView_->setPlaceholderText(foundation::localized(isMoment ? kMomentPlaceholderKey : kPostPlaceholderKey));
  initPhotoView();
  if (isEditMode()) checkServerFileCount();
  addedInfoLabel_->clear();

  // 3. The model, for this window's room.
  model_ = new posts::BVPostEditModel(this);
  model_->usageType = usageType;
  model_->contact = contact;
  // Only a room held as a GroupInfoPtr is handed over; with another alternative the model's
  // roomInfo is left as it was.
  if (const auto* group = std::get_if<GroupInfoPtr>(&roomInfo)) model_->roomInfo = *group;
  // 4. Its callbacks.
  setupHandler();

  // 5. The mode.
  if (isEditMode()) {
    // An existing post decides by its own type whether this is a post or an album; a new one
    // decides by usageType.
    isPostMode = editPost->type != kAlbumType;
    configUIToEditMode();
    handleEditPost();
    skipAskDraft = true;
  } else {
    isPostMode = usageType != posts::PostUsageTypeSingleAlbum && usageType != posts::PostUsageTypeGroupAlbum;
    configUIToCreateMode();
    skipAskDraft = false;
  }
  // 6. Starting content. Done starts off until there is something to send.
  checkPostButtonEnable();
  handlePreSet();
}

// Connects the model's error, loading and post-not-found callbacks to this view. Each checks the
// QPointer first, so a call after the view's deletion does nothing.
void BVPostEditViewController::setupHandler() {
  QPointer<BVPostEditViewController> self(this);
  model_->setErrorAlert([self](const QString& text) {
    if (self) self->showAlert(text);
  });
  model_->setDataLoading([self](bool on) {
    if (self) self->hudShow(on);
  });
  model_->editPostNotFound = [self] {
    if (!self) return;
    // postDidEdit is sent once the alert has been dealt with, not when the post is found missing.
    // The inner check is needed because the view can be deleted while the alert is open.
    self->showAlertThen(foundation::localized(kPostGoneKey), [self] {
      if (self) Q_EMIT self->postDidEdit(self->editPost);
    });
  };
}

// A height of 0 hides the row, and the layout then gives its space to the others. Other heights
// are a minimum only: the maximum is lifted so that a wrapped explanation can still grow the row.
void BVPostEditViewController::setRowHeight(QWidget* row, int height) {
  row->setVisible(height > 0);
  if (height > 0) {
    row->setMinimumHeight(height);
    row->setMaximumHeight(QWIDGETSIZE_MAX);
  }
}

// Shows the sections for new content. Albums get a name field in place of the text and have no
// keep row; the audience row appears only for the feed usage type.
void BVPostEditViewController::configUIToCreateMode() {
  const bool album = !isPostMode;
  setRowHeight(postKeepContentView_, album ? 0 : kRowHeight);
  setRowHeight(postDirectionContentView_, usageType == posts::PostUsageTypeFeed ? kRowHeight : 0);
  payloadContentView_->setVisible(!album);
  albumTitleView_->setVisible(album);
  if (album) {
    albumTitleLabel_->setText(foundation::localized(kAlbumNameKey));
    albumTitleTextView_->setPlaceholderText(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    albumTitleTextView_->setText(QString());
    // albumName_ holds the last accepted name, which albumNameEdited puts back when it refuses an
    // edit, so it is reset along with the field.
    albumName_.clear();
  }
  doneButton_->setupTitle(foundation::localized(kPostKey));
  payloadTextView_->setPlainText(QString());
  updateKeepPostViewTitle();
  reloadFileContentView();
  reloadMediaContentView();
  updatePublicSettingViewTitle();
}

// Shows the sections for an existing post, with the keep row hidden in both modes. The text is
// emptied here and filled by handleEditPost, which may also hide the audience row again.
void BVPostEditViewController::configUIToEditMode() {
  setRowHeight(postKeepContentView_, 0);
  setRowHeight(postDirectionContentView_, isPostMode ? kRowHeight : 0);
  payloadContentView_->setVisible(isPostMode);
  albumTitleView_->setVisible(!isPostMode);
  if (!isPostMode) {
    albumTitleLabel_->setText(foundation::localized(kAlbumNameKey));
    albumTitleTextView_->setPlaceholderText(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    // A stored name over the limit is cut before it is shown, so the name albumNameEdited falls
    // back to is itself within the limit.
    albumName_ = cutAt(editPost->getMsg(), kAlbumNameLimit);
    albumTitleTextView_->setText(albumName_);
  }
  doneButton_->setupTitle(foundation::localized(kSaveKey));
  payloadTextView_->setPlainText(QString());
  updateKeepPostViewTitle();
  reloadFileContentView();
  reloadMediaContentView();
  updatePayloadTextViewAndFileViewLayout();
}

// Copies the post's text, files and audience into the editor. It runs after configUIToEditMode,
// which would otherwise wipe the text again.
void BVPostEditViewController::handleEditPost() {
  const QString text = editPost->getMsg();
  if (isPostMode && !text.isEmpty()) {
    payloadTextView_->setPlainText(text);
    updatePayloadTextViewAndFileViewLayout();
  }
  if (!editPost->files.isEmpty()) {
    sortPostFiles(editPost->files);
    reloadFileContentView();
    reloadMediaContentView();
  }
  checkPostButtonEnable();
  // Albums and posts that are not public have no audience to change, so the row goes and
  // publicSetting is left alone.
  if (!isPostMode || !editPost->isPublicPost()) {
    setRowHeight(postDirectionContentView_, 0);
    return;
  }
  // The audience is read from the room: "2" selects setting 1, shown with kPrivateKey, "1" selects
  // setting 2, shown with kSpecificFriendsKey, and other rooms select 0, shown with kPublicKey.
  if (editPost->roomID == QLatin1String("2")) {
    publicSetting = 1;
  } else if (editPost->roomID == QLatin1String("1")) {
    publicSetting = 2;
    // The receivers that are stored contacts, read from the read-only pool off the GUI thread.
    const QList<qint64> receivers = editPost->receivers;
    // The worker gets its own copy of the receiver ids and merely carries the guarded pointer; the
    // view is touched only back on the main queue. Ids without a stored contact are left out, and
    // without a pool the result is an empty list.
    QPointer<BVPostEditViewController> self(this);
    platform::DispatchQueue::global()->async([self, receivers] {
      QList<ContactPtr> found;
      if (const auto pool = DataBaseManager::instance().getReadOnlyDBPool()) {
        pool->inDatabase([&](database::Connection& db) {
          for (qint64 id : receivers)
            if (ContactPtr c = Contact::readByUserID(id, db)) found << c;
        });
      }
      platform::DispatchQueue::main()->async([self, found] {
        // If the user picked people while the read was running, receiverChange is set and the late
        // result is dropped, so it cannot overwrite that choice.
        if (self && !self->receiverChange) self->specificContacts = found;
      });
    });
  } else {
    publicSetting = 0;
  }
  updatePublicSettingViewTitle();
}

// Decides where the starting content comes from. Only a new post without text, files or media
// presets looks for a stored draft; in the other cases the draft lookup counts as done at once and
// the presets are applied.
void BVPostEditViewController::handlePreSet() {
  const bool noPreset = preSetText.isEmpty() && preSetFiles.isEmpty() && presetMedias.isEmpty();
  if (!isEditMode() && noPreset) {
    checkDraft();
    return;
  }
  draftChecked_ = true;
  if (!preSetText.isEmpty()) {
    // Preset text replaces what the field holds, including the text of a post being edited. It is
    // cleared afterwards so that it is used once.
    payloadTextView_->setPlainText(preSetText);
    preSetText.clear();
  }
  applyPresetFiles();
  reloadFileContentView();
  applyPresetMedias();
  updatePayloadTextViewAndFileViewLayout();
  reloadMediaContentView();
  checkPostButtonEnable();
}

// Asks the model for the stored draft and puts it into the editor when the answer comes.
void BVPostEditViewController::checkDraft() {
  QPointer<BVPostEditViewController> self(this);
  model_->getPostDraftResult(
      [self](const QString& text, const QList<posts::PostFilePtr>& photos, const QList<posts::PostFilePtr>& files) {
        if (!self) return;
        // A null text means there is none to restore and leaves the field alone, whereas an empty
        // but non-null one would clear it. An album takes no text from the draft.
        if (!text.isNull() && self->isPostMode) self->payloadTextView_->setPlainText(text);
        if (!photos.isEmpty()) {
          self->tempPostPhotos = photos;
          self->reloadMediaContentView();
        }
        if (!files.isEmpty()) {
          self->tempPostFiles = files;
          self->reloadFileContentView();
        }
        self->checkPostButtonEnable();
        // Set only after the draft's parts are in place. The setPlainText call above can already
        // have run textDidChange while this flag was still false, so keepDraftAsTyped is called
        // once more with everything restored.
        self->draftChecked_ = true;
        self->keepDraftAsTyped();
      });
}

// ---- Audience ----

void BVPostEditViewController::onPublicItem() {
  publicSetting = 0;
  updatePublicSettingViewTitle();
}

void BVPostEditViewController::onPrivateItem() {
  publicSetting = 1;
  updatePublicSettingViewTitle();
}

// Opens the contact chooser with the present choice selected. publicSetting and the button's title
// change only when the chooser reports back; until then the previous audience stays in force.
void BVPostEditViewController::onSpecificItem() {
  QList<choose::Entry> selected;
  for (const ContactPtr& c : specificContacts) selected << choose::Entry(c);
  QPointer<BVPostEditViewController> self(this);
  showContactChooseViewController(selected, [self](const QList<choose::Entry>& chosen) {
    if (!self) return;
    QList<ContactPtr> contacts;
    for (const choose::Entry& entry : chosen)
      if (ContactPtr c = choose::contactOf(entry)) contacts << c;
    self->specificContacts = contacts;
    // Marks the receivers as the user's own choice, which also stops the read started by
    // handleEditPost from replacing them.
    self->receiverChange = true;
    self->publicSetting = 2;
    self->updatePublicSettingViewTitle();
  });
}

// publicSetting is the index into this list, so the order must match the values set by the three
// menu handlers: 0 public, 1 private, 2 specific friends. A value outside the list leaves the
// title as it is.
void BVPostEditViewController::updatePublicSettingViewTitle() {
  static const QStringList keys{kPublicKey, kPrivateKey, kSpecificFriendsKey};
  if (publicSetting < 0 || publicSetting >= keys.size()) return;
  postDirectButton_->setText(foundation::localized(keys.at(publicSetting)));
}

// ---- Keep period ----

QMenu* BVPostEditViewController::createKeepMenu() {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (qint64 seconds : keepPeriods()) {
    QAction* item = menu->addAction(MiscUtil::convertTimerStringByTimeInterval(static_cast<double>(seconds)));
    item->setData(seconds);
    item->setCheckable(true);
    item->setChecked(seconds == keepTime);
    connect(item, &QAction::triggered, this, [this, seconds] { onKeepHistoryMenuItem(seconds); });
  }
  return menu;
}

void BVPostEditViewController::onKeepHistoryMenuItem(qint64 seconds) {
  keepTime = seconds;
  updateKeepPostViewTitle();
}

void BVPostEditViewController::updateKeepPostViewTitle() {
  // Uses the same formatter as the menu, so the button reads exactly like the entry that was
  // picked.
  postKeepButton_->setText(MiscUtil::convertTimerStringByTimeInterval(static_cast<double>(keepTime)));
}

// ---- Text ----

void BVPostEditViewController::textDidChange() {
  const QString text = payloadTextView_->toPlainText();
  if (text.size() > kTextLimit) {
    // The change is cut to the limit, without a message.
    const QSignalBlocker block(payloadTextView_);
    payloadTextView_->setPlainText(cutAt(text, kTextLimit));
    payloadTextView_->moveCursor(QTextCursor::End);
  }
  updatePayloadTextViewAndFileViewLayout();
  checkPostButtonEnable();
  keepDraftAsTyped();
}

// Schedules a measurement of the text one second from now. Calls are neither merged nor cancelled:
// three quick ones measure three times, each from the text as it then stands, so the last one
// settles the height.
void BVPostEditViewController::updatePayloadTextViewAndFileViewLayout() {
  ++heightRequests_;
  QPointer<BVPostEditViewController> self(this);
  QTimer::singleShot(kHeightDelayMs, this, [self] {
    if (!self) return;
    QTextDocument* doc = self->payloadTextView_->document();
    // The wrap width has to be set before measuring, because the number of lines depends on it.
    doc->setTextWidth(self->payloadTextView_->viewport()->width());
    const double lines = doc->documentLayout()->documentSize().height();
    // A QPlainTextEdit's document layout reports its height in lines, not pixels, so it is
    // multiplied by the line spacing. Twelve lines at 17 make 204, and with the padding of 16 the
    // container becomes 220, provided 204 is not below kMinTextHeight.
    const double lineHeight = QFontMetricsF(self->payloadTextView_->font()).lineSpacing();
    const int height = static_cast<int>(std::ceil(std::max<double>(kMinTextHeight, lines * lineHeight)));
    self->payloadContentView_->setFixedHeight(height + kTextPadding);
  });
}

// A null result means there is no text to send: "  \n" counts as none. Other text comes back
// exactly as typed, with its outer spaces, because trimming is used only for the test.
QString BVPostEditViewController::payloadText() const {
  const QString text = payloadTextView_->toPlainText();
  return text.trimmed().isEmpty() ? QString() : text;
}

// One of text, photos or files is enough. An album's name does not count, so naming an album
// without adding anything leaves Done off.
void BVPostEditViewController::checkPostButtonEnable() {
  doneButton_->setEnabled(!payloadText().isNull() || !tempPostPhotos.isEmpty() || !tempPostFiles.isEmpty());
}

// ---- Album name ----

void BVPostEditViewController::albumNameEdited(const QString& text) {
  if (text.size() > kAlbumNameLimit) {
    // Refused whole; a new album says so.
    const QSignalBlocker block(albumTitleTextView_);
    // The field goes back to the last accepted name, so a paste that exceeds the limit adds
    // nothing, not even the part that would have fitted.
    albumTitleTextView_->setText(albumName_);
    if (!isEditMode()) showToast(foundation::localized(kWordLimitKey));
    return;
  }
  albumName_ = text;
}

// Places the toast centred near the bottom of this view, with its lower edge kToastBottom above
// the view's. The position is worked out once, from the size at the time of the call.
void BVPostEditViewController::showToast(const QString& text) {
  auto* toast = new ToastTipView(QRect(0, 0, kToastWidth, kToastHeight), this);
  toast->setupUI(text, ToastTipView::iconTypeInfo());
  toast->move((width() - kToastWidth) / 2, height() - kToastBottom - kToastHeight);
  toast->show();
  toast->raise();
}

void BVPostEditViewController::backView() {
  // Must be set before close(), because closing sends the window's Close event straight into
  // eventFilter.
  skipAskDraft = true;
  if (QWidget* w = window(); w && w != this) w->close();
}

// The enclosing window is looked up here because the view may be put into it only after
// construction. Showing again in the same window installs nothing new, and a move to another
// window takes the filter off the old one.
void BVPostEditViewController::showEvent(QShowEvent* event) {
  PostBaseViewController::showEvent(event);
  // The window's close comes here first, for the draft question.
  if (QWidget* w = window(); w != this && w != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = w;
    w->installEventFilter(this);
    // Quitting the program asks about the draft as closing the window does.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
  }
  // Measured again because the text field may have its real width only once it is shown.
  updatePayloadTextViewAndFileViewLayout();
}

void BVPostEditViewController::resizeEvent(QResizeEvent* event) {
  PostBaseViewController::resizeEvent(event);
  showWindowResize();
}

// Returning true stops an event, which keeps the window open or the program running while the
// draft question is up. As an application filter this sees the events of all objects on the GUI
// thread, so the cheap checks come first. Application filters run before an object's own, so a
// Close that is let through can arrive here again through the window's filter and call
// askDraftBeforeClosing twice.
bool BVPostEditViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::Close && askDraftBeforeClosing()) {
    event->ignore();
    return true;
  }
  // A hidden editor, one whose draft question is switched off, and one already closing after an
  // answer do not hold up the quit.
  if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && isVisible() && !skipAskDraft &&
      !closingAfterAnswer_) {
    // The post in question comes to the front, the question over it.
    if (QWidget* asked = alertWindowController()) {
      asked->raise();
    } else if (QWidget* w = window()) {
      w->raise();
    }
    if (askDraftBeforeClosing()) {
      // Records that the pending close began as a quit, since the Quit event itself is swallowed
      // here. With several editors open, the first one to return true keeps the event from the
      // remaining filters.
      quitAfterAnswer_ = true;
      return true;
    }
  }
  return PostBaseViewController::eventFilter(watched, event);
}
