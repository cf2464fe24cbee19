# The program's --help and --version: its own Japanese texts, no English of Qt's.
#   cmake -DPROGRAM=<hakubeta> -P CheckHelpText.cmake
execute_process(COMMAND "${PROGRAM}" --help RESULT_VARIABLE result OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "--help: ${result}\n${out}${err}")
endif()
# The FILE line names every kind of file the window opens.
foreach(wanted "使い方: hakubeta" "オプション:" "--help" "この説明を表示" "--version" "版を表示" "FILE"
               "開くプロジェクト (.hbproj)" ".jpg .jpeg .bmp .png .webp .heic .heif .avif")
  string(FIND "${out}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "--help lacks \"${wanted}\":\n${out}")
  endif()
endforeach()
# Words of Qt's own English option texts.
foreach(english "Usage" "Options" "Displays" "Arguments" "help on" "version information")
  string(FIND "${out}" "${english}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "--help is partly English (\"${english}\"):\n${out}")
  endif()
endforeach()

execute_process(COMMAND "${PROGRAM}" --version RESULT_VARIABLE result OUTPUT_VARIABLE out)
if(NOT result EQUAL 0 OR NOT out MATCHES "^hakubeta [0-9]+\\.[0-9]+")
  message(FATAL_ERROR "--version: ${result}\n${out}")
endif()

execute_process(COMMAND "${PROGRAM}" --no-such-option RESULT_VARIABLE result OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(result EQUAL 0 OR NOT err MATCHES "知らないオプションです: no-such-option")
  message(FATAL_ERROR "an unknown option: ${result}\n${out}${err}")
endif()
