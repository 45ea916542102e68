# SPDX-License-Identifier: GPL-3.0-or-later
# The browser build: happyowl as a static web site in ${CMAKE_BINARY_DIR}/site
# (index.html, happyowl.js, happyowl.wasm, happyowl.data with the data files,
# the audio worklet, and the web app's manifest, icons and service worker),
# which any static web server can serve.
set(site_dir ${CMAKE_BINARY_DIR}/site)
set(page_dir ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/hosts/browser)
set_target_properties(happyowl PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${site_dir})
target_link_options(happyowl PRIVATE
  -fexceptions
  # Every wait of the program yields to the browser.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  # A factory the page calls for each run: createHappyOwl({...}).
  -sMODULARIZE=1 -sEXPORT_NAME=createHappyOwl -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16777216
  -sEXPORTED_FUNCTIONS=_main,_owl_pointer,_owl_touch_key,_owl_mouse_wanted,_owl_touch_layout,_owl_touch_value
  -sEXPORTED_RUNTIME_METHODS=callMain
  -sMINIFY_HTML=0
  # The sound and word libraries, the font files and the guides, in /data.
  --preload-file ${CMAKE_CURRENT_SOURCE_DIR}/data@/data)
set_property(TARGET happyowl APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data)
# Emscripten's JavaScript optimiser finds its Node.js modules through
# NODE_PATH; Debian keeps them in /usr/share/nodejs.
set_property(TARGET happyowl PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
add_custom_target(happyowl_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site_dir}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_dir}/touch-keys.js ${site_dir}/
  DEPENDS ${page_dir}/index.html ${page_dir}/touch-keys.js)
# The speaker model the audio worklet runs: the program's sound generator as
# a WebAssembly module of its own (no JavaScript, no imports it needs), put
# into the worklet's file (cmake/speaker-worklet.cmake).
add_executable(speaker_dsp ${page_dir}/speaker_dsp.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/sound_generator.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/speaker_filter.cpp)
target_include_directories(speaker_dsp PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_compile_options(speaker_dsp PRIVATE -fno-exceptions -O2)
set_target_properties(speaker_dsp PROPERTIES SUFFIX ".wasm")
target_link_options(speaker_dsp PRIVATE -fno-exceptions -O2 --no-entry -sSTANDALONE_WASM -sFILESYSTEM=0
                    -sINITIAL_MEMORY=1048576 -sTOTAL_STACK=65536 -sALLOW_MEMORY_GROWTH=1
                    -sEXPORTED_FUNCTIONS=_owl_dsp_clip,_owl_dsp_levels,_owl_dsp_tone,_owl_dsp_off,_owl_dsp_now_us,_owl_dsp_render,_owl_dsp_silent)
set_property(TARGET speaker_dsp PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
add_custom_command(OUTPUT ${site_dir}/speaker-worklet.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site_dir}
  COMMAND ${CMAKE_COMMAND} -DWASM=$<TARGET_FILE:speaker_dsp> -DTEMPLATE=${page_dir}/speaker-worklet.js
          -DOUT=${site_dir}/speaker-worklet.js -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/speaker-worklet.cmake
  DEPENDS speaker_dsp ${page_dir}/speaker-worklet.js ${CMAKE_CURRENT_SOURCE_DIR}/cmake/speaker-worklet.cmake
  VERBATIM)
add_custom_target(happyowl_worklet ALL DEPENDS ${site_dir}/speaker-worklet.js)
add_dependencies(happyowl_page happyowl_worklet)
# The web app: its manifest and icons, so a browser can add the page to a
# home screen, then the page itself with the sums of the files it checks,
# and the service worker that keeps the site for offline play, written
# last, from all the site's files (cmake/site-worker.cmake).
set(icon_dir ${CMAKE_CURRENT_SOURCE_DIR}/dist/icons)
add_custom_target(happyowl_webapp ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_dir}/happyowl.webmanifest ${site_dir}/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${icon_dir}/192/org.happyowl.happyowl.png ${site_dir}/icon-192.png
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${icon_dir}/512/org.happyowl.happyowl.png ${site_dir}/icon-512.png
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${icon_dir}/512/org.happyowl.happyowl-maskable.png
          ${site_dir}/icon-maskable-512.png
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${icon_dir}/180/org.happyowl.happyowl.png
          ${site_dir}/apple-touch-icon.png
  COMMAND ${CMAKE_COMMAND} -DSITE=${site_dir} -DPAGE=${page_dir}/index.html -DTEMPLATE=${page_dir}/sw.js.in
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/site-worker.cmake
  VERBATIM)
add_dependencies(happyowl_webapp happyowl happyowl_page)
