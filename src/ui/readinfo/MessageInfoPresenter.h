#pragma once
// Showing the read-info panel over a chat view: the chat view's one panel (made on first use, kept
// for later messages) laid over the whole view. Which messages offer it is the chat base's rule
// (BaseMessagePreview::canInfoMessage).
#include <QWidget>
#include <memory>
#include <optional>

class DNMRModelProtocol;
class MessageInfoViewController;
class MessageProtocol;

namespace readinfo {

// The chat view's panel; null before it was first shown.
MessageInfoViewController* messageInfoPanelOf(QWidget* chatView);
// Lays the panel over the chat view, pinned to its edges, binds it to the message and gives it the
// keyboard; the panel's close request takes it off again. Nothing without a chat view.
MessageInfoViewController* showMessageInfo(QWidget* chatView, const std::shared_ptr<MessageProtocol>& record,
                                           std::optional<qint64> globalId, bool isGroup,
                                           const std::shared_ptr<DNMRModelProtocol>& roomInfo);

}  // namespace readinfo
