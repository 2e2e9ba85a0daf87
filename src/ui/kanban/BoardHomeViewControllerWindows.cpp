// The kanban window's secondary windows: sharing with the viewer chooser and the invitation, the
// background chooser, the archived cards, card forwarding, card copy, the confirmation window and
// the activity panel.
#include <QEvent>

#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/kanban/BoardActivityViewController.h"
#include "ui/kanban/BoardHomeViewController.h"
#include "ui/kanban/BoardHomeViewControllerTexts.h"
#include "ui/kanban/BoardShareViewController.h"
#include "ui/settings/pages/ChatWallpaperViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"
#include "ui/shell/WindowPresent.h"

using foundation::localized;

namespace {

// Opens, fills and closes the kanban window's secondary windows and turns the choices made in them
// into model requests. Window and content are held separately: some windows are kept and shown
// again, others are made anew around a kept content, and the viewer chooser and card copy windows
// are forgotten when closed. Answers arrive later, so most callbacks hold a weak pointer and check
// it before touching the controller. The activity panel is the exception, as it lives on an
// overlay inside the kanban view and not in a window.
QString titled(const QString& key, const QString& title) {
  return foundation::shownFormat(localized(kanbanwindow::kTitleFormatKey), localized(key), title);
}

// A window made anew: the old one gives its content back first, so the content outlives it.
CustomTittleWindowController* freshWindow(QPointer<CustomTittleWindowController>& slot, const QString& title,
                                          QWidget* owner) {
  if (CustomTittleWindowController* old = slot) {
    old->takeContentViewController();
    // The owner is disconnected before the close, so its didCloseWindow handler does not run for a
    // window being replaced. In showCardCopy that handler would still find the old window in the
    // slot and clear the content pointer that was stored just before.
    old->disconnect(owner);
    old->closeWindow();
    old->deleteLater();
  }
  slot = new CustomTittleWindowController(title, owner);
  return slot;
}

// Account names match regardless of case, so "Anna" and "anna" are one account. A null contact
// matches nothing, not even another null.
bool sameAccount(const ContactPtr& a, const ContactPtr& b) {
  return a && b && a->accountName.compare(b->accountName, Qt::CaseInsensitive) == 0;
}

}  // namespace

// A null window is accepted and ignored, which callers rely on when the window was closed while
// its data was loading. The content is set only if it differs from the one already in place.
void BoardHomeViewController::showWindow(CustomTittleWindowController* window, QWidget* content) {
  if (!window) return;
  if (window->contentViewController() != content) window->setContentViewController(content);
  windowpresent::present(window, this, windowpresent::Place::CentreWhenHidden);
}

void BoardHomeViewController::hideWindow(CustomTittleWindowController* window) {
  if (window) window->closeWindow();
}

// ---------------------------------------------------------------- Sharing

void BoardHomeViewController::goShareKanban(bool chooseViewers) {
  QPointer<BoardHomeViewController> weak(this);
  // The viewers are loaded anew for each call, and the choice of window waits for the answer. With
  // two viewers, false opens the sharing window and true opens the chooser; with none, both open
  // the chooser.
  model_->getViewMember([weak, chooseViewers](bool, const QString&,
                                              const std::optional<QList<BoardViewerDataPtr>>& viewers,
                                              const QList<ContactPtr>& members) {
    if (!weak) return;
    // A failed load opens the chooser as if nobody saw the kanban; its message is not shown.
    if (!viewers || viewers->isEmpty() || chooseViewers) {
      weak->showViewerChoose(viewers, members);
    } else {
      weak->showBoardShare(*viewers);
    }
  });
}

void BoardHomeViewController::showBoardShare(const QList<BoardViewerDataPtr>& viewers) {
  // The window and its content are made once and kept, so the title keeps the kanban title of the
  // first opening. The viewers and the kanban are set again at each call.
  if (!boardShareWindowController_) {
    boardShareWindowController_ =
        new CustomTittleWindowController(titled(kanbanwindow::kShareKanbanKey, kanbanTitle_), this);
  }
  if (!boardShareViewController_) {
    boardShareViewController_ = new BoardShareViewController;
    boardShareViewController_->setDelegate(this, this);
  }
  boardShareViewController_->setViewers(viewers);
  boardShareViewController_->setKanban(model_->kanban());
  showWindow(boardShareWindowController_, boardShareViewController_);
}

void BoardHomeViewController::showInviteWindow() {
  goShareKanban(true);
}

