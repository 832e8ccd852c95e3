#include "palette/form2.h"

// The tool group, line width, colour, clear and the selection window's
// hiding rule.

void Form2::Option1_Click() {}
void Form2::Option2_Click() {}
void Form2::Option3_Click() {}
void Form2::Option7_Click() {}
void Form2::HScroll1_Change() {}
void Form2::Command2_Click() {}
void Form2::Command3_Click() {}
void Form2::Command4_Click() {}
void Form2::Timer1_Timer() {}
