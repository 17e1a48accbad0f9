#include "platform/storage/BrowserStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The EM_JS bodies are JavaScript: the formatter leaves them alone.
// clang-format off

// The JavaScript side keeps its state on Module so that the page (and its test) can see when
// the stored data is loaded and when every write has reached IndexedDB (Module.elevenStorage).
EM_JS(void, eleven_mount_idbfs, (const char* folder), {
  var path = UTF8ToString(folder);
  var state = Module.elevenStorage = {ready : false, busy : false, again : false, copies : 0, error : null};
  var parts = path.split('/').filter(function(p) { return p.length > 0; });
  var at = '';
  parts.forEach(function(p) {
    at += '/' + p;
    try { FS.mkdir(at); } catch (e) { /* exists */ }
  });
  FS.mount(IDBFS, {}, path);
  FS.syncfs(true, function(err) {
    if (err) {
      state.error = String(err);
      console.error('eleven: cannot load the stored data: ' + err);
    }
    state.ready = true;
  });
});

EM_JS(int, eleven_idbfs_ready, (), { return Module.elevenStorage && Module.elevenStorage.ready ? 1 : 0; });

EM_JS(void, eleven_sync_idbfs, (), {
  var state = Module.elevenStorage;
  if (!state || !state.ready) return;
  if (state.busy) {
    state.again = true;
    return;
  }
  state.busy = true;
  var pass = function() {
    FS.syncfs(false, function(err) {
      if (err) {
        state.error = String(err);
        console.error('eleven: cannot store the data: ' + err);
      }
      if (state.again) {
        state.again = false;
        pass();
        return;
      }
      state.busy = false;
      state.copies++;
    });
  };
  pass();
});

// clang-format on

namespace platform::storage {
void mountBrowserDataFolder(const std::string& folder) { eleven_mount_idbfs(folder.c_str()); }
bool browserDataReady() { return eleven_idbfs_ready() != 0; }
void persistDataFolder() { eleven_sync_idbfs(); }
}  // namespace platform::storage

#else

namespace platform::storage {
void mountBrowserDataFolder(const std::string&) {}
bool browserDataReady() { return true; }
void persistDataFolder() {}
}  // namespace platform::storage

#endif
