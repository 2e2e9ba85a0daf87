#include "ui/tags/CreateTagViewController.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowChrome.h"

namespace {

const QString kNeedNameKey = QStringLiteral("msg_need_group_name");
const QString kNeedMemberKey = QStringLiteral("msg_need_select_contact");

QString sectionTitle(const tags::PickerSection& section) {
  switch (section.kind) {
    case tags::PickerSection::kTags:
      return platform::stringWithFormat(QStringLiteral("%@(%d)"), foundation::localized(tags::kTagKey),
                                        static_cast<qint64>(section.count));
    case tags::PickerSection::kGroups:
      return platform::stringWithFormat(foundation::localized(QStringLiteral("section_group")),
                                        static_cast<qint64>(section.count));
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

CreateTagViewController::~CreateTagViewController() {
  stopObserving();
}

void CreateTagViewController::setupUi() {
  setStyleSheet(QStringLiteral("#CreateTagViewController { background: #fafafa; }"));
  groupNameTextField_ = new QLineEdit(this);
  groupNameTextField_->setObjectName(QStringLiteral("groupNameTextField"));
  groupNameTextField_->setMaxLength(tags::CreateTagPicker::kNameLimit);
  groupNameTextField_->setFont(DefaultStyle::systemFont(16));
  groupNameTextField_->installEventFilter(this);
  groupNameCountLabel_ = new QLabel(this);
  groupNameCountLabel_->setObjectName(QStringLiteral("groupNameCountLabel"));
  groupNameCountLabel_->setFont(DefaultStyle::systemFont(12));
  groupNameCountLabel_->setStyleSheet(QStringLiteral("color: rgba(0,0,0,0.26);"));
  const auto count = [this] {
    groupNameCountLabel_->setText(platform::stringWithFormat(QStringLiteral("%d/%d"),
                                                             static_cast<qint64>(groupNameTextField_->text().size()),
                                                             static_cast<qint64>(tags::CreateTagPicker::kNameLimit)));
  };
  connect(groupNameTextField_, &QLineEdit::textChanged, this, count);
  count();
  searchTextField_ = new QLineEdit(this);
  searchTextField_->setObjectName(QStringLiteral("searchTextField"));
  searchTextField_->setPlaceholderText(foundation::localized(QStringLiteral("search_holder")));
  searchTextField_->setFont(DefaultStyle::systemFont(16));
  searchTextField_->installEventFilter(this);
  connect(searchTextField_, &QLineEdit::textChanged, this, [this](const QString& text) {
    picker_.search(text);
    reloadLists();
  });
  contactListTableView_ = new QListWidget(this);
  contactListTableView_->setObjectName(QStringLiteral("contactListTableView"));
  contactListTableView_->setFrameShape(QFrame::NoFrame);
  connect(contactListTableView_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { tableViewDidClickRow(contactListTableView_->row(item)); });
  selectedContactsListTableView_ = new QListWidget(this);
  selectedContactsListTableView_->setObjectName(QStringLiteral("selectedContactsListTableView"));
  selectedContactsListTableView_->setFrameShape(QFrame::NoFrame);
  selectedContactsListTableView_->setSelectionMode(QAbstractItemView::NoSelection);
  cancelBtn_ = new BVStyleButton(this);
  cancelBtn_->setupStyle(1, foundation::localized(QStringLiteral("btn_cancel")));
  createBtn_ = new BVStyleButton(this);
  createBtn_->setupStyle(2, foundation::localized(QStringLiteral("btn_create")));
  connect(cancelBtn_, &QPushButton::clicked, this, [this] { cancelBtnAction(); });
  connect(createBtn_, &QPushButton::clicked, this, [this] { createBtnAction(); });

  auto* left = new QVBoxLayout;
  left->addWidget(searchTextField_);
  left->addWidget(contactListTableView_, 1);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(groupNameTextField_, 1);
  nameRow->addWidget(groupNameCountLabel_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancelBtn_);
  buttons->addWidget(createBtn_);
  auto* right = new QVBoxLayout;
  right->addLayout(nameRow);
  right->addWidget(selectedContactsListTableView_, 1);
  right->addLayout(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->addLayout(left, 1);
  layout->addLayout(right, 1);
  resize(640, 480);
}

void CreateTagViewController::setupDefaultSelectContact(const tags::Member& member) {
  if (!tags::memberKey(member) && !tags::memberSearchKey(member).size()) return;
  picker_.appendWithoutCheck(member);
  reloadLists();
}

void CreateTagViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  if (usageType_ == kAddMode) {
    createBtn_->setupTitle(foundation::localized(QStringLiteral("btn_add")));
    groupNameTextField_->setText(selectTag_ ? selectTag_->tag_name : QString());
    groupNameTextField_->setReadOnly(true);
  }
  if (!loadedOnce_) {
    loadedOnce_ = true;
    loadData();
  }
  groupNameTextField_->setFocus();
  if (!observers_.isEmpty()) return;
  QPointer<CreateTagViewController> weak(this);
  auto& center = platform::NotificationCenter::defaultCenter();
  observers_ << center.addObserver(foundation::kTagNameUpdateNotification, QVariant(), platform::DispatchQueue::main(),
                                   [weak](const platform::Notification&) {
                                     if (weak) weak->loadData();
                                   });
  observers_ << center.addObserver(QStringLiteral("userLogout"), QVariant(), platform::DispatchQueue::main(),
                                   [weak](const platform::Notification&) {
                                     if (weak) weak->cancelBtnAction();
                                   });
}

void CreateTagViewController::hideEvent(QHideEvent* event) {
  DNMRAlertBaseViewController::hideEvent(event);
  stopObserving();
}

void CreateTagViewController::stopObserving() {
  for (const auto token : observers_) platform::NotificationCenter::defaultCenter().removeObserver(token);
  observers_.clear();
}

void CreateTagViewController::loadData() {
  QPointer<CreateTagViewController> weak(this);
  const TagPtr edited = selectTag_;
  const QList<tags::Member> present = selectTagMembers_;
  platform::DispatchQueue::global()->async([weak, edited, present] {
    tags::CreateTagPicker built;
    if (const auto pool = DataBaseManager::instance().getReadOnlyDBPool())
      pool->inDatabase([&](database::Connection& db) { built.build(db, edited, present); });
    platform::DispatchQueue::main()->async([weak, built] {
      if (!weak) return;
      // The chosen members and the search stay; the list is new and expanded.
      tags::CreateTagPicker next = built;
      for (const tags::Member& member : weak->picker_.selectContacts()) next.appendWithoutCheck(member);
      next.search(weak->searchTextField_->text());
      weak->picker_ = next;
      weak->reloadLists();
      if (weak->loaded) weak->loaded();
    });
  });
}

void CreateTagViewController::reloadLists() {
  contactListTableView_->clear();
  for (const tags::PickerEntry& entry : picker_.shown()) {
    auto* item = new QListWidgetItem(contactListTableView_);
    if (const auto* section = std::get_if<tags::PickerSectionPtr>(&entry)) {
      item->setText(sectionTitle(**section) + ((*section)->collapsed ? QStringLiteral("  ▸") : QStringLiteral("  ▾")));
      item->setSizeHint(QSize(0, 30));
      item->setForeground(QColor(0x6C, 0x70, 0x8C));
      continue;
    }
    item->setText(tags::CreateTagPicker::entryTitle(entry));
    item->setSizeHint(QSize(0, 40));
    if (!std::holds_alternative<TagPtr>(entry))
      item->setCheckState(picker_.isChosen(entry) ? Qt::Checked : Qt::Unchecked);
  }
  selectedContactsListTableView_->clear();
  for (const tags::Member& member : picker_.selectContacts()) {
    auto* item = new QListWidgetItem(selectedContactsListTableView_);
    item->setSizeHint(QSize(0, 40));
    auto* row = new QWidget;
    auto* name = new QLabel(tags::memberSearchKey(member), row);
    auto* removeBtn = new QPushButton(QStringLiteral("✕"), row);
    removeBtn->setObjectName(QStringLiteral("removeButton"));
    removeBtn->setFlat(true);
    removeBtn->setFixedSize(24, 24);
    QPointer<CreateTagViewController> weak(this);
    connect(removeBtn, &QPushButton::clicked, this, [weak, member] {
      if (!weak || weak->createGrouping_) return;
      weak->picker_.remove(member);
      weak->reloadLists();
    });
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(8, 0, 8, 0);
    h->addWidget(name, 1);
    h->addWidget(removeBtn);
    selectedContactsListTableView_->setItemWidget(item, row);
  }
}

void CreateTagViewController::tableViewDidClickRow(int row) {
  const QList<tags::PickerEntry>& shown = picker_.shown();
  if (row < 0 || row >= shown.size()) return;
  const tags::PickerEntry entry = shown.at(row);
  if (std::holds_alternative<tags::PickerSectionPtr>(entry)) {
    // Sections fold even while a request runs.
    if (!picker_.searching()) picker_.toggleSection(row);
    return reloadLists();
  }
  if (createGrouping_) return reloadLists();
  if (const auto* tag = std::get_if<TagPtr>(&entry)) {
    // Choosing a tag adds its members (whatever their kind), except the edited tag's own.
    QPointer<CreateTagViewController> weak(this);
    const TagPtr chosen = *tag;
    const QList<tags::Member> present = selectTagMembers_;
    platform::DispatchQueue::global()->async([weak, chosen, present] {
      QList<tags::Member> members;
      if (const auto pool = DataBaseManager::instance().getReadOnlyDBPool())
        pool->inDatabase([&](database::Connection& db) { members = tags::loadMembers(*chosen->tag_id, db); });
      QList<tags::Member> kept;
      for (const tags::Member& m : members)
        if (!tags::containsMember(present, m)) kept << m;
      platform::DispatchQueue::main()->async([weak, kept] {
        if (!weak) return;
        weak->picker_.addMembers(kept);
        weak->reloadLists();
      });
    });
    return;
  }
  picker_.toggleMember(entry);
  reloadLists();
}

void CreateTagViewController::lock(bool locked) {
  createGrouping_ = locked;
  cancelBtn_->setEnabled(!locked);
  createBtn_->setEnabled(!locked);
  if (auto* host = qobject_cast<CustomTittleWindowController*>(window()); host && host->closeButton())
    host->closeButton()->setEnabled(!locked);
  groupNameTextField_->setReadOnly(locked || usageType_ == kAddMode);
  searchTextField_->setReadOnly(locked);
  reloadLists();
}

void CreateTagViewController::createBtnAction() {
  if (createGrouping_) return;
  const QString name = groupNameTextField_->text();
  if (name.isEmpty()) return showAlert(foundation::localized(kNeedNameKey));
  if (picker_.selectContacts().isEmpty()) return showAlert(foundation::localized(kNeedMemberKey));
  lock(true);
  QPointer<CreateTagViewController> weak(this);
  const bool adding = usageType_ == kAddMode;
  const auto done = [weak, adding](const tags::MembershipOutcome& outcome) {
    if (!weak || outcome.dropped) return;
    weak->lock(false);
    if (!outcome.sent) return;
    if (outcome.status == 1 && !outcome.transportError) return weak->cancelBtnAction();
    if (adding && outcome.status == tags::kStatusTagNotFound && !outcome.transportError) {
      platform::NotificationCenter::defaultCenter().post(tags::kRequestSyncNotification);
      return weak->showAlert(foundation::localized(tags::kTagNotFoundKey));
    }
    weak->showAlert(outcome.failureText);
  };
  if (adding) {
    tags::addMembers(selectTag_, picker_.selectContacts(), done);
  } else {
    tags::createTag(name, picker_.selectContacts(), done);
  }
}

void CreateTagViewController::cancelBtnAction() {
  if (QWidget* host = window(); host && host != this) host->close();
  if (closeWindowCompletion) closeWindowCompletion();
}

bool CreateTagViewController::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == groupNameTextField_ || watched == searchTextField_) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    if (watched == searchTextField_ && key == Qt::Key_Escape) {
      searchTextField_->clear();
      return true;
    }
  }
  return DNMRAlertBaseViewController::eventFilter(watched, event);
}
