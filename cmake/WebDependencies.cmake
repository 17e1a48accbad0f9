# The browser build's libraries: SDL2, Bullet, SQLite, Dear ImGui and stb compiled with emcc from
# Debian's sources by scripts/setup-web into ELEVEN_WEB_DEPS (lib/ and include/), and the
# header-only libraries copied from the desktop's packages. The targets keep the desktop's names,
# so the areas' CMakeLists.txt need no second spelling. emscripten's ports (which download) are
# never used.
set(ELEVEN_WEB_DEPS "${PROJECT_SOURCE_DIR}/build-web-deps/prefix" CACHE PATH
    "Folder with the libraries built for the web by scripts/setup-web")
set(ELEVEN_WEB_OUTPUT "${CMAKE_BINARY_DIR}/.." CACHE PATH "Folder that receives index.html and its files")
set(web_lib ${ELEVEN_WEB_DEPS}/lib)
set(web_inc ${ELEVEN_WEB_DEPS}/include)
foreach(lib SDL2 LinearMath BulletCollision BulletDynamics sqlite3 imgui stb)
  if(NOT EXISTS ${web_lib}/lib${lib}.a)
    message(FATAL_ERROR "${web_lib}/lib${lib}.a is missing: run scripts/setup-web first")
  endif()
endforeach()

# web_target(NAME [INCLUDES dirs] [LIBS files] [DEFINES defs])
function(web_target name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;DEFINES;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(ARG_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}")
    # Third-party headers are system headers here too: our warnings stay about our code.
    set_target_properties(${name} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${ARG_INCLUDES}")
  endif()
  if(ARG_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARG_LIBS}")
  endif()
  if(ARG_DEFINES)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
  endif()
  if(ARG_OPTIONS)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_OPTIONS "${ARG_OPTIONS}")
  endif()
endfunction()

web_target(SDL2::SDL2 INCLUDES ${web_inc}/SDL2 LIBS ${web_lib}/libSDL2.a)
web_target(glm::glm INCLUDES ${web_inc})
web_target(nlohmann_json::nlohmann_json INCLUDES ${web_inc})
web_target(fmt::fmt INCLUDES ${web_inc} DEFINES FMT_HEADER_ONLY)
web_target(spdlog::spdlog INCLUDES ${web_inc} LIBS fmt::fmt)
web_target(SQLite::SQLite3 INCLUDES ${web_inc} LIBS ${web_lib}/libsqlite3.a)
web_target(PkgConfig::BULLET INCLUDES ${web_inc}/bullet
  LIBS "${web_lib}/libBulletDynamics.a;${web_lib}/libBulletCollision.a;${web_lib}/libLinearMath.a")
web_target(PkgConfig::IMGUI INCLUDES ${web_inc}/imgui LIBS "${web_lib}/libimgui.a;SDL2::SDL2")
web_target(PkgConfig::STB INCLUDES ${web_inc} LIBS ${web_lib}/libstb.a)
# WebGL 2 is OpenGL ES 3.0: the GL entry points come from emscripten's own GL library.
web_target(PkgConfig::EPOXY OPTIONS "-sUSE_WEBGL2=1")
# No threads in this build (SharedArrayBuffer needs cross-origin isolation a plain server lacks).
web_target(Threads::Threads)

# The game's error paths throw and catch: C++ exceptions on (emscripten's prebuilt libc++ has
# them in its JavaScript-assisted form only).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
