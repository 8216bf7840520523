// A list of callbacks that code subscribes to and unsubscribes from by token.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Token Subscribe(Handler h) {
        handlers_.push_back({++lastToken_, std::move(h)});
        return lastToken_;
    }
    void Unsubscribe(Token t) {
        for (auto& e : handlers_)
            if (e.token == t) e.handler = nullptr;
        dirty_ = true;
        if (depth_ == 0) Compact();
    }
    // Handlers added while invoking run from the next invocation on.
    void Invoke(Args... args) {
        ++depth_;
        const std::size_t n = handlers_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (handlers_[i].handler) {
                auto h = handlers_[i].handler;  // survives an unsubscribe from inside
                h(args...);
            }
        }
        if (--depth_ == 0 && dirty_) Compact();
    }
    void Clear() {
        for (auto& e : handlers_) e.handler = nullptr;
        dirty_ = true;
        if (depth_ == 0) Compact();
    }
    bool Empty() const {
        for (auto& e : handlers_)
            if (e.handler) return false;
        return true;
    }

  private:
    struct Entry {
        Token token;
        Handler handler;
    };
    void Compact() {
        std::erase_if(handlers_, [](const Entry& e) { return !e.handler; });
        dirty_ = false;
    }
    std::vector<Entry> handlers_;
    Token lastToken_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

}  // namespace engine
