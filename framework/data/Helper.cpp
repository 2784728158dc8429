#include "framework/data/Helper.h"

#include <chrono>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace MyHelper {

namespace {
void RunGuarded(const std::function<void()>& callback) {
    try {
        callback();
    } catch (const std::exception& e) {
        std::cout << e.what() << std::endl;
    } catch (...) {
        std::cout << "unknown error" << std::endl;
    }
}
}  // namespace

void Helper::DelayDo(int dueTime, std::function<void()> callback) {
    if (dueTime < -1) throw std::out_of_range("dueTime");
    if (!callback) throw std::invalid_argument("callback");
    if (dueTime == 0) {
        RunGuarded(callback);
        return;
    }
    if (dueTime == -1) return;  // an infinite wait: nothing will ever run
    // A one-shot timer: the thread owns the callback and ends with it.
    std::thread([dueTime, cb = std::move(callback)] {
        std::this_thread::sleep_for(std::chrono::milliseconds(dueTime));
        RunGuarded(cb);
    }).detach();
}

}  // namespace MyHelper
