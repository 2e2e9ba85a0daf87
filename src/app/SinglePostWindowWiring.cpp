/*
 * Builds the widget for a single post window from a post and two optional reply ids, and routes
 * its edit click back to the main window that hosts it.
 */
#include "app/SinglePostWindowWiring.h"

#include <QPointer>

#include "ui/main/MainPostWindows.h"
#include "ui/main/MainViewController.h"
#include "ui/posts/BVSinglePostViewController.h"

namespace app {

void singlePostWindowContent() {
  mainview::PostWindows windows = mainview::postWindows();
  windows.makeSinglePost = [](MainViewController* host, const posts::PostPtr& post, std::optional<qint64> midReplyId,
                              std::optional<qint64> midSubReplyId) -> QWidget* {
    auto* content = new BVSinglePostViewController;
    content->post = post;
    content->midReplyId = midReplyId;
    content->midSubReplyId = midSubReplyId;
    // Editing closes this window and opens the editor on the post, through the main window.
    QPointer<MainViewController> main(host);
    content->postDetailViewControllerClickEditPost = [main](const posts::PostPtr& edited,
                                                            BVSinglePostViewController* vc) {
      if (!main || !main->postWindows()) return;
      // Stays an invalid QVariant when the view holds neither a chat room nor a group.
      QVariant roomInfo;
      if (const auto* room = std::get_if<ChatRoomPtr>(&vc->roomInfo))
        roomInfo = QVariant::fromValue(*room);
      else if (const auto* group = std::get_if<GroupInfoPtr>(&vc->roomInfo))
        roomInfo = QVariant::fromValue(*group);
      main->postWindows()->postDetailViewControllerClickEditPost(edited, vc, vc->contact, roomInfo, vc->usageType);
    };
    // Runs after the post, the reply ids and the edit callback are set, so that loading finds them
    // in place.
    content->viewDidLoad();
    return content;
  };
  mainview::setPostWindows(std::move(windows));
}

}  // namespace app
