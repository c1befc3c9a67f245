#pragma once

#include "resources/DialogTemplate.h"

#include <span>

namespace kvx {

// Templates 130 (portrait), 131 (landscape) and 135 (square) of the version check.
std::span<const DialogTemplate> VersionCheckTemplates();

} // namespace kvx
