#pragma once
// The feedback dialog as a modal alert window.

// Builds the dialog anew, runs it modally and returns how it ended: 0 from Cancel or Escape,
// 1 once a feedback has been sent. showFeedbackDialog (editor/ItemActions.h) runs it.
int runFeedbackDialog();
