// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include "app/forms.h"
#include "canvas/form1.h"

namespace app {

void startUp()
{
    form1().showCanvas();
}

} // namespace app
