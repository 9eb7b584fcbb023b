#pragma once
// The actions of the left panel's four items. Each runs on the message thread inside the item's
// click and returns once its dialog has closed.

void openImage();          // choose a picture and make it the editor's new source picture
void saveImage();          // choose a file name and write the result picture as PNG or JPEG
void showAboutDialog();    // the About box
void showFeedbackDialog(); // the feedback dialog (feedback/)
