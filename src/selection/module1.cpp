#include "selection/module1.h"

namespace Module1 {

void TrackSelection(float, float, std::int32_t, std::int16_t) {}

} // namespace Module1
