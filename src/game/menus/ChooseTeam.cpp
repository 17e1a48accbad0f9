/*
 * Each frame with a live touch, update() hit-tests it and hands the collider to pick(), which
 * tries it against both shield rows and then against the "Play" object. The colliders' enabled
 * flag is shared state: a nation picked in one row has its collider disabled in the other, and
 * pickOn() reads that flag later to know which shields to restore. Both rows can change their
 * look, but Selected takes a nation only from the row that localOrVisit names, and the same string
 * is the key it is stored under.
 */
#include "game/menus/ChooseTeam.h"

#include "game/league/SettingsKeys.h"
#include "game/menus/ShieldMenu.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/os/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/BoxCollider2D.h"
#include "platform/ui/Elements.h"
#include "platform/ui/ScreenFade.h"

namespace menus {

void ChooseTeam::start() {
  // The starting picks look picked, with the same nation greyed on the other side.
  auto& own = localOrVisit == "Local" ? shieldsHome : shieldsAway;
  // If no shield carries Selected, the rows keep their look and only the preview is set.
  for (ShieldMenu* s : own)
    if (s && s->nameTeam == Selected) {
      pick(s->collider());
      break;
    }
  showPreview();
}

void ChooseTeam::update() {
  auto* in = scene().engine().service<platform::input::Input>();
  // playing_ stays set after "Play", so a finger still resting on the button cannot store and fade
  // again on the next frame.
  if (!in || playing_) return;
  const platform::input::Touch* held = nullptr;
  for (const auto& t : in->touches())
    if (t.phase != platform::input::TouchPhase::Ended && t.phase != platform::input::TouchPhase::Canceled) {
      held = &t;
      break;
    }
  if (!held) return;
  // The picker is a screen-space layout: the world point under the pointer is its screen point.
  if (const platform::ui::BoxCollider2D* hit = platform::ui::overlapPoint(scene(), held->position)) pick(hit);
  showPreview();
}

void ChooseTeam::pickOn(std::vector<ShieldMenu*>& picked, std::vector<ShieldMenu*>& other,
                        const char* sideKey, const platform::ui::BoxCollider2D* hit) {
  for (ShieldMenu* s : picked) {
    // A collider outside this row changes nothing, which lets pick() offer every hit to both rows.
    if (!s || s->collider() != hit) continue;
    // Shields with a disabled collider are skipped, so those greyed by the other row's pick stay
    // grey. The reset comes before the select look because s is in this row too.
    for (ShieldMenu* h : picked)
      if (h && h->collider() && h->collider()->enabled) h->setLook(normalMaterial, defaultScal);
    s->setLook(selectMaterial, selectScal);
    if (localOrVisit == sideKey) Selected = s->nameTeam;
    for (ShieldMenu* a : other) {
      if (!a || !a->collider()) continue;
      if (a->nameTeam == s->nameTeam) {
        // The flag must change before setLook(), which reads it to choose the flag image's tint.
        a->collider()->enabled = false;
        // Passing the current scale back changes the material only.
        a->setLook(offMaterial, a->transform().localScale());
      } else if (!a->collider()->enabled) {
        a->collider()->enabled = true;
        a->setLook(normalMaterial, a->transform().localScale());
      }
    }
  }
}

void ChooseTeam::pick(const platform::ui::BoxCollider2D* hit) {
  if (!hit) return;
  pickOn(shieldsHome, shieldsAway, "Local", hit);
  pickOn(shieldsAway, shieldsHome, "Visit", hit);
  if (hit->gameObject().name() != "Play") return;
  auto& engine = scene().engine();
  if (auto* store = engine.service<platform::storage::KeyValueStore>()) {
    store->setString(localOrVisit, Selected);
    store->setInt(league::keys::QuickMatch, 1);
    // A formation that is already stored is kept; "4-4-2" only fills an empty setting.
    if (store->getString(league::keys::Information).empty())
      store->setString(league::keys::Information, "4-4-2");
  }
  if (auto* img = hit->getComponent<platform::ui::Image>(); img && selectMaterial)
    img->color = selectMaterial->color;
  playing_ = true;
  platform::os::log("quick match: " + localOrVisit + " = " + Selected);
  platform::ui::ScreenFade::go(scene(), "Football_match");
}

void ChooseTeam::showPreview() {
  if (preview) preview->sprite = "Textures/" + Selected;
  if (previewName) previewName->text = Selected;
}

}  // namespace menus
