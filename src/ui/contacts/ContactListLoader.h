#pragma once
// The contact list's one background loader: a serial queue on which every load of the lists
// runs, one at a time. Loads carry a generation number; a result is handed to the main queue
// only while no newer load was asked for, so an older result never replaces a newer one (a load
// already outdated when its turn comes does not run). Nothing is handed over once the loader is
// gone; handlers that touch a view should hold it weakly as well.
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "platform/DispatchQueue.h"
#include "ui/contacts/ContactListData.h"

namespace contactlist {

class ContactListLoader {
 public:
  static constexpr const char* kQueueLabel = "DNMR.ContactList.Loader";

  using LoadHandler = std::function<void(const Lists& lists, quint64 generation)>;

  ContactListLoader();
  ~ContactListLoader();
  ContactListLoader(const ContactListLoader&) = delete;
  ContactListLoader& operator=(const ContactListLoader&) = delete;

  // Main thread. Loads the lists for the login account; onMain runs on the main queue when the
  // result is still the newest. Answers the request's generation.
  quint64 requestLoad(const QString& loginAccountName, LoadHandler onMain);
  quint64 loadGeneration() const;

  // Tests: runs on the queue after a load read its lists, before they go to the main queue.
  void setAfterLoadForTesting(std::function<void(quint64)> hook);

  struct State;

 private:
  std::shared_ptr<State> state_;
  platform::DispatchQueue::Ptr queue_;
};

}  // namespace contactlist
