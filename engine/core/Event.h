#pragma once
// A multicast callback list. Subscribing returns a token that unsubscribes it again.
// Handlers added or removed while the event is being raised take effect next time.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    Token Add(Handler handler) {
        const Token token = nextToken_++;
        handlers_.push_back({token, std::move(handler)});
        return token;
    }
    void Remove(Token token) {
        std::erase_if(handlers_, [&](const auto& h) { return h.first == token; });
    }
    void Clear() { handlers_.clear(); }
    bool HasSubscribers() const { return !handlers_.empty(); }
    size_t SubscriberCount() const { return handlers_.size(); }

    void Invoke(Args... args) const {
        const auto snapshot = handlers_;
        for (const auto& handler : snapshot) handler.second(args...);
    }

private:
    std::vector<std::pair<Token, Handler>> handlers_;
    Token nextToken_ = 1;
};

}  // namespace engine
