#pragma once
// The model of the contact tag selection: every tag of the account with a tick where the contact
// (or group) is a member, and the add and remove of that one member, one tag per click. Loads
// when asked and again on every "D_NOTIFICATION_TAG_NAME_UPDATEVIEW" while it exists.
#include <QList>
#include <QString>
#include <functional>

#include "core/foundation/DNMRBaseModel.h"
#include "core/rooms/Tag.h"
#include "core/tags/TagMembers.h"
#include "platform/NotificationCenter.h"

struct ContactTagSelectDataModel {
  TagPtr tag;
  QString title;  // tag_name at load time
  bool isSelected = false;
};

class ContactTagSelectViewModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  explicit ContactTagSelectViewModel(QObject* parent = nullptr);
  ~ContactTagSelectViewModel() override;

  void setContact(const tags::Member& contact) { contact_ = contact; }
  const tags::Member& contact() const { return contact_; }
  const QList<ContactTagSelectDataModel>& allTags() const { return allTags_; }
  // Called after every load, on the main queue.
  std::function<void()> dataSourceNeedReload;

  // Reads off the GUI thread and applies on the main queue.
  void loadData();
  // Nothing for a row that is already ticked (addTag) or not ticked (removeTag).
  void addTag(const ContactTagSelectDataModel& row);
  void removeTag(const ContactTagSelectDataModel& row);

 private:
  void change(const ContactTagSelectDataModel& row, bool adding);

  tags::Member contact_ = tags::ContactRef();
  QList<ContactTagSelectDataModel> allTags_;
  platform::NotificationCenter::ObserverToken tagUpdateToken_ = 0;
};
