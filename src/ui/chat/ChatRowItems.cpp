// The one registration of the row items and look-ups every chat view uses.
#include "ui/chat/ChatRowItems.h"

namespace imrowitems {

namespace {
Services& storage() {
  static Services instance;
  return instance;
}
}  // namespace

void setServices(Services services) {
  storage() = std::move(services);
}

const Services& services() {
  return storage();
}

}  // namespace imrowitems
