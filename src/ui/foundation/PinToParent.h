#pragma once
// A child laid over its parent's whole area that stays so while the parent changes size: the
// reaction picker and the read-info panel over a chat view. Pinning again does nothing.
class QWidget;

namespace foundation {

void pinToParent(QWidget* child);

}  // namespace foundation
