// The sub-windows of the card window: assignees, share, labels, cover style and gallery, and how
// one is shown or hidden.
#include <QScreen>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "ui/dialogs/DNMRDatePickViewController.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/gallery/BVGalleryViewController.h"
#include "ui/kanban/BoardCardViewController.h"
#include "ui/kanban/BoardCardViewControllerTexts.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

namespace texts = cardwindowtexts;

namespace {

// Part of the screen's available width and height given to a gallery image: 1920 by 1040 gives
// 1152 by 624.
constexpr double kGalleryImageShare = 0.6;

// A card attachment as the gallery shows a file.
posts::PostFilePtr galleryFile(const CardFileDataPtr& file) {
  auto shown = std::make_shared<posts::PostFile>();
  // A null file becomes an empty entry instead of being left out, so the positions in the gallery
  // still match the index the caller passed.
  if (!file) return shown;
  shown->objectID = file->objectID;
  shown->fileName = file->fileName;
  shown->size = file->size;
  shown->createTime = file->createTime;
  shown->creatorID = file->creatorId;
  // The URL stays empty when there is no local path, so it is set only for files that have one.
  if (!file->localFilePath.isEmpty()) shown->localURL = QUrl::fromLocalFile(file->localFilePath);
  shown->localImage = file->img;
  return shown;
}

}  // namespace

// Builds an empty window with a localized title, owned by this controller. The content is put in
// later by windowController, when the window is first shown.
CustomTittleWindowController* BoardCardViewController::makeSubWindow(const QString& titleKey) {
  auto* window = new CustomTittleWindowController(foundation::localized(titleKey), this);
  // Closing must not delete the window by itself: didCloseWindow decides what is kept, and it may
  // still have to take the content out.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  connect(window, &CustomTittleWindowController::didCloseWindow, this, &BoardCardViewController::didCloseWindow);
  return window;
}

// Common path for showing and hiding the sub-windows other than the gallery. A null window is
// ignored, so callers can hide something that was never opened.
void BoardCardViewController::windowController(CustomTittleWindowController* windowController, QWidget* viewController,
                                               bool hidden, bool isRunModal) {
  if (!windowController) return;
  if (hidden) {
    // Closing also ends a modal run.
    if (windowController->isVisible()) windowController->closeWindow();
    return;
  }
  // The content is set only when it differs, so showing an open window again does not reinstall
  // the same widget.
  if (viewController && windowController->contentViewController() != viewController)
    windowController->setContentViewController(viewController);
  // Set before show, because Qt ignores a change of modality while a window is visible.
  windowController->setWindowModality(isRunModal ? Qt::ApplicationModal : Qt::NonModal);
  windowController->show();
  windowController->raise();
  windowController->activateWindow();
}

// The gallery has no hide method of its own, so its window is closed directly; the others go
// through their hidden setters, which ignore windows that do not exist.
void BoardCardViewController::closeAllSubWindow() {
  chooseDelegateVCHidden(true);
  shareVCHidden(true);
  boardTagVCHidden(true);
  datePickVCHidden(true);
  cardStyleVCHidden(true);
  if (postGalleryWindowController_) postGalleryWindowController_->closeWindow();
}

// Three outcomes: the assignee and label windows are discarded but their pickers kept, the gallery
// is dropped with its window, and any other window is left to the base class.
void BoardCardViewController::didCloseWindow(CustomTittleWindowController* windowController) {
  if (!windowController) return;
  if (windowController == chooseDelegatesWindowController_ || windowController == tagWindowController_) {
    // The window goes; its content stays for the next one.
    windowController->takeContentViewController();
    // Cut the connections first, so that nothing the window emits before its deferred deletion
    // comes back here. deleteLater is needed because this slot runs from the window's own signal.
    windowController->disconnect(this);
    windowController->deleteLater();
    if (windowController == chooseDelegatesWindowController_)
      chooseDelegatesWindowController_ = nullptr;
    else
      tagWindowController_ = nullptr;
    return;
  }
  // Unlike the pickers above, the gallery is not taken out of its window. Clearing both pointers
  // makes the next opening build a new pair.
  if (windowController == postGalleryWindowController_) {
    windowController->disconnect(this);
    windowController->deleteLater();
    postGalleryWindowController_ = nullptr;
    postGalleryViewController_ = nullptr;
    return;
  }
  DNMRAlertBaseViewController::didCloseWindow(windowController);
}

