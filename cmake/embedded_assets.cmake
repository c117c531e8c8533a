# The page bundle (pages/dist, the Vite output) linked into the program as brotli streams, and
# the application icon.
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

# The application icon, one PNG image per size, linked in beside the pages.
set(EMBEDDED_APP_ICON_SOURCE ${CMAKE_BINARY_DIR}/generated/app_icon.cpp)
set(APP_ICON_IMAGES)
foreach(size IN LISTS PEBBLEWICK_ICON_SIZES)
  list(APPEND APP_ICON_IMAGES ${PROJECT_SOURCE_DIR}/assets/icon/pebblewick-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${EMBEDDED_APP_ICON_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${EMBEDDED_APP_ICON_SOURCE} "-DIMAGES=${APP_ICON_IMAGES}" -P
          ${PROJECT_SOURCE_DIR}/cmake/embed_app_icon.cmake
  DEPENDS ${APP_ICON_IMAGES} ${PROJECT_SOURCE_DIR}/cmake/embed_app_icon.cmake
  COMMENT "Embedding the application icon"
  VERBATIM)
target_sources(pebblewick_embedded_assets PRIVATE ${EMBEDDED_APP_ICON_SOURCE})
