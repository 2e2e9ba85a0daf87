// SafeboxViewController: the item menu, opening, copy, forward, save, delete and selection mode.
#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QPointer>

#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/safebox/SafeBoxViewModel.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/safebox/SafeboxItemSave.h"
#include "ui/safebox/SafeboxTableView.h"
#include "ui/safebox/SafeboxViewController.h"
#include "ui/safebox/SafeboxWindowTexts.h"

namespace t = safeboxwindowtexts;

namespace {

// Carries out what the user does with safe-box items: opening, copying, forwarding, saving,
// deleting and picking several at once. The item menu and the selection bar both end in the same
// list-based methods, so a single item travels as a list of one. File copies and the key lookup
// run off the GUI thread, and their results come back to callbacks that first check a QPointer,
// because the controller may be gone by then. Selection mode shares selectedItems_, which is
// emptied on leaving the mode, so a batch action copies the list first.
QString itemId(const SafeBoxMessage& item) {
  return item.identifier ? QString::number(*item.identifier) : QStringLiteral("-");
}

// True only for an existing regular file or a link to one; a folder at that path does not count.
bool fileExists(const QString& path) {
  return !path.isEmpty() && QFileInfo(path).isFile();
}

}  // namespace

// ---- The item menu ----

QMenu* SafeboxViewController::itemMenu(const SafeBoxMessagePtr& item) {
  auto* menu = new QMenu(this);
  // The menu frees itself on closing, so callers only show it and keep no pointer.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<SafeboxViewController> self(this);
  // Item is captured by value as a shared pointer, which keeps it alive while the menu is open
  // even if keepDatas_ is reloaded meanwhile.
  const auto add = [menu, self, item](const QString& key,
                                      void (SafeboxViewController::*action)(const SafeBoxMessagePtr&)) {
    QAction* entry = menu->addAction(foundation::localized(key));
    // The untranslated key stays with the entry, so it can be identified whatever language its
    // text is in.
    entry->setData(key);
    QObject::connect(entry, &QAction::triggered, menu, [self, item, action] {
      if (self) (self->*action)(item);
    });
  };
  // An item without a type becomes -1, which is not text, so it gets Download instead of Copy.
  const bool text = item->messageType.value_or(-1) == SafeBoxMessage::kKindText;
  add(t::kChooseKey, &SafeboxViewController::onChoose);
  if (text)
    add(t::kCopyKey, &SafeboxViewController::onCopyWithData);
  else
    add(t::kDownloadKey, &SafeboxViewController::onSaveToDeviceWithData);
  add(t::kForwardKey, &SafeboxViewController::onForwardWithData);
  add(t::kDeleteKey, &SafeboxViewController::onUnKeepWithData);
  return menu;
}

void SafeboxViewController::onMoreButtonWithIndexPath(int row, const QPoint& globalPos) {
  // With three items, rows -1 and 3 are both ignored; only 0 to 2 reach the list.
  if (row < 0 || row >= keepDatas_.size()) return;
  // popup returns at once; the chosen action runs later from the menu's own signal.
  itemMenu(keepDatas_[row])->popup(globalPos);
}

// ---- Opening ----

void SafeboxViewController::onMessageWithIndexPath(int row, const QVariant&) {
  if (row < 0 || row >= keepDatas_.size()) return;
  const SafeBoxMessagePtr& item = keepDatas_[row];
  // Text and untyped items fall to the default and do nothing here; text is expanded through
  // onSafeboxItemExpand instead.
  switch (item->messageType.value_or(-1)) {
    case SafeBoxMessage::kKindImage:
      clickPhoto(item);
      break;
    case SafeBoxMessage::kKindVideo:
      clickFile(item, false);
      break;
    case SafeBoxMessage::kKindFile:
      clickFile(item, true);
      break;
    default:
      break;
  }
}

void SafeboxViewController::clickPhoto(const SafeBoxMessagePtr& item) {
  const QString name = item->imageName();
  if (name.isEmpty()) return;
  const QString path =
      DNMRMediaFileManager::getKeepFilePathByFileName(name, LoginManager::instance().loginAccountName());
  if (path.isEmpty()) return;
  // The picture is checked off the GUI thread; one that cannot be read is fetched again.
  const SafeBoxMessagePtr copy = item->copy();
  // The block holds only the copy and the path, never the controller, so it may finish after the
  // window is gone.
  platform::DispatchQueue::global()->async([copy, path] {
    QImageReader reader(path);
    // canRead looks at the format without decoding the whole picture, which keeps the check cheap.
    if (reader.canRead()) return;
    DLogError(t::kImageReadLog, "clickPhoto", reader.errorString(), itemId(*copy));
    copy->checkAndDownload();
  });
  platform().openFile(path);
}

