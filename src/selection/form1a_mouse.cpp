#include "selection/form1a.h"

void Form1A::picView_MouseDown(int, int, float, float) {}
void Form1A::picView_MouseMove(int, int, float, float) {}
void Form1A::picView_MouseUp(int, int, float, float) {}
