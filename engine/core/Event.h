#pragma once
// Multicast events. Subscribers add and remove their own handlers (by the token Add returns,
// or by owner); raising walks a snapshot in order of adding, so a handler may remove itself.
// For handlers returning a value, Raise returns the last handler's result.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

template <typename Signature>
class Event;

template <typename R, typename... Args>
class Event<R(Args...)> {
public:
    using Handler = std::function<R(Args...)>;
    using Token = uint64_t;

    // `owner` lets a subscriber remove everything it added with RemoveOwner.
    Token Add(Handler h, const void* owner = nullptr) {
        const Token t = ++mNext;
        mEntries.push_back(std::make_shared<Entry>(Entry{t, owner, std::move(h), true}));
        // The raise buffer is sized here so that raising never allocates; not while a raise
        // walks it, though (that raise's snapshot would move).
        if (!mScratch) mScratch = std::make_shared<Scratch>();
        if (!mScratch->busy) mScratch->snapshot.reserve(mEntries.size());
        return t;
    }
    bool Remove(Token t) {
        for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
            if ((*it)->token == t) {
                (*it)->live = false;
                mEntries.erase(it);
                return true;
            }
        }
        return false;
    }
    void RemoveOwner(const void* owner) {
        std::erase_if(mEntries, [owner](const auto& e) {
            if (e->owner != owner) return false;
            e->live = false;
            return true;
        });
    }
    void Clear() {
        for (auto& e : mEntries) e->live = false;
        mEntries.clear();
    }
    bool Empty() const { return mEntries.empty(); }
    size_t Count() const { return mEntries.size(); }

    // Returns the last handler's value, or nothing when there was no handler.
    auto Raise(Args... args) {
        if constexpr (std::is_void_v<R>) {
            if (mEntries.empty()) return;
        } else {
            if (mEntries.empty()) return std::optional<R>();
        }
        // The snapshot's buffer is kept between raises, in a block of its own so that a
        // handler may destroy the event; a raise inside a handler takes a copy of its own.
        if (!mScratch) mScratch = std::make_shared<Scratch>();
        const std::shared_ptr<Scratch> scratch = mScratch;
        std::vector<std::shared_ptr<Entry>> nested;
        const bool outer = !scratch->busy;
        auto& snapshot = outer ? scratch->snapshot : nested;
        snapshot.assign(mEntries.begin(), mEntries.end());
        scratch->busy = true;
        struct Done {
            Scratch& s;
            bool outer;
            ~Done() {
                if (!outer) return;
                s.busy = false;
                s.snapshot.clear();
            }
        } done{*scratch, outer};
        if constexpr (std::is_void_v<R>) {
            for (const auto& e : snapshot)
                if (e->live) e->handler(args...);
        } else {
            std::optional<R> last;
            for (const auto& e : snapshot)
                if (e->live) last = e->handler(args...);
            return last;
        }
    }

private:
    struct Entry {
        Token token;
        const void* owner;
        Handler handler;
        bool live;
    };
    struct Scratch {
        std::vector<std::shared_ptr<Entry>> snapshot;
        bool busy = false;
    };
    std::vector<std::shared_ptr<Entry>> mEntries;
    std::shared_ptr<Scratch> mScratch;
    Token mNext = 0;
};

}  // namespace engine
