#pragma once
// What keeping a draft takes for every kind of conversation that keeps one: the shown row takes
// the draft, a copy is stored and synchronised off the GUI thread in the order of the saves, and
// the stored draft is read back into a copy off the GUI thread. The kinds' rows (ChatRoom,
// GroupInfo) keep it alike: inputText, draftServerTime, and their one-row read and write.
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "ui/chat/ConversationSource.h"

class ChatRoom;
class GroupInfo;

namespace database {
class Connection;
}

namespace chatdraft {

// Stores a draft after every earlier save: `writeRow` writes the row's copy in the signed-in
// account's database and answers whether it wrote; only then does `sync` hand the draft to draft
// sync and the chat list hear of it, told which chat (`room`, the row) changed.
void save(std::function<bool(database::Connection&)> writeRow, std::function<void()> sync, QVariant room);

// The stored draft column of the row's chat, read on the handle; empty when it is not stored.
std::optional<QString> storedDraftColumn(const ChatRoom& room, database::Connection& db);
std::optional<QString> storedDraftColumn(const GroupInfo& group, database::Connection& db);
// Whether the stored column holds the draft text of `column` already (a readable column only).
bool sameStoredDraft(const std::optional<QString>& stored, const QString& column);

// save() of the row's copy (setDraft): nothing is written, synchronised or announced when the
// stored row already holds the same draft text.
template <class Row>
void saveDraft(const std::shared_ptr<Row>& row, std::function<void()> sync) {
  save(
      [row](database::Connection& db) {
        if (sameStoredDraft(storedDraftColumn(*row, db), row->inputText)) return false;
        row->updateInpuTextAndDraftTimeWithDB(db);
        return true;
      },
      std::move(sync), QVariant::fromValue(row));
}
// Draft sync of `text` under `topic` for `account` (nothing when draft sync is off); an empty
// text clears the topic's draft on the other devices. Off the GUI thread.
void sync(const QString& topic, const QString& text, const QString& account, bool group, qint64 conversationId);

// The shown row takes `column` saved at `savedAt`; the returned copy is what gets stored.
template <class Row>
std::shared_ptr<Row> setDraft(Row& shown, const QString& column, double savedAt) {
  shown.inputText = column;
  shown.draftServerTime = savedAt;
  return std::make_shared<Row>(shown);
}

// The read of the shown row's stored draft: a copy is read off the GUI thread and only its draft
// is taken over, so a value the view changed meanwhile is not put back. Nothing is taken once
// `stillShown` is false.
template <class Row>
ConversationSource::ComposeDraftRead readOf(const std::shared_ptr<Row>& shown, std::function<bool()> stillShown) {
  const auto stored = std::make_shared<Row>(*shown);
  return {[stored] { stored->updateNewPropertyFromDB(); },
          [shown, stored, stillShown = std::move(stillShown)]() -> std::optional<QString> {
            if (!stillShown()) return std::nullopt;
            shown->inputText = stored->inputText;
            shown->draftServerTime = stored->draftServerTime;
            return shown->inputText;
          }};
}

}  // namespace chatdraft
