#pragma once
// The media steps of broadcasts to tag lists (DNMRIMWebServicer::setBroadcastTransfer), filled
// with this library's real work: one-file password archives written to the broadcast's own
// archive path, uploads through the hub's transfer handler, and its video conversion.
namespace filetransfer {

// Registers the steps with the web servicer; call once at start, after the hub exists.
void installBroadcastTransfer();

}  // namespace filetransfer
