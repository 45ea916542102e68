# The browser build: happyowl as a static web site in ${CMAKE_BINARY_DIR}/site
# (index.html, happyowl.js, happyowl.wasm, happyowl.data with the data files,
# the audio worklet), which any static web server can serve.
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
  -sEXPORTED_FUNCTIONS=_main,_owl_pointer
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
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_dir}/index.html ${page_dir}/speaker-worklet.js
          ${site_dir}/
  DEPENDS ${page_dir}/index.html ${page_dir}/speaker-worklet.js)
