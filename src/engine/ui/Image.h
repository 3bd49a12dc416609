#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace lh {

enum class ImageType { Simple, Filled };
// How a Filled image shows its fillAmount: a bar growing from the left, from
// the bottom, or a wedge growing anticlockwise from the top.
enum class FillMethod { Horizontal, Vertical, Radial360 };

template <>
struct EnumTraits<ImageType> {
  static constexpr EnumEntry entries[] = {{"Simple", 0}, {"Filled", 1}};
};
template <>
struct EnumTraits<FillMethod> {
  static constexpr EnumEntry entries[] = {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}};
};

// A picture (by name) tinted by color; a Filled image shows only the part
// given by fillAmount (0..1).
class Image : public Graphic {
 public:
  std::string sprite;  // picture name; empty = a plain rectangle of colour
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;
  bool preserveAspect = false;

  float FillAmount() const;     // the field clamped to 0..1 (an authored 3 reads 1)
  void SetFillAmount(float v);  // clamped to 0..1; NaN reads 0

  void Awake() override { SetFillAmount(fillAmount); }

  static void Describe(TypeBuilder<Image>& t) {
    t.Inherits<Graphic>();
    t.Name("Image");
    t.Field<&Image::sprite>("sprite");
    t.Field<&Image::type>("type");
    t.Field<&Image::fillMethod>("fillMethod");
    t.Field<&Image::fillAmount>("fillAmount", NumberRange{0, 1});
    t.Field<&Image::preserveAspect>("preserveAspect");
    t.Method<&Image::SetFillAmount>("SetFillAmount");
  }
};

}  // namespace lh
