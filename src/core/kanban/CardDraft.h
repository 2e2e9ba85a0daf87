#pragma once
// Unsent edits of an existing card's fields (its title, description, a checklist item, the comment
// box), kept per kanban and card in the account's own encrypted database (table Draft), so they
// outlive the card window and go with the account's data. Reads and writes run in their call order
// on one serial queue, never on the GUI thread; the asynchronous forms answer on the main queue.
#include <QString>
#include <functional>
#include <optional>

namespace carddraft {

// Field types the card window uses.
extern const QString kTitle;
extern const QString kDesc;
extern const QString kComment;
extern const QString kTodo;

// Where a card's drafts are kept.
struct CardKey {
  QString account;  // the account whose database holds the draft
  qint64 kanbanId = 0;
  qint64 cardId = 0;
};

// The field's key: a checklist item's id (decimal text) for a "todo" with one, else the type.
QString fieldKey(const QString& type, const QString& todoId);
// The row of table Draft that holds one field's draft.
QString rowKey(const CardKey& card, const QString& field);

// Stores the field's draft; an empty text leaves no draft. A failed write is logged; the draft is
// lost and nothing else happens.
void save(const CardKey& card, const QString& field, const QString& text);
// The field's draft (empty when none, or when it cannot be read), handed to `done` on the main
// queue after every save asked before it.
void read(const CardKey& card, const QString& field, std::function<void(const QString& text)> done);

// The same work at once, for code already off the GUI thread; the read answers none on failure.
bool saveNow(const CardKey& card, const QString& field, const QString& text);
std::optional<QString> readNow(const CardKey& card, const QString& field);

}  // namespace carddraft
