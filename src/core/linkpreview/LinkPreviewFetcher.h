#pragma once
// The metadata of a linked page for its preview: the page fetched through the address guard,
// its title read, and its picture fetched the same way and scaled for the card. Blocking: runs
// on a worker thread only. A failure is logged as its error number, never with the link.
#include "core/linkpreview/LinkPreviewHttp.h"
#include "core/linkpreview/LinkPreviewInfo.h"

namespace linkpreview {

struct FetchResult {
  FetchError error = FetchError::None;
  LinkMetadata metadata;  // set when error is None
};

FetchResult fetchMetadata(const QUrl& url, const Limits& limits = {});

}  // namespace linkpreview
