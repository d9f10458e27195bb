# Each library exports its own headers alone. The sources name a header by
# its folder ("engine/run_options.h"); a folder of the build tree holds a link
# to that one source folder, and a library puts only that folder on its
# public include path. So a library reaches its own headers and those of the
# libraries it links (engine: platform; ui_logic: engine, platform; ...), and
# including a header of a layer above it fails to build.
function(tessik_export_headers target folder)
  set(layer ${CMAKE_BINARY_DIR}/layers/${folder})
  if(NOT IS_SYMLINK ${layer}/${folder})
    file(MAKE_DIRECTORY ${layer})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${layer}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${layer})
  else()
    target_include_directories(${target} PUBLIC ${layer})
  endif()
endfunction()

# The version and resource headers the front ends share.
add_library(tessik_res INTERFACE)
tessik_export_headers(tessik_res res)
