/*
 * Shows one tag with its members and lets the user rename it, search or remove its members, open a
 * member, or add more in a second window. setSelectTag() shows the name and starts a member read
 * that fills members_; the table draws shownMembers(), which is members_ narrowed by the search
 * text. Renaming and removing go to the service first, and the view follows only on status 1.
 * Worker and reply callbacks hold the view weakly and return to the main queue before touching
 * widgets. While visible, the view reads its tag again on each tag update and passes it through
 * setSelectTag().
 */
#include "ui/tags/EditTagViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/api/calls/TagCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/tags/TagLocalStore.h"
#include "core/tags/TagMembershipRequest.h"
#include "core/tags/TagNames.h"
#include "core/tags/TagSession.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/contacts/profile/ContactProfileOpener.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CircleImage.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/DisplayNameTextFieldFormatter.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/ProgressIndicatorView.h"
#include "ui/shell/WindowChrome.h"
#include "ui/tags/CreateTagViewController.h"
#include "ui/tags/TagMemberTable.h"
#include "ui/tags/TagReads.h"
#include "ui/tags/TagWindowLook.h"

namespace {

const QString kConfirmRemoveKey = QStringLiteral("confirm_remove_tag_contact");
const QString kAddMembersKey = QStringLiteral("Add Members");
const QString kBackground = QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND);
const QString kLineColor = QStringLiteral(DNMR_HEX_SEPARATOR);
const QString kNameColor = QStringLiteral(DNMR_HEX_INK_STRONG);
const QString kTagImage = QStringLiteral("icon_contacts_tag");
constexpr int kAvatarSide = 56;
constexpr int kRowHeight = 60;
// Shared by the field's box and the line under it, so both keep the same width.
constexpr int kNameLineWidth = 197;

using tagwindowlook::css;

// The picture scaled into a circle (corner radius half the side).
QPixmap circle(const QImage& image, int side) {
  return QPixmap::fromImage(circleimage::stretched(image, side));
}

// Case-insensitive search in any part of the text: "ann" finds "Joanna". Contacts are also found
// by account name and custom ID, groups by their search key alone. The extra test on the pointer
// keeps an empty contact reference from being dereferenced.
bool matches(const tags::Member& member, const QString& text) {
  if (tags::memberSearchKey(member).contains(text, Qt::CaseInsensitive)) return true;
  if (const auto* contact = std::get_if<tags::ContactRef>(&member); contact && *contact)
    return (*contact)->accountName.contains(text, Qt::CaseInsensitive) ||
           (*contact)->customID.contains(text, Qt::CaseInsensitive);
  return false;
}

// True only for the contact whose account name is the signed-in one; a group or an empty contact
// reference gives false.
bool isOwnRow(const tags::Member& member) {
  const auto* contact = std::get_if<tags::ContactRef>(&member);
  return contact && *contact && (*contact)->accountName == LoginManager::instance().loginAccountName();
}

}  // namespace

EditTagViewController::EditTagViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  setObjectName(QStringLiteral("EditTagViewController"));
  setupUi();
}

EditTagViewController::~EditTagViewController() {
  stopObserving();
  // The add window works on this view's tag, so it does not stay open after the view.
  if (inviteWindowController_) inviteWindowController_->close();
}

