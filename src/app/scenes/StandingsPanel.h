#pragma once
// The standings panel of the offline pre-match screen: the campaign table with its share,
// credit and new-campaign buttons, built under the panel object the screen slides in.
#include <functional>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace app {

// Builds the whole panel under `tablePanel` (given a RectPlacement filling the screen when it
// has none; its size at this moment lays the panel out). `reloadSchedule` runs after the
// table is cleared for a new campaign, so the screen shows round 1's fixture.
void buildStandingsPanel(platform::core::Scene& scene, platform::core::GameObject& tablePanel,
                         std::function<void()> reloadSchedule);

// The same with the screen's schedule object (anything with loadData()).
template <class Schedule>
void buildStandingsPanel(platform::core::Scene& scene, platform::core::GameObject& tablePanel,
                         Schedule* mdm) {
  buildStandingsPanel(scene, tablePanel, [mdm] {
    if (mdm) mdm->loadData();
  });
}

// A screen of its own around the panel ("Standings"): the table over the menu's background,
// Escape (or a controller's B) back to "Menu".
void buildStandingsScene(platform::core::Scene& scene);

}  // namespace app
