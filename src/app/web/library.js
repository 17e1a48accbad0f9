// JavaScript the game's wasm links (--js-library). SDL's emscripten audio and joystick code
// call emscripten library functions that only come along when something depends on them:
// eleven_web_runtime (called once from main) is that something.
mergeInto(LibraryManager.library, {
  eleven_web_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  eleven_web_runtime: function() {},
});