// Refreshes the sharing content already made, without opening or raising its window. A load that
// returns no list empties the viewers shown.
void BoardHomeViewController::getViewMember() {
  QPointer<BoardHomeViewController> weak(this);
  model_->getViewMember(
      [weak](bool, const QString&, const std::optional<QList<BoardViewerDataPtr>>& viewers, const QList<ContactPtr>&) {
        if (!weak || !weak->boardShareViewController_) return;
        weak->boardShareViewController_->setViewers(viewers.value_or(QList<BoardViewerDataPtr>()));
      });
}

void BoardHomeViewController::showViewerChoose(const std::optional<QList<BoardViewerDataPtr>>& viewers,
                                               const QList<ContactPtr>& members) {
  // Gathers everyone who must not be offered again: the viewers that have a contact, and the
  // members reported with them.
  QList<ContactPtr> seeing;
  for (const BoardViewerDataPtr& viewer : viewers.value_or(QList<BoardViewerDataPtr>()))
    if (viewer && viewer->contact) seeing.append(viewer->contact);
  seeing.append(members);
  if (!chooseViewersWindowController_) {
    chooseViewersWindowController_ = new CustomTittleWindowController(localized(kanbanwindow::kShareWithKey), this);
    // Connected only when the window is created. Since the handler clears the pointer, the next
    // opening makes a new window and connects it once more.
    connect(chooseViewersWindowController_, &CustomTittleWindowController::didCloseWindow, this,
            [this](CustomTittleWindowController* window) {
              // Forgotten once closed; its content stays for the next one.
              if (window != chooseViewersWindowController_) return;
              window->takeContentViewController();
              window->deleteLater();
              chooseViewersWindowController_ = nullptr;
            });
  }
  if (!chooseViewersViewController_) {
    chooseViewersViewController_ = new ChooseContactViewController;
    chooseViewersViewController_->chooseType = 1;
    chooseViewersViewController_->closeWindowCompletion = [this] { hideWindow(chooseViewersWindowController_); };
  }
  QPointer<BoardHomeViewController> weak(this);
  // The alive contacts are read off the GUI thread, then shown without those who see the kanban.
  foundation::runOffGuiThread(
      [] { return Contact::listContactsWithAliveStauts(); },
      [weak, seeing](const QList<ContactPtr>& alive) {
        // The window or the chooser may be gone by the time the contacts have been read.
        if (!weak || !weak->chooseViewersViewController_) return;
        QList<choose::Entry> offered;
        for (const ContactPtr& contact : alive) {
          // With A, B and C alive, B a viewer and C a member, only A is offered.
          const bool sees = std::any_of(seeing.begin(), seeing.end(),
                                        [&](const ContactPtr& other) { return sameAccount(contact, other); });
          if (contact && !sees) offered.append(contact);
        }
        ChooseContactViewController* chooser = weak->chooseViewersViewController_;
        chooser->contacts = offered;
        chooser->setConfirmButtonStr(localized(kanbanwindow::kAddKey));
        chooser->allowEmptySelection = false;
        chooser->showOptionView = true;
        // Without a title of its own the strip would lose its label at the reload.
        chooser->customOptionViewTitle = localized(ChooseContactViewController::kDefaultOptionKey);
        chooser->reloadDataSource();
        // Set again at each load. Entries that are not contacts are left out before the invitation
        // is sent.
        chooser->onShareKanbanButton = [weak](const QList<choose::Entry>& selected, bool optionChecked) {
          if (!weak) return;
          QList<ContactPtr> contacts;
          for (const choose::Entry& entry : selected)
            if (const ContactPtr contact = choose::contactOf(entry)) contacts.append(contact);
          weak->selectedDelegates(contacts, optionChecked);
        };
        // If the chooser's window was closed during the load, its pointer is null here and
        // showWindow does nothing.
        weak->showWindow(weak->chooseViewersWindowController_, chooser);
      });
}

void BoardHomeViewController::selectedDelegates(const QList<ContactPtr>& contacts, bool editable) {
  QPointer<BoardHomeViewController> weak(this);
  model_->inviteMemberWithContact(contacts, editable, [weak](bool success, const QString& message) {
    if (!weak) return;
    if (!success) {
      // The chooser stays open after a failure, so its selection can be sent again.
      showAlert(message);
      return;
    }
    // The chooser is done; the sharing window opens with the new viewers.
    if (CustomTittleWindowController* chooser = weak->chooseViewersWindowController_) {
      // Clearing the pointer and disconnecting both come before the close, otherwise the
      // didCloseWindow handler would take the content and schedule the deletion a second time. The
      // content itself stays in chooseViewersViewController_ for the next opening.
      weak->chooseViewersWindowController_ = nullptr;
      chooser->takeContentViewController();
      chooser->disconnect(weak);
      chooser->closeWindow();
      chooser->deleteLater();
    }
    // Loading the viewers again is what brings the newly invited ones into the sharing window.
    weak->goShareKanban(false);
  });
}

