// State, reload, showing and hiding, the window title, the overlays and the keyboard.
#include "ui/kanban/BoardHomeViewController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMutex>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "ui/foundation/DNMRProgressView.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/kanban/BoardActivityViewController.h"
#include "ui/kanban/BoardHomeViewControllerTexts.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// A function-local static is built on its first call, so the lock exists even for code that runs
// while other globals are still being initialised.
QMutex& hooksMutex() {
  static QMutex mutex;
  return mutex;
}

// One table serves every controller. It is reached only with hooksMutex() held, because this
// function returns a bare reference and does no locking itself.
BoardHomeViewController::Hooks& hookTable() {
  static BoardHomeViewController::Hooks table;
  return table;
}

}  // namespace

// The model holds its delegate weakly: this object stands for the controller, which it reaches
// while both live.
class BoardHomeViewController::ModelEvents : public BoardHomeModelDelegate {
 public:
  explicit ModelEvents(BoardHomeViewController* owner) : owner_(owner) {}
  void boardHomeModelEvent(BoardHomeModelEventType event, const BoardHomeModelPara& para1,
                           const BoardHomeModelPara& para2) override {
    if (owner_) owner_->boardHomeModelEvent(event, para1, para2);
  }
  void creatingCard(bool creating) override {
    if (owner_) owner_->creatingCard(creating);
  }

 private:
  // Turns null when the controller is destroyed, so an event arriving after that does nothing.
  QPointer<BoardHomeViewController> owner_;
};

// Returns a copy made under the lock: the caller runs the hooks without holding the mutex, so a
// hook may itself call setHooks() without deadlocking.
BoardHomeViewController::Hooks BoardHomeViewController::hooks() {
  QMutexLocker lock(&hooksMutex());
  return hookTable();
}

void BoardHomeViewController::setHooks(Hooks hooks) {
  QMutexLocker lock(&hooksMutex());
  hookTable() = std::move(hooks);
}

BoardHomeViewController::BoardHomeViewController(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("BoardHomeViewController"));
  model_ = new BoardHomeModel(this);
  // The member is what keeps the delegate alive. With only the model's weak reference it would be
  // gone when the constructor ends, and no event would arrive.
  modelEvents_ = std::make_shared<ModelEvents>(this);
  model_->delegate = modelEvents_;
  // The callbacks below are stored elsewhere and may run late, so each captures this guarded
  // pointer instead of a bare this and tests it first.
  QPointer<BoardHomeViewController> weak(this);
  // Every failure the model reports is shown; the first load's overlay ends with it.
  model_->setErrorAlert([weak](const QString& message) {
    if (!weak) return;
    if (weak->awaitingKanban_) {
      weak->awaitingKanban_ = false;
      weak->setBusy(false);
    }
    showAlert(message);
  });
  model_->setDataLoading([weak](bool loading) {
    if (!weak) return;
    // Operations can overlap, so they are counted: two starts give 2, the first end gives 1 and
    // the overlay stays, the second gives 0. An end without a start is held at 0, since a negative
    // count would swallow the next start.
    weak->busyCount_ = std::max(0, weak->busyCount_ + (loading ? 1 : -1));
    // A finished operation must not hide the overlay while the first kanban is still awaited.
    weak->setBusy(weak->busyCount_ > 0 || weak->awaitingKanban_);
  });

  BoardLiveUpdate::Target target;
  target.kanban = [weak]() -> KanbanDataPtr { return weak ? weak->model_->kanban() : nullptr; };
  target.reloadBoard = [weak](const BoardDataPtr& board) {
    if (weak) weak->model_->reloadBoard(board);
  };
  target.reloadCardWithCardId = [weak](const QVariant& cardId) {
    if (!weak) return;
    // A list of ids reloads each of them.
    const QVariantList ids = cardId.typeId() == QMetaType::QVariantList ? cardId.toList() : QVariantList{cardId};
    for (const QVariant& id : ids) {
      bool ok = false;
      const qint64 number = id.toLongLong(&ok);
      // The type test is needed besides ok, because the text "42" also converts to 42 with ok
      // true. From the list 7, "8", "x" only card 7 is reloaded.
      if (ok && id.typeId() != QMetaType::QString) weak->model_->reloadCardWithCardId(number);
    }
  };
  target.reload = [weak] {
    if (weak) weak->reload();
  };
  target.editBoardNameCallback = [weak](const BoardDataPtr& board) {
    if (weak && weak->myView_) weak->myView_->editBoardNameCallback(board);
  };
  live_ = std::make_unique<BoardLiveUpdate>(std::move(target));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  myView_ = new BoardHomeView(this);
  layout->addWidget(myView_);
  myView_->delegate = this;

  busyView_ = new DNMRProgressView(this);
  // Hidden explicitly, because a child widget that was not would appear together with its parent.
  busyView_->hide();
}

