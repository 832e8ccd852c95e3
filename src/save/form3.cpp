#include "save/form3.h"

Form3::Form3() = default;
void Form3::Load() {}