void SafeboxViewController::clickFile(const SafeBoxMessagePtr& item, bool reveal) {
  const QString path = item->filePath();
  if (path.isEmpty()) return;
  // Files are shown in their folder and videos are opened, as onMessageWithIndexPath chooses
  // through this flag.
  if (reveal)
    platform().revealFile(QUrl::fromLocalFile(path));
  else
    platform().openFile(path);
}

// ---- Copy and forward ----

void SafeboxViewController::onCopyWithData(const SafeBoxMessagePtr& item) {
  if (!item || item->messageType.value_or(-1) != SafeBoxMessage::kKindText) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(item->getMessageString());
}

void SafeboxViewController::onForwardWithData(const SafeBoxMessagePtr& item) {
  onForward({item});
}

void SafeboxViewController::onForward(const QList<SafeBoxMessagePtr>& items) {
  if (items.isEmpty()) return;
  // Forwarding is a hook supplied from outside; while it is unset the request is logged and
  // dropped.
  if (!services().forwardItems) {
    DLogInfo(t::kNoForwardLog, "onForward");
    return;
  }
  QPointer<SafeboxViewController> self(this);
  services().forwardItems(this, items, [self] {
    if (self) self->showToast(foundation::localized(t::kFileSentKey));
  });
}

// ---- Save to device ----

void SafeboxViewController::onSaveToDeviceWithData(const SafeBoxMessagePtr& item) {
  onSaveToDevice({item});
}

void SafeboxViewController::onSaveToDevice(const QList<SafeBoxMessagePtr>& items) {
  QPointer<SafeboxViewController> self(this);
  // One item lets the user choose a file name; several share one chosen folder and keep their own
  // names.
  if (items.size() == 1) {
    const QString source = items.first()->filePath();
    if (!fileExists(source)) return;
    // The extension is held apart from the name offered in the panel and joins the user's choice
    // again in savedPath.
    const chatsave::ProposedName proposed = chatsave::splitExtension(items.first()->fileName());
    platform().savePanel(this, proposed.name, [self, source, proposed](const QString& chosen) {
      const QString target = chatsave::savedPath(chosen, proposed.extension);
      foundation::runOffGuiThread(
          [source, target] {
            // An empty text means success; anything else is the reason, logged here on the worker.
            const QString failure = chatsave::copyFileReplacing(source, target);
            if (!failure.isEmpty()) DLogError(t::kCopyFailedLog, "onSaveToDevice", failure);
            return failure.isEmpty();
          },
          [self](bool copied) {
            if (self && copied) self->showToast(foundation::localized(t::kSavedKey));
          });
    });
    return;
  }
  if (items.isEmpty()) return;
  // Paths and names are gathered now as plain values, so the worker never touches the message
  // objects.
  QList<safeboxsave::Source> sources;
  for (const SafeBoxMessagePtr& item : items) {
    const QString path = item->filePath();
    if (!path.isEmpty()) sources.append({path, item->fileName()});
  }
  platform().folderPanel(this, t::kChooseDirectoryTitle, [self, sources](const QString& folder) {
    foundation::runOffGuiThread(
        [sources, folder] {
          // Existence is tested only once a folder is chosen, since files can vanish while the
          // panel is open.
          QList<safeboxsave::Source> present;
          for (const safeboxsave::Source& source : sources)
            if (fileExists(source.path)) present.append(source);
          return safeboxsave::copyInto(present, folder);
        },
        [self](const safeboxsave::Result& result) {
          // One failure among five copies is enough to withhold the success toast.
          if (self && result.failed == 0) self->showToast(foundation::localized(t::kSavedKey));
        });
  });
}

// ---- Delete ----

