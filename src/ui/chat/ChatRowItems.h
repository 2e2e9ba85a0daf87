#pragma once
// What the chat views hand to the bubble items of voice, contact-card, sticker, photo, video and
// call rows, and the sticker and GIF look-ups their rows need. Later work (the items, the sticker
// servicer, the GIF service) registers its side once with imrowitems::setServices (the one-to-one
// view's IMViewController::setRowItemServices does the same). Plain values, made on the GUI thread.
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "ui/cells/RichText.h"

class Contact;
class IMMessageItem;
class IMMessageUIModel;
class MessageProtocol;

namespace imrowitems {

// A sticker as the rows use it: one of the user's sets, or one made for a set the user lacks.
struct RowSticker {
  QString name;
  qint64 stickerSetID = 0;
  QString stickerID;
  QUrl URL;      // the remote picture
  QUrl fileURL;  // the local file
};

// The fixed-height rendition of a GIF found by its id (sizes in points).
struct GiphyGIF {
  QUrl url;
  double width = 0;
  double height = 0;
};

// Called by a photo or video item on the GUI thread once its thumbnail is loaded: the picture and
// whether its size differs from the one the payload announced.
using ImageLoadDone = std::function<void(const QImage& image, bool sizeChanged)>;

// Voice (3): the stored file and its length in seconds.
struct VoiceRecordItemValues {
  QUrl url;
  double duration = 0;
  QColor textColor;
  std::optional<RichText> forwardDisplayString;
  bool appliesMediaViewMaskAsOutgoing = false;
  QColor maskColor;
};

// Contact card (34): the shared contact.
struct ContactItemValues {
  std::shared_ptr<Contact> contact;
  bool appliesMediaViewMaskAsOutgoing = false;
  QColor maskColor;
};

// Sticker (33), with the quoted message once the record cache knows it.
struct StickerItemValues {
  RowSticker sticker;
  QColor maskColor;
  bool appliesMediaViewMaskAsOutgoing = false;
  std::optional<qint64> quoteGlobalId;
  std::shared_ptr<MessageProtocol> quoteChat;
  QString quoteDisplayName;
  QColor textColor;
};

// Image (2). `image` is the thumbnail found in memory (null: the item loads it); `maskType` 0
// none, 2 expired over the thumbnail, 3 expired with the forwarded-from line.
struct PhotoItemValues {
  QJsonObject mediaInfo;
  std::shared_ptr<MessageProtocol> messageData;
  std::optional<double> messageDate;
  std::optional<QSizeF> imageSize;
  bool appliesMediaViewMaskAsOutgoing = false;
  QColor maskColor;
  std::optional<RichText> forwardDisplayString;
  QString caption;
  // The thumbnail found in the media cache under the payload's "thumb_path" (it can be read again).
  QImage image;
  int maskType = 0;
  ImageLoadDone imageLoadDone;
};

// Video (6); no bubble colour.
struct VideoItemValues {
  QJsonObject mediaInfo;
  std::shared_ptr<MessageProtocol> messageData;
  std::optional<double> messageDate;
  int videoDuration = 0;
  qint64 fileSize = 0;
  QSizeF imageSize;
  QUrl fileURL;
  QString senderId;
  bool appliesMediaViewMaskAsOutgoing = false;
  std::optional<RichText> forwardDisplayString;
  ImageLoadDone imageLoadDone;
};

// Call record (1).
struct ConferenceCallItemValues {
  bool appliesMediaViewMaskAsOutgoing = false;
  bool isSelf = false;
  QColor maskColor;
  QColor textColor;
  bool isNormalCall = false;
  QString callDescription;
  bool isNormalCallSuccess = false;
};

struct Services {
  // The bubble items; until one is set its rows carry no item and their cell shows what it shows
  // for a row without content.
  std::function<std::shared_ptr<IMMessageItem>(const VoiceRecordItemValues&)> voiceRecordItem;
  std::function<std::shared_ptr<IMMessageItem>(const ContactItemValues&)> contactItem;
  std::function<std::shared_ptr<IMMessageItem>(const StickerItemValues&)> stickerItem;
  std::function<std::shared_ptr<IMMessageItem>(const PhotoItemValues&)> photoItem;
  std::function<std::shared_ptr<IMMessageItem>(const VideoItemValues&)> videoItem;
  std::function<std::shared_ptr<IMMessageItem>(const ConferenceCallItemValues&)> conferenceCallItem;
  // The user's sticker of a shop set, or none (until set: none).
  std::function<std::optional<RowSticker>(const QString& stickerSetID, const QString& stickerID)>
      getStickerByStickerSetID;
  // A new sticker by name, set and id, with its remote and local locations (until set: the name
  // and ids only, so it shows no picture).
  std::function<RowSticker(const QString& name, qint64 stickerSetID, const QString& stickerID)> newSticker;
  // Looks a GIF up by its id; the completion may run on any thread, with none on failure (until
  // set: no look-up, the row stays at its placeholder size without a picture).
  std::function<void(const QString& gifID, std::function<void(const std::optional<GiphyGIF>&)> completion)> gifForID;
};

// The registered services, shared by every chat view; set once at start-up.
void setServices(Services services);
const Services& services();

// A GIF row's address and size. The payload's "gif_url" counts only on the provider's media
// hosts; otherwise the GIF is looked up by its "gif_key". A found one gives the row its address
// and size on the GUI thread, then `found` runs there with the record's new text: the payload
// with the found GIF's four keys, so that a later load needs no look-up.
void applyGif(const std::shared_ptr<IMMessageUIModel>& row, const QJsonObject& payload,
              std::function<void(const QString& repairedText)> found);

}  // namespace imrowitems
