#include "toolkit/WindowTimers.h"

#include <algorithm>

namespace kvx {

void WindowTimers::Set(int id, int milliseconds) {
    auto& timer = timers_[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] {
            if (onTimer_)
                onTimer_(id);
        });
    }
    timer->start(std::max(0, milliseconds));
}

void WindowTimers::Kill(int id) {
    // The timer may be the one whose timeout is running: stop it now, delete it later.
    const auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    it->second->stop();
    it->second.release()->deleteLater();
    timers_.erase(it);
}

void WindowTimers::KillAll() {
    while (!timers_.empty())
        Kill(timers_.begin()->first);
}

bool WindowTimers::IsActive(int id) const {
    const auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

int WindowTimers::Interval(int id) const {
    return IsActive(id) ? timers_.at(id)->interval() : -1;
}

} // namespace kvx
