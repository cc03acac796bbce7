#pragma once
// A configuration object created on the stand-in platform, with helpers to
// call API commands as the host does and to wait for posted work.

#include "Lifecycle/EboConfigLib.h"

#include "StandInFixture.h"

#include "AmoModel.h"
#include "BasePlatform.h"

#include <chrono>
#include <future>

namespace LifecycleTest {

namespace fs = boost::filesystem;
using Caller = Lurn::VakApiCommand::Caller;

class Lifecycle : public TestSupport::StandInTest {
protected:
    Lifecycle()
    {
        fs::create_directories(root.path / "opt" / "userdata");
        config.Init(Base().string().c_str());
    }

    fs::path Base() const { return root.path / "base"; }
    fs::path Slot(int index) const { return Base() / std::to_string(index); }

    bool Create() { return config.Create(&platform, ""); }

    struct Answer {
        bool result;
        nlohmann::json json;
    };
    Answer Api(const std::string& name, const nlohmann::json& params = nlohmann::json::object(),
               Caller::Role role = Caller::System)
    {
        nlohmann::json answer = nlohmann::json::object();
        const bool result = platform.GetApiCommandRegistry().Invoke(name, params, answer, Caller{role, {}});
        return {result, answer};
    }

    // Returns once every job posted so far has run.
    void WaitForWorker()
    {
        std::promise<void> done;
        auto future = done.get_future();
        config.GetWorkerThread().Post([&done] { done.set_value(); });
        ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    }

    static std::string ErrorMessage(const nlohmann::json& answer)
    {
        return answer.contains("error") ? answer["error"].value("message", "") : "";
    }
    static int ErrorCode(const nlohmann::json& answer)
    {
        return answer.contains("error") ? answer["error"].value("code", 0) : 0;
    }

    Lurn::BasePlatform platform;
    Lurn::EboConfigLib config;
};

} // namespace LifecycleTest
