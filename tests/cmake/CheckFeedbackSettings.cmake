# Runs the feedback settings' check once, in script mode:
#   cmake -DHOST=... -DAPP_ID=... -DBUILD_TYPE=... -P CheckFeedbackSettings.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/FeedbackSettings.cmake")
kelm_check_feedback_settings("${HOST}" "${APP_ID}" "${BUILD_TYPE}")
message(STATUS "Feedback settings accepted")
