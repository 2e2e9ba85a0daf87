#pragma once
// A notification list kept in memory for the reminder and announcement tests: the media fixture
// records written entries; these queries look them up and delete them as the list would.
#include "MediaTestSupport.h"

namespace notificationlisttest {

using namespace mediatest;

class NotificationListTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    if (HasFatalFailure()) return;
    ReceiveNotifications::ListQueries queries;
    queries.checkExist = [this](int type, qint64 globalId, Connection&) {
      std::lock_guard lock(mutex);
      return std::any_of(entries.begin(), entries.end(),
                         [&](const NotificationListEntry& e) { return e.type == type && e.globalId == globalId; });
    };
    queries.readByGlobalID = [this](qint64 globalId, Connection&) -> std::optional<NotificationListEntry> {
      std::lock_guard lock(mutex);
      for (const NotificationListEntry& e : entries)
        if (e.globalId == globalId) return e;
      return std::nullopt;
    };
    queries.deleteByGlobalId = [this](qint64 globalId, const QString& sender, Connection&) {
      std::lock_guard lock(mutex);
      std::erase_if(entries,
                    [&](const NotificationListEntry& e) { return e.globalId == globalId && e.sender == sender; });
    };
    ReceiveNotifications::setListQueries(std::move(queries));
  }
  void TearDown() override {
    ReceiveNotifications::setListQueries({});
    MediaTest::TearDown();
  }
};

}  // namespace notificationlisttest
