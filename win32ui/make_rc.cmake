# Writes the Windows resource script of the program from the data the Qt
# window reads: every res/dialog_*.json as a dialog template, res/strings.json
# and res/win32_strings.json as the string table, res/version.h (included,
# not copied) as the version block, the icon and the manifest. Run at build
# time:
#   cmake -DRES_DIR=<res> -DICON=<.ico> -DMANIFEST=<.manifest> -DOUTPUT=<.rc> -P make_rc.cmake
# res/windows_languages.json lists the languages the dialogs and strings come
# in: the first as the data has them, each further one with its texts from
# a Qt Linguist translation (the Qt window's own) and, where it says so, a
# font of its own. Without that file the resources have the first language
# alone. Nothing here holds a coordinate or a text of its own.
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

# The translations of one Linguist file's context as variables in the
# caller's scope: tr_<context>_<MD5 of the source text> holds the text.
# Unfinished or empty translations are left out, so those texts stay as the
# data has them.
function(load_translation ts_file context)
  file(READ "${ts_file}" ts)
  string(FIND "${ts}" "<name>${context}</name>" at)
  if(at LESS 0)
    return()
  endif()
  string(SUBSTRING "${ts}" ${at} -1 block)
  string(FIND "${block}" "</context>" end)
  string(SUBSTRING "${block}" 0 ${end} block)
  # A ";" would split the list of messages (the one in "&amp;" too).
  string(REPLACE ";" "@SEMICOLON@" block "${block}")
  string(REGEX MATCHALL "<source>[^<]*</source>[ \t\r\n]*<translation>[^<]*</translation>" messages "${block}")
  foreach(message IN LISTS messages)
    string(REGEX REPLACE "^<source>([^<]*)</source>.*$" "\\1" source "${message}")
    string(REGEX REPLACE "^.*<translation>([^<]*)</translation>$" "\\1" text "${message}")
    foreach(var source text)
      string(REPLACE "@SEMICOLON@" ";" ${var} "${${var}}")
      string(REPLACE "&lt;" "<" ${var} "${${var}}")
      string(REPLACE "&gt;" ">" ${var} "${${var}}")
      string(REPLACE "&quot;" "\"" ${var} "${${var}}")
      string(REPLACE "&apos;" "'" ${var} "${${var}}")
      string(REPLACE "&amp;" "&" ${var} "${${var}}")
    endforeach()
    if(NOT text STREQUAL "")
      string(MD5 key "${source}")
      set(tr_${context}_${key} "${text}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# A text of `context` in the current language: its translation when one was
# loaded, else the text itself.
function(translate out context text)
  string(MD5 key "${text}")
  if(DEFINED tr_${context}_${key})
    set(${out} "${tr_${context}_${key}}" PARENT_SCOPE)
  else()
    set(${out} "${text}" PARENT_SCOPE)
  endif()
endfunction()

# A dialog template. A language with a font of its own gets it as the
# shell's dialog font (DS_SHELLFONT), so that the system maps it to the
# font its dialogs use.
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
  if(DEFINED language_face)
    set(face "${language_face}")
    set(points "${language_points}")
    # DS_SHELLFONT: DS_SETFONT and DS_FIXEDSYS.
    set(style "${style} | 0x48")
  endif()
  translate(caption dialog "${caption}")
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
        if(NOT text STREQUAL "")
          translate(text dialog "${text}")
        endif()
        rc_quote(text "${text}")
      endif()
      rc_quote(class "${class}")
      string(APPEND rc "  CONTROL ${text}, ${cid}, ${class}, ${cstyle}, ${cx}, ${cy}, ${ccx}, ${ccy}, ${cexstyle}\n")
    endforeach()
  endif()
  string(APPEND rc "END\n")
  set(${out} "${rc}" PARENT_SCOPE)
endfunction()

# The string table: strings.json (texts translated through the "strings"
# context) and, where it exists, win32_strings.json, whose entries hold
# their text in each language by the language's code.
function(strings_rc out res_dir code)
  set(rc "STRINGTABLE\nBEGIN\n")
  file(READ "${res_dir}/strings.json" json)
  string(JSON count LENGTH "${json}")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON key MEMBER "${json}" ${i})
      string(JSON text GET "${json}" "${key}")
      translate(text strings "${text}")
      rc_quote(text "${text}")
      string(APPEND rc "  ${key}, ${text}\n")
    endforeach()
  endif()
  if(EXISTS "${res_dir}/win32_strings.json")
    file(READ "${res_dir}/win32_strings.json" json)
    string(JSON count LENGTH "${json}")
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON key MEMBER "${json}" ${i})
      if(key STREQUAL "comment")
        continue()
      endif()
      string(JSON text ERROR_VARIABLE error GET "${json}" "${key}" "${code}")
      if(error)
        message(FATAL_ERROR "make_rc: win32_strings.json: string ${key} has no text for \"${code}\"")
      endif()
      rc_quote(text "${text}")
      string(APPEND rc "  ${key}, ${text}\n")
    endforeach()
  endif()
  string(APPEND rc "END\n")
  set(${out} "${rc}" PARENT_SCOPE)
