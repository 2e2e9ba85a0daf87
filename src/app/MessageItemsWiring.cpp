#include "app/MessageItemsWiring.h"

namespace app {

void installMessageItems() {}

}  // namespace app
