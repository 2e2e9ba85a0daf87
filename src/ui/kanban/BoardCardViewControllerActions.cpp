// What the controller does for each action of the card view: field saves and their failures, the
// due date and its calendar entry, archive, move, comments, the checklist, the cover, creation.
#include <QDateTime>
#include <QJsonObject>
#include <QTimeZone>

#include "core/calendarevents/EventKitManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/dialogs/DNMRDatePickViewController.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/kanban/BoardCardViewController.h"
#include "ui/kanban/BoardCardViewControllerTexts.h"
#include "ui/kanban/CardCheckListView.h"
#include "ui/kanban/CardMainCellView.h"

namespace texts = cardwindowtexts;

namespace {

constexpr qint64 kNoNetworkCode = -1009;
constexpr qint64 kTimeoutCodes[] = {-599, -1001, -1005};

void postAlert(const QString& text) {
  platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, QVariant(),
                                                     {{texts::kAlertMessageKey, text}});
}

// The same assignee: the same contact row, else the same account.
bool sameContact(const ContactPtr& a, const ContactPtr& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  if (a->contactId() && b->contactId()) return *a->contactId() == *b->contactId();
  return a->accountName == b->accountName;
}

}  // namespace

// ---------------------------------------------------------------- Field saves

QString BoardCardViewController::fieldSaveFailureText(const std::optional<platform::Error>& error) {
  if (!error) return foundation::localized(texts::kUnknownErrorKey);
  if (error->code == kNoNetworkCode) return foundation::localized(texts::kNoNetworkKey);
  for (const qint64 code : kTimeoutCodes)
    if (error->code == code) return foundation::localized(texts::kTimeoutKey);
  return foundation::shownFormat("%@ (%ld)", foundation::localized(texts::kUnknownErrorKey), error->code);
}

api::DataCompletion BoardCardViewController::fieldSaveCompletion(SaveOutcome outcome) const {
  QPointer<BoardCardViewController> weak(const_cast<BoardCardViewController*>(this));
  return [weak, outcome = std::move(outcome)](const api::ReplyData& data, const api::HttpResponse&,
                                              const std::optional<platform::Error>& error) {
    const bool saved = !error && api::replyStatus(data.json) == 1;
    platform::DispatchQueue::main()->async([weak, outcome, saved, error] {
      if (!weak) return;
      outcome(weak, saved, saved ? QString() : fieldSaveFailureText(error));
    });
  };
}

void BoardCardViewController::saveFields(const QString& title, const QString& payload, std::optional<qint64> expire,
                                         const std::optional<QList<ContactPtr>>& delegates,
                                         const std::optional<QList<qint64>>& tagIds, const QString& coverObject,
                                         const QVariant& needCalendarMessage, api::DataCompletion completion) {
  model_->editCardToServer(title, std::nullopt, payload, expire, delegates, tagIds, coverObject, needCalendarMessage,
                           std::move(completion));
}

void BoardCardViewController::doChangeCardTitle(const QString& title, bool reloadUI) {
  saveFields(title, QString(), std::nullopt, std::nullopt, std::nullopt, QString(), QVariant(),
             fieldSaveCompletion([reloadUI](BoardCardViewController* self, bool saved, const QString& failure) {
               if (!saved) {
                 if (self->myView_) self->myView_->changeTitleFailed();
                 self->showAlert(failure);
                 return;
               }
               if (self->myView_) self->myView_->changeTitleSuccess();
               self->reloadCardInKanban();
               if (reloadUI) self->reloadCard();
             }));
}

void BoardCardViewController::doChangeCardContent(const QString& content, bool reloadUI) {
  saveFields(QString(), content, std::nullopt, std::nullopt, std::nullopt, QString(), QVariant(),
             fieldSaveCompletion([reloadUI](BoardCardViewController* self, bool saved, const QString& failure) {
               if (!saved) {
                 if (self->myView_) self->myView_->changePayloadFailed();
                 self->showAlert(failure);
                 return;
               }
               if (self->myView_) self->myView_->changePayloadSuccess();
               self->reloadCardInKanban();
               if (reloadUI) self->reloadCard();
             }));
}

