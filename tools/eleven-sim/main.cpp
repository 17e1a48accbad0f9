// eleven-sim: runs the game headless. The first argument may name a mode; otherwise the scene
// mode runs.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "Modes.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (!args.empty())
      if (sim::ModeFn fn = sim::ModeRegistry::find(args[0])) return fn({args.begin() + 1, args.end()});
    return sim::runSceneMode(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "eleven-sim: %s\n", e.what());
    return 1;
  }
}