void BoardCardViewController::windowDidResize(ResizableCustomTittleWindowController* windowController) {
  // Resizes arriving while the gallery is still being set up find no matching pointer and are
  // ignored.
  if (windowController && windowController == postGalleryWindowController_ && postGalleryViewController_)
    postGalleryViewController_->resizeToFitWindow();
}

// ---------------------------------------------------------------- Assignees

void BoardCardViewController::goDelegater() {
  // The callback is stored and runs later, so it holds a weak pointer and does nothing once the
  // controller is gone.
  QPointer<BoardCardViewController> weak(this);
  showDelegatesChooseViewControllerAndCallback([weak](const QList<ContactPtr>& chosen) {
    if (weak) weak->selectedDelegates(chosen);
  });
}

// Opens the assignee picker in two steps: window and chooser are prepared at once, but the window
// appears only when the member list has been read. The chooser is built once and survives its
// window, so later openings just refill it.
void BoardCardViewController::showDelegatesChooseViewControllerAndCallback(
    std::function<void(const QList<ContactPtr>&)> callback) {
  if (!chooseDelegatesWindowController_) chooseDelegatesWindowController_ = makeSubWindow(texts::kExecutorTitleKey);
  if (!chooseDelegatesViewController_) {
    auto* chooser = new ChooseContactViewController;
    chooser->chooseType = 1;
    chooser->setConfirmButtonStr(foundation::localized(texts::kAddButtonKey));
    // Confirming with nobody selected is allowed; the callback then gets an empty list.
    chooser->allowEmptySelection = true;
    QPointer<BoardCardViewController> weak(this);
    chooser->closeWindowCompletion = [weak] {
      if (weak) weak->chooseDelegateVCHidden(true);
    };
    // The callback of the first opening stays the chooser's.
    delegatesCallback_ = std::move(callback);
    chooser->onSendButton = [weak](const QList<choose::Entry>& selected) {
      if (!weak || !weak->delegatesCallback_) return;
      QList<ContactPtr> chosen;
      // Entries that hold no contact are skipped, so the callback receives contacts only.
      for (const choose::Entry& entry : selected)
        if (const ContactPtr contact = choose::contactOf(entry)) chosen << contact;
      weak->delegatesCallback_(chosen);
    };
    chooseDelegatesViewController_ = chooser;
  }
  // The room's members come from the database: read off the GUI thread, shown for the newest
  // opening only.
  const quint64 request = ++memberRequest_;
  QPointer<BoardCardViewController> weak(this);
  // Copied here so that the worker uses its own kanban pointer and room id and never touches this
  // controller.
  const KanbanDataPtr kanban = model_->kanban;
  const QString roomId = roomId_;
  foundation::runOffGuiThread(
      [kanban, roomId] {
        // A model of this thread's own, holding the kanban as it was asked: the window's model is
        // changed on the GUI thread meanwhile.
        BoardCardModel reader;
        reader.kanban = kanban;
        return reader.getMemberArrayByRoomID(roomId);
      },
      [weak, request](const QList<ContactPtr>& members) {
        // The controller or the chooser may have gone while the read was running, and a newer
        // opening may have replaced this one.
        if (!weak || request != weak->memberRequest_ || !weak->chooseDelegatesViewController_) return;
        ChooseContactViewController* chooser = weak->chooseDelegatesViewController_;
        QList<choose::Entry> offered;
        for (const ContactPtr& member : members) offered << choose::Entry(member);
        chooser->contacts = offered;
        QList<choose::Entry> selected;
        // The preselection comes from the assignees the card view shows now, not from the members
        // just read.
        if (weak->myView_)
          for (const ContactPtr& assignee : weak->myView_->delegates()) selected << choose::Entry(assignee);
        chooser->selectedContacts = selected;
        chooser->reloadAllTable();
        // Shown last, when the lists are filled, so the picker does not appear with the previous
        // opening's members.
        weak->chooseDelegateVCHidden(false);
      });
}