// ---------------------------------------------------------------- Due date

void BoardCardViewController::goExpirePicker() {
  if (!datePickWindowViewController_) datePickWindowViewController_ = makeSubWindow(texts::kDueDateTitleKey);
  if (!datePickViewController_) {
    auto* picker = new DNMRDatePickViewController;
    picker->setShowRepeatOption(false);
    picker->setDatePickFor(2);
    picker->setShowNotifyMembers(true);
    // Set once: the earliest date stays that of the picker's making.
    picker->setMinDate(QDateTime::currentDateTime().addSecs(DNMRDatePickViewController::kDefaultLeadSeconds));
    connect(picker, &DNMRDatePickViewController::datePickViewControllerOnConfirmButton, this,
            [this](DNMRDatePickViewController* panel, QWidget*, const BVScheduleSetting::Ptr& result, bool notify) {
              datePickViewControllerOnConfirmButton(panel, result, notify);
            });
    connect(picker, &DNMRDatePickViewController::datePickViewControllerOnCancelButton, this,
            [this](DNMRDatePickViewController* panel, QWidget*) { datePickViewControllerOnCancelButton(panel); });
    datePickViewController_ = picker;
  }
  datePickVCHidden(false);
}

void BoardCardViewController::datePickVCHidden(bool hidden) {
  if (!datePickViewController_) return;
  const qint64 expire = myView_ ? myView_->expireDate() : 0;
  if (expire == 0) {
    const QDate today = QDate::currentDate();
    datePickViewController_->setSelectedDate(QDateTime(today, QTime(0, 0)));
  } else {
    datePickViewController_->setSelectedDate(QDateTime::fromSecsSinceEpoch(expire / 1000, QTimeZone::utc()));
  }
  windowController(datePickWindowViewController_, datePickViewController_, hidden, false);
}

void BoardCardViewController::datePickViewControllerOnConfirmButton(
    DNMRDatePickViewController*, const std::shared_ptr<BVScheduleSetting>& settingResult, bool notifyMembers) {
  if (!settingResult || settingResult->selectedStartDate <= 0) return;
  const double dueTime = settingResult->selectedStartDate * 1000.0;
  if (!model_->card) {
    // A new card: only the form changes; the notify choice is not kept.
    if (myView_) myView_->setExpireDate(static_cast<qint64>(dueTime));
    datePickVCHidden(true);
    return;
  }
  if (myView_ && static_cast<double>(myView_->expireDate()) == dueTime) {
    datePickVCHidden(true);
    return;
  }
  saveDueDate(static_cast<qint64>(dueTime), notifyMembers);
}

void BoardCardViewController::saveDueDate(qint64 dueTime, bool notifyMembers) {
  saveFields(QString(), QString(), dueTime, std::nullopt, std::nullopt, QString(), QVariant(notifyMembers),
             fieldSaveCompletion([dueTime](BoardCardViewController* self, bool saved, const QString& failure) {
               if (!saved) {
                 self->showAlert(failure);
                 return;
               }
               if (self->myView_) self->myView_->setExpireDate(dueTime);
               self->datePickVCHidden(true);
               self->reloadCardInKanban();
               self->showCalendarDialog();
             }));
}

void BoardCardViewController::datePickViewControllerOnCancelButton(DNMRDatePickViewController*) {
  datePickVCHidden(true);
}

void BoardCardViewController::showCalendarDialog() {
  QPointer<BoardCardViewController> weak(this);
  showConfirm(foundation::localized(texts::kCalendarMessageKey), foundation::localized(texts::kCalendarTitleKey),
              foundation::localized(texts::kCalendarAddKey), foundation::localized(texts::kCalendarNoKey),
              [weak](PopupAlertViewController*, qint32 index) {
                if (weak && index == 0) weak->addToCalendar();
              });
}

