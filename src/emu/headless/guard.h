// The timer handler's rules made checkable on the headless board: the board marks the time it spends
// in a handler, and sanitizer builds abort with a message when code in that time allocates or frees
// memory or writes through stdio (a real handler may preempt a main loop that holds those locks).
#pragma once

void HEADLESS_HandlerEnter(void);   // marks the start of a handler run (nesting counts)
void HEADLESS_HandlerLeave(void);   // marks its end
int HEADLESS_InHandler(void);       // returns 1 while a handler runs, else 0
int HEADLESS_GuardActive(void);     // returns 1 when this build aborts on the breaches (sanitizer builds)
