// A policy's player for whole games, the top ten included: the policy at
// each choice of the turn, the key script at the name and the last wait.
#pragma once

#include "tools/optimal_player/policy_host.h"

namespace record_test {

class PlayingHost : public player::PolicyHost {
public:
    using PolicyHost::PolicyHost;
    void offerInput(const platform::InputOffer& offer) override {
        if (offer.kind == platform::WaitKind::Holds || offer.kind == platform::WaitKind::Category) {
            PolicyHost::offerInput(offer);
        } else {
            HeadlessHost::offerInput(offer);
        }
    }
};

} // namespace record_test
