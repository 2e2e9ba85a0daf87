/*
 * Runs the form that creates a tag or, in add mode, adds members to an existing one. picker_ holds
 * the state behind both lists: clicks, typed searches and finished database reads change it, and
 * reloadLists() then redraws the candidates on the left and the chosen members on the right. Reads
 * run off the GUI thread and deliver to a weakly held view. Confirming locks the form, sends the
 * chosen members in one call, then closes the window on success or unlocks with an alert. Mode,
 * edited tag and its members must be set before the first show, because showEvent() starts the
 * load that uses them.
 */
#include "ui/tags/CreateTagViewController.h"
#include "core/foundation/TextKeys.h"
#include "ui/foundation/ShownFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/tags/TagMembershipRequest.h"
#include "core/tags/TagNames.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/DisplayNameTextFieldFormatter.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowChrome.h"
#include "ui/tags/TagMemberTable.h"
#include "ui/tags/TagPickerList.h"
#include "ui/tags/TagReads.h"
#include "ui/tags/TagWindowLook.h"

namespace {

// Lookup keys rather than screen text: these three go through foundation::localized() where they
// are used.
const QString kNeedNameKey = QStringLiteral("msg_need_group_name");
const QString kNeedMemberKey = QStringLiteral("msg_need_select_contact");
const QString kTagNameKey = QStringLiteral("Tag Name");
const QString kBackground = QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND);
const QString kLineColor = QStringLiteral(DNMR_HEX_SEPARATOR);
const QString kSecondaryText = QStringLiteral(DNMR_HEX_SECONDARY_TEXT);
const QString kClearImage = QStringLiteral("icon_sign_clear_light");
constexpr int kChosenRowHeight = 64;
constexpr int kButtonWidth = 96;

using tagwindowlook::css;

// Heading of a picker section with its entry count. A tag section of 3 gets the localized tag word
// with 3 in brackets; group and contact sections put the 3 into their own localized format, which
// is why the count is widened to qint64 for the formatter.
QString sectionTitle(const tags::PickerSection& section) {
  switch (section.kind) {
    case tags::PickerSection::kTags:
      return foundation::withBracketed(foundation::localized(tags::kTagKey), QString::number(section.count));
    case tags::PickerSection::kGroups:
      return platform::stringWithFormat(foundation::localized(QStringLiteral("section_group")),
                                        static_cast<qint64>(section.count));
    // Contacts land here, and so would a section kind added later without a case of its own.
    default:
      return platform::stringWithFormat(foundation::localized(QStringLiteral("section_contact")),
                                        static_cast<qint64>(section.count));
  }
}

}  // namespace

CreateTagViewController::CreateTagViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  setObjectName(QStringLiteral("CreateTagViewController"));
  setupUi();
}

// hideEvent() of this class is no longer reached once the base destructors run, so tokens still
// registered are removed here. After an earlier hide the list is empty and this does nothing.
CreateTagViewController::~CreateTagViewController() {
  stopObserving();
}

