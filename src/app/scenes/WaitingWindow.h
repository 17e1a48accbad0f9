#pragma once
// The online waiting window, built inside the pre-match screen's room panel: the waiting
// text, both flags, what is happening, and the cancel and rooms controls. The window's
// behaviour (OnlineManager) starts when the panel is shown.
namespace platform::core {
class GameObject;
class Scene;
}  // namespace platform::core
namespace online {
class OnlineManager;
}

namespace app {

online::OnlineManager& buildWaitingWindow(platform::core::Scene& scene,
                                          platform::core::GameObject& roomPanel);

}  // namespace app