void EditTagViewController::setupUi() {
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("#EditTagViewController { background: %1; }").arg(css(kBackground)));
  tableView_ = new TagMemberTable(this);
  tableView_->setObjectName(QStringLiteral("tableView"));
  tableView_->rowHeight = kRowHeight;
  tableView_->avatarType = 1;
  tableView_->groupRowsPointingHand = true;
  tableView_->cellDelegate = this;
  // Rows come from the filtered list, so a cell's row is an index into shownMembers() and not into
  // members_. With a search active, row 0 may well be the tenth member.
  tableView_->shownMembers = [this] { return shownMembers(); };
  addBtn_ = new BVStyleButton(this);
  addBtn_->setupStyle(2, foundation::localized(foundation::textkey::kAdd));
  chatBtn_ = new BVStyleButton(this);
  chatBtn_->setupStyle(2, foundation::localized(QStringLiteral("btn_chat")));
  // The layer colours behind the buttons' gradients (grey for chat, green for add).
  chatBtn_->setLayerBackgroundColor(palette::buttonBorder());
  addBtn_->setLayerBackgroundColor(palette::accent());
  for (BVStyleButton* button : {addBtn_, chatBtn_}) button->setFixedHeight(36);
  connect(addBtn_, &QPushButton::clicked, this, [this] { showInviteVC(); });
  connect(chatBtn_, &QPushButton::clicked, this, [this] { closeSelf(); });

  const auto line = [this] {
    auto* view = new QWidget(this);
    widgetcolors::setBackground(view, StyleUtil::colorWithHex(kLineColor));
    view->setFixedHeight(1);
    return view;
  };
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(16, 12, 16, 8);
  searchRow->addWidget(makeSearchBox());
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(16, 12, 16, 16);
  buttons->setSpacing(12);
  buttons->addWidget(addBtn_);
  buttons->addWidget(chatBtn_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(makeTopArea());
  layout->addWidget(line());
  layout->addLayout(searchRow);
  layout->addWidget(tableView_, 1);
  layout->addWidget(line());
  layout->addLayout(buttons);
  resize(380, 560);
}

