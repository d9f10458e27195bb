# The resource script made from res/ compiles with windres, and what windres
# reads back from the compiled resources is the program's: both dialog
# templates with all their controls, string 101, the icon in four sizes, the
# manifest and the version block, in Japanese and in English. A second, small
# set of data with quotes, backslashes and semicolons in its texts and its
# translation shows that every text reaches the resources whole.
#   cmake -DWINDRES=<windres> -DSOURCE_DIR=<repo> -DWORK=<folder> -P resource_script_test.cmake
cmake_minimum_required(VERSION 3.25)

function(check_contains haystack needle what)
  string(FIND "${haystack}" "${needle}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${what}: \"${needle}\" is not in the compiled resources")
  endif()
endfunction()

# Generates, compiles and decompiles the resources of `res_dir`.
function(round_trip out res_dir name)
  set(rc "${WORK}/${name}.rc")
  execute_process(COMMAND ${CMAKE_COMMAND} -DRES_DIR=${res_dir} -DICON=${SOURCE_DIR}/res/tessik.ico
                          -DMANIFEST=${SOURCE_DIR}/win32ui/tessik.manifest -DOUTPUT=${rc}
                          -P ${SOURCE_DIR}/win32ui/make_rc.cmake
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "make_rc failed for ${res_dir}: ${error}")
  endif()
  execute_process(COMMAND ${WINDRES} -i ${rc} -o ${WORK}/${name}.res -O res
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "windres does not compile ${rc}: ${error}")
  endif()
  execute_process(COMMAND ${WINDRES} -i ${WORK}/${name}.res -O rc
                  RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "windres does not read back ${name}.res: ${error}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The CONTROL lines of one dialog in the decompiled text, in its Japanese
# form (windres lists the languages of a resource by number, English first).
function(dialog_controls out text id)
  string(FIND "${text}" "LANGUAGE 17, 1\n\n${id} DIALOGEX" start)
  if(start LESS 0)
    message(FATAL_ERROR "dialog ${id} is not in the compiled resources")
  endif()
  string(SUBSTRING "${text}" ${start} -1 block)
  string(FIND "${block}" "\nEND\n" end)
  string(SUBSTRING "${block}" 0 ${end} block)
  string(REGEX MATCHALL "\n  CONTROL [^\n]*" lines "${block}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${WORK}")
round_trip(program "${SOURCE_DIR}/res" program)

foreach(id 100 102)
  file(READ "${SOURCE_DIR}/res/dialog_${id}.json" json)
  string(JSON expected LENGTH "${json}" controls)
  dialog_controls(lines "${program}" ${id})
  list(LENGTH lines got)
  if(NOT got EQUAL expected)
    message(FATAL_ERROR "dialog ${id}: ${got} controls compiled, the template has ${expected}")
  endif()
endforeach()
dialog_controls(main "${program}" 102)
list(GET main 0 copy)
check_contains("${copy}" "CONTROL \"COPY\", 1, \"BUTTON\", 0x50010001, 7, 321, 125, 14" "first control of 102")
check_contains("${program}" "STYLE 0x90c800c0\nEXSTYLE 0x40000\nCAPTION \"Tessik\"" "dialog 102")
# "ＭＳ Ｐゴシック" at 9 points, as UTF-16.
check_contains("${program}" "FONT 9, L\"\\xff2d\\xff33 \\xff30\\x30b4\\x30b7\\x30c3\\x30af\", 400, 0, 1" "dialog font")
# The about box's icon static names icon 128.
check_contains("${program}" "CONTROL 128, -1, \"STATIC\", 0x50000003, 11, 17, 20, 20" "dialog 100")
# String 101, "Tessik のﾊﾞｰｼﾞｮﾝ情報(&A)...".
check_contains("${program}" "101, L\"Tessik \\x306e\\xff8a\\xff9e\\xff70\\xff7c\\xff9e\\xff6e\\xff9d\\x60c5\\x5831(&A)...\"" "string 101")
check_contains("${program}" "128 14 /* RT_GROUP_ICON */" "icon 128")
check_contains("${program}" "Has 4 elements" "icon 128")
check_contains("${program}" "1 24 /* RT_MANIFEST */" "manifest")
check_contains("${program}" "Microsoft.Windows.Common-Controls" "manifest")
check_contains("${program}" " FILEVERSION 1, 0, 0, 1\n PRODUCTVERSION 1, 0, 0, 1" "version block")
check_contains("${program}" "VALUE \"OriginalFilename\", \"Tessik.EXE\"" "version block")
check_contains("${program}" "VALUE \"Translation\", 0x411, 1200" "version block")
check_contains("${program}" "LANGUAGE 17, 1" "resource language")
# The English resources: texts from the Qt window's translation, and the
# shell's dialog font (DS_SHELLFONT), which every Windows has.
check_contains("${program}" "LANGUAGE 9, 1\n\n102 DIALOGEX" "English dialog 102")
check_contains("${program}" "STYLE 0x90c800c8\nEXSTYLE 0x40000\nCAPTION \"Tessik\"\nFONT 8, \"MS Shell Dlg\", 400, 0, 1" "English dialog 102")
check_contains("${program}" "CONTROL \"Files checked\", -1, \"STATIC\"" "English dialog 102")
check_contains("${program}" "CAPTION \"About Tessik\"" "English dialog 100")
check_contains("${program}" "101, \"&About Tessik...\"" "English string 101")

round_trip(fixture "${CMAKE_CURRENT_LIST_DIR}/fixture_res" fixture)
check_contains("${fixture}" "CAPTION \"say \"\"hi\"\" \\\\ there\"" "quoted caption")
check_contains("${fixture}" "CONTROL \"C:\\\\Temp\\\\\", 7, \"EDIT\", 0x50810080, 1, 2, 30, 12" "backslashes in a control text")
check_contains("${fixture}" "5, \"100% \"\"done\"\"\"" "quoted string")
check_contains("${fixture}" "STYLE 0x80c800c0\nCAPTION" "a dialog without an extended style")
check_contains("${fixture}" " FILEVERSION 9, 8, 7, 6" "the fixture's version block")
# The fixture's second language: its translated texts whole, an unfinished
# translation left as the data has it, a string of the Windows window alone.
check_contains("${fixture}" "LANGUAGE 7, 1\n\n7 DIALOGEX" "the fixture's second language")
check_contains("${fixture}" "CAPTION \"sag \"\"hallo\"\"; dort & hier\"\nFONT 8, \"MS Shell Dlg\"" "translated caption")
check_contains("${fixture}" "CONTROL \"C:\\\\Temp\\\\\", 7, \"EDIT\", 0x50810080, 1, 2, 30, 12\nEND\nLANGUAGE 17" "untranslated text")
check_contains("${fixture}" "5, \"100 % \"\"fertig\"\"\"\n  9, \"neun\"" "translated strings")
check_contains("${fixture}" "9, \"nine\"" "the first language's own string")
