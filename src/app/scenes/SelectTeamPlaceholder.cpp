/*
 * Shows a plain screen between matches and waits for the player to go on. The last result and the
 * next fixture are read from the key-value store once, while the scene is built, so the texts do
 * not follow later changes to the store. A tap, Space or Return then makes the behaviour store the
 * round's fixture and load "Football_match".
 */
#include "app/scenes/SelectTeamPlaceholder.h"

#include "app/scenes/Bootstrap.h"
#include "game/league/Fixtures.h"
#include "game/league/SettingsKeys.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Elements.h"

namespace app {

namespace {
class TapToPlay : public platform::core::Behaviour {
 public:
  void update() override {
    auto* input = scene().engine().service<platform::input::Input>();
    if (!input || done_) return;
    bool go =
        input->getKeyDown(platform::input::Key::Space) || input->getKeyDown(platform::input::Key::Return);
    // Only a touch in its Began phase counts, so a finger already held down when the screen opens
    // does not start the match.
    for (const auto& t : input->touches()) go |= t.phase == platform::input::TouchPhase::Began;
    if (!go) return;
    // Set before the load is requested, so a later update cannot store the fixture and load the
    // scene a second time.
    done_ = true;
    // The fixture is written before the match scene is requested. Without a store the match is
    // still loaded, just with nothing written.
    if (auto* store = scene().engine().service<platform::storage::KeyValueStore>()) storeRoundFixture(*store);
    scene().engine().loadScene("Football_match");
  }

 private:
  bool done_ = false;
};
}  // namespace

void buildSelectTeamPlaceholder(platform::core::Scene& scene) {
  auto& cam = scene.createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<platform::core::Camera>().clearColor = {0.05f, 0.1f, 0.2f, 1};
  auto& o = scene.createObject("Title");
  auto& r = o.addComponent<platform::ui::RectPlacement>();
  r.anchor = {0.5f, 0.78f};
  r.size = {900, 80};
  auto& t = o.addComponent<platform::ui::Text>();
  t.text = "Qualifier campaign";
  t.fontSize = 36;
  // The last result and the next fixture, from what the match and the recorder stored.
  namespace keys = league::keys;
  std::string lastLine, nextLine = "The campaign is over";
  if (auto* store = scene.engine().service<platform::storage::KeyValueStore>()) {
    // The stored scores are the user's side's and the CPU's.
    const std::string local = store->getString(keys::Local);
    // The opponent is whichever stored name is not "Viet Nam": Local "Brazil" gives "Brazil",
    // while Local "Viet Nam" gives the Visit name. With no name or no stored score, lastLine stays
    // empty and its text object is not created.
    const std::string cpu = local == "Viet Nam" ? store->getString(keys::Visit) : local;
    if (store->hasKey(keys::ScoreLocal) && !cpu.empty())
      lastLine = "Viet Nam  " + std::to_string(store->getInt(keys::ScoreLocal)) + " - " +
                 std::to_string(store->getInt(keys::ScoreVisit)) + "  " + cpu;
    // A store without a round gives 0, which is shown as round 1. Past kRounds the campaign is
    // finished, and if roundOf returns null the text set at the start stays.
    int r = store->getInt(keys::Round, 0);
    if (r > league::kRounds) {
      nextLine = "All ten rounds played";
    } else if (const league::Round* round = league::roundOf(r >= 1 ? r : 1)) {
      std::string other(round->opponent);
      nextLine = "Round " + std::to_string(r >= 1 ? r : 1) + ":  " +
                 (round->vietNamAtHome ? "Viet Nam v " + other : other + " v Viet Nam");
    }
  }
  auto line = [&](const char* name, float y, const std::string& text, float size) {
    auto& g = scene.createObject(name);
    auto& gr = g.addComponent<platform::ui::RectPlacement>();
    gr.anchor = {0.5f, y};
    gr.size = {900, 40};
    auto& gt = g.addComponent<platform::ui::Text>();
    gt.text = text;
    gt.fontSize = size;
  };
  if (!lastLine.empty()) line("LastResult", 0.62f, lastLine, 28);
  line("NextFixture", 0.45f, nextLine, 28);
  auto& h = scene.createObject("Hint");
  auto& hr = h.addComponent<platform::ui::RectPlacement>();
  hr.anchor = {0.5f, 0.3f};
  hr.size = {900, 40};
  auto& ht = h.addComponent<platform::ui::Text>();
  ht.text = "Tap (or press Space) to play the next match";
  ht.fontSize = 24;
  o.addComponent<TapToPlay>();
}

}  // namespace app