void BoardCardViewController::chooseDelegateVCHidden(bool hidden) {
  // The window may have been closed, and its pointer cleared, while the members were being read. A
  // new one is made then and the kept chooser goes into it.
  if (!hidden && !chooseDelegatesWindowController_)
    chooseDelegatesWindowController_ = makeSubWindow(texts::kExecutorTitleKey);
  windowController(chooseDelegatesWindowController_, chooseDelegatesViewController_, hidden, false);
}

// ---------------------------------------------------------------- Share

void BoardCardViewController::goCardShare() {
  if (!shareWindowController_) shareWindowController_ = makeSubWindow(texts::kShareTitleKey);
  if (!shareViewController_) {
    auto* chooser = new ChooseContactViewController;
    chooser->hideSecretGroup = true;
    chooser->setConfirmButtonStr(foundation::localized(texts::kShareTitleKey));
    chooser->allowEmptySelection = false;
    chooser->chooseType = 2;
    QPointer<BoardCardViewController> weak(this);
    chooser->closeWindowCompletion = [weak] {
      if (weak) weak->shareVCHidden(true);
    };
    chooser->onSendButton = [weak](const QList<choose::Entry>& selected) {
      if (weak) weak->shareToTargets(selected);
    };
    shareViewController_ = chooser;
  }
  // The chooser is reused, so its source is reloaded and the targets picked last time are cleared
  // before the tables are redrawn; otherwise the old selection would still be there.
  shareViewController_->reloadDataSource();
  shareViewController_->selectedContacts.clear();
  shareViewController_->reloadAllTable();
  shareVCHidden(false);
}

void BoardCardViewController::shareVCHidden(bool hidden) {
  windowController(shareWindowController_, shareViewController_, hidden, false);
}

// Hides the picker first, then gathers contacts and groups in one list of their common base type.
// An entry that is neither is left out.
void BoardCardViewController::shareToTargets(const QList<choose::Entry>& targets) {
  shareVCHidden(true);
  QList<std::shared_ptr<DNMRModelProtocol>> chosen;
  for (const choose::Entry& entry : targets) {
    if (const choose::ContactEntry contact = choose::contactOf(entry))
      chosen << contact;
    else if (const choose::GroupEntry group = choose::groupOf(entry))
      chosen << group;
  }
  // The model shows a failure itself; nothing is refreshed.
  model_->forwardCardToSelectContact(chosen, [](bool) {});
}

// ---------------------------------------------------------------- Labels

void BoardCardViewController::showTagViewController() {
  if (!tagWindowController_) tagWindowController_ = makeSubWindow(texts::kLabelTitleKey);
  if (!boardTagViewController_) {
    auto* labels = new BoardTagViewController;
    labels->setDelegate(this);
    QPointer<BoardCardViewController> weak(this);
    labels->setCloseWindowCompletion([weak] {
      if (weak) weak->boardTagVCHidden(true);
    });
    boardTagViewController_ = labels;
  }
  // Passed on every opening, not just when the picker is built, because the picker outlives its
  // window and the card may have changed since.
  boardTagViewController_->setCardData(model_->card);
  boardTagViewController_->setKanbanData(model_->kanban);
  // Tags without an id cannot be preselected and are skipped: ids 4, none and 9 give the list 4,
  // 9.
  QList<qint64> ids;
  if (myView_)
    for (const BoardTagPtr& tag : myView_->boardTags())
      if (tag && tag->tagId) ids << *tag->tagId;
  boardTagViewController_->setSelectedTagIds(ids);
  boardTagVCHidden(false);
}

void BoardCardViewController::boardTagVCHidden(bool hidden) {
  // A closed label window is discarded by didCloseWindow, so showing may need a new one; hiding
  // never creates one.
  if (!hidden && !tagWindowController_) tagWindowController_ = makeSubWindow(texts::kLabelTitleKey);
  windowController(tagWindowController_, boardTagViewController_, hidden, false);
}

// ---------------------------------------------------------------- Cover style

