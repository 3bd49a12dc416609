/*
 * Writes level numbers to two labels and progress to a slider, and passes visibility on to an
 * animated element. UpdateLevelInfo sets the labels and the slider's maximum, and
 * UpdateLevelProgress moves the value. A widget that is not assigned is skipped.
 */
#include "defence/hud/ProgressBarController.h"

#include <string>

#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Game::Scripts::UI {

void ProgressBarController::Describe(lh::TypeBuilder<ProgressBarController>& t) {
  t.Name("ProgressBarController");
  t.Field<&ProgressBarController::currentLevelLabel>("currentLevelLabel");
  t.Field<&ProgressBarController::nextLevelLabel>("nextLevelLabel");
  t.Field<&ProgressBarController::element>("element");
  t.Field<&ProgressBarController::slider>("slider");
  t.Method<&ProgressBarController::UpdateLevelProgress>("UpdateLevelProgress");
  t.Method<&ProgressBarController::Show>("Show");
  t.Method<&ProgressBarController::Hide>("Hide");
}

// Level 7 with 20 enemies gives the labels 7 and 8 and a maximum of 20. The slider's value is not
// set here, so a new level's starting progress has to come through UpdateLevelProgress.
void ProgressBarController::UpdateLevelInfo(int currentLevel, int maxScore) {
  if (lh::Text* text = currentLevelLabel.Get()) text->SetText(std::to_string(currentLevel));
  // Counted wide: a stored level of INT_MAX still shows the one after it.
  if (lh::Text* text = nextLevelLabel.Get()) text->SetText(std::to_string(static_cast<long long>(currentLevel) + 1));
  if (lh::Slider* s = slider.Get()) s->SetMaxValue(static_cast<float>(maxScore));
}

void ProgressBarController::UpdateLevelProgress(int currentProgress) {
  // The raw count goes in, not a fraction: 5 kills of 20 set 5.
  if (lh::Slider* s = slider.Get()) s->SetValue(static_cast<float>(currentProgress));
}

void ProgressBarController::Show(bool withAnimation) {
  if (auto* e = element.Get()) e->Show(withAnimation);
}

void ProgressBarController::Hide(bool withAnimation) {
  if (auto* e = element.Get()) e->Hide(withAnimation);
}

}  // namespace Game::Scripts::UI
