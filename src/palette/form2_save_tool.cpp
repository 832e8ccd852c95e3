#include "palette/form2.h"

void Form2::Option13_Click() {}