void CreateTagViewController::setupUi() {
  // A QWidget subclass paints a style sheet background only with this attribute set. The selector
  // below matches the object name given in the constructor, so the two must be changed together.
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("#CreateTagViewController { background: %1; }").arg(css(kBackground)));
  contactListTableView_ = new TagPickerList(this);
  contactListTableView_->setObjectName(QStringLiteral("contactListTableView"));
  contactListTableView_->setStyleSheet(QStringLiteral("QListView { background: %1; }").arg(css(kBackground)));
  // The lambdas return by value, so the views get a copy of the picker's list and not a reference
  // into picker_. A change to picker_ therefore has to be followed by reloadLists().
  contactListTableView_->shownEntries = [this] { return picker_.shown(); };
  contactListTableView_->isChosen = [this](const tags::PickerEntry& entry) { return picker_.isChosen(entry); };
  contactListTableView_->sectionTitle = [](const tags::PickerSection& section) { return sectionTitle(section); };
  contactListTableView_->rowClicked = [this](int row) { tableViewDidClickRow(row); };
  selectedContactsListTableView_ = new TagMemberTable(this);
  selectedContactsListTableView_->setObjectName(QStringLiteral("selectedContactsListTableView"));
  selectedContactsListTableView_->rowHeight = kChosenRowHeight;
  // The delegate base is inherited privately, so this conversion compiles only inside the class.
  // Clicks on a chosen row's delete button come back through groupMemverCellDeleteBtnAction().
  selectedContactsListTableView_->cellDelegate = this;
  selectedContactsListTableView_->shownMembers = [this] { return picker_.selectContacts(); };
  cancelBtn_ = new BVStyleButton(this);
  cancelBtn_->setupStyle(1, foundation::localized(foundation::textkey::kCancel));
  createBtn_ = new BVStyleButton(this);
  createBtn_->setupStyle(2, foundation::localized(QStringLiteral("btn_create")));
  for (BVStyleButton* button : {cancelBtn_, createBtn_}) {
    button->setFixedHeight(36);
    tagwindowlook::fitTitle(button, kButtonWidth);
  }
  connect(cancelBtn_, &QPushButton::clicked, this, [this] { cancelBtnAction(); });
  connect(createBtn_, &QPushButton::clicked, this, [this] { createBtnAction(); });

  // Makes a separator one pixel thick; only the thickness is fixed, and the layout stretches the
  // other direction.
  const auto line = [this](bool vertical) {
    auto* view = new QWidget(this);
    widgetcolors::setBackground(view, StyleUtil::colorWithHex(kLineColor));
    if (vertical) {
      view->setFixedWidth(1);
    } else {
      view->setFixedHeight(1);
    }
    return view;
  };
  auto* left = new QVBoxLayout;
  // No right margin here, so the list runs up to the vertical separator; the search row adds its
  // own 16 on that side.
  left->setContentsMargins(16, 16, 0, 0);
  left->setSpacing(8);
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(0, 0, 16, 0);
  searchRow->addWidget(makeSearchBox());
  left->addLayout(searchRow);
  left->addWidget(contactListTableView_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(16, 12, 16, 16);
  buttons->setSpacing(12);
  buttons->addStretch(1);
  buttons->addWidget(cancelBtn_);
  buttons->addWidget(createBtn_);
  auto* right = new QVBoxLayout;
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(0);
  right->addWidget(makeNameArea());
  right->addWidget(line(false));
  right->addWidget(selectedContactsListTableView_, 1);
  right->addWidget(line(false));
  right->addLayout(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Both columns have stretch 1 and share the width left by the separator: of 680, about 339 each,
  // as long as no child's minimum width demands more.
  layout->addLayout(left, 1);
  layout->addWidget(line(true));
  layout->addLayout(right, 1);
  resize(680, 520);
}

QWidget* CreateTagViewController::makeSearchBox() {
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("searchContentView"));
  box->setAttribute(Qt::WA_StyledBackground, true);
  box->setStyleSheet(
      QStringLiteral("#searchContentView { background: %1; border-radius: 12px; }").arg(css(kBackground)));
  box->setFixedHeight(40);
  listsearchheader::addCardShadow(box);
  auto* magnifier = new QLabel(box);
  magnifier->setPixmap(QPixmap::fromImage(
      StyleUtil::getImageByName(QStringLiteral("icon_chatlist_search"), StyleUtil::colorWithHex(kSecondaryText))));
  magnifier->setFixedSize(20, 20);
  magnifier->setScaledContents(true);
  const tagwindowlook::SearchControls controls =
      tagwindowlook::makeSearchControls(box, this, QStringLiteral(DNMR_HEX_MAIN_TEXT));
  searchTextField_ = controls.field;
  cancelSearchBtn_ = controls.clear;
  connect(cancelSearchBtn_, &QPushButton::clicked, this, [this] { cancelSearchBtnAction(); });
  // Fires for clear() and setText() as well as for typing, so whatever changes the field also
  // changes the filter. The chosen members are not filtered by it; they are only redrawn.
  connect(searchTextField_, &QLineEdit::textChanged, this, [this](const QString& text) {
    cancelSearchBtn_->setHidden(text.isEmpty());
    picker_.search(text);
    reloadLists();
  });
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 0, 8, 0);
  row->setSpacing(8);
  row->addWidget(magnifier);
  row->addWidget(searchTextField_, 1);
  row->addWidget(cancelSearchBtn_);
  return box;
}