// Puts the name label with its pen and the name editor into one column. Only one of the two is
// visible at a time: editGroupNameBtnAction() and editGroupNameCancelBtnAction() swap them.
QWidget* EditTagViewController::makeTopArea() {
  auto* top = new QWidget(this);
  widgetcolors::setBackground(top, StyleUtil::colorWithHex(kBackground));
  avatarImageView_ = new QLabel(top);
  avatarImageView_->setObjectName(QStringLiteral("avatarImageView"));
  avatarImageView_->setFixedSize(kAvatarSide, kAvatarSide);
  avatarImageView_->setPixmap(circle(StyleUtil::getImageByName(kTagImage), kAvatarSide));
  groupNameLabel_ = new QLabel(top);
  // A tag's name: never read as markup.
  groupNameLabel_->setTextFormat(Qt::PlainText);
  groupNameLabel_->setObjectName(QStringLiteral("groupNameLabel"));
  groupNameLabel_->setFont(DefaultStyle::systemFont(16));
  widgetcolors::setTextColor(groupNameLabel_, StyleUtil::colorWithHex(kNameColor));
  editGroupNameBtn_ = new QPushButton(top);
  editGroupNameBtn_->setObjectName(QStringLiteral("editGroupNameBtn"));
  tagwindowlook::setImageButton(editGroupNameBtn_, QStringLiteral("pen"), 16);
  connect(editGroupNameBtn_, &QPushButton::clicked, this, [this] { editGroupNameBtnAction(); });

  groupNameContentView_ = new QWidget(top);
  widgetcolors::setBackground(groupNameContentView_, StyleUtil::colorWithHex(kBackground));
  groupNameTextField_ = new QLineEdit(groupNameContentView_);
  groupNameTextField_->setObjectName(QStringLiteral("groupNameTextField"));
  groupNameTextField_->setFrame(false);
  groupNameTextField_->setFont(DefaultStyle::systemFont(16));
  groupNameTextField_->setStyleSheet(
      QStringLiteral("QLineEdit { color: %1; background: transparent; }").arg(css(kNameColor)));
  // The formatter is a child of the field and goes with it, since setValidator() does not take
  // ownership. It gets the same kNameLimit that the counter shows, so the two agree.
  auto* formatter = new DisplayNameTextFieldFormatter(groupNameTextField_);
  formatter->setMaximumLength(kNameLimit);
  groupNameTextField_->setValidator(formatter);
  groupNameTextField_->installEventFilter(this);
  groupNameCountLabel_ = new QLabel(groupNameContentView_);
  groupNameCountLabel_->setObjectName(QStringLiteral("groupNameCountLabel"));
  groupNameCountLabel_->setFont(DefaultStyle::systemFont(12));
  widgetcolors::setTextColor(groupNameCountLabel_, palette::inkHint());
  const auto count = [this] {
    groupNameCountLabel_->setText(platform::stringWithFormat(QStringLiteral("%d/%d"),
                                                             static_cast<qint64>(groupNameTextField_->text().size()),
                                                             static_cast<qint64>(kNameLimit)));
  };
  connect(groupNameTextField_, &QLineEdit::textChanged, this, count);
  // Called once by hand, because no textChanged has fired yet and the label would otherwise start
  // blank.
  count();
  // The field and its counter over a bottom line of 197 points.
  auto* fieldBox = new QWidget(groupNameContentView_);
  fieldBox->setFixedWidth(kNameLineWidth);
  auto* underline = new QWidget(fieldBox);
  widgetcolors::setBackground(underline, StyleUtil::colorWithHex(kLineColor));
  underline->setFixedSize(kNameLineWidth, 1);
  auto* fieldRow = new QHBoxLayout;
  fieldRow->setContentsMargins(0, 0, 0, 0);
  fieldRow->setSpacing(4);
  fieldRow->addWidget(groupNameTextField_, 1);
  fieldRow->addWidget(groupNameCountLabel_);
  auto* field = new QVBoxLayout(fieldBox);
  field->setContentsMargins(0, 0, 0, 0);
  field->setSpacing(2);
  field->addLayout(fieldRow);
  field->addWidget(underline);
  groupNameTextField_->setParent(fieldBox);
  groupNameCountLabel_->setParent(fieldBox);
  auto* confirm = new QPushButton(groupNameContentView_);
  confirm->setObjectName(QStringLiteral("editGroupNameConfirmBtn"));
  tagwindowlook::setImageButton(confirm, QStringLiteral("icon_navigation_check_light"), 20, palette::accent());
  auto* cancel = new QPushButton(groupNameContentView_);
  cancel->setObjectName(QStringLiteral("editGroupNameCancelBtn"));
  tagwindowlook::setImageButton(cancel, QStringLiteral("icon_sign_close"), 20);
  connect(confirm, &QPushButton::clicked, this, [this] { editGroupNameConfirmBtnAction(); });
  connect(cancel, &QPushButton::clicked, this, [this] { editGroupNameCancelBtnAction(); });
  editGroupNameProgress_ = new ProgressIndicatorView(groupNameContentView_);
  editGroupNameProgress_->setFixedSize(16, 16);
  editGroupNameProgress_->hide();
  auto* editor = new QHBoxLayout(groupNameContentView_);
  editor->setContentsMargins(0, 0, 0, 0);
  editor->setSpacing(4);
  editor->addWidget(fieldBox);
  editor->addWidget(editGroupNameProgress_);
  editor->addWidget(confirm);
  editor->addWidget(cancel);
  editor->addStretch(1);
  // The editor starts hidden, so the name label and its pen are what the first show presents.
  groupNameContentView_->hide();

  // The name with its pen, or in its place the name editor.
  auto* nameRow = new QHBoxLayout;
  nameRow->setContentsMargins(0, 0, 0, 0);
  nameRow->setSpacing(4);
  nameRow->addWidget(groupNameLabel_);
  nameRow->addWidget(editGroupNameBtn_);
  nameRow->addStretch(1);
  auto* names = new QVBoxLayout;
  names->setContentsMargins(0, 0, 0, 0);
  names->addLayout(nameRow);
  names->addWidget(groupNameContentView_);
  auto* row = new QHBoxLayout(top);
  row->setContentsMargins(20, 16, 20, 16);
  row->setSpacing(12);
  row->addWidget(avatarImageView_);
  row->addLayout(names, 1);
  return top;
}

