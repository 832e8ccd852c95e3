#include "save/form5.h"

Form5::Form5() = default;
void Form5::Load() {}