endfunction()

# Every dialog and the string table of one language, after its LANGUAGE line.
# Runs in a scope of its own, so one language's translations and font do not
# reach the next.
function(language_rc out res_dir language_json)
  json_need(primary "${language_json}" windows_languages.json language)
  json_need(sub "${language_json}" windows_languages.json sublanguage)
  json_need(code "${language_json}" windows_languages.json code)
  json_get(translation "${language_json}" "" translation)
  if(NOT translation STREQUAL "")
    load_translation("${res_dir}/${translation}" dialog)
    load_translation("${res_dir}/${translation}" strings)
  endif()
  json_get(language_face "${language_json}" "" font face)
  if(language_face STREQUAL "")
    unset(language_face)
  else()
    json_need(language_points "${language_json}" windows_languages.json font points)
  endif()
  set(rc "LANGUAGE ${primary}, ${sub}\n\n")
  file(GLOB dialogs "${res_dir}/dialog_*.json")
  list(SORT dialogs)
  foreach(dialog ${dialogs})
    dialog_rc(text "${dialog}")
    string(APPEND rc "${text}\n")
  endforeach()
  strings_rc(text "${res_dir}" "${code}")
  string(APPEND rc "${text}\n")
  set(${out} "${rc}" PARENT_SCOPE)
endfunction()

rc_quote(version_h "${RES_DIR}/version.h")
rc_quote(icon "${ICON}")
rc_quote(manifest "${MANIFEST}")

set(rc "// Made by win32ui/make_rc.cmake from ${RES_DIR}; every change belongs there.\n")
string(APPEND rc "#pragma code_page(65001)\n#include ${version_h}\n\n")
# Without a list of languages the resources are Japanese (0x0411), as the
# data's texts are.
if(EXISTS "${RES_DIR}/windows_languages.json")
  file(READ "${RES_DIR}/windows_languages.json" languages)
else()
  set(languages [=[{"languages": [{"code": "ja", "language": "0x11", "sublanguage": "0x1"}]}]=])
endif()
string(JSON language_count LENGTH "${languages}" languages)
math(EXPR last_language "${language_count} - 1")
# The icon, the manifest and the version block belong to the first language.
string(JSON first GET "${languages}" languages 0)
json_need(primary "${first}" windows_languages.json language)
json_need(sub "${first}" windows_languages.json sublanguage)
string(APPEND rc "LANGUAGE ${primary}, ${sub}\n\n")
string(APPEND rc "128 ICON ${icon}\n")
# Resource type 24 is the manifest; id 1 is the one the loader reads for an .exe.
string(APPEND rc "1 24 ${manifest}\n\n")

foreach(i RANGE ${last_language})
  string(JSON language GET "${languages}" languages ${i})
  language_rc(text "${RES_DIR}" "${language}")
  string(APPEND rc "${text}")
endforeach()

string(APPEND rc "LANGUAGE ${primary}, ${sub}\n")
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