QWidget* EditTagViewController::makeSearchBox() {
  auto* box = new QWidget(this);
  widgetcolors::setBackground(box, StyleUtil::colorWithHex(kBackground));
  auto* inner = new QWidget(box);
  inner->setObjectName(QStringLiteral("searchContentView"));
  inner->setAttribute(Qt::WA_StyledBackground, true);
  // A radius of 16 is half the fixed height of 32 below, which rounds the ends into half circles;
  // change both together.
  inner->setStyleSheet(
      QStringLiteral("#searchContentView { background: %1; border-radius: 16px; }").arg(css(kLineColor)));
  inner->setFixedHeight(32);
  const tagwindowlook::SearchControls controls =
      tagwindowlook::makeSearchControls(inner, this, QStringLiteral(DNMR_HEX_INK_MEDIUM));
  searchTextField_ = controls.field;
  cancelSearchBtn_ = controls.clear;
  connect(cancelSearchBtn_, &QPushButton::clicked, this, [this] { cancelSearchAction(); });
  // Searching reads nothing from the database: the reload makes the table ask shownMembers(),
  // which looks at the field's current text.
  connect(searchTextField_, &QLineEdit::textChanged, this, [this](const QString& text) {
    cancelSearchBtn_->setHidden(text.isEmpty());
    reloadTable();
  });
  auto* innerRow = new QHBoxLayout(inner);
  innerRow->setContentsMargins(14, 0, 8, 0);
  innerRow->addWidget(searchTextField_, 1);
  innerRow->addWidget(cancelSearchBtn_);
  auto* outer = new QHBoxLayout(box);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(inner);
  return box;
}

// clear() already reloads through textChanged when there was text. An empty field emits nothing,
// so the reload here covers that case.
void EditTagViewController::cancelSearchAction() {
  searchTextField_->clear();
  cancelSearchBtn_->hide();
  reloadTable();
}

bool EditTagViewController::eventFilter(QObject* watched, QEvent* event) {
  // Return never confirms: the rename goes only through the confirm button.
  if (tagwindowlook::takeFieldKey(watched, event, groupNameTextField_, searchTextField_,
                                  [this] { cancelSearchAction(); }))
    return true;
  return DNMRAlertBaseViewController::eventFilter(watched, event);
}

void EditTagViewController::setSelectTag(const TagPtr& tag) {
  // A null tag is ignored and the tag on show stays.
  if (!tag) return;
  selectTag_ = tag;
  reloadUI();
  // The add window was built with the previous tag and a copy of its members, so it is closed
  // whenever the tag is set again, even to a fresh record of the same one.
  if (inviteWindowController_) inviteWindowController_->close();
  // The closed window is deleted later, from the event loop, so the QPointer would still point to
  // it for a while. Dropping it now makes the next showInviteVC() build a new window.
  inviteWindowController_ = nullptr;
}

void EditTagViewController::reloadUI() {
  if (!selectTag_) return;
  // The name appears at once from the record in hand; the members follow when their read ends.
  groupNameLabel_->setText(selectTag_->tag_name);
  groupNameTextField_->setText(selectTag_->tag_name);
  groupNameTextField_->setPlaceholderText(selectTag_->tag_name);
  if (!selectTag_->member_count || *selectTag_->member_count == 0 || !selectTag_->tag_id) return;
  QPointer<EditTagViewController> weak(this);
  const int tagId = *selectTag_->tag_id;
  // Numbers the reads so that a slow one cannot overwrite a newer result. If read 1 is still
  // running when read 2 starts, the counter stands at 2; the late result of read 1 carries 1, does
  // not match and is dropped.
  const quint64 generation = ++loadGeneration_;
  tagreads::readOffGuiThread([tagId](database::Connection& db) { return tags::loadMembers(tagId, db); },
                             [weak, generation](const QList<tags::Member>& members) {
                               if (!weak || generation != weak->loadGeneration_) return;
                               weak->members_ = members;
                               weak->reloadTable();
                               // Runs last, when members_ and the table already hold the new list.
                               if (weak->membersLoaded) weak->membersLoaded();
                             });
}

