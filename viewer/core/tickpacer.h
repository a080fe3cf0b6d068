// Keeps the ticks of Timer1 on a steady clock. The toolkit's timer rounds
// every wait up to a whole millisecond, so at a 1 ms period its timeouts
// fall behind; the ticks that fell due meanwhile are raised with the next
// timeout, at most one extra, so that a stall is let go, not made up in a
// burst.
#pragma once

#include <algorithm>
#include <cstdint>

namespace qumbel {

class TickPacer {
public:
    static constexpr int64_t maxTicksPerTimeout = 2;

    void restart(int64_t nowNs, int32_t periodMs)
    {
        startNs_ = nowNs;
        periodNs_ = int64_t(periodMs) * 1'000'000;
        raised_ = 0;
    }

    // How many ticks to raise for a timeout at nowNs: at least one.
    int ticksAt(int64_t nowNs)
    {
        const int64_t due = (nowNs - startNs_) / periodNs_;
        const int64_t ticks = std::clamp<int64_t>(due - raised_, 1, maxTicksPerTimeout);
        raised_ = std::max(raised_ + ticks, due);
        return int(ticks);
    }

private:
    int64_t startNs_ = 0;
    int64_t periodNs_ = 1;
    int64_t raised_ = 0;
};

}  // namespace qumbel
