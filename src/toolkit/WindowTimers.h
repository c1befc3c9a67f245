#pragma once

// Timers by id, as a window holds them: setting an id again restarts it, each one
// fires every interval until it is killed, and all of them die with their owner.

#include <QTimer>
#include <functional>
#include <map>
#include <memory>

namespace kvx {

class WindowTimers {
public:
    explicit WindowTimers(std::function<void(int id)> onTimer) : onTimer_(std::move(onTimer)) {}

    void Set(int id, int milliseconds);
    void Kill(int id);
    void KillAll();
    ~WindowTimers() { KillAll(); }
    WindowTimers(const WindowTimers&) = delete;
    WindowTimers& operator=(const WindowTimers&) = delete;

    bool IsActive(int id) const;
    // The interval of an active timer, or -1.
    int Interval(int id) const;

private:
    std::function<void(int)> onTimer_;
    std::map<int, std::unique_ptr<QTimer>> timers_;
};

} // namespace kvx
