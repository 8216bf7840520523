// The main-thread queue.
#include "services/sdk/MainThreadQueue.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"

namespace services::sdk {

void MainThreadQueue::Post(double delaySeconds, std::function<void()> work) {
    const double now = engine::Time::unscaledTime;
    pending_.push_back(
        {std::move(work), now + delaySeconds, delaySeconds, world_.frameCount(), seq_++});
}

void MainThreadQueue::Update() {
    const std::uint64_t frame = world_.frameCount();
    const double now = engine::Time::unscaledTime;
    // Due work in due order (posting order among equals); work may post more, which waits
    // for a later frame.
    std::vector<Pending> due;
    std::erase_if(pending_, [&](Pending& p) {
        if (p.frame >= frame || p.due > now) return false;
        due.push_back(std::move(p));
        return true;
    });
    std::stable_sort(due.begin(), due.end(),
                     [](const Pending& a, const Pending& b) { return a.due < b.due; });
    for (auto& p : due) p.work();
}

std::vector<double> MainThreadQueue::PendingDelays() const {
    std::vector<double> out;
    for (auto& p : pending_) out.push_back(p.delay);
    return out;
}

void PostToMainThread(double delaySeconds, std::function<void()> work) {
    if (engine::World* w = engine::World::CurrentOrNull()) {
        w->GetSystem<MainThreadQueue>().Post(delaySeconds, std::move(work));
    } else {
        engine::Debug::LogWarning("No running world to deliver a service result to");
    }
}

}  // namespace services::sdk
