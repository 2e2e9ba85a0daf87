#pragma once
// The model behind the kanban search panel: the kanban's labels, loaded from the service, the
// persons that may be chosen and the chosen labels and persons, newest first. It filters
// nothing: the board view reads the criteria and the kanban window model asks the service for
// the filtered card pages. Used on the GUI thread; the label reply is read on the service's
// queue and the new list is published on the GUI thread, so `tags()` only changes there.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

#include "core/foundation/DNMRBaseModel.h"
#include "core/kanban/KanbanData.h"
#include "core/rooms/Contact.h"

// One chosen item: a label or a person.
using BoardSearchItem = std::variant<BoardTagPtr, ContactPtr>;

// What a confirmed search hands to the board view's owner.
struct BoardSearchCriteria {
  QStringList titles;          // at most one: the search text as typed, when not empty
  QList<BoardTagPtr> tags;     // the chosen labels, in the order of the chosen list
  QList<ContactPtr> contacts;  // the chosen persons, in the order of the chosen list
  QString filterMode;          // "AND" or "OR"

  // No title, no label and no person.
  bool isEmpty() const { return titles.isEmpty() && tags.isEmpty() && contacts.isEmpty(); }
};

class BoardSearchViewModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  static constexpr const char* kFilterModeAnd = "AND";  // every criterion: "Meet all conditions"
  static constexpr const char* kFilterModeOr = "OR";    // any one: "Meet any/one of the conditions"

  explicit BoardSearchViewModel(QObject* parent = nullptr);
  ~BoardSearchViewModel() override;

  // The kanban whose labels are loaded; the board view sets it whenever it opens the panel.
  const std::optional<qint64>& kanbanId() const { return kanbanId_; }
  void setKanbanId(std::optional<qint64> kanbanId) { kanbanId_ = kanbanId; }

  // The kanban's labels in the order of the latest successful reply.
  const QList<BoardTagPtr>& tags() const { return tags_; }
  void setTags(const QList<BoardTagPtr>& tags) { tags_ = tags; }
  // The persons that may be chosen, exactly as the panel was given them.
  const QList<ContactPtr>& users() const { return users_; }
  void setUsers(const QList<ContactPtr>& users) { users_ = users; }

  // The chosen labels and persons, newest first (a copy crosses either way).
  QList<BoardSearchItem> selectedArr() const { return selectedArr_; }
  void setSelectedArr(const QList<BoardSearchItem>& selected) { selectedArr_ = selected; }
  // The labels and the persons of a chosen list, each in list order.
  static QList<BoardTagPtr> tagsIn(const QList<BoardSearchItem>& items);
  static QList<ContactPtr> contactsIn(const QList<BoardSearchItem>& items);

  // Called on the GUI thread after a successful label load; the panel reloads its rows.
  std::function<void()> dataSourceNeedReload;

  // Loads the kanban's labels. Sends nothing without a signed-in user id, token, account name
  // or kanban id. A failure keeps the labels and goes to the error callback; a reply without a
  // usable "status" or "data" changes nothing. A load never changes the chosen list.
  void getKanbanTagsFromServer();

  // The panel's four ways of changing the chosen list.
  // A label with the same tagId already chosen is taken out (the last such entry); else the
  // label goes in at the front.
  void toggleTag(const BoardTagPtr& tag);
  // A person already chosen is taken out (the last such entry); else the person goes in at the
  // front. Persons are the same account (Contact::isEqual: the account name, any letter case),
  // never the same shown name, so two people called alike can both be chosen.
  void toggleUser(const ContactPtr& user);
  // Removes entry `index`; an index outside the list changes nothing.
  void removeSelectedAt(int index);
  // Empties the chosen list; labels, persons and the kanban id stay.
  void clearSelected() { selectedArr_.clear(); }

  // The criteria of a confirmed search from the search text and the mode.
  BoardSearchCriteria criteria(const QString& searchText, const QString& filterMode) const;

 private:
  void publishTags(const QList<BoardTagPtr>& tags);

  std::optional<qint64> kanbanId_;
  QList<BoardTagPtr> tags_;
  QList<ContactPtr> users_;
  QList<BoardSearchItem> selectedArr_;
};