BoardHomeViewController::~BoardHomeViewController() {
  // Notifications stop first, so that none can reach the controller while its windows and view are
  // being taken down.
  stopObserving();
  closeSecondaryWindows();
  // The view is a child widget and is destroyed by the base class after this destructor has run,
  // so it must not be able to call back into a controller that is half gone.
  if (myView_) myView_->delegate = nullptr;
  // Off the view it has no parent to take it along.
  if (hudView_ && !hudView_->parentWidget()) delete hudView_;
  // Late model events find no controller.
  model_->delegate.reset();
  modelEvents_.reset();
}

// The person and the group go to the model at once, whereas the room id reaches it only in
// reload().
void BoardHomeViewController::setPerson(const ContactPtr& person) {
  person_ = person;
  model_->person = person;
}

void BoardHomeViewController::setGroup(const GroupInfoPtr& group) {
  group_ = group;
  model_->group = group;
}

// The comparison needs the old id, so roomId_ is assigned last. Setting the same room again keeps
// the activity panel.
void BoardHomeViewController::setRoomId(const QString& roomId) {
  if (roomId != roomId_) dropActivityPanel();
  if (myView_) {
    myView_->endBoardCreate();
    myView_->endQuickCardCreate();
  }
  roomId_ = roomId;
}

void BoardHomeViewController::reload() {
  model_->roomId = roomId_;
  // With a kanban already loaded, a reload raises no overlay here and the lists stay in view.
  if (!model_->kanban()) {
    // Nothing laid out yet: the overlay shows until the kanban (or its failure) arrives.
    awaitingKanban_ = true;
    setBusy(true);
  }
  model_->getKanbanInfoWithRoomId(roomId_);
}

std::optional<qint64> BoardHomeViewController::getKanbanIdFromModel() {
  return loadedKanbanId();
}

// Empty in two cases: no kanban is loaded, or the loaded one carries no id.
std::optional<qint64> BoardHomeViewController::loadedKanbanId() const {
  const KanbanDataPtr kanban = model_->kanban();
  return kanban ? kanban->kanbanId : std::nullopt;
}

void BoardHomeViewController::setKanbanTitle(const QString& title) {
  // Stored before the window is looked up, so a title that arrives while there is no window yet is
  // kept and showEvent() applies it later.
  kanbanTitle_ = title;
  CustomTittleWindowController* window = windowController();
  if (!window) return;
  const QString composed = foundation::shownFormat(foundation::localized(kanbanwindow::kTitleFormatKey),
                                                   foundation::localized(kanbanwindow::kKanbanKey), title);
  if (window->titleStr() != composed) window->setTitleStr(composed);
}

CustomTittleWindowController* BoardHomeViewController::windowController() const {
  // Gives null when the top-level widget is of another type, for instance this widget itself while
  // it has no parent.
  return qobject_cast<CustomTittleWindowController*>(window());
}

// ---------------------------------------------------------------- Showing and hiding

void BoardHomeViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Observing starts before reload(), so an event that comes in while the kanban is being fetched
  // is not missed.
  startObserving();
  if (hiddenSinceShown_) {
    // The window was closed meanwhile and followed nothing: lay the kanban out afresh.
    hiddenSinceShown_ = false;
    live_->lastReloadTime.reset();
  }
  reload();
  // A null title means none has been set yet; an empty but non-null one is still applied.
  if (!kanbanTitle_.isNull()) setKanbanTitle(kanbanTitle_);
}