void BoardCardViewController::addToCalendar() {
  if (!myView_) return;
  const double instant = static_cast<double>(myView_->expireDate() / 1000);
  const CardDataPtr& shown = myView_->card();
  const QString title = shown && !shown->title.isEmpty() ? shown->title : texts::kNoTitleEventTitle;
  const QString key = shown && shown->cardId
                          ? QString::number(*shown->cardId)
                          : foundation::shownFormat("%@_%@", title, QDateTime::currentMSecsSinceEpoch());
  EventKitManager::instance().createCalendarEventWithStartDate(
      instant, instant, key, title, [](bool success, const std::optional<platform::Error>&) {
        platform::DispatchQueue::main()->async(
            [success] { postAlert(success ? texts::kCalendarSuccess : texts::kCalendarFailed); });
      });
}

void BoardCardViewController::doClearExpire() {
  if (!model_->card) {
    if (myView_) myView_->setExpireDate(0);
    datePickVCHidden(true);
    return;
  }
  saveFields(QString(), QString(), qint64(0), std::nullopt, std::nullopt, QString(), QVariant(),
             fieldSaveCompletion([](BoardCardViewController* self, bool saved, const QString& failure) {
               if (!saved) {
                 self->showAlert(failure);
                 return;
               }
               if (self->myView_) self->myView_->setExpireDate(0);
               self->datePickVCHidden(true);
               self->reloadCardInKanban();
             }));
}

// ---------------------------------------------------------------- Archive, move, comments

void BoardCardViewController::doArchive() {
  QPointer<BoardCardViewController> weak(this);
  const QString message = foundation::shownFormat("%@\n%@", foundation::localized(texts::kArchiveConfirmKey),
                                                  foundation::localized(texts::kArchiveNoteKey));
  showConfirm(message, false, [weak](PopupAlertViewController*, qint32 index) {
    if (!weak || index != 0) return;
    weak->model_->doArchiveCardCompletion([weak](bool, const QString& failure) {
      if (!weak) return;
      if (!failure.isEmpty()) {
        weak->showAlert(failure);
        return;
      }
      weak->changeArchive(true);
    });
  });
}

void BoardCardViewController::doUnarchive() {
  QPointer<BoardCardViewController> weak(this);
  model_->doUnarchiveCardCompletion([weak](bool, const QString& failure) {
    if (!weak) return;
    if (!failure.isEmpty()) {
      weak->showAlert(failure);
      return;
    }
    weak->changeArchive(false);
  });
}

void BoardCardViewController::changeArchive(bool archived) {
  isArchive_ = archived;
  reloadCard();
  reloadBoardInKanban();
  const std::optional<qint64> kanbanId = kanban_ ? kanban_->kanbanId : std::nullopt;
  platform::NotificationCenter::defaultCenter().post(foundation::kUpdateArchivedCardsNotification,
                                                     kanbanId ? QVariant(*kanbanId) : QVariant());
}

void BoardCardViewController::doChangeBoard(qint64 boardId) {
  QPointer<BoardCardViewController> weak(this);
  model_->doChangeCardBoardTo(boardId, [weak](bool, const QString& failure) {
    if (!weak) return;
    if (!failure.isEmpty()) {
      weak->showAlert(failure);
      return;
    }
    weak->reloadCard();
  });
}

void BoardCardViewController::doReply(const QString& text) {
  QPointer<BoardCardViewController> weak(this);
  model_->doReplyCardWithPayload(text, [weak](bool, const QString& failure) {
    if (!weak) return;
    if (weak->myView_) weak->myView_->doReplySuccess(failure.isEmpty());
    if (!failure.isEmpty()) {
      weak->showAlert(failure);
      return;
    }
    weak->reloadCardToComment(true);
  });
}

void BoardCardViewController::deDeleteReply(qint64 replyId) {
  QPointer<BoardCardViewController> weak(this);
  model_->doDeleteCardReplyWithId(replyId, [weak, replyId](bool, const QString& failure) {
    if (!weak) return;
    if (!failure.isEmpty()) {
      weak->showAlert(failure);
      return;
    }
    if (weak->myView_) weak->myView_->doDeleteReplySuccess(replyId);
  });
}

// ---------------------------------------------------------------- Assignees and labels

