#pragma once
// The predefined function channels of a device as the device's software
// stack makes them: timer, switch-time, switch-time-set, scene-set and
// sequence channels with their data points in their fixed positions. Scene
// controllers (map type 4) are listed in container 401, calendar data points
// in container 34.

#include "AmoModel.h"

#include <memory>
#include <string>

namespace StandIn {

inline constexpr std::uint32_t SceneControllersContainerId = 401;
inline constexpr std::uint32_t CalendarDataPointsContainerId = 34;

// The container of that id, made on first use.
std::shared_ptr<AmoEnum> FunctionDataPointContainer(AmoDOM& dom, std::uint32_t id);

// A function channel of the type URN on the device, named by its logical
// name, with the data points of its type:
//   Timer: 0 calendar; SwitchTime: 0 calendar, 1 timer index;
//   SwitchTimeSet, FunctionTimer: 0 calendar, 1 timer index, 2 trigger value,
//     3 execute, 4 teach, 5 scene controller;
//   SceneSet, FunctionScene: 0 execute, 1 teach, 2 scene controller;
//   Sequence, FunctionSequence: 0 program.
// Any other type gets no data point.
std::shared_ptr<AmoChannel> AddFunctionChannel(AmoDOM& dom, AmoDevice& device, const std::string& name,
                                               const std::string& typeUrn);

} // namespace StandIn
