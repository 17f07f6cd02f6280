// How wide a box is for the field it shows: as many characters as the
// field holds (a 2-letter state narrow, a 30-letter name wide), the grouping
// commas of an amount and the slashes of a date included, and never wider
// than kWidestBoxChars so that long notes and addresses do not push a form
// off the screen. Used by the bound edit boxes for their size hint.
#pragma once

#include "engine/table_definition.h"

class QLineEdit;

namespace vantrel::ui {

inline constexpr int kWidestBoxChars = 40;

// Characters the box must show for the field's widest value.
int fieldDisplayChars(const engine::FieldDefinition& field);

// Pixels of a line edit (frame and text margins included) that shows
// `chars` characters in its font: digits for numbers and dates, capitals
// for text, as keys and names are typed.
int lineEditWidthFor(const QLineEdit& box, int chars, bool digits);

}  // namespace vantrel::ui