QList<tags::Member> EditTagViewController::shownMembers() const {
  const QString text = searchTextField_->text();
  // Without a search the whole list is returned; the copy is cheap, because QList shares its data
  // until one side changes.
  if (text.isEmpty()) return members_;
  QList<tags::Member> found;
  for (const tags::Member& member : members_)
    if (matches(member, text)) found << member;
  return found;
}

void EditTagViewController::reloadTable() {
  tableView_->reloadData();
}

// The cell version only passes its row on. The work is in the overload that takes an int, which
// checks the range itself.
void EditTagViewController::groupMemverCellDeleteBtnAction(GroupMemberCellView* cell) {
  if (cell) groupMemverCellDeleteBtnAction(cell->row);
}

void EditTagViewController::groupMemberCellViewAction(GroupMemberCellView* cell) {
  if (cell) groupMemberCellViewAction(cell->row);
}

void EditTagViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  // Registered only when no tokens are held, so a repeated show event does not make each
  // notification run twice. hideEvent() empties the list, and the next show registers again.
  if (!observers_.isEmpty()) return;
  QPointer<EditTagViewController> weak(this);
  auto& center = platform::NotificationCenter::defaultCenter();
  observers_ << center.addObserver(foundation::kTagNameUpdateNotification, QVariant(), platform::DispatchQueue::main(),
                                   [weak](const platform::Notification&) {
                                     if (weak) weak->receiveNotifyTagUpdate();
                                   });
  observers_ << center.addObserver(foundation::kUserLogoutNotification, QVariant(), platform::DispatchQueue::main(),
                                   [weak](const platform::Notification&) {
                                     if (!weak) return;
                                     // The add window is a window of its own and would stay open
                                     // after logout if only this one were closed.
                                     if (weak->inviteWindowController_) weak->inviteWindowController_->close();
                                     weak->closeSelf();
                                   });
}

void EditTagViewController::hideEvent(QHideEvent* event) {
  DNMRAlertBaseViewController::hideEvent(event);
  stopObserving();
}

// Runs from both hideEvent() and the destructor; the second run finds an empty list and does
// nothing.
void EditTagViewController::stopObserving() {
  for (const auto token : observers_) platform::NotificationCenter::defaultCenter().removeObserver(token);
  observers_.clear();
}

void EditTagViewController::receiveNotifyTagUpdate() {
  // The tag is read again by its id, so without one there is nothing to look up.
  if (!selectTag_ || !selectTag_->tag_id) return;
  QPointer<EditTagViewController> weak(this);
  // The id is copied out so that the worker does not touch the view or its tag.
  const int tagId = *selectTag_->tag_id;
  tagreads::readOffGuiThread([tagId](database::Connection& db) { return Tag::loadWithTagID(tagId, db); },
                             [weak](const TagPtr& stored) {
                               // A tag deleted elsewhere stays shown with its last data.
                               if (weak && stored) weak->setSelectTag(stored);
                             });
}

// ---- Renaming ----

void EditTagViewController::editGroupNameBtnAction() {
  groupNameContentView_->show();
  editGroupNameBtn_->hide();
  groupNameLabel_->hide();
  // The field starts from the tag's current name each time, so text left from a cancelled edit
  // does not come back.
  if (selectTag_) {
    groupNameTextField_->setText(selectTag_->tag_name);
    groupNameTextField_->setPlaceholderText(selectTag_->tag_name);
  }
  groupNameTextField_->setFocus();
}

// Only swaps the editor for the label and leaves the field's text alone.
// editGroupNameConfirmBtnAction() depends on that, as it calls this first and reads the field
// afterwards.
void EditTagViewController::editGroupNameCancelBtnAction() {
  groupNameContentView_->hide();
  editGroupNameBtn_->show();
  groupNameLabel_->show();
}

// Called with true before a rename is sent and with false when its result is handled. Between the
// two, the buttons below and the host window's close button are disabled; a host of another kind
// has no such button and is skipped.
void EditTagViewController::setBusy(bool busy) {
  editGroupNameProgress_->setVisible(busy);
  if (busy) {
    editGroupNameProgress_->startAnimation();
  } else {
    editGroupNameProgress_->stopAnimation();
  }
  addBtn_->setEnabled(!busy);
  chatBtn_->setEnabled(!busy);
  if (auto* host = qobject_cast<CustomTittleWindowController*>(window()); host && host->closeButton())
    host->closeButton()->setEnabled(!busy);
}

