# Checks of the feedback service's build settings. Included by the top-level CMakeLists.txt, and
# usable in script mode (cmake -P), which is how the tests run it over a table of values.

# The host the settings start with: a reserved example domain where no feedback service answers.
set(KELM_FEEDBACK_PLACEHOLDER_HOST "feedback.example.com")

# Stops the configure step with a message naming the setting when the application identifier is
# not 32 lowercase hexadecimal digits, or when the host is not a plain host name with an optional
# port. Warns when a Release build keeps the placeholder host.
function(kelm_check_feedback_settings host app_id build_type)
  string(LENGTH "${app_id}" app_id_length)
  if(NOT app_id_length EQUAL 32 OR NOT app_id MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR
      "KELM_FEEDBACK_APP_ID must be 32 lowercase hexadecimal digits (0-9, a-f); it is \"${app_id}\".")
  endif()

  # Labels of letters, digits and inner hyphens joined by dots, then an optional port 1-65535.
  set(label "[A-Za-z0-9]([-A-Za-z0-9]*[A-Za-z0-9])?")
  string(LENGTH "${host}" host_length)
  set(host_ok FALSE)
  if(host_length LESS_EQUAL 259 AND host MATCHES "^(${label}(\\.${label})*)(:([0-9]+))?$")
    set(host_name "${CMAKE_MATCH_1}")
    set(port "${CMAKE_MATCH_6}")
    string(LENGTH "${host_name}" host_name_length)
    string(LENGTH "${port}" port_length)
    if(host_name_length LESS_EQUAL 253 AND (port STREQUAL "" OR (port_length LESS_EQUAL 5 AND port GREATER 0 AND port LESS 65536)))
      set(host_ok TRUE)
    endif()
  endif()
  if(NOT host_ok)
    message(FATAL_ERROR
      "KELM_FEEDBACK_HOST must be a plain host name with an optional port, such as "
      "feedback.example.org or feedback.example.org:8443 (no scheme, path, quote or space); "
      "it is \"${host}\".")
  endif()

  string(TOUPPER "${build_type}" build_type_upper)
  if(build_type_upper STREQUAL "RELEASE" AND host_name STREQUAL KELM_FEEDBACK_PLACEHOLDER_HOST)
    message(WARNING
      "KELM_FEEDBACK_HOST is the placeholder ${KELM_FEEDBACK_PLACEHOLDER_HOST}: the feedback of this "
      "Release build cannot reach any service. Set KELM_FEEDBACK_HOST and KELM_FEEDBACK_APP_ID to "
      "the feedback service's values.")
  endif()
endfunction()
