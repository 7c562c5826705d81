// The font sheet of kestrelix-run: every registered font's name drawn in that font.
#pragma once

// Clears the screen and draws the name of each registered font in the font itself, one per line,
// flowing into a further column when a column is full; keeps the current font. Returns the count.
int HEADLESS_DrawFontSheet(void);