void EditTagViewController::editGroupNameConfirmBtnAction() {
  editGroupNameCancelBtnAction();
  const QString name = groupNameTextField_->text();
  // An empty or unchanged name ends the edit without a request. The comparison is exact, so
  // changing "work" to "Work" counts as a rename and is sent.
  if (!selectTag_ || !selectTag_->tag_id || name.isEmpty() || name == selectTag_->tag_name) return;
  setBusy(true);
  QPointer<EditTagViewController> weak(this);
  // Holds the tag as it was at the click, so the request and the stored name refer to that one
  // even if another tag is selected before the reply.
  const TagPtr tag = selectTag_;
  platform::DispatchQueue::global()->async([weak, tag, name] {
    const tags::TagSession session = tags::TagSession::current();
    if (!session.signedIn()) {
      // Nothing is sent without a signed-in session, so no reply would ever end the busy state; it
      // is ended from here, on the main queue, where widgets may be touched.
      platform::DispatchQueue::main()->async([weak] {
        if (weak) weak->setBusy(false);
      });
      return;
    }
    api::TagCalls::instance().renameTagWithUserID(
        session.userIdText(), session.token, *tag->tag_id, name,
        [weak, tag, name, session](const api::ReplyData& data, const api::HttpResponse&,
                                   const std::optional<platform::Error>& error) {
          // A reply for a session that is no longer current is ignored before anything is written,
          // so its name does not reach the local data.
          if (!session.stillCurrent()) return;
          // A transport error counts as status 0, so the test for 1 below covers both the
          // transport and the service's answer.
          const qint64 status = error ? 0 : tags::replyStatusOf(data);
          bool stored = false;
          if (status == 1) {
            // Stored before it is announced, so that a listener who reads the database on the
            // announcement finds the new name.
            stored = tags::storeTagName(session.account, tag, name);
            tags::announceTagChange();
          }
          // The reply and the error come in as references, so the text is made here and the block
          // for the main queue captures values only.
          const QString failure = status == 1 ? QString() : tags::failureText(data, error);
          platform::DispatchQueue::main()->async([weak, status, stored, failure, name] {
            if (!weak) return;
            weak->setBusy(false);
            if (status == 1) {
              weak->groupNameLabel_->setText(name);
              weak->groupNameTextField_->setPlaceholderText(name);
              // The service has accepted the name but the local write failed: the new name is
              // shown all the same, together with an error.
              if (!stored) weak->showAlert(LoginManager::getErrorMsgFromState(0));
              return;
            }
            // The service no longer knows the tag. A sync is requested to bring the local data in
            // line, and the user gets this text in place of the general failure.
            if (status == tags::kStatusTagNotFound) {
              platform::NotificationCenter::defaultCenter().post(tags::kRequestSyncNotification);
              return weak->showAlert(foundation::localized(tags::kTagNotFoundKey));
            }
            weak->showAlert(failure);
          });
        });
  });
}

// ---- Members ----

void EditTagViewController::groupMemverCellDeleteBtnAction(int row) {
  // One removal at a time: the flag is set before the question appears and stays set until it is
  // declined or the request has ended, so further delete clicks do nothing.
  if (contactKicking_) return;
  const QList<tags::Member> shown = shownMembers();
  if (row < 0 || row >= shown.size()) return;
  contactKicking_ = true;
  // The member is copied and not remembered by row. A search or a reload while the question is
  // open can shift the rows, and the same index would then name somebody else.
  const tags::Member member = shown.at(row);
  QPointer<EditTagViewController> weak(this);
  showConfirm(platform::stringWithFormat(foundation::localized(kConfirmRemoveKey), tags::memberSearchKey(member)),
              false, [weak, member](PopupAlertViewController*, qint32 index) {
                if (!weak) return;
                // Answer 0 goes on to the request and keeps the flag set; any other answer
                // releases it and leaves the member in the tag.
                if (index == 0) return weak->removeTarget(member);
                weak->contactKicking_ = false;
              });
}

