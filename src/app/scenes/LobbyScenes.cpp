/*
 * Builds the lobby and the room creation screen, each from a tagged camera with a dark blue clear
 * colour and one object whose component is the screen.
 */
#include "app/scenes/LobbyScenes.h"

#include "game/menus/AdmobInGame.h"
#include "game/online/CreateRoom.h"
#include "game/online/Login.h"
#include "platform/core/Camera.h"
#include "platform/core/Scene.h"

namespace app {

namespace {
void camera(platform::core::Scene& scene) {
  auto& cam = scene.createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<platform::core::Camera>().clearColor = {0.07f, 0.09f, 0.16f, 1};
}
}  // namespace

void buildLobbyScene(platform::core::Scene& scene) {
  camera(scene);
  scene.createObject("Login").addComponent<online::Login>();
}

void buildCreateRoomScene(platform::core::Scene& scene) {
  camera(scene);
  auto& o = scene.createObject("CreateRoom");
  auto& ads = o.addComponent<menus::AdmobInGame>();
  // The ad component is added first because CreateRoom keeps a plain pointer to it.
  o.addComponent<online::CreateRoom>().initAds = &ads;
}

}  // namespace app
