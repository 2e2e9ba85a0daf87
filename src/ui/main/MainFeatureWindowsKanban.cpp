// Kanban windows, one per room, and card windows, one per card key, with their tables.
#include "platform/Format.h"
#include "ui/main/MainFeatureWindows.h"
#include "ui/main/MainKeys.h"
#include "ui/main/MainViewControllerHooks.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

using mainview::FeatureRequest;
using mainview::hooks;

namespace {

// A room id as text; numbers count as their decimal text.
QString textOf(const QVariant& value) {
  // Text passes unchanged and 42 becomes "42", so both forms of a room id reach the same table
  // key. A bool converts to qint64 as well, so it is excluded by type. Whatever is left yields an
  // empty string, which both callers take as a request to ignore.
  if (value.typeId() == QMetaType::QString) return value.toString();
  if (value.canConvert<qint64>() && value.typeId() != QMetaType::Bool && !value.isNull())
    return QString::number(value.toLongLong());
  return QString();
}

// Unlike the room id, an id given as text is refused, even "12": it counts as absent. For a card
// that means the key starts with -1.
std::optional<qint64> idOf(const QVariant& value) {
  if (value.isNull() || !value.isValid() || value.typeId() == QMetaType::QString) return std::nullopt;
  bool ok = false;
  const qint64 id = value.toLongLong(&ok);
  return ok ? std::optional<qint64>(id) : std::nullopt;
}

// A one-to-one room id is two different user ids joined by "-"; a group id has no "-".
bool isKanbanRoomId(const QString& roomId) {
  // "12-34" and "12" pass; "12-12" and "1-2-3" do not. Only showKanban applies this test, while
  // showCard asks no more than a non-empty room id.
  if (roomId.isEmpty()) return false;
  if (!roomId.contains(QLatin1Char('-'))) return true;
  const QStringList parts = roomId.split(QLatin1Char('-'));
  return parts.size() == 2 && parts.at(0) != parts.at(1);
}

}  // namespace

QString MainFeatureWindows::getKanbanDictKey(const QString& roomId) {
  return platform::stringWithFormat("%@", roomId);
}

// Gives a copy of the entry; nullopt means the room is not in the table. The pointers inside are
// weak and may have gone null since the entry was stored, so check them before use.
std::optional<MainFeatureWindows::Entry> MainFeatureWindows::findKanbanDictByRoomId(const QString& roomId) const {
  const auto found = kanbanDicts_.constFind(getKanbanDictKey(roomId));
  if (found == kanbanDicts_.cend()) return std::nullopt;
  return *found;
}

void MainFeatureWindows::showKanban(const QVariantMap& request) {
  const QString roomId = textOf(request.value(mainwindow::kShowKanbanRoomIdKey));
  if (!isKanbanRoomId(roomId)) return;
  const QString key = getKanbanDictKey(roomId);
  // An unknown room gives an empty Entry here, so it takes the same path as an entry whose window
  // or content is gone.
  Entry entry = kanbanDicts_.value(key);
  // A window is reused only together with its content. If just one of the two survives, the
  // leftover window is deleted (deleting null does nothing) and the entry starts afresh.
  if (!entry.wc || !entry.vc) {
    delete entry.wc.data();
    entry = Entry();
    entry.wc = makeWindow(true, mainwindow::kKanbanTitleKey, kKanbanSize, kKanbanMinSize);
  }
  FeatureRequest kanban;
  kanban.roomId = roomId;
  // Runs for a reused window too, so the hook sees each request. It changes this local copy, which
  // is why the insert has to follow it.
  fill(entry, hooks().features.kanbanContent, kanban, mainwindow::kKanbanTitleKey);
  kanbanDicts_.insert(key, entry);
  present(entry.wc);
}

void MainFeatureWindows::kanbanDidClose(const QString& roomId) {
  closeEntry(kanbanDicts_, getKanbanDictKey(roomId));
}

void MainFeatureWindows::closeAllKanbanWindow() {
  closeTable(kanbanDicts_);
}

// Card 7 in room 12-34 gets "7-12-34"; without a card id the key is "-1-12-34", so all cards of a
// room that have no id yet share one slot.
QString MainFeatureWindows::getCardDictKey(std::optional<qint64> cardId, const QString& roomId) {
  return platform::stringWithFormat("%@-%@", QString::number(cardId.value_or(-1)), roomId);
}