void SafeboxViewController::deleteItems(const QList<SafeBoxMessagePtr>& items, std::function<void(bool deleted)> done) {
  const QString account = LoginManager::instance().loginAccountName();
  QPointer<SafeboxViewController> self(this);
  // The key is read in the account's read-only pool, off the GUI thread.
  foundation::runOffGuiThread(
      [account] {
        // Stays null when the account has no pool. It is filled by reference, so inDatabase must
        // have run the block before the return below.
        HashKeyPtr key;
        if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account))
          pool->inDatabase([&key](database::Connection& db) { key = HashKey::getSafeboxHashKeyWithDataBase(db); });
        return key;
      },
      [self, items, done = std::move(done)](const HashKeyPtr& key) {
        // If the controller has gone while the key was read, the deletion is not started and done
        // is never called.
        if (!self) return;
        self->viewModel_->deleteSafeBoxWithItems(items, key, [self, done](bool deleted) {
          if (self) done(deleted);
        });
      });
}

void SafeboxViewController::onUnKeepWithData(const SafeBoxMessagePtr& item) {
  if (!item) return;
  QPointer<SafeboxViewController> self(this);
  deleteItems({item}, [self](bool) {
    // The list is reloaded whether or not the deletion succeeded; this path asks for no
    // confirmation and shows no toast.
    if (self) self->loadSafeBoxItem();
  });
}

void SafeboxViewController::onMultiSelectDeleteButton() {
  QPointer<SafeboxViewController> self(this);
  showConfirm(foundation::localized(t::kDeleteConfirmKey), foundation::localized(t::kOkKey),
              foundation::localized(t::kCancelKey), [self](PopupAlertViewController*, qint32 index) {
                // Index 0 is the first button passed to showConfirm, the OK one.
                if (!self || index != 0) return;
                // The selection is read on confirmation, not when the question was opened.
                self->deleteItems(self->selectedItems_, [self](bool deleted) {
                  if (!self) return;
                  if (deleted) {
                    self->showToast(foundation::localized(t::kDeletedKey));
                    self->loadSafeBoxItem();
                  } else {
                    self->showToast(foundation::localized(t::kDeleteFailKey));
                  }
                  // Selection mode ends after a failure too, so a retry needs a new selection.
                  self->cancelSelectingMode();
                });
              });
}

// ---- Selection mode ----

void SafeboxViewController::setSelectingMode(bool on) {
  selectingMode_ = on;
  multiSelectView_->setVisible(on);
  // Leaves room below the list for the selection bar plus a gap of 12; layoutViews must run
  // afterwards to apply it.
  scrollViewBottomConstraint_ = on ? kSelectBarHeight + 12 : 0;
  uploadButton_->setVisible(!on);
  uploadButtonView()->setVisible(!on);
  // Clearing on leaving makes each selection start empty.
  if (!on) selectedItems_.clear();
  layoutViews();
  multiSelectView_->raise();
  // Text rows are measured at the width the check box leaves.
  tableView_->reloadData();
}

// The item whose menu was used is not selected by this; the mode starts with nothing picked.
void SafeboxViewController::onChoose(const SafeBoxMessagePtr&) {
  setSelectingMode(true);
}

void SafeboxViewController::cancelSelectingMode() {
  setSelectingMode(false);
}

void SafeboxViewController::onSafeboxItemSelected(const SafeBoxMessagePtr& item) {
  // The check keeps the list free of duplicates, so no item is forwarded or saved twice.
  if (item && !isItemSelected(item)) selectedItems_.append(item);
}

void SafeboxViewController::onSafeboxItemUnSelected(const SafeBoxMessagePtr& item) {
  if (!item) return;
  // Compared by content rather than by pointer, so an equal item held in another object is removed
  // as well.
  selectedItems_.removeIf([&item](const SafeBoxMessagePtr& selected) { return selected->isEqual(*item); });
}

void SafeboxViewController::onMultiSelectForwardButton() {
  if (selectedItems_.isEmpty()) return;
  // Copied first, because cancelSelectingMode empties selectedItems_.
  const QList<SafeBoxMessagePtr> items = selectedItems_;
  cancelSelectingMode();
  onForward(items);
}

void SafeboxViewController::onMultiSelectDownloadButton() {
  if (selectedItems_.isEmpty()) return;
  // Same order as in forwarding: copy, leave the mode, then act on the copy.
  const QList<SafeBoxMessagePtr> items = selectedItems_;
  cancelSelectingMode();
  onSaveToDevice(items);
}

void SafeboxViewController::onMultiSelectCancelButton() {
  cancelSelectingMode();
}
