# The browser build: configured with emcmake (scripts/build-web), against the
# libraries scripts/web-deps builds for WebAssembly into a prefix outside the
# tree. Included from the top CMakeLists.txt before any library is looked up.

if(DEFINED ENV{LINEHOLD_WEB_CACHE})
  set(_lh_web_cache "$ENV{LINEHOLD_WEB_CACHE}")
else()
  set(_lh_web_cache "$ENV{HOME}/.cache/linehold")
endif()
set(LINEHOLD_WEB_PREFIX "${_lh_web_cache}/web-prefix" CACHE PATH
  "The libraries built for the web by scripts/web-deps (include/, lib/, lib/cmake/)")
foreach(lib SDL2 BulletDynamics Detour imgui)
  if(NOT EXISTS "${LINEHOLD_WEB_PREFIX}/lib/lib${lib}.a")
    message(FATAL_ERROR "${LINEHOLD_WEB_PREFIX}/lib/lib${lib}.a is missing: the libraries for the web "
      "are not built; run scripts/web-deps (or pass -DLINEHOLD_WEB_PREFIX=DIR)")
  endif()
endforeach()

# Every find_* looks in the prefix (and Emscripten's own sysroot) only, never
# in /usr: a desktop library or header in a wasm build is a broken build.
# The prefix comes first: Emscripten's sysroot has an SDL2 package of its own
# that pulls SDL from the network at build time (its "ports").
list(PREPEND CMAKE_FIND_ROOT_PATH "${LINEHOLD_WEB_PREFIX}")
set(SDL2_DIR "${LINEHOLD_WEB_PREFIX}/lib/cmake/SDL2" CACHE PATH "SDL2 built for the web" FORCE)
set(ENV{PKG_CONFIG_LIBDIR} "${LINEHOLD_WEB_PREFIX}/lib/pkgconfig:${LINEHOLD_WEB_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The prefix's include/ stands where /usr/include does on the desktop: the
# header-only libraries (nlohmann/json, CLI11, GLM, stb) are found there by
# every target, as the desktop compiler finds them by default.
include_directories(SYSTEM "${LINEHOLD_WEB_PREFIX}/include")

# C++ exceptions cross the game's code (asset errors end a run with a message).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# What the desktop build finds as system libraries, under the desktop's names.
# WebGL comes with Emscripten's runtime: no library to link.
add_library(OpenGL::GL INTERFACE IMPORTED)

# The game as a page and as a headless harness under node, both from
# src/app/main.cpp. Called once lh_app exists.
function(lh_web_executables)
  set(web "${CMAKE_SOURCE_DIR}/web")
  # Both: WebGL 2 only; memory grows with the scene; the audio back end's
  # JavaScript helpers (without them SDL_OpenAudioDevice throws and main
  # dies); ccall/cwrap for the page's and the tests' calls into functions
  # marked EMSCRIPTEN_KEEPALIVE. (The helpers' names start with '$', which
  # no quoting gets through CMake, Ninja and the shell alike: a file.)
  set(common
    -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library-funcs.txt"
    "-sEXPORTED_RUNTIME_METHODS=[ccall,cwrap]")

  # The page: linehold.html/.js/.wasm/.data. The assets and the UI font are
  # packed into the .data file at the paths the game reads them from; the
  # stored settings live in IndexedDB (web/pre.js mounts them).
  set(page ${common} -sENVIRONMENT=web -sMINIFY_HTML=0 -lidbfs.js
    "--shell-file=${web}/shell.html" "--pre-js=${web}/pre.js"
    "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets"
    # The licence texts of what the page is built from go with it.
    "--preload-file=${CMAKE_SOURCE_DIR}/licences@/licences")
  set(font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
  if(EXISTS ${font})
    list(APPEND page "--preload-file=${font}@${font}")
  else()
    message(WARNING "${font} is missing (Debian: fonts-dejavu-core): the page falls back to ImGui's small font")
  endif()
  target_link_options(linehold PRIVATE ${page})
  set_target_properties(linehold PROPERTIES SUFFIX ".html")
  # Relink when the page's shell or the packed assets change.
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/* ${CMAKE_SOURCE_DIR}/licences/*)
  set_property(TARGET linehold APPEND PROPERTY LINK_DEPENDS ${web}/shell.html ${web}/pre.js ${asset_files})

  # The measuring page (scripts/web-speed), built only when asked for: the
  # game as the shipped page, with a folder of its own packed at /speed (a
  # generated assets folder and its input scripts) and a fixed list of runs
  # (LINEHOLD_WEB_SPEED_RUNS, a script defining LINEHOLD_SPEED_RUNS) that the
  # page's address picks from by name (web/speed-pre.js). It is written to
  # LINEHOLD_WEB_SPEED_OUT, which must lie outside this build folder: the
  # build folder is what players serve. The shipped page is untouched.
  set(LINEHOLD_WEB_SPEED_DIR "" CACHE PATH
    "Also build linehold-speed.html with this folder packed at /speed (scripts/web-speed); empty: not built")
  set(LINEHOLD_WEB_SPEED_RUNS "" CACHE FILEPATH "The measuring page's runs (scripts/web-speed writes it)")
  set(LINEHOLD_WEB_SPEED_OUT "" CACHE PATH "Where the measuring page is written, outside the build folder")
  if(LINEHOLD_WEB_SPEED_DIR)
    if(NOT LINEHOLD_WEB_SPEED_RUNS OR NOT EXISTS "${LINEHOLD_WEB_SPEED_RUNS}")
      message(FATAL_ERROR "LINEHOLD_WEB_SPEED_RUNS must name the page's list of runs")
    endif()
    get_filename_component(speed_out "${LINEHOLD_WEB_SPEED_OUT}" ABSOLUTE)
    file(RELATIVE_PATH inside "${CMAKE_BINARY_DIR}" "${speed_out}")
    if(NOT LINEHOLD_WEB_SPEED_OUT OR NOT inside MATCHES "^\\.\\./")
      message(FATAL_ERROR "LINEHOLD_WEB_SPEED_OUT (\"${LINEHOLD_WEB_SPEED_OUT}\") must be a folder outside ${CMAKE_BINARY_DIR}")
    endif()
    add_executable(linehold-speed src/app/main.cpp)
    target_link_libraries(linehold-speed PRIVATE lh_app lh_warnings)
    set(speed ${page})
    list(REMOVE_ITEM speed "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets")
    target_link_options(linehold-speed PRIVATE ${speed} "--pre-js=${LINEHOLD_WEB_SPEED_RUNS}"
      "--pre-js=${web}/speed-pre.js" "--preload-file=${LINEHOLD_WEB_SPEED_DIR}@/speed")
    set_target_properties(linehold-speed PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${speed_out})
    file(GLOB_RECURSE speed_files CONFIGURE_DEPENDS ${LINEHOLD_WEB_SPEED_DIR}/*)
    set_property(TARGET linehold-speed APPEND PROPERTY LINK_DEPENDS ${web}/shell.html ${web}/pre.js
      ${web}/speed-pre.js ${LINEHOLD_WEB_SPEED_RUNS} ${speed_files})
  endif()

  # The headless harness under node: the machine's own files (NODERAWFS), so
  # it reads the scripts and assets and writes traces and dumps as the
  # desktop binary does; main's status is node's exit status.
  add_executable(linehold-node src/app/main.cpp)
  target_link_libraries(linehold-node PRIVATE lh_app lh_warnings)
  target_link_options(linehold-node PRIVATE ${common} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
    "--pre-js=${web}/node-pre.js")
  set_target_properties(linehold-node PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  set_property(TARGET linehold-node APPEND PROPERTY LINK_DEPENDS ${web}/node-pre.js)
endfunction()