std::optional<MainFeatureWindows::Entry> MainFeatureWindows::findCardDictByCardId(std::optional<qint64> cardId,
                                                                                  const QString& roomId) const {
  const auto found = cardDicts_.constFind(getCardDictKey(cardId, roomId));
  if (found == cardDicts_.cend()) return std::nullopt;
  return *found;
}

void MainFeatureWindows::showCard(const QVariantMap& request) {
  const QString roomId = textOf(request.value(mainwindow::kShowKanbanRoomIdKey));
  if (roomId.isEmpty()) return;
  FeatureRequest card;
  card.roomId = roomId;
  card.cardId = idOf(request.value(mainwindow::kShowKanbanCardIdKey));
  // A missing board id, or one sent as text, falls back to board 1.
  card.boardId = idOf(request.value(mainwindow::kShowKanbanBoardIdKey)).value_or(1);
  card.preFiles = request.value(mainwindow::kShowKanbanPreFilesKey).toList();
  const QString preText = request.value(mainwindow::kShowKanbanPreTextKey).toString();
  const QVariant createNew = request.value(mainwindow::kCreateNewKey);
  const bool isCreateNew = createNew.isValid() && !createNew.isNull() && createNew.toBool();
  const QString key = getCardDictKey(card.cardId, roomId);
  // The iterator is read several times below, so the table must not be changed before the last of
  // those reads.
  const auto found = cardDicts_.constFind(key);
  Entry entry;
  // The table lookup counts as much as the flag. With text "abc" and no card id, the first request
  // from a chat makes it the description; a second one, while "-1-<room id>" is still in the
  // table, lands here and makes it the title.
  if (found != cardDicts_.cend() || isCreateNew) {
    // A card made from a kanban list, or one whose window is in the table: the text is the title.
    if (found != cardDicts_.cend() && found->wc && found->vc) {
      entry = *found;
    } else {
      // An entry that lost its content or its window is not reused: what is left of the window
      // goes, and the new entry replaces it under the same key.
      if (found != cardDicts_.cend()) delete found->wc.data();
      entry.wc = makeWindow(true, mainwindow::kEmptyTitleKey, kCardMinSize, QSize());
    }
    card.titleNeedFill = preText;
  } else {
    // Text sent to a new card from a chat becomes its description.
    entry.wc = makeWindow(true, mainwindow::kEmptyTitleKey, kCardMinSize, kCardMinSize);
    card.contentNeedFill = preText;
  }
  fill(entry, hooks().features.cardContent, card, mainwindow::kKanbanTitleKey);
  cardDicts_.insert(key, entry);
  present(entry.wc);
}

// The id must be the one the window was opened with, since the key is built from it: a card opened
// without an id is found only with nullopt.
void MainFeatureWindows::cardDidClose(std::optional<qint64> cardId, const QString& roomId) {
  closeEntry(cardDicts_, getCardDictKey(cardId, roomId));
}

void MainFeatureWindows::closeAllCardWindow() {
  closeTable(cardDicts_);
}

void MainFeatureWindows::closeEntry(QHash<QString, Entry>& table, const QString& key) {
  // The entry leaves the table before its window closes, so code run by the closing no longer
  // finds it. An unknown key gives an empty entry and nothing happens.
  const Entry entry = table.take(key);
  if (CustomTittleWindowController* window = entry.wc) {
    // Cuts the window's signals to this object first, so this close is not reported back here.
    window->disconnect(this);
    window->closeWindow();
    // Deletion waits for the event loop, because the request to close can come from the content
    // inside this very window.
    window->deleteLater();
  }
}

void MainFeatureWindows::closeTable(QHash<QString, Entry>& table) {
  // The table is emptied first and the loop walks the taken copy, so a change to the table during
  // a close cannot upset the iteration.
  const QHash<QString, Entry> closing = std::exchange(table, {});
  for (const Entry& entry : closing) {
    if (CustomTittleWindowController* window = entry.wc) {
      window->disconnect(this);
      window->closeWindow();
      window->deleteLater();
    }
  }
}