void EditTagViewController::removeTarget(const tags::Member& member) {
  // Set here too, so that a call which did not come through the question also blocks further
  // delete clicks.
  contactKicking_ = true;
  QPointer<EditTagViewController> weak(this);
  tags::removeMembers(selectTag_, {member}, [weak, member](const tags::MembershipOutcome& outcome) {
    if (!weak) return;
    // Released before the outcome is looked at, so another removal can start whether this one
    // succeeded, failed or was never sent.
    weak->contactKicking_ = false;
    if (outcome.dropped || !outcome.sent) return;
    if (outcome.status == 1 && !outcome.transportError) {
      // The member is looked up again by identity, because members_ may have been replaced by a
      // reload while the request ran. If it is already gone, nothing is erased.
      weak->members_.erase(std::remove_if(weak->members_.begin(), weak->members_.end(),
                                          [&](const tags::Member& m) { return tags::sameMember(m, member); }),
                           weak->members_.end());
      return weak->reloadTable();
    }
    if (outcome.status == tags::kStatusTagNotFound && !outcome.transportError) {
      platform::NotificationCenter::defaultCenter().post(tags::kRequestSyncNotification);
      return weak->showAlert(foundation::localized(tags::kTagNotFoundKey));
    }
    weak->showAlert(outcome.failureText);
  });
}

void EditTagViewController::groupMemberCellViewAction(int row) {
  // Kept in a named local because member below is a reference into it.
  const QList<tags::Member> shown = shownMembers();
  if (row < 0 || row >= shown.size()) return;
  const tags::Member& member = shown.at(row);
  // A group is handed on by notification with the record attached, while a contact's profile is
  // opened directly below.
  if (const auto* group = std::get_if<tags::GroupRef>(&member)) {
    platform::NotificationCenter::defaultCenter().post(foundation::kPopupEditGroupNotification, QVariant(),
                                                       {{QStringLiteral("group"), QVariant::fromValue(*group)}});
    return;
  }
  // A click on the signed-in user's own row does nothing.
  if (isOwnRow(member)) return;
  // std::get throws for any other alternative, so a new kind of tags::Member needs its own branch
  // above this line.
  contactprofile::open(this, std::get<tags::ContactRef>(member), 0);
}

void EditTagViewController::showInviteVC() {
  // A window that is already open is reused and only raised, which keeps the members picked in it
  // so far.
  if (!inviteWindowController_) {
    auto* window = new CustomTittleWindowController(foundation::localized(kAddMembersKey), this);
    auto* content = new CreateTagViewController;
    // The mode, tag and members have to be set before show(), since the content's first show event
    // loads its picker from them. The members are a copy of the list as it is now, used to leave
    // out those already in the tag.
    content->setUsageType(CreateTagViewController::kAddMode);
    content->setSelectTag(selectTag_);
    content->setSelectTagMembers(members_);
    window->setContentViewController(content);
    // Closing deletes the window a little later, which clears the QPointer, so the next click
    // builds a new window with the current members.
    QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
    inviteWindowController_ = window;
    // Placed just right of this window with the tops level. QRect::right() is left + width - 1:
    // with the left edge at 100 and a width of 380 it is 479, and the new window goes to 484.
    if (QWidget* own = this->window()) window->move(own->geometry().right() + 5, own->geometry().top());
  }
  inviteWindowController_->show();
  inviteWindowController_->raise();
}

// Closes the host window, unless this view is itself the top-level one, and then tells the owner.
// The callback is a field of this view and is read after close(), so the host must not delete the
// view inside that call.
void EditTagViewController::closeSelf() {
  if (QWidget* host = window(); host && host != this) host->close();
  if (closeWindowCompletion) closeWindowCompletion();
}