// ---------------------------------------------------------------- Background

void BoardHomeViewController::showWallpaperChooser() {
  // The window is new each time, while the chooser and its handlers are set up only once.
  // closeChooser therefore reads the window pointer when it is called and closes the current
  // window, not the first one.
  freshWindow(wallpaperWindowController_, localized(kanbanwindow::kChatWallpaperKey), this);
  if (!wallpaperViewController_) {
    wallpaperViewController_ = new ChatWallpaperViewController;
    wallpaperViewController_->setShowAddButton(true);
    QPointer<BoardHomeViewController> weak(this);
    const auto closeChooser = [weak] {
      if (weak) weak->hideWindow(weak->wallpaperWindowController_);
    };
    wallpaperViewController_->delegate.onSaveButton = [weak, closeChooser](ChatWallpaperViewController* chooser) {
      if (!weak) return;
      // The kanban is read at the moment of saving, as the model may have replaced its record
      // since the chooser opened.
      const KanbanDataPtr kanban = weak->model_->kanban();
      const qsizetype chosen = chooser->selectWallpaperNumber();
      // Nothing chosen, or the kanban's own: nothing to change.
      if (!kanban || chosen == ChatWallpaperViewController::kNotFound ||
          (kanban->background && *kanban->background == chosen)) {
        closeChooser();
        return;
      }
      // With background 3, choosing 3 sends nothing and choosing 5 sends a request. The chooser
      // then closes when the answer comes, whether it succeeded or not.
      weak->model_->doSetBG(chosen, [closeChooser](bool, const QString&) { closeChooser(); });
    };
    wallpaperViewController_->delegate.onCancelButton = [closeChooser](ChatWallpaperViewController*) {
      closeChooser();
    };
    wallpaperViewController_->delegate.onAddFromImageSelectDone = [weak, closeChooser](ChatWallpaperViewController*,
                                                                                       const QImage& image) {
      if (weak) weak->model_->doSetBGByImage(image, [closeChooser](bool, const QString&) { closeChooser(); });
    };
  }
  const KanbanDataPtr kanban = model_->kanban();
  // Repeated at every opening because the chooser is kept and would otherwise still hold the cover
  // of an earlier one.
  wallpaperViewController_->setDefaultWallpaperKey(kanban ? kanban->coverObject : QString());
  showWindow(wallpaperWindowController_, wallpaperViewController_);
}

// ---------------------------------------------------------------- Archived cards and copies

void BoardHomeViewController::showArchivedCards() {
  const Hooks table = hooks();
  // The content comes from a hook that may be unset; a message then takes the place of the window,
  // and no window is made.
  if (!table.archivedCardContent) {
    showAlert(
        foundation::shownFormat(localized(kanbanwindow::kNotAvailableKey), localized(kanbanwindow::kArchivedCardsKey)));
    return;
  }
  if (!archivedCardWindowController_) {
    // The title keeps the kanban's title of its first opening.
    archivedCardWindowController_ =
        new CustomTittleWindowController(titled(kanbanwindow::kArchivedCardsKey, kanbanTitle_), this);
  }
  QPointer<BoardHomeViewController> weak(this);
  // The hook is handed the previous content, and whatever it returns becomes the current one. On
  // null the earlier content is kept and nothing is shown.
  QWidget* content =
      table.archivedCardContent(archivedCardViewController_, model_->kanban(), [weak](const CardDataPtr& card) {
        if (weak && card) weak->showCardWindow(card->cardId);
      });
  if (!content) return;
  archivedCardViewController_ = content;
  showWindow(archivedCardWindowController_, content);
}

