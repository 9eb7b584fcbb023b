# The feedback settings' check over a table of good and bad values, each run as its own configure
# step in script mode. Run with cmake -P.
set(good_id "0123456789abcdef0123456789abcdef")
set(failures 0)

# expected: "accepted", "warned" (accepted with the warning about the placeholder host),
# "bad host" or "bad id" (the configure step stops with a message naming that setting).
function(expect expected host app_id build_type)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DHOST=${host}" "-DAPP_ID=${app_id}" "-DBUILD_TYPE=${build_type}"
            -P "${CMAKE_CURRENT_LIST_DIR}/CheckFeedbackSettings.cmake"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)

  if(result EQUAL 0)
    if(output MATCHES "cannot reach any service")
      set(seen "warned")
    else()
      set(seen "accepted")
    endif()
  elseif(output MATCHES "KELM_FEEDBACK_HOST must be a plain host name")
    set(seen "bad host")
  elseif(output MATCHES "KELM_FEEDBACK_APP_ID must be 32 lowercase hexadecimal digits")
    set(seen "bad id")
  else()
    set(seen "failed without a clear message")
  endif()

  if(NOT seen STREQUAL expected)
    message(SEND_ERROR "host \"${host}\", id \"${app_id}\", ${build_type} build: expected ${expected}, got ${seen}\n${output}")
    math(EXPR count "${failures} + 1")
    set(failures ${count} PARENT_SCOPE)
  endif()
endfunction()

expect("accepted" "feedback.service.example.org" "${good_id}" "Release")
expect("accepted" "localhost" "${good_id}" "Release")
expect("accepted" "api-2.feedback.example.org:8443" "${good_id}" "Release")
expect("accepted" "127.0.0.1:65535" "${good_id}" "Release")
expect("accepted" "feedback.example.com" "${good_id}" "Debug")
expect("warned" "feedback.example.com" "${good_id}" "Release")
expect("warned" "feedback.example.com" "${good_id}" "release")
expect("warned" "feedback.example.com:443" "${good_id}" "Release")

expect("bad host" "" "${good_id}" "Release")
expect("bad host" "https://feedback.example.org" "${good_id}" "Release")
expect("bad host" "feedback.example.org/api" "${good_id}" "Release")
expect("bad host" "feedback example.org" "${good_id}" "Release")
expect("bad host" [=[feedback.example.org"]=] "${good_id}" "Release")
expect("bad host" "feedback.example.org'" "${good_id}" "Release")
expect("bad host" "feedback..example.org" "${good_id}" "Release")
expect("bad host" "-feedback.example.org" "${good_id}" "Release")
expect("bad host" "feedback.example.org." "${good_id}" "Release")
expect("bad host" "feedback.example.org:" "${good_id}" "Release")
expect("bad host" "feedback.example.org:0" "${good_id}" "Release")
expect("bad host" "feedback.example.org:65536" "${good_id}" "Release")
expect("bad host" "feedback.example.org:0000000443" "${good_id}" "Release")
expect("bad host" "feedback.example.org:http" "${good_id}" "Release")

expect("bad id" "feedback.example.org" "" "Release")
expect("bad id" "feedback.example.org" "0123456789abcdef0123456789abcde" "Release")
expect("bad id" "feedback.example.org" "0123456789abcdef0123456789abcdef0" "Release")
expect("bad id" "feedback.example.org" "0123456789ABCDEF0123456789ABCDEF" "Release")
expect("bad id" "feedback.example.org" "0123456789abcdef0123456789abcdeg" "Release")
expect("bad id" "feedback.example.org" " 123456789abcdef0123456789abcdef" "Release")
expect("bad id" "feedback.example.org" [=["123456789abcdef0123456789abcdef]=] "Release")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) of the feedback settings' check went wrong")
endif()
message(STATUS "Every case of the feedback settings' check held")
