# Writes the Windows resource script of the program from the data the Qt
# window reads: every res/dialog_*.json as a dialog template, res/strings.json
# as the string table, res/version.h (included, not copied) as the version
# block, the icon and the manifest. Run at build time:
#   cmake -DRES_DIR=<res> -DICON=<.ico> -DMANIFEST=<.manifest> -DOUTPUT=<.rc> -P make_rc.cmake
# Nothing here holds a coordinate or a text of its own.
cmake_minimum_required(VERSION 3.25)

foreach(var RES_DIR ICON MANIFEST OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_rc: -D${var}=... is missing")
  endif()
endforeach()

# A text as a resource-script string: quotes are doubled, backslashes doubled
# (the script reads C escapes), line breaks written as \n.
function(rc_quote out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\"\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# A member of a JSON object, with a default when it is missing.
function(json_get out json default)
  string(JSON value ERROR_VARIABLE error GET "${json}" ${ARGN})
  if(error)
    set(value "${default}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# A required member; a template without it is a fault of the data.
function(json_need out json file)
  string(JSON value ERROR_VARIABLE error GET "${json}" ${ARGN})
  if(error)
    message(FATAL_ERROR "make_rc: ${file}: ${ARGN} is missing")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(dialog_rc out file)
  file(READ "${file}" json)
  json_need(id "${json}" "${file}" id)
  json_need(caption "${json}" "${file}" caption)
  json_need(face "${json}" "${file}" font face)
  json_need(points "${json}" "${file}" font points)
  json_get(weight "${json}" 400 font weight)
  json_get(italic "${json}" OFF font italic)
  json_get(style "${json}" 0 style)
  json_get(exstyle "${json}" 0 exstyle)
  foreach(key x y cx cy)
    json_need(${key} "${json}" "${file}" ${key})
  endforeach()
  if(italic)
    set(italic 1)
  else()
    set(italic 0)
  endif()
  rc_quote(caption "${caption}")
  rc_quote(face "${face}")
  # Charset 1 is the default character set.
  set(rc "${id} DIALOGEX ${x}, ${y}, ${cx}, ${cy}\nSTYLE ${style}\nEXSTYLE ${exstyle}\nCAPTION ${caption}\nFONT ${points}, ${face}, ${weight}, ${italic}, 0x1\nBEGIN\n")

  string(JSON count LENGTH "${json}" controls)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON control GET "${json}" controls ${i})
      json_need(cid "${control}" "${file}" id)
      json_need(class "${control}" "${file}" class)
      json_get(text "${control}" "" text)
      json_get(icon "${control}" 0 icon)
      json_get(cstyle "${control}" 0 style)
      json_get(cexstyle "${control}" 0 exstyle)
      foreach(key x y cx cy)
        json_need(c${key} "${control}" "${file}" ${key})
      endforeach()
      # An icon static names its icon resource by number in place of a text.
      if(icon GREATER 0)
        set(text "${icon}")
      else()
        rc_quote(text "${text}")
      endif()
      rc_quote(class "${class}")
      string(APPEND rc "  CONTROL ${text}, ${cid}, ${class}, ${cstyle}, ${cx}, ${cy}, ${ccx}, ${ccy}, ${cexstyle}\n")
    endforeach()
  endif()
  string(APPEND rc "END\n")
  set(${out} "${rc}" PARENT_SCOPE)
endfunction()

function(strings_rc out file)
  file(READ "${file}" json)
  string(JSON count LENGTH "${json}")
  set(rc "STRINGTABLE\nBEGIN\n")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON key MEMBER "${json}" ${i})
      string(JSON text GET "${json}" "${key}")
      rc_quote(text "${text}")
      string(APPEND rc "  ${key}, ${text}\n")
    endforeach()
  endif()
  string(APPEND rc "END\n")
  set(${out} "${rc}" PARENT_SCOPE)
endfunction()

rc_quote(version_h "${RES_DIR}/version.h")
rc_quote(icon "${ICON}")
rc_quote(manifest "${MANIFEST}")

set(rc "// Made by win32ui/make_rc.cmake from ${RES_DIR}; every change belongs there.\n")
string(APPEND rc "#pragma code_page(65001)\n#include ${version_h}\n\n")
# The program's resources are Japanese (0x0411), as its texts are.
string(APPEND rc "LANGUAGE 0x11, 0x1\n\n")
string(APPEND rc "128 ICON ${icon}\n")
# Resource type 24 is the manifest; id 1 is the one the loader reads for an .exe.
string(APPEND rc "1 24 ${manifest}\n\n")

file(GLOB dialogs "${RES_DIR}/dialog_*.json")
list(SORT dialogs)
foreach(dialog ${dialogs})
  dialog_rc(text "${dialog}")
  string(APPEND rc "${text}\n")
endforeach()
strings_rc(text "${RES_DIR}/strings.json")
string(APPEND rc "${text}\n")

string(APPEND rc [=[
1 VERSIONINFO
FILEVERSION TESSIK_VERSION_MAJOR, TESSIK_VERSION_MINOR, TESSIK_VERSION_PATCH, TESSIK_VERSION_BUILD
PRODUCTVERSION TESSIK_VERSION_MAJOR, TESSIK_VERSION_MINOR, TESSIK_VERSION_PATCH, TESSIK_VERSION_BUILD
FILEFLAGSMASK 0x3F
FILEFLAGS 0x0
FILEOS 0x4
FILETYPE 0x1
FILESUBTYPE 0x0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK TESSIK_VERSION_TRANSLATION
    BEGIN
      VALUE "CompanyName", TESSIK_COMPANY_NAME
      VALUE "FileDescription", TESSIK_FILE_DESCRIPTION
      VALUE "FileVersion", TESSIK_FILE_VERSION_TEXT
      VALUE "InternalName", TESSIK_INTERNAL_NAME
      VALUE "LegalTrademarks", TESSIK_LEGAL_TRADEMARKS
      VALUE "OriginalFilename", TESSIK_ORIGINAL_FILENAME
      VALUE "ProductName", TESSIK_PRODUCT_NAME
      VALUE "ProductVersion", TESSIK_PRODUCT_VERSION_TEXT
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x0411, 1200
  END
END
]=])

# Written only when it changed, so an unchanged script does not relink.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL rc)
  file(WRITE "${OUTPUT}" "${rc}")
endif()
