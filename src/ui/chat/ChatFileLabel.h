#pragma once
// Carries out the step a link under a file row answers with (core/conversation/FileLabelClicks.h)
// with the kind's own resend, delete and open.
#include "core/conversation/FileLabelClicks.h"

namespace chattable {

template <typename Resend, typename Remove, typename Open>
void runFileLabelStep(conversation::FileLabelStep step, Resend&& resend, Remove&& remove, Open&& open) {
  switch (step) {
    case conversation::FileLabelStep::Resend:
      resend();
      return;
    case conversation::FileLabelStep::Delete:
      remove();
      return;
    case conversation::FileLabelStep::Open:
      open();
      return;
    case conversation::FileLabelStep::None:
      return;
  }
}

}  // namespace chattable
