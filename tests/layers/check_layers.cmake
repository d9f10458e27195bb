# Compiles one-line probes with each library's include path: each header of
# a layer above must be out of reach (the compiler cannot find it), and each
# header of the layer itself and of a layer below must be found and parse,
# so that the check cannot pass because nothing is found at all.
# Run as: cmake -DCXX=... -DSOURCE_DIR=... -DLAYER_DIRS=... -DWORK_DIR=... -P check_layers.cmake
include(${LAYER_DIRS})
file(MAKE_DIRECTORY ${WORK_DIR})

# The layers each one may reach, itself included.
set(reach_platform platform)
set(reach_engine platform engine)
set(reach_ui_logic platform engine ui_logic)
set(reach_cli platform engine ui_logic cli)
set(reach_ui platform engine ui_logic ui)
set(reach_win32ui platform engine ui_logic win32ui)
set(all_layers platform engine ui_logic cli ui win32ui)

# One header of each layer; those below the windows need nothing but the
# standard library and the layers below them, so that a probe of one parses
# wherever it is in reach.
set(probe_platform platform/prompt.h)
set(probe_engine engine/run_options.h)
set(probe_ui_logic ui_logic/rest_of_run.h)
set(probe_cli cli/options.h)
set(probe_ui ui/gui_prompt.h)
set(probe_win32ui win32ui/gui_prompt.h)

set(failures "")
set(probes 0)
foreach(layer IN LISTS TESSIK_LAYERS)
  set(flags "")
  foreach(dir IN LISTS TESSIK_LAYER_DIRS_${layer})
    list(APPEND flags "-I${dir}")
  endforeach()
  foreach(other IN LISTS all_layers)
    set(header ${probe_${other}})
    if(NOT EXISTS ${SOURCE_DIR}/${header})
      list(APPEND failures "the probe header ${header} is gone: name another one of ${other}/")
      continue()
    endif()
    list(FIND reach_${layer} ${other} reachable)
    if(reachable LESS 0)
      set(must "fail")
    elseif(other STREQUAL "ui" OR other STREQUAL "win32ui")
      continue()  # parses only with Qt or <windows.h>
    else()
      set(must "build")
    endif()
    set(probe ${WORK_DIR}/${layer}_includes_${other}.cpp)
    file(WRITE ${probe} "#include \"${header}\"\n")
    execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${probe}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    math(EXPR probes "${probes} + 1")
    string(FIND "${err}" "${header}: No such file" gccMissing)
    string(FIND "${err}" "'${header}' file not found" clangMissing)
    set(missing FALSE)
    if(gccMissing GREATER_EQUAL 0 OR clangMissing GREATER_EQUAL 0)
      set(missing TRUE)
    endif()
    if(must STREQUAL "fail" AND NOT missing)
      if(status EQUAL 0)
        list(APPEND failures "${layer} reaches ${header}, a header of a layer above it")
      else()
        list(APPEND failures "${layer} including ${header} failed, but not for want of the header:\n${err}")
      endif()
    elseif(must STREQUAL "build" AND NOT status EQUAL 0)
      list(APPEND failures "${layer} cannot include ${header}, which is in its reach:\n${err}")
    endif()
  endforeach()
endforeach()

if(probes EQUAL 0)
  list(APPEND failures "no probe was compiled (no layers: ${TESSIK_LAYERS})")
endif()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "${probes} probes over the layers ${TESSIK_LAYERS}: each as it should be")