void BoardCardViewController::selectedDelegates(const QList<ContactPtr>& delegates) {
  if (!myView_) return;
  if (!myView_->editMode()) {
    myView_->setDelegates(delegates);
    return;
  }
  const QList<ContactPtr>& current = myView_->delegates();
  bool same = current.size() == delegates.size();
  for (qsizetype i = 0; same && i < current.size(); ++i) same = sameContact(current.at(i), delegates.at(i));
  if (same) return;
  saveFields(QString(), QString(), std::nullopt, delegates, std::nullopt, QString(), QVariant(),
             fieldSaveCompletion([delegates](BoardCardViewController* self, bool saved, const QString& failure) {
               if (!saved) {
                 self->showAlert(failure);
                 return;
               }
               if (self->myView_) self->myView_->setDelegates(delegates);
               self->reloadCardInKanban();
             }));
}

void BoardCardViewController::boardTagSettingSelectTags(const QList<BoardTagPtr>& tags, BoardTagViewController* vc) {
  if (!myView_) return;
  const QList<BoardTagPtr>& current = myView_->boardTags();
  bool same = current.size() == tags.size();
  for (qsizetype i = 0; same && i < current.size(); ++i) {
    const BoardTagPtr& a = current.at(i);
    const BoardTagPtr& b = tags.at(i);
    same = a == b || (a && b && a->tagId && b->tagId && *a->tagId == *b->tagId);
  }
  QPointer<BoardTagViewController> window(vc);
  if (same) {
    if (window) window->closeVC();
    return;
  }
  if (!myView_->editMode()) {
    myView_->setBoardTags(tags);
    if (window) window->closeVC();
    return;
  }
  QList<qint64> ids;
  for (const BoardTagPtr& tag : tags)
    if (tag && tag->tagId) ids << *tag->tagId;
  saveFields(QString(), QString(), std::nullopt, std::nullopt, ids, QString(), QVariant(),
             fieldSaveCompletion([tags, window](BoardCardViewController* self, bool saved, const QString& failure) {
               if (!saved) {
                 // The label window stays open with the choice.
                 self->showAlert(failure);
                 return;
               }
               if (self->myView_) self->myView_->setBoardTags(tags);
               self->reloadCardInKanban();
               if (window) window->closeVC();
             }));
}

// ---------------------------------------------------------------- Cover

void BoardCardViewController::setCardCoverWithApi(const QString& objectId) {
  saveCover(objectId);
}

void BoardCardViewController::removeCardCoverWithApi() {
  saveCover(QStringLiteral("0"));
}

void BoardCardViewController::saveCover(const QString& coverObject) {
  saveFields(QString(), QString(), std::nullopt, std::nullopt, std::nullopt, coverObject, QVariant(),
             fieldSaveCompletion([](BoardCardViewController* self, bool saved, const QString& failure) {
               // A refused cover is said like every other refused field, so no change passes unseen.
               if (!saved) {
                 self->showAlert(failure);
                 return;
               }
               self->reloadCard();
               self->reloadCardInKanban();
             }));
}

// ---------------------------------------------------------------- Checklist

// Each checklist change shows at once; one the service refuses (or never hears) is taken back on
// screen, so that nothing refused looks done.
CardCheckListView* BoardCardViewController::checklistView() const {
  return myView_ && myView_->mainCell() ? myView_->mainCell()->checklistTableView : nullptr;
}

void BoardCardViewController::checklistDidchange(const CardTodoPtr& todo, bool checked) {
  if (!todo) return;
  QPointer<BoardCardViewController> weak(this);
  model_->editTodoWithItemID(
      todo->itemId, QString(), checked ? 1 : 0, std::nullopt,
      [weak](bool done) {
        if (weak && done) weak->reloadCardInKanban();
      },
      [weak, todo, checked] {
        if (CardCheckListView* list = weak ? weak->checklistView() : nullptr) list->undoCheck(todo, checked);
      });
}

