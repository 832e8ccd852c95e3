#include "canvas/form1.h"

// The bubble and spray timers.

void Form1::Timer2_Timer() {}
void Form1::Timer3_Timer() {}