QWidget* CreateTagViewController::makeNameArea() {
  auto* area = new QWidget(this);
  widgetcolors::setBackground(area, StyleUtil::colorWithHex(kBackground));
  groupNameTextField_ = new QLineEdit(area);
  groupNameTextField_->setObjectName(QStringLiteral("groupNameTextField"));
  groupNameTextField_->setFrame(false);
  groupNameTextField_->setPlaceholderText(foundation::localized(kTagNameKey));
  groupNameTextField_->setFont(DefaultStyle::systemFont(16));
  groupNameTextField_->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent; }")
                                         .arg(css(QStringLiteral(DNMR_HEX_INK_STRONG))));
  // setValidator() does not take ownership; the formatter is destroyed with the field because the
  // field is its parent.
  auto* formatter = new DisplayNameTextFieldFormatter(groupNameTextField_);
  formatter->setMaximumLength(tags::CreateTagPicker::kNameLimit);
  groupNameTextField_->setValidator(formatter);
  groupNameTextField_->installEventFilter(this);
  clearGroupNameBtn_ = new QPushButton(area);
  clearGroupNameBtn_->setObjectName(QStringLiteral("clearGroupNameBtn"));
  tagwindowlook::setImageButton(clearGroupNameBtn_, kClearImage, 16);
  clearGroupNameBtn_->hide();
  connect(clearGroupNameBtn_, &QPushButton::clicked, this, [this] { onClearTagNameButton(); });
  groupNameCountLabel_ = new QLabel(area);
  groupNameCountLabel_->setObjectName(QStringLiteral("groupNameCountLabel"));
  groupNameCountLabel_->setFont(DefaultStyle::systemFont(12));
  widgetcolors::setTextColor(groupNameCountLabel_, palette::inkHint());
  // The count is in UTF-16 units, the same as QString::size(): five Latin letters show 5/30, while
  // one emoji outside the basic plane already counts 2. The clear button is offered only for a
  // name that is neither empty nor read-only.
  const auto count = [this] {
    const QString text = groupNameTextField_->text();
    groupNameCountLabel_->setText(platform::stringWithFormat(QStringLiteral("%d/%d"), static_cast<qint64>(text.size()),
                                                             static_cast<qint64>(tags::CreateTagPicker::kNameLimit)));
    clearGroupNameBtn_->setHidden(text.isEmpty() || groupNameTextField_->isReadOnly());
  };
  connect(groupNameTextField_, &QLineEdit::textChanged, this, count);
  // No textChanged has fired for the new, empty field, so the first 0/30 and the hidden button are
  // set by hand.
  count();
  auto* row = new QHBoxLayout(area);
  row->setContentsMargins(16, 18, 16, 18);
  row->setSpacing(8);
  row->addWidget(groupNameTextField_, 1);
  row->addWidget(clearGroupNameBtn_);
  row->addWidget(groupNameCountLabel_);
  return area;
}

void CreateTagViewController::onClearTagNameButton() {
  // In add mode the name belongs to the existing tag, and during a request it is already on its
  // way, so it is left alone in both cases.
  if (createGrouping_ || usageType_ == kAddMode) return;
  groupNameTextField_->clear();
  clearGroupNameBtn_->hide();
}

void CreateTagViewController::cancelSearchBtnAction() {
  // clear() emits textChanged when there was text, and that handler resets the filter and redraws
  // the lists.
  searchTextField_->clear();
  cancelSearchBtn_->hide();
}

void CreateTagViewController::setupDefaultSelectContact(const tags::Member& member) {
  // Having either a key or a search text is enough; only a record with neither is dropped. A
  // member chosen before the first load finishes is not lost, since loadData() carries the chosen
  // ones into the new picker.
  if (!tags::memberKey(member) && !tags::memberSearchKey(member).size()) return;
  picker_.appendWithoutCheck(member);
  reloadLists();
}

