/*
 * Clamps the fill fraction to 0..1 on reading and on writing, with NaN becoming 0.
 */
#include "engine/ui/Image.h"

#include <algorithm>

namespace lh {
namespace {
float Clamp01OrZero(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }
}  // namespace

float Image::FillAmount() const { return Clamp01OrZero(fillAmount); }

void Image::SetFillAmount(float v) { fillAmount = Clamp01OrZero(v); }

}  // namespace lh
