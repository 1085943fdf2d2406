# Turns one content source into its application-folder form.
#   cmake -DMODE=encrypt -DIN=... -DOUT=... -DKEY=... -DTOOL=kalio-data -DWORK=dir -P prepare_definition.cmake
#     "@GAME_DATA_KEY@" becomes the key (for storage references that name
#     another encrypted file), then the text is encrypted with it.
#   cmake -DMODE=startup -DIN=... -DOUT=... -DKEY=... -DKEYS="name=value|..." -P prepare_definition.cmake
#     the start-up parameters, plain, with "game_data_key" set to KEY and the
#     other keys to the given values ("|" between the pairs).
file(READ "${IN}" text)
if(MODE STREQUAL "encrypt")
  string(REPLACE "@GAME_DATA_KEY@" "${KEY}" text "${text}")
  get_filename_component(name "${OUT}" NAME)
  string(MD5 tag "${OUT}")
  set(plain "${WORK}/${tag}-${name}")
  file(WRITE "${plain}" "${text}")
  get_filename_component(dir "${OUT}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  execute_process(COMMAND "${TOOL}" encrypt --key "${KEY}" "${plain}" "${OUT}" RESULT_VARIABLE result)
  if(result)
    file(REMOVE "${OUT}")
    message(FATAL_ERROR "encrypting ${IN} failed: ${result}")
  endif()
elseif(MODE STREQUAL "startup")
  string(REPLACE "|" ";" pairs "game_data_key=${KEY}|${KEYS}")
  foreach(pair IN LISTS pairs)
    string(REGEX MATCH "^([^=]+)=(.*)$" _ "${pair}")
    set(param "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_2}")
    if(NOT text MATCHES "name=\"${param}\"")
      message(FATAL_ERROR "${IN} has no parameter ${param}")
    endif()
    string(REGEX REPLACE "(name=\"${param}\"[ \t]+value=\")[^\"]*\"" "\\1${value}\"" text "${text}")
  endforeach()
  file(WRITE "${OUT}" "${text}")
else()
  message(FATAL_ERROR "unknown MODE ${MODE}")
endif()