void BoardHomeViewController::showCardCopy(const CardDataPtr& card, const BoardDataPtr& board) {
  const Hooks table = hooks();
  if (!table.cardCopyContent) {
    showAlert(
        foundation::shownFormat(localized(kanbanwindow::kNotAvailableKey), localized(kanbanwindow::kCopyCardKey)));
    return;
  }
  QPointer<BoardHomeViewController> weak(this);
  CardCopyRequest request;
  request.oriBoardData = board;
  request.needCopyCardData = card;
  request.oriKanbanData = model_->kanban();
  request.copyCompleted = [weak](std::optional<qint64> targetBoardId, std::optional<qint64> targetKanbanId) {
    if (!weak) return;
    const std::optional<qint64> open = weak->loadedKanbanId();
    // A copy into another kanban changes nothing here.
    if (open && targetKanbanId && *open == *targetKanbanId) weak->model_->reloadBoardWithBoardId(targetBoardId);
  };
  request.close = [weak] {
    if (weak) weak->hideWindow(weak->cardCopyWindowController_);
  };
  QWidget* content = table.cardCopyContent(cardCopyViewControler_, request);
  // Checked before freshWindow, so a hook that returns nothing leaves a copy window that is
  // already open as it was.
  if (!content) return;
  cardCopyViewControler_ = content;
  CustomTittleWindowController* window =
      freshWindow(cardCopyWindowController_, localized(kanbanwindow::kCopyCardKey), this);
  connect(window, &CustomTittleWindowController::didCloseWindow, this, [this](CustomTittleWindowController* closed) {
    // Closing forgets the window and its content.
    if (closed != cardCopyWindowController_) return;
    cardCopyWindowController_ = nullptr;
    cardCopyViewControler_ = nullptr;
    closed->deleteLater();
  });
  showWindow(window, content);
}

// ---------------------------------------------------------------- Forwarding

void BoardHomeViewController::showCardForward(const CardDataPtr& card) {
  const QString title = foundation::shownFormat(localized(kanbanwindow::kCardTitleFormatKey),
                                                localized(kanbanwindow::kShareKey), kanbanTitle_, card->title);
  freshWindow(shareWindowController_, title, this);
  if (!shareViewController_) {
    shareViewController_ = new ChooseContactViewController;
    shareViewController_->chooseType = 2;
    shareViewController_->hideSecretGroup = true;
    shareViewController_->setConfirmButtonStr(localized(kanbanwindow::kShareKey));
    shareViewController_->allowEmptySelection = false;
  }
  QPointer<BoardHomeViewController> weak(this);
  shareViewController_->closeWindowCompletion = [weak] {
    if (weak) weak->hideWindow(weak->shareWindowController_);
  };
  // Assigned at every opening although the chooser is kept, because the handler captures the card:
  // a handler left from before would forward the previous card.
  shareViewController_->onSendButton = [weak, card](const QList<choose::Entry>& selected) {
    if (!weak) return;
    weak->hideWindow(weak->shareWindowController_);
    QList<BoardHomeModel::ForwardTarget> targets;
    for (const choose::Entry& entry : selected) {
      // An entry is sent as a contact or else as a group; one that is neither is skipped.
      if (const ContactPtr contact = choose::contactOf(entry)) {
        targets.append(contact);
      } else if (const GroupInfoPtr group = choose::groupOf(entry)) {
        targets.append(group);
      }
    }
    weak->model_->forwardCardToSelectContact(targets, card, nullptr);
  };
  // The kept chooser is reloaded only after its options and handlers are set, and before it is
  // shown.
  shareViewController_->reloadDataSource();
  shareViewController_->reloadAllTable();
  showWindow(shareWindowController_, shareViewController_);
}

// ---------------------------------------------------------------- Confirmations

