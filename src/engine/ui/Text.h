#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace lh {

// A label. Change it through SetText: that is what the trace reports (event
// "text" with the object's path and the new text, only when it changes).
class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;

  const std::string& GetText() const { return text; }
  void SetText(const std::string& value);

  static void Describe(TypeBuilder<Text>& t) {
    t.Inherits<Graphic>();
    t.Name("Text");
    t.Field<&Text::text>("text");
    t.Field<&Text::fontSize>("fontSize", NumberRange{1, 1000});
    t.Field<&Text::alignment>("alignment");
    t.Method<&Text::SetText>("SetText");
  }
};

}  // namespace lh
