#pragma once
// The entries a map data point keeps per destination id: the value sent
// when a scene is called and the value sent when it is left.

#include "AmoValue.h"

#include <cstdint>

struct AmoMapDestination {
    AMOVALUE value;
    bool enabled = true;
    std::int32_t delay = 0;
    bool learnIn = false;
};

struct AmoMapOpposite {
    AMOVALUE value;
    bool enabled = false;
    std::int32_t delay = 0;
};
