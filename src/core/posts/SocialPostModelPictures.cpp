// The feed model's pictures: post files through the account's post servicer, the own avatar.
#include <QPointer>
#include <memory>

#include "core/filetransfer/AvatarLoader.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/posts/SocialPostModel.h"
#include "platform/DispatchQueue.h"

namespace {

// Missing bytes, empty bytes and bytes that Qt cannot decode all end as a null image, so callers
// have one case to test.
QImage imageOf(const std::optional<QByteArray>& data) {
  if (!data || data->isEmpty()) return QImage();
  return QImage::fromData(*data);
}

}  // namespace

void SocialPostModel::getPostImageBySingleFile(const posts::PostFilePtr& file, ImageCallback completeGetImage) {
  const DNMRPostServicer::Ptr servicer = DNMRPostServicer::current();
  if (!file || !servicer) {
    // With no file or no servicer the answer comes before the call returns, so callers must be
    // ready for that.
    if (completeGetImage) completeGetImage(QImage());
    return;
  }
  // A video's own object is not a picture, so its thumbnail object is fetched instead.
  const QString objectID = file->isVideoFile() ? file->thumbObjectID : file->objectID;
  QPointer<SocialPostModel> weak(this);
  servicer->getPostFileImageData(objectID, file->creatorID, file->zipPassword,
                                 [weak, completeGetImage](const std::optional<QByteArray>& data) {
                                   if (weak && completeGetImage) completeGetImage(imageOf(data));
                                 });
}

void SocialPostModel::getPostImageByFile(const QList<posts::PostFilePtr>& files, int count,
                                         ImagesCallback completeGetImage) {
  if (count <= 0) return;
  const DNMRPostServicer::Ptr servicer = DNMRPostServicer::current();
  if (!servicer) return;
  // Shared by the answers, which come one by one on the GUI thread.
  auto images = std::make_shared<QList<QImage>>();
  QPointer<SocialPostModel> weak(this);
  // count may exceed the number of files. Two files with a count of 4 give two requests and two
  // null images, so the total still reaches 4.
  for (int i = 0; i < count; ++i) {
    const posts::PostFilePtr file = i < files.size() ? files.at(i) : nullptr;
    // Even a null answer goes through the main queue. All appends therefore happen on one thread
    // and need no lock, and the callback cannot run inside this call.
    const auto add = [weak, images, count, completeGetImage](const std::optional<QByteArray>& data) {
      const QImage image = imageOf(data);
      platform::DispatchQueue::main()->async([weak, images, count, completeGetImage, image] {
        if (!weak) return;
        images->append(image);
        // Equality holds once, at the last answer. The hand-over thus depends on every request
        // answering: one that stays silent holds back the whole set.
        if (images->size() == count && completeGetImage) completeGetImage(*images);
      });
    };
    if (!file) {
      add(std::nullopt);
      continue;
    }
    servicer->getPostFileImageData(file->objectID, file->creatorID, file->zipPassword, add);
  }
}

void SocialPostModel::getSelfAvatarImage(ImageCallback callback) {
  QPointer<SocialPostModel> weak(this);
  filetransfer::AvatarLoader::instance().getLoginAvatarImage([weak, callback](const QImage& image) {
    // The loader answers cache hits on a background queue.
    platform::DispatchQueue::main()->async([weak, callback, image] {
      if (weak && callback) callback(image);
    });
  });
}