// Runs at each show. The add mode setup gives the same result when repeated, the list is read on
// the first show only, and the observers are registered again after a hide.
void CreateTagViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  if (usageType_ == kAddMode) {
    createBtn_->setupTitle(foundation::localized(foundation::textkey::kAdd));
    tagwindowlook::fitTitle(createBtn_, kButtonWidth);
    groupNameTextField_->setText(selectTag_ ? selectTag_->tag_name : QString());
    groupNameTextField_->setReadOnly(true);
    // setText() above ran the counter while the field was still writable, which showed this button
    // for a name that is not empty. Making the field read-only emits no textChanged, so it has to
    // be hidden explicitly.
    clearGroupNameBtn_->hide();
  }
  if (!loadedOnce_) {
    loadedOnce_ = true;
    loadData();
  }
  groupNameTextField_->setFocus();
  // Tokens in the list mean the observers are already registered; without this test a second show
  // event would make each notification run twice.
  if (!observers_.isEmpty()) return;
  QPointer<CreateTagViewController> weak(this);
  auto& center = platform::NotificationCenter::defaultCenter();
  observers_ << center.addObserver(foundation::kTagNameUpdateNotification, QVariant(), platform::DispatchQueue::main(),
                                   [weak](const platform::Notification&) {
                                     if (weak) weak->loadData();
                                   });
  observers_ << center.addObserver(foundation::kUserLogoutNotification, QVariant(), platform::DispatchQueue::main(),
                                   [weak](const platform::Notification&) {
                                     // Closes the form even while it is locked: the lock disables
                                     // the button, not the action behind it.
                                     if (weak) weak->cancelBtnAction();
                                   });
}

void CreateTagViewController::hideEvent(QHideEvent* event) {
  DNMRAlertBaseViewController::hideEvent(event);
  stopObserving();
}

void CreateTagViewController::stopObserving() {
  for (const auto token : observers_) platform::NotificationCenter::defaultCenter().removeObserver(token);
  // Emptying the list is what lets the next showEvent() register again.
  observers_.clear();
}

void CreateTagViewController::loadData() {
  QPointer<CreateTagViewController> weak(this);
  // The worker gets copies of the tag pointer and the member list, so it never reaches into this
  // view, which may be gone by the time it runs.
  const TagPtr edited = selectTag_;
  const QList<tags::Member> present = selectTagMembers_;
  tagreads::readOffGuiThread(
      [edited, present](database::Connection& db) {
        tags::CreateTagPicker built;
        built.build(db, edited, present);
        return built;
      },
      [weak](const tags::CreateTagPicker& built) {
        if (!weak) return;
        // The chosen members and the search stay; the list is new and expanded.
        tags::CreateTagPicker next = built;
        // The chosen members are read when the load ends, not when it began, so one ticked in
        // between is kept. This has to come before picker_ is replaced below, as the old picker is
        // the only place that holds them.
        for (const tags::Member& member : weak->picker_.selectContacts()) next.appendWithoutCheck(member);
        next.search(weak->searchTextField_->text());
        weak->picker_ = next;
        weak->reloadLists();
        if (weak->loaded) weak->loaded();
      });
}

void CreateTagViewController::reloadLists() {
  contactListTableView_->reloadData();
  selectedContactsListTableView_->reloadData();
}

void CreateTagViewController::groupMemverCellDeleteBtnAction(GroupMemberCellView* cell) {
  // The chosen list stays fixed during a request, so the form keeps showing what was sent. The row
  // is checked against the current list because the cell may have been drawn from an earlier one.
  if (createGrouping_ || !cell) return;
  const QList<tags::Member> chosen = picker_.selectContacts();
  if (cell->row < 0 || cell->row >= chosen.size()) return;
  picker_.remove(chosen.at(cell->row));
  reloadLists();
}

