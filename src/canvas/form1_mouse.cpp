#include "canvas/form1.h"

// Pointer tools: press, move and release on the canvas.

void Form1::Form_MouseDown(int, int, float, float) {}
void Form1::Form_MouseMove(int, int, float, float) {}
void Form1::Form_MouseUp(int, int, float, float) {}
