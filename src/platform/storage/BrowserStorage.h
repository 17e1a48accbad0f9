#pragma once
// The data folder in the browser: emscripten keeps files in memory, so the folder is mounted on
// the browser's IndexedDB (IDBFS), loaded once before the game starts and copied back after each
// write. On other platforms the folder is an ordinary one and these do nothing.
#include <string>

namespace platform::storage {

// Mounts `folder` on the browser's storage and starts loading what an earlier visit stored;
// browserDataReady() turns true when the load has finished (at once off the browser).
void mountBrowserDataFolder(const std::string& folder);
bool browserDataReady();

// Copies the data folder's changes to the browser's storage. Called after every write of the
// settings store and every file replacement; writes made while a copy runs are copied by one
// more pass when it ends. Does nothing off the browser.
void persistDataFolder();

}  // namespace platform::storage
