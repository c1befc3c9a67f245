#pragma once

#include "resources/DialogTemplate.h"

#include <span>

namespace kvx {

// The portrait, landscape and square templates of the version check.
std::span<const DialogTemplate> VersionCheckTemplates();

} // namespace kvx
