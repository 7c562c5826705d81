// The mixer pages: the channel list, the template editor, the limits editor, the curve editor and
// the reorder screen. The editors work on the copy of one channel in pagemem.mixer_page and commit
// it through the mixer engine; none of this runs in the timer handler.
#pragma once
#include "pages/pages.h"

// Rebuilds the template editor's body for the template in the copy, and its title row too when
// show_header is 1.
void MIXPAGE_ChangeTemplate(int show_header);
// Opens the limits editor on the channel in the copy (an output channel).
void MIXPAGE_EditLimits(void);
// Opens the curve editor on the curve of mixer (one of the copies); done rebuilds the screen it
// left when the editor closes.
void MIXPAGE_EditCurves(struct Mixer *mixer, void (*done)(void));
// Marks the template editor's graphs for redrawing.
void MIXPAGE_RedrawGraphs(void);
// Label text callbacks; data is the channel index 0..25. The first gives the input-source name of
// the channel ("Ch1", "Virt2"), the second the name these pages show (protocol order, "!" reversed).
const char *MIXPAGE_ChannelNameCB(struct guiObject *obj, const void *data);
const char *MIXPAGE_ChanNameProtoCB(struct guiObject *obj, const void *data);
// Writes the name these pages show for channel 0..25 into str (at least 16 bytes); returns str.
const char *MIXPAGE_ChanName(char *str, unsigned ch);
// Shows the reorder screen over list[0..count-1] (entries named by text), the entry at selected
// moving; max_count > 0 offers "+" and "-" up to that many entries. On "Save" done gets the new
// list (entries beyond its count 0) and then NULL; on Exit only NULL.
void PAGE_ShowReorderList(u8 *list, u8 count, u8 selected, u8 max_count, const char *(*text)(u8 entry),
                          void (*done)(const u8 *list));

void MIXPAGE_Reset(void);                // forgets the list's remembered position (start-up, tests)

// Shared by the mixer page files.
void mixpage_show_list(void);            // rebuilds the channel list (the sub-screens' way back)
void mixpage_template_done(void);        // the curve editor's way back to the template editor
void mixpage_sync(void);                 // makes the copy consistent with its template
// After a long press of Enter acted on the page: the selector it began on ignores the release.
void mixpage_swallow_release(void);
extern u16 mixpage_current_selected;     // the list's remembered position
