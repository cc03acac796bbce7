#pragma once
// Removal batches of the object model: channels and components handed to a
// batch are deleted at once; the deletions of their data points are
// collected and carried out by RunPendingDataPointDeletions.

#include <cstdint>
#include <memory>
#include <vector>

class AmoDOM;
class AmoChannel;
class AmoComponent;

namespace AmoManageDP {
class Remove {
public:
    explicit Remove(AmoDOM& dom) : dom(dom) {}
    virtual ~Remove() = default;
    Remove(const Remove&) = delete;
    Remove& operator=(const Remove&) = delete;

    void RunPendingDataPointDeletions();

protected:
    // Deletes the channel from the model and queues its data points.
    void DeleteChannelObject(AmoChannel& channel);
    AmoDOM& dom;
    std::vector<std::uint32_t> pendingDataPoints;
};
} // namespace AmoManageDP

namespace AmoManageChannel {
class Remove : public AmoManageDP::Remove {
public:
    using AmoManageDP::Remove::Remove;
    void DeleteChannel(const std::shared_ptr<AmoChannel>& channel);
};
} // namespace AmoManageChannel

namespace AmoManageComponent {
class Remove : public AmoManageDP::Remove {
public:
    using AmoManageDP::Remove::Remove;
    // Deletes the component with its channels and takes it out of its
    // device's component list.
    void DeleteComponent(const std::shared_ptr<AmoComponent>& component);
    // Deletes the component's channels; the component stays.
    void DeleteComponentChannels(const std::shared_ptr<AmoComponent>& component);
};
} // namespace AmoManageComponent
