#include "app/GiphyWiring.h"

#include "core/giphy/DNMR_AXCGiphy.h"
#include "ui/chat/ChatRowItems.h"

namespace app {

void installGiphyLookUp() {
  imrowitems::Services services = imrowitems::services();
  // Rows draw the fixed-height rendition; a GIF without its address counts as not found.
  services.gifForID = [](const QString& gifID,
                         std::function<void(const std::optional<imrowitems::GiphyGIF>&)> completion) {
    DNMR_AXCGiphy::gifForID(gifID, [completion](const DNMR_AXCGiphy::Ptr& gif, const std::optional<platform::Error>&) {
      if (!completion) return;
      if (!gif || gif->fixedHeightImage.url.isEmpty()) return completion(std::nullopt);
      completion(
          imrowitems::GiphyGIF{gif->fixedHeightImage.url, gif->fixedHeightImage.width, gif->fixedHeightImage.height});
    });
  };
  imrowitems::setServices(std::move(services));
}

}  // namespace app