void BoardHomeViewController::showConfirm(const QString& message, std::function<void(int index)> callback) {
  // One confirmation at a time: while one is open, a further request is dropped and its callback
  // never runs.
  if (alertWindowController_) return;
  auto* window = new PopupAlertWindowController(this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  if (!alertViewController_) alertViewController_ = window->contentViewController();
  PopupAlertViewController* alert = window->contentViewController();
  alert->setType(PopupAlertViewController::kAlertTypeYesNo);
  alert->setAlertMsg(message);
  QPointer<BoardHomeViewController> weak(this);
  alert->setOnButtonTouchUpInside(
      [weak, callback = std::move(callback)](PopupAlertViewController* content, qint32 index) {
        QWidget* shown = content->window();
        // Under WA_DeleteOnClose Qt deletes the window later, from the event loop, so the content
        // pointer and the callback remain usable for the rest of this handler.
        shown->close();
        if (!weak) return;
        // The pointers are cleared before the callback runs, so the callback may itself open
        // another confirmation without being turned away as a second one.
        if (weak->alertWindowController_ == shown) weak->alertWindowController_ = nullptr;
        if (weak->alertViewController_ == content) weak->alertViewController_ = nullptr;
        if (callback) callback(index);
      });
  alertWindowController_ = window;
  alertViewController_ = alert;
  windowpresent::present(window, this, windowpresent::Place::Centre);
}

void BoardHomeViewController::confirmArchiveAll(const BoardDataPtr& board) {
  QPointer<BoardHomeViewController> weak(this);
  showConfirm(localized(kanbanwindow::kArchiveAllKey), [weak, board](int index) {
    // Index 0 is the agreeing button of the yes/no alert; any other index leaves the cards as they
    // are.
    if (weak && index == 0) weak->model_->doBoardArchiveAllCardsWithBoardId(board);
  });
}

void BoardHomeViewController::confirmArchiveCard(const CardDataPtr& card) {
  QPointer<BoardHomeViewController> weak(this);
  // The question and the notice on automatic deletion are localized separately and joined on two
  // lines.
  const QString message =
      foundation::shownFormat(kanbanwindow::kArchiveMessageFormat, localized(kanbanwindow::kArchiveCardKey),
                              localized(kanbanwindow::kArchiveExpiryKey));
  showConfirm(message, [weak, card](int index) {
    if (weak && index == 0) weak->model_->doArchiveCard(card);
  });
}

void BoardHomeViewController::confirmLeave() {
  QPointer<BoardHomeViewController> weak(this);
  showConfirm(localized(kanbanwindow::kLeaveKey), [weak](int index) {
    if (!weak || index != 0) return;
    // Leaving closes the kanban only after the model reports success; on failure the window stays
    // open and shows the message.
    weak->model_->leaveKanbanCompletion([weak](bool success, const QString& message) {
      if (!weak) return;
      if (success) {
        weak->closeKanban();
      } else {
        showAlert(message);
      }
    });
  });
}

// ---------------------------------------------------------------- Activity panel

void BoardHomeViewController::showActivityPanel() {
  const KanbanDataPtr kanban = model_->kanban();
  if (!myView_) return;
  QWidget* overlay = myView_->invisibleView();
  // The kanban is given to the panel only when it is created. That is enough as long as closing
  // drops the panel, since the next opening then makes a new one.
  if (!boardActivityViewController_) {
    boardActivityViewController_ = new BoardActivityViewController;
    boardActivityViewController_->setDelegate(this, this);
    boardActivityViewController_->setKanbanId(kanban ? kanban->kanbanId : std::nullopt);
    boardActivityViewController_->setKanbanData(kanban);
  }
  // Pinned to the overlay's left, top and bottom, 320 points wide (the overlay covers the view).
  if (boardActivityViewController_->parentWidget() != overlay) {
    // setParent hides a widget, so the show() below is needed even for a panel that was visible
    // before. Installing the same event filter again does not make it run twice.
    boardActivityViewController_->setParent(overlay);
    overlay->installEventFilter(this);
  }
  pinActivityPanel();
  boardActivityViewController_->show();
  overlay->show();
  overlay->raise();
}

// Sets the full geometry from the overlay's present height: an overlay 700 high gives a panel from
// 0 to 700. It does nothing without a panel or a parent, so it can be called at any time.
void BoardHomeViewController::pinActivityPanel() {
  if (BoardActivityViewController* panel = boardActivityViewController_; panel && panel->parentWidget())
    panel->setGeometry(0, 0, kActivityPanelWidth, panel->parentWidget()->height());
}

bool BoardHomeViewController::eventFilter(QObject* watched, QEvent* event) {
  // Only a resize of the overlay moves the panel. The event is still passed to the base class, so
  // the overlay handles its own resize as usual.
  if (event->type() == QEvent::Resize && myView_ && watched == myView_->invisibleView()) pinActivityPanel();
  return QWidget::eventFilter(watched, event);
}

void BoardHomeViewController::dropActivityPanel() {
  if (BoardActivityViewController* panel = boardActivityViewController_) {
    // The member is cleared first, so nothing reaches the panel while it is being taken down.
    // deleteLater matters because this can run inside the panel's own close-button call, which
    // must be able to return into a living object.
    boardActivityViewController_ = nullptr;
    panel->hide();
    panel->setParent(nullptr);
    panel->deleteLater();
  }
}

void BoardHomeViewController::didPressCloseButton(BoardActivityViewController*) {
  dropActivityPanel();
  if (myView_) myView_->invisibleView()->hide();
  // The kanban is loaded again once the panel is gone.
  reload();
}

void BoardHomeViewController::didSelectActivity(std::optional<qint64> cardId) {
  showCardWindow(cardId);
}

// ---------------------------------------------------------------- Release

void BoardHomeViewController::closeSecondaryWindows() {
  // The raw pointers are copied into the list before the first close, so handlers that clear the
  // members meanwhile do not disturb the loop. They delete their windows with deleteLater, which
  // keeps the pointers valid during it.
  for (CustomTittleWindowController* window :
       {wallpaperWindowController_.data(), archivedCardWindowController_.data(), shareWindowController_.data(),
        chooseViewersWindowController_.data(), cardCopyWindowController_.data(), boardShareWindowController_.data()}) {
    if (window) window->closeWindow();
  }
  if (alertWindowController_) alertWindowController_->close();
}
