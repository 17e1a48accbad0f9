/*
 * Fills the given panel with the waiting window's texts, flags and buttons and attaches the
 * OnlineManager that drives them. The manager gets pointers to the widgets it updates, and the two
 * buttons call back into it. The panel is handed back hidden, with everything connected before it
 * is first shown.
 */
#include "app/scenes/WaitingWindow.h"

#include "app/scenes/UiBits.h"
#include "game/menus/AdmobInGame.h"
#include "game/online/OnlineManager.h"
#include "game/online/Scenes.h"
#include "platform/net/NetView.h"

namespace app {

namespace ub = uibits;

// Call once per panel: each call adds another manager, NetView and set of widgets. The returned
// manager is a component of the panel and lives with it.
online::OnlineManager& buildWaitingWindow(platform::core::Scene& scene,
                                          platform::core::GameObject& roomPanel) {
  // The window lies over everything of the screen it opens on.
  if (!roomPanel.getComponent<platform::ui::RectPlacement>())
    ub::place(roomPanel, {0.5f, 0.5f}, {0, 0}, {900, 460}, 80);
  // A placement or image the panel already has is kept, so a screen can style the window itself.
  if (!roomPanel.getComponent<platform::ui::Image>())
    roomPanel.addComponent<platform::ui::Image>().color = {0.05f, 0.07f, 0.12f, 0.97f};
  const auto& placement = *roomPanel.getComponent<platform::ui::RectPlacement>();
  const platform::core::Vec2 size = placement.size;
  // Layers follow the panel's order: at the default 80 the player's flag is 81, the texts 82, the
  // buttons 83 and their captions 84.
  const int over = placement.sortOrder;
  platform::core::GameObject* p = &roomPanel;

  ub::text(scene, p, "Title", {0.5f, 1.0f}, {0, -36}, {size.x, 40}, 32, "Online match", over + 2);
  auto& chat = ub::text(scene, p, "ChatBox", {0.5f, 1.0f}, {0, -86}, {size.x - 20, 30}, 19, "", over + 2);
  auto& status = ub::text(scene, p, "Status", {0.5f, 0.5f}, {0, -70}, {size.x, 34}, 26, "", over + 2);
  auto& mine =
      ub::image(scene, p, "PlayerIcon", {0.5f, 0.5f}, {-170, 30}, {150, 100}, "", {1, 1, 1, 1}, over + 1);
  ub::text(scene, p, "Versus", {0.5f, 0.5f}, {0, 30}, {80, 40}, 34, "v", over + 2);
  // The other's flag: a question mark until his lineup says which nation he plays.
  ub::text(scene, p, "NetPlayerUnknown", {0.5f, 0.5f}, {170, 30}, {150, 100}, 60, "?", over + 1);
  // Same spot as the question mark but one order higher, so a flag set here covers it.
  auto& theirs =
      ub::image(scene, p, "NetPlayerIcon", {0.5f, 0.5f}, {170, 30}, {150, 100}, "", {1, 1, 1, 1}, over + 2);

  // An ads component found in the scene is reused; the panel gets its own only when there is none.
  auto* ads = scene.findObjectOfType<menus::AdmobInGame>(true);
  if (!ads) ads = &roomPanel.addComponent<menus::AdmobInGame>();
  auto& view = roomPanel.addComponent<platform::net::NetView>();
  view.viewId = online::kInformationViewId;
  auto& om = roomPanel.addComponent<online::OnlineManager>();
  om.ChatBox = &chat.gameObject();
  om.statusText = &status;
  om.playerIcon = &mine;
  om.netPlayerIcon = &theirs;
  om.initAds = ads;

  ub::button(
      scene, p, "Cancel", {0.5f, 0.0f}, {-150, 60}, {240, 64}, "Cancel", [&om] { om.OnClickExit(); },
      over + 3);
  ub::button(
      scene, p, "Rooms", {0.5f, 0.0f}, {150, 60}, {240, 64}, "Rooms", [&om] { om.OpenRooms(); }, over + 3);
  // Comes last because showing the panel starts the manager, which by then needs its fields
  // filled.
  roomPanel.setActive(false);
  return om;
}

}  // namespace app
