/*
 * Keeps the program's modes by name, so that a command-line word can be turned into a function and
 * the usage text lists what was registered.
 */
#include "Modes.h"

#include <map>

#include "platform/storage/Resources.h"

namespace sim {

namespace {
struct Entry {
  ModeFn fn;
  std::string help;
};
std::map<std::string, Entry>& table() {
  // Built on the first call, so a mode may register during static initialisation, whatever the
  // order of the source files.
  static std::map<std::string, Entry> t;
  return t;
}
}  // namespace

bool ModeRegistry::add(const char* name, ModeFn fn, const char* help) {
  // A second mode with the same name replaces the first.
  table()[name] = {fn, help};
  return true;
}

// Returns null for an unknown name.
ModeFn ModeRegistry::find(const std::string& name) {
  auto it = table().find(name);
  return it == table().end() ? nullptr : it->second.fn;
}

std::string ModeRegistry::help() {
  std::string out = "usage: eleven-sim --scene NAME --frames N [--seed N] [--data-dir DIR] [--dt SECONDS]\n";
  for (auto& [name, e] : table()) out += "       eleven-sim " + name + " " + e.help + "\n";
  out +=
      "The assets (squad data, clips) are $ELEVEN_ASSETS, else those installed beside the executable\n"
      "(../share/eleven/assets), else the source tree's; in use: " +
      platform::storage::Resources::fromEnvironment().folder().string() + "\n";
  return out;
}

}  // namespace sim