void BoardCardViewController::editTodo(const CardTodoPtr& todo, const QString& newTitle) {
  if (!todo) return;
  QPointer<BoardCardViewController> weak(this);
  // The shown item becomes a placeholder of the new title; the service's answer names it again.
  const auto confirmed = std::make_shared<CardTodo>(*todo);
  confirmed->title = newTitle;
  model_->editTodoWithItemID(
      todo->itemId, newTitle, std::nullopt, std::nullopt,
      [weak, confirmed](bool done) {
        if (!weak || !done) return;
        weak->cardVCUpdateTodo(confirmed);
        weak->reloadCardInKanban();
      },
      [weak, todo, newTitle] {
        if (CardCheckListView* list = weak ? weak->checklistView() : nullptr) list->undoEdit(todo, newTitle);
      });
}

void BoardCardViewController::setTodoPosition(const CardTodoPtr& todo, double position) {
  if (!todo) return;
  model_->editTodoWithItemID(todo->itemId, QString(), std::nullopt, position, [](bool) {});
}

void BoardCardViewController::deleteTodo(const CardTodoPtr& todo) {
  if (!todo) return;
  QPointer<BoardCardViewController> weak(this);
  // Asked before the list takes the item away: its place, to put it back.
  int index = -1;
  if (myView_ && myView_->mainCell()) {
    const QList<CardTodoPtr>& shown = myView_->mainCell()->checklist();
    for (int i = 0; i < shown.size() && index < 0; ++i)
      if (shown[i] && shown[i]->isEqual(*todo)) index = i;
  }
  model_->deleteTodoWithItemID(
      todo->itemId,
      [weak](bool done) {
        if (weak && done) weak->reloadCardInKanban();
      },
      [weak, todo, index] {
        if (CardCheckListView* list = weak ? weak->checklistView() : nullptr) list->undoDelete(todo, index);
      });
}

void BoardCardViewController::createNewTodo(const QString& title) {
  if (title.isEmpty()) return;
  QPointer<BoardCardViewController> weak(this);
  model_->createNewTodoWithTitle(
      title,
      [weak, title](qint64 itemId) {
        if (!weak) return;
        weak->cardVCUpdateTodo(
            CardTodo::initWithData(QJsonObject{{"title", title}, {"itemId", itemId}, {"checked", 0}}));
        weak->reloadCardInKanban();
      },
      [weak, title] {
        if (CardCheckListView* list = weak ? weak->checklistView() : nullptr) list->undoCreate(title);
      });
}

// ---------------------------------------------------------------- Creation

void BoardCardViewController::createCard(const QVariantMap& form) {
  namespace key = boardcardrequest;
  const auto number = [&](const QString& name) -> std::optional<qint64> {
    const QVariant value = form.value(name);
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    return value.isValid() && value.typeId() != QMetaType::QString && ok ? std::optional<qint64>(n) : std::nullopt;
  };
  std::optional<qint64> boardId = number(key::kBoardId);
  if (!boardId && kanban_ && !kanban_->board.isEmpty() && kanban_->board.first())
    boardId = kanban_->board.first()->boardId;
  if (!boardId) {
    // A kanban without lists has nowhere to put the card: say so, keep the form.
    showAlert(foundation::localized(texts::kUnknownErrorKey));
    return;
  }
  std::optional<QList<ContactPtr>> delegates;
  if (form.contains(key::kDelegates)) delegates = form.value(key::kDelegates).value<QList<ContactPtr>>();
  QList<qint64> tagIds;
  for (const QVariant& id : form.value(key::kTagIds).toList()) tagIds << id.toLongLong();
  std::optional<QStringList> checklist;
  if (form.contains(key::kChecklistItemTitles)) checklist = form.value(key::kChecklistItemTitles).toStringList();
  const qint64 listId = *boardId;
  QPointer<BoardCardViewController> weak(this);
  model_->createCardToServer(
      form.value(key::kTitle).toString(), 0, form.value(key::kDesc).toString(), number(key::kExpire), listId, delegates,
      form.value(key::kAttaches).value<QList<CardAttachItemPtr>>(), tagIds, form.value(key::kCoverObject).toString(),
      checklist, form.value(QStringLiteral("notifyMembers")), [weak, listId](bool created) {
        if (!weak || !created) return;
        weak->reloadBoardInKanbanWithBoardID(listId);
        weak->closeCard();
      });
}
