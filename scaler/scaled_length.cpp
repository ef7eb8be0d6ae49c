// The scaler's output-size rule, apart from the job so that whoever chooses
// its operations (the planner's tests) can link it alone.
#include "scaler/scale_engine.h"

std::uint32_t scaledLength(std::uint32_t length, std::uint16_t multiplier, std::uint16_t divisor) {
  return (length * multiplier - 1) / divisor + 1;
}
