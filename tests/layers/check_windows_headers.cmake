# <windows.h> and its kin are included only in the Windows folders
# (platform/win32, win32ui and their tests); and no source reaches another
# folder's header by a relative path ("../"), which the include paths of the
# layers could not stop.
# Run as: cmake -DSOURCE_DIR=... -P check_windows_headers.cmake
set(folders platform engine ui_logic cli ui win32ui app res tests bench)
set(files "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.hpp ${SOURCE_DIR}/${folder}/*.c
       ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.cc ${SOURCE_DIR}/${folder}/*.rc
       ${SOURCE_DIR}/${folder}/*.in)
  list(APPEND files ${found})
endforeach()
list(LENGTH files count)
if(count LESS 50)
  message(FATAL_ERROR "only ${count} sources found under ${SOURCE_DIR}: the check would prove nothing")
endif()

set(windows_header "#[ \t]*include[ \t]*<([Ww][Ii][Nn][Dd][Oo][Ww][Ss]|[Ww][Ii][Nn][Bb][Aa][Ss][Ee]|[Ww][Ii][Nn][Uu][Ss][Ee][Rr]|[Ww][Ii][Nn][Nn][Tt]|[Ww][Ii][Nn][Dd][Ee][Ff])\\.[Hh]>")
set(relative_include "#[ \t]*include[ \t]*\"\\.\\./")
set(failures "")
set(windows_files 0)
foreach(file IN LISTS files)
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "#[ \t]*include")
  # A Windows folder: a path component named win32 or win32ui.
  string(REGEX MATCH "(^|/)win32(ui)?/" in_windows_folder "${file}")
  foreach(line IN LISTS lines)
    if(line MATCHES "${windows_header}")
      if(in_windows_folder)
        math(EXPR windows_files "${windows_files} + 1")
      else()
        list(APPEND failures "${file}: ${line} (outside the Windows folders)")
      endif()
    endif()
    if(line MATCHES "${relative_include}")
      list(APPEND failures "${file}: ${line} (a header reached by a relative path)")
    endif()
  endforeach()
endforeach()
if(windows_files EQUAL 0)
  list(APPEND failures "no <windows.h> found even in the Windows folders: the pattern finds nothing")
endif()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "${count} sources: <windows.h> in the Windows folders alone, no relative includes")
