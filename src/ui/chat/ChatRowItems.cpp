// The one registration of the row items and look-ups every chat view uses.
#include "ui/chat/ChatRowItems.h"

#include "core/foundation/MiscUtil.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/GifAddress.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatRowPayload.h"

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

void applyGif(const std::shared_ptr<IMMessageUIModel>& row, const QJsonObject& payload,
              std::function<void(const QString& repairedText)> found) {
  const QUrl announced(payload.value(QStringLiteral("gif_url")).toString(), QUrl::StrictMode);
  if (payload.contains(QStringLiteral("gif_url")) && cells::isAllowedGifAddress(announced)) {
    row->gifUrl = announced;
    row->gifSize = QSizeF(imrowmodels::number(payload, QStringLiteral("gif_width")),
                          imrowmodels::number(payload, QStringLiteral("gif_height")));
    return;
  }
  const QString key = imrowmodels::nonEmptyText(payload, QStringLiteral("gif_key"));
  if (key.isEmpty() || !services().gifForID) return;
  services().gifForID(key, [row, key, payload, found = std::move(found)](const std::optional<GiphyGIF>& gif) {
    if (!gif || !cells::isAllowedGifAddress(gif->url)) return;
    platform::DispatchQueue::main()->async([row, key, payload, found, gif = *gif] {
      row->gifUrl = gif.url;
      row->gifSize = QSizeF(gif.width, gif.height);
      // The GIF's four keys are set; the message's other keys (its quote, its forwarded-from
      // line) stay, or the repaired message would lose them for good.
      QJsonObject stored = payload;
      stored.insert(QStringLiteral("gif_key"), key);
      stored.insert(QStringLiteral("gif_url"), gif.url.toString());
      stored.insert(QStringLiteral("gif_width"), gif.width);
      stored.insert(QStringLiteral("gif_height"), gif.height);
      if (found) found(MiscUtil::dictionaryToString(stored));
    });
  });
}

}  // namespace imrowitems
