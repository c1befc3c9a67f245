#include "platform/Cancellation.h"

#include <utility>

namespace kvx {

namespace {

thread_local std::stop_token tCurrentStop;

} // namespace

CancellationScope::CancellationScope(std::stop_token stop)
    : previous_(std::exchange(tCurrentStop, std::move(stop))) {}

CancellationScope::~CancellationScope() {
    tCurrentStop = std::move(previous_);
}

bool CancellationRequested() {
    return tCurrentStop.stop_requested();
}

} // namespace kvx