void BoardCardViewController::showStyleViewController() {
  // The picker comes from a registered hook, not from a class named here. It is created once and
  // kept.
  if (!cardStyleViewController_) {
    const Hooks& registered = hooks();
    QWidget* picker = nullptr;
    if (registered.makeCardStyle) {
      QPointer<BoardCardViewController> weak(this);
      CardStyleCallbacks callbacks;
      callbacks.selectFile = [weak] {
        if (weak && weak->myView_) weak->myView_->selectImageFile();
      };
      callbacks.saveBtnPressed = [weak](const QString& coverId) {
        if (!weak || !weak->myView_) return;
        // In edit mode the chosen cover goes through setCardCoverWithApi; otherwise it is only set
        // on the card view.
        if (weak->myView_->editMode())
          weak->setCardCoverWithApi(coverId);
        else
          weak->myView_->setCoverObjectId(coverId);
      };
      callbacks.closeWindowCompletion = [weak] {
        if (weak) weak->cardStyleVCHidden(true);
      };
      picker = registered.makeCardStyle(this, callbacks);
    }
    // Reached when no hook is registered or the hook returned null. Nothing is stored, so the next
    // call tries again.
    if (!picker) {
      showAlert(foundation::shownFormat(foundation::localized(texts::kNotAvailableKey),
                                        foundation::localized(texts::kCardPatternTitleKey)));
      return;
    }
    cardStyleViewController_ = picker;
  }
  // Made only after the picker exists, so a missing picker leaves no empty window behind.
  if (!cardStyleWindowController_) cardStyleWindowController_ = makeSubWindow(texts::kCardPatternTitleKey);
  // Brings the kept picker up to date with the view's current attachments and cover before it is
  // shown.
  updateCardStylePicker();
  cardStyleVCHidden(false);
}

void BoardCardViewController::cardStyleVCHidden(bool hidden) {
  windowController(cardStyleWindowController_, cardStyleViewController_, hidden, false);
}

void BoardCardViewController::updateCardStylePicker() {
  const Hooks& registered = hooks();
  // Does nothing until there is a picker, an update hook and a card view, so it can be called at
  // any stage.
  if (!cardStyleViewController_ || !registered.updateCardStyle || !myView_) return;
  registered.updateCardStyle(cardStyleViewController_, myView_->attaches(), myView_->coverObjectId());
}

// ---------------------------------------------------------------- Gallery

void BoardCardViewController::openImageWithArray(const QList<CardFileDataPtr>& files, int index) {
  openPhotosVCFromArray(files, index);
}

// Builds the gallery and its window on first use or after a close. While the gallery is open, a
// further call only swaps the files and the selected index.
void BoardCardViewController::openPhotosVCFromArray(const QList<CardFileDataPtr>& files, int index) {
  if (!postGalleryWindowController_) {
    // Removes a gallery left without its window. The pointer reads null if the widget is already
    // destroyed, and deleting null does nothing.
    delete postGalleryViewController_.data();
    auto* gallery = new BVGalleryViewController;
    auto* window = new ResizableCustomTittleWindowController(MiscUtil::getAppName(), this);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(window, &ResizableCustomTittleWindowController::windowDidResize, this,
            &BoardCardViewController::windowDidResize);
    gallery->hideAddToPostButton(true);
    gallery->hideEditPhotoBtnButton(true);
    // Stays 0 by 0 when the card window is not visible, since no screen is consulted then.
    QSize maxImage(0, 0);
    if (const QScreen* screen = this->window()->isVisible() ? this->window()->screen() : nullptr) {
      const QRect visible = screen->availableGeometry();
      maxImage = QSize(static_cast<int>(visible.width() * kGalleryImageShare),
                       static_cast<int>(visible.height() * kGalleryImageShare));
    }
    gallery->setMainImgViewMaxSize(maxImage);
    window->setContentViewController(gallery);
    connect(window, &CustomTittleWindowController::didCloseWindow, this, &BoardCardViewController::didCloseWindow);
    // Assigned once the pair is complete; windowDidResize and didCloseWindow recognise the gallery
    // by these pointers.
    postGalleryWindowController_ = window;
    postGalleryViewController_ = gallery;
  }
  QList<posts::PostFilePtr> shown;
  for (const CardFileDataPtr& file : files) shown << galleryFile(file);
  // The files go in before the index, because the index refers to this new list.
  postGalleryViewController_->setPostFiles(shown);
  postGalleryViewController_->setSelectedIndex(index);
  // Shown directly instead of through windowController, so the modality is left alone and the
  // window is raised but not explicitly activated.
  postGalleryWindowController_->show();
  postGalleryWindowController_->raise();
}
