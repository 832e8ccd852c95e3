#include "palette/form2.h"

void Form2::Option14_Click() {}
