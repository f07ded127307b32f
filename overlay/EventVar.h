#pragma once
// One variable reported in the badge event: the event's name, the name of the value inside the
// event's data, and a callback that gives the value's current text as a JSON literal.

#include <functional>
#include <string>

namespace Orvane::Kestrava {

class EventVar {
public:
    using GetValueFromGame = std::function<std::string()>;

    EventVar(std::string _jsonTitle, std::string _jsonProp, GetValueFromGame _getFunction)
        : getFunction(std::move(_getFunction)), jsonTitle(std::move(_jsonTitle)), jsonProp(std::move(_jsonProp)) {}

    GetValueFromGame getFunction;
    std::string jsonTitle;
    std::string jsonProp;
};

}  // namespace Orvane::Kestrava
