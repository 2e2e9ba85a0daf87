#pragma once
// What the photo and album items share to find a picture: the signed-in account's media folder,
// the media file manager's memory cache, the download servicer's thumbnail and GIF fetches (moved
// to the GUI thread, one per message), the 30-day rule and the GIFs kept in the rows' shared
// animated-picture cache (the media file manager keeps still images only).
#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "ui/foundation/AnimatedPicture.h"

class MessageProtocol;

namespace photoloads {

// (data, state, payload text) as the download servicer reports them: state 1 done, 3 expired on
// the server, anything else failed.
using MediaCompletion = std::function<void(const std::optional<QByteArray>& data, int state, const QString& text)>;
using MediaFetch = std::function<void(const std::shared_ptr<MessageProtocol>& row, MediaCompletion completion)>;

inline constexpr int kStateSuccess = 1;
inline constexpr int kStateExpired = 3;
// Media count as available for this many calendar days after the message's time.
inline constexpr int kAliveDays = 30;

// Tests put their own fetches in place of the signed-in account's download servicer; empty
// functions restore it.
void setFetchesForTesting(MediaFetch thumb, MediaFetch gif);

// The fetches of the signed-in account's download servicer; the completion runs on the GUI
// thread. Without a servicer it reports a failure (state 0) there.
void downloadThumb(const std::shared_ptr<MessageProtocol>& row, MediaCompletion completion);
void downloadGif(const std::shared_ptr<MessageProtocol>& row, MediaCompletion completion);

// The path of a stored media file of the signed-in account, or null when the name is no bare
// file name or no such file exists.
QString existingMediaFile(const QString& fileName);
// Reads a file off the GUI thread; the completion runs on the GUI thread with the bytes, or none
// and a description of the error.
void readFile(const QString& path,
              std::function<void(const std::optional<QByteArray>& data, const QString& error)> done);
// Reads and decodes a picture off the GUI thread; the completion runs on the GUI thread with the
// picture (null when the file could not be read or holds no picture) and, when it could not be
// read, a description of the error.
void readPicture(const QString& path, std::function<void(const QImage& picture, const QString& error)> done);

// The payload marks the file as gone from the server ("expired" is the number 1).
bool markedExpired(const QJsonObject& payload);
// Not marked expired and at most kAliveDays calendar days old (no date counts as new).
bool mayFetch(const QJsonObject& payload, std::optional<double> messageDate);
// A payload text parsed as a JSON object; none when it is not one.
std::optional<QJsonObject> parseObject(const QString& text);

// An animated picture of GIF bytes, kept under the key in the rows' shared picture cache and
// its first frame in the media file manager's cache; null when the bytes make no picture.
foundation::AnimatedPicturePtr gifFromData(const QByteArray& data, const QString& cacheKey);
// The kept GIF of a key, or null.
foundation::AnimatedPicturePtr gifFromCache(const QString& key);

}  // namespace photoloads
