#pragma once
// A read of the tag records in the read-only pool, run off the GUI thread; what it returns is
// handed to `done` on the GUI thread (a default value when there is no database).
#include <type_traits>
#include <utility>

#include "core/database/DataBaseManager.h"
#include "ui/foundation/OffGuiThread.h"

namespace tagreads {

template <typename Read, typename Done>
void readOffGuiThread(Read read, Done done) {
  foundation::runOffGuiThread(
      [read = std::move(read)] {
        std::invoke_result_t<const Read&, database::Connection&> result{};
        if (const auto pool = DataBaseManager::instance().getReadOnlyDBPool())
          pool->inDatabase([&](database::Connection& db) { result = read(db); });
        return result;
      },
      std::move(done));
}

}  // namespace tagreads