void BoardHomeViewController::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  stopObserving();
  hiddenSinceShown_ = true;
}

void BoardHomeViewController::startObserving() {
  // Show events can repeat without a hide between them. Registering twice would handle each
  // notification twice.
  if (isObserving()) return;
  observeNotifications();
}

void BoardHomeViewController::stopObserving() {
  auto& center = platform::NotificationCenter::defaultCenter();
  // The exchange empties the list before the tokens are removed, so isObserving() is false at once
  // and a second call, as from the destructor after a hide, finds nothing to remove.
  for (platform::NotificationCenter::ObserverToken token : std::exchange(observers_, {})) center.removeObserver(token);
}

// ---------------------------------------------------------------- Overlays

void BoardHomeViewController::creatingCard(bool creating) {
  if (creating) {
    if (!hudView_) hudView_ = new DNMRProgressView;
    // Being parented is what isLoading() reads as "a card is being created", so the parent is the
    // state here and not just the place on screen. Changing the parent hides a widget, which is
    // why show() must come after it.
    hudView_->setParent(nullptr);
    hudView_->setParent(this);
    placeOverlay(hudView_);
    hudView_->show();
    hudView_->raise();
  } else if (hudView_) {
    hudView_->hide();
    // Detaching ends the loading state and lets view requests through again. The overlay is kept
    // for the next card, and the destructor deletes it if it is still detached.
    hudView_->setParent(nullptr);
  }
}

bool BoardHomeViewController::isLoading() const {
  return hudView_ && hudView_->parentWidget();
}

bool BoardHomeViewController::isBusy() const {
  // Asks whether the overlay would show if this widget did, so the answer holds while the window
  // itself is hidden.
  return busyView_->isVisibleTo(this);
}

void BoardHomeViewController::setBusy(bool busy) {
  if (busy) {
    placeOverlay(busyView_);
    busyView_->show();
    busyView_->raise();
  } else {
    busyView_->hide();
  }
}

void BoardHomeViewController::placeOverlay(QWidget* overlay) {
  // Overlays are not in the layout, so nothing else sizes them. rect() is in this widget's own
  // coordinates and fits only its children.
  overlay->setGeometry(rect());
}

void BoardHomeViewController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeOverlay(busyView_);
  // A detached overlay is skipped; creatingCard() places it again when it is next shown.
  if (isLoading()) placeOverlay(hudView_);
}

// ---------------------------------------------------------------- Keys, alerts, closing

void BoardHomeViewController::onFocusSearch() {
  if (myView_) myView_->showCenterSearchView(true);
}

void BoardHomeViewController::onShortcut(QKeyEvent* event) {
  auto* window = qobject_cast<CustomTittleWindowController*>(QApplication::activeWindow());
  // Several kanban windows may be open, and only the one whose content is in the active window may
  // react to the key.
  if (!window || window->contentViewController() != this) return;
  const bool command = ShortcutKeyUtil::isPressingCommand(event);
  // Command with Shift is left alone, so Command+Shift+F does not open the search.
  if (command && ShortcutKeyUtil::isPressingShift(event)) return;
  if (command) {
    if (ShortcutKeyUtil::isKeyF(event)) onFocusSearch();
    return;
  }
  if (!ShortcutKeyUtil::isKeyEsc(event) || !myView_) return;
  // Esc undoes one layer per press: an open search first, then the invisible view if it is up, and
  // only with neither of them the window. Testing the window first would close the kanban in the
  // middle of a search.
  if (myView_->isSearching()) {
    myView_->exitSearch();
  } else if (myView_->invisibleView()->isHidden()) {
    window->closeWindow();
  } else {
    myView_->invisibleView()->hide();
  }
}

void BoardHomeViewController::showAlert(const QString& message) {
  platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, QVariant(),
                                                     QVariantMap{{kanbanwindow::kAlertMessageKey, message}});
}

void BoardHomeViewController::closeKanban() {
  Q_EMIT kanbanDidClose(roomId_);
}