void CreateTagViewController::tableViewDidClickRow(int row) {
  const QList<tags::PickerEntry>& shown = picker_.shown();
  if (row < 0 || row >= shown.size()) return;
  // Copied, because shown refers into picker_ and the toggles below change it.
  const tags::PickerEntry entry = shown.at(row);
  if (std::holds_alternative<tags::PickerSectionPtr>(entry)) {
    // Sections fold even while a request runs.
    if (!picker_.searching()) picker_.toggleSection(row);
    return reloadLists();
  }
  // During a request the click chooses nothing; the reload draws the ticks from the unchanged
  // picker again.
  if (createGrouping_) return reloadLists();
  if (const auto* tag = std::get_if<TagPtr>(&entry)) {
    // Choosing a tag adds its members (whatever their kind), except the edited tag's own.
    QPointer<CreateTagViewController> weak(this);
    const TagPtr chosen = *tag;
    const QList<tags::Member> present = selectTagMembers_;
    tagreads::readOffGuiThread(
        [chosen, present](database::Connection& db) {
          QList<tags::Member> kept;
          // With members A, B and C in the chosen tag and B already in the edited one, A and C are
          // added. In create mode present is normally empty and the whole tag is taken.
          for (const tags::Member& m : tags::loadMembers(*chosen->tag_id, db))
            if (!tags::containsMember(present, m)) kept << m;
          return kept;
        },
        [weak](const QList<tags::Member>& kept) {
          if (!weak) return;
          weak->picker_.addMembers(kept);
          weak->reloadLists();
        });
    // No reload here: nothing has changed until the read delivers its members.
    return;
  }
  picker_.toggleMember(entry);
  reloadLists();
}

// Holds the form still while a request runs. The lists stay enabled so that sections can fold, and
// their click handlers test createGrouping_ instead.
void CreateTagViewController::lock(bool locked) {
  createGrouping_ = locked;
  cancelBtn_->setEnabled(!locked);
  createBtn_->setEnabled(!locked);
  // The cast gives null when the view sits in some other kind of window; then there is no close
  // button to switch.
  if (auto* host = qobject_cast<CustomTittleWindowController*>(window()); host && host->closeButton())
    host->closeButton()->setEnabled(!locked);
  // Unlocking in add mode must not open the name for editing, so the mode is tested again here.
  groupNameTextField_->setReadOnly(locked || usageType_ == kAddMode);
  clearGroupNameBtn_->setEnabled(!locked);
  searchTextField_->setReadOnly(locked);
  reloadLists();
}

void CreateTagViewController::createBtnAction() {
  if (createGrouping_) return;
  const QString name = groupNameTextField_->text();
  if (name.isEmpty()) return showAlert(foundation::localized(kNeedNameKey));
  if (picker_.selectContacts().isEmpty()) return showAlert(foundation::localized(kNeedMemberKey));
  // Locked before the call goes out, so a second click ends at the first line of this method.
  lock(true);
  QPointer<CreateTagViewController> weak(this);
  const bool adding = usageType_ == kAddMode;
  const auto done = [weak, adding](const tags::MembershipOutcome& outcome) {
    if (!weak || outcome.dropped) return;
    weak->lock(false);
    if (!outcome.sent) return;
    // Success needs both status 1 and no transport error; a status that comes with a transport
    // error is not believed.
    if (outcome.status == 1 && !outcome.transportError) return weak->cancelBtnAction();
    // Only adding names an existing tag, so only then can the service report it missing. A sync is
    // requested, because the local data still lists a tag the service no longer has.
    if (adding && outcome.status == tags::kStatusTagNotFound && !outcome.transportError) {
      platform::NotificationCenter::defaultCenter().post(tags::kRequestSyncNotification);
      return weak->showAlert(foundation::localized(tags::kTagNotFoundKey));
    }
    weak->showAlert(outcome.failureText);
  };
  // The name is not sent in add mode; the tag itself tells where the members go.
  if (adding) {
    tags::addMembers(selectTag_, picker_.selectContacts(), done);
  } else {
    tags::createTag(name, picker_.selectContacts(), done);
  }
}

void CreateTagViewController::cancelBtnAction() {
  // A view that is its own top-level window is not closed here; only the callback runs. The
  // callback is read after close(), so a host must delete this view later and not from within
  // close().
  if (QWidget* host = window(); host && host != this) host->close();
  if (closeWindowCompletion) closeWindowCompletion();
}

bool CreateTagViewController::eventFilter(QObject* watched, QEvent* event) {
  // A key taken here does not reach the field; other events go on to the base class.
  if (tagwindowlook::takeFieldKey(watched, event, groupNameTextField_, searchTextField_,
                                  [this] { cancelSearchBtnAction(); }))
    return true;
  return DNMRAlertBaseViewController::eventFilter(watched, event);
}
