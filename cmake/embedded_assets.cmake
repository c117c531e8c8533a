# The page bundle (pages/dist, the Vite output) linked into the program as brotli streams.
# The file list comes from the build output itself, so new hashed names need no edit here.

set(PAGE_BUILD_DIR ${PROJECT_SOURCE_DIR}/pages/dist)
if(NOT EXISTS ${PAGE_BUILD_DIR}/index.html)
  message(FATAL_ERROR "No page build in ${PAGE_BUILD_DIR}: run `npx vite build` in pages/ first.")
endif()

file(GLOB_RECURSE PAGE_BUILD_FILES CONFIGURE_DEPENDS ${PAGE_BUILD_DIR}/*)

add_executable(embed_assets ${PROJECT_SOURCE_DIR}/tools/embed_assets/embed_assets.cpp)
target_link_libraries(embed_assets PRIVATE PkgConfig::BROTLI)
set_target_properties(embed_assets PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(EMBEDDED_ASSETS_SOURCE ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp)
set(EMBEDDED_ASSETS_BLOBS ${CMAKE_BINARY_DIR}/generated/assets)
add_custom_command(
  OUTPUT ${EMBEDDED_ASSETS_SOURCE}
  COMMAND embed_assets ${PAGE_BUILD_DIR} ${EMBEDDED_ASSETS_SOURCE} ${EMBEDDED_ASSETS_BLOBS}
  DEPENDS embed_assets ${PAGE_BUILD_FILES}
  COMMENT "Embedding the page build"
  VERBATIM)

add_library(pebblewick_embedded_assets STATIC ${EMBEDDED_ASSETS_SOURCE})
target_link_libraries(pebblewick_embedded_assets PUBLIC pebblewick_platform)
target_include_directories(pebblewick_embedded_assets PRIVATE ${PEBBLEWICK_INCLUDE_ROOTS}/app)
