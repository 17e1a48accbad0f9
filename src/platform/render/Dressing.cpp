/*
 * Sorts a scene's live objects into the lists a renderer draws from. One walk over the objects
 * assigns roles by tag and gathers cameras, particles, interface items, nets and tints; afterwards
 * the interface is put in drawing order and the material textures are looked up. The result holds
 * bare pointers into the scene, so it must be refilled once objects or components are removed.
 */
#include "platform/render/Dressing.h"

#include <algorithm>

#include "platform/core/Camera.h"
#include "platform/core/Scene.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/ui/Elements.h"

namespace platform::render {

void dress(const core::Scene& scene, const DressingRules& rules, SceneView& out) {
  out.camera = nullptr;
  out.players.clear();
  out.ball = out.ballShadow = out.selectedMarker = nullptr;
  out.nets.clear();
  out.ui.clear();
  out.particles.clear();
  out.tints.clear();
  const core::Camera* anyCamera = nullptr;
  int order = 0;
  for (const auto& holder : scene.objects()) {
    const core::GameObject& o = *holder;
    // Skipped objects do not advance order, which still rises along the scene for those that
    // remain.
    if (o.destroyed() || !o.activeInHierarchy()) continue;
    const std::string& tag = o.tag();
    // The first matching tag wins, so an object gets at most one role even if two rules share a
    // tag.
    if (tag == rules.homeTag)
      out.players.push_back({&o, Role::Home});
    else if (tag == rules.awayTag)
      out.players.push_back({&o, Role::Away});
    else if (tag == rules.homeKeeperTag)
      out.players.push_back({&o, Role::HomeKeeper});
    else if (tag == rules.awayKeeperTag)
      out.players.push_back({&o, Role::AwayKeeper});
    else if (tag == rules.ballTag) {
      // The first ball found is kept, whereas for the shadow and the marker the last one wins.
      if (!out.ball) out.ball = &o;
    } else if (tag == rules.ballShadowTag)
      out.ballShadow = &o;
    else if (tag == rules.selectedTag)
      out.selectedMarker = &o;

    const ui::RectPlacement* rect = o.getComponent<ui::RectPlacement>();
    for (const auto& c : o.components()) {
      if (c->destroyed()) continue;
      if (auto* cam = dynamic_cast<const core::Camera*>(c.get())) {
        if (tag == rules.cameraTag && !out.camera) out.camera = cam;
        // Remembered as a fallback for scenes where no active object with the camera tag has a
        // camera.
        if (!anyCamera) anyCamera = cam;
      } else if (auto* ps = dynamic_cast<const particles::ParticleSystem*>(c.get())) {
        if (ps->particles().empty()) continue;
        // World particles need no placement. Others are drawn around a rect, so without one on the
        // same object they are left out.
        if (ps->space == particles::Space::World)
          out.particles.push_back(ps);
        else if (rect)
          out.ui.push_back({rect, nullptr, nullptr, rect->sortOrder, order, ps});
      }
    }
    if (rect) {
      auto* img = o.getComponent<ui::Image>();
      auto* txt = o.getComponent<ui::Text>();
      if ((img && img->visible) || (txt && txt->visible && !txt->text.empty()))
        out.ui.push_back({rect, img && img->visible ? img : nullptr, txt && txt->visible ? txt : nullptr,
                          rect->sortOrder, order});
    }
    // Both callbacks are optional, and calling an empty std::function would throw. net starts
    // blank for each object, and a net without vertices is dropped even if the callback returned
    // true.
    if (rules.netVertices) {
      NetView net;
      if (rules.netVertices(o, net) && net.vertices) {
        net.object = &o;
        out.nets.push_back(net);
      }
    }
    if (rules.screenTint) {
      core::Vec4 tint;
      if (rules.screenTint(o, tint)) out.tints.push_back(tint);
    }
    ++order;
  }
  // Still null when no active object has a camera.
  if (!out.camera) out.camera = anyCamera;
  // Scene order breaks ties, so this is stable without stable_sort's scratch buffer.
  std::sort(out.ui.begin(), out.ui.end(), [](const UiItem& a, const UiItem& b) {
    return a.sortOrder != b.sortOrder ? a.sortOrder < b.sortOrder : a.sceneOrder < b.sceneOrder;
  });
  // Takes the texture of the first material with this name, or empties the string when there is
  // none, so a name from an earlier scene does not linger. Equal strings are left alone to save a
  // copy.
  auto texture = [&](const std::string& name, std::string& into) {
    for (const auto& m : scene.materials())
      if (m->name == name) {
        if (into != m->texture) into = m->texture;
        return;
      }
    if (!into.empty()) into.clear();
  };
  texture(rules.localKitMaterial, out.localKit);
  texture(rules.visitKitMaterial, out.visitKit);
  texture(rules.grassMaterial, out.grass);
  bool grass = false;
  // Tests for the material itself, because out.grass is also empty when the material exists
  // without a texture.
  for (const auto& m : scene.materials()) grass = grass || m->name == rules.grassMaterial;
  out.pitch = grass || out.ball || !out.players.empty();
}

}  // namespace platform::render
