#pragma once
// eleven-sim's modes. main.cpp only dispatches: the first argument names a mode when one is
// registered under it ("match", ...); anything else runs the scene mode. A new mode is one new
// source file in this folder that registers itself with ELEVEN_SIM_MODE.
#include <string>
#include <vector>

namespace sim {

using ModeFn = int (*)(const std::vector<std::string>& args);

struct ModeRegistry {
  static bool add(const char* name, ModeFn fn, const char* help);
  static ModeFn find(const std::string& name);
  static std::string help();
};

// The default mode: eleven-sim --scene NAME --frames N [--seed N] [--data-dir DIR]
int runSceneMode(const std::vector<std::string>& args);

}  // namespace sim

#define ELEVEN_SIM_MODE(name, fn, help) \
  static const bool eleven_sim_mode_##fn = ::sim::ModeRegistry::add(name, fn, help)
