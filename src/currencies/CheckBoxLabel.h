#pragma once

#include <QCheckBox>

namespace kvx {

// A check box draws its label on one line: line breaks are put between the
// label's words so that it fits beside the box, in as many lines as the box's
// height holds (the last line takes what is left). Run after each re-layout.
void WrapCheckBoxLabel(QCheckBox& box);

} // namespace kvx
