#pragma once
// The game-event part of what the backend calls hand on to the overlay: the badge event after a
// game registration and the badges of an event answer go to EventManagerBase. The overlay
// controller derives from this and adds the sign-in and ad handlers.

#include <string>

#include "net/PlatformCallbacks.h"
#include "overlay/EventManagerBase.h"

namespace Orvane::Kestrava {

class GameEventCallbacks : public Net::PlatformCallbacks {
public:
    void SendBadgeEvent() override { EventManagerBase::SendBadgeEvent(); }
    void ParseEventReturnData(const std::string& jsonData) override {
        EventManagerBase::ParseEventReturnData(jsonData);
    }
};

}  // namespace Orvane::Kestrava
