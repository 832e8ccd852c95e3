// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class Form1;
class Form2;
class Form1A;
class Form3;
class Form4;
class Form5;

// The program's windows. Each is a single instance, created the first time
// anything refers to it; its load handler runs then, before the reference
// returns. A window destroyed by its title-bar close button is built afresh,
// load handler and all, by the next reference.
namespace app {

Form1 &form1();
Form2 &form2();
Form1A &form1A();
Form3 &form3();
Form4 &form4();
Form5 &form5();

// Whether a window exists now, without creating it.
bool form2Exists();
bool form3Exists();
bool form4Exists();
bool form5Exists();

// Ends the program at once: every window closes, nothing is asked.
void End();

// Destroys every window (tests start each case from a fresh program).
void destroyAll();

} // namespace app
