#pragma once
// Showing a new result: what the strength slider and the Watermark toggle do with each change.

// Composes the result at `strength` and gives it to the main view and the right compare view.
// When memory runs out on the way, the result and both views keep the pictures they had (the last
// result stays on screen) and the answer is false. A selected effect whose picture could not be
// made when it was chosen is made first; without it nothing is composed. Once the new result is on
// screen, shownRow and shownIntensity say what it shows.
bool composeAndShowResult (float strength);
