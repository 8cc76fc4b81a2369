#include "VIror/Base/Log/LogHandler.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/lua/Register.h"

namespace VIror {

namespace {
struct Shared {
    std::mutex lock;
    std::deque<LogInfo> log_list;
    LogHandler::Clock clock;
};
Shared& S() {
    static Shared s;
    return s;
}

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}
}  // namespace

LogHandler::LogHandler() {
    // The thread is made before the subscription and runs from here; it only ever reads the
    // shared queue, so the order makes no difference to what it sees.
    thread = std::jthread([this](std::stop_token stop) { Loop(stop); });
    m_listener = engine::Debug::AddListener(
        [this](const std::string& message, const std::string& stackTrace, engine::LogType type) {
            HandleLog(message, stackTrace, type);
        });
}

LogHandler::~LogHandler() {
    engine::Debug::RemoveListener(m_listener);
    thread.request_stop();
    if (thread.joinable()) thread.join();
}

std::string LogHandler::Stamp(const std::tm& t, const std::string& message) {
    return std::to_string(t.tm_mday) + "/" + std::to_string(t.tm_hour) + ":" + std::to_string(t.tm_min) + ":" +
           std::to_string(t.tm_sec) + ":" + message;
}

void LogHandler::AddMessage(const std::string& message, engine::LogType type) {
    Clock clock;
    {
        std::lock_guard lock(S().lock);
        clock = S().clock;
    }
    // One reading of the clock: the day and the time in a stamp always belong together.
    std::string text = Stamp(clock ? clock() : LocalNow(), message);
    if (type == engine::LogType::Error || type == engine::LogType::Exception)
        text += " trace back : " + engine::Debug::StackTrace();
    std::lock_guard lock(S().lock);
    S().log_list.push_back({std::move(text), type});
}

void LogHandler::HandleLog(const std::string& message, const std::string&, engine::LogType type) {
    AddMessage(message, type);
}

void LogHandler::Loop(std::stop_token stop) {
    while (!stop.stop_requested()) {
        LogInfo info;
        bool took = false;
        {
            std::lock_guard lock(S().lock);
            if (!S().log_list.empty()) {
                info = std::move(S().log_list.front());
                S().log_list.pop_front();
                took = true;
            }
        }
        if (took) {
            if (!GetOutputPath().empty()) OnWriteFile(info.message);
            m_drained.fetch_add(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void LogHandler::OnWriteFile(const std::string& message) {
    const std::string path = GetOutputPath();
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (out) out << message << '\n';
    if (out) out.flush();
    std::lock_guard lock(m_pathMutex);
    if (out) {
        m_reportedFailure = false;
        return;
    }
    if (m_reportedFailure) return;  // the report itself is collected too: say it once
    m_reportedFailure = true;
    engine::Debug::Log("write game log error :" + std::string(path.empty() ? "no output path" : std::strerror(errno)));
}

void LogHandler::SetOutputPath(std::string path) {
    std::lock_guard lock(m_pathMutex);
    output_path = std::move(path);
}

std::string LogHandler::GetOutputPath() const {
    std::lock_guard lock(m_pathMutex);
    return output_path;
}

int LogHandler::QueuedCount() {
    std::lock_guard lock(S().lock);
    return static_cast<int>(S().log_list.size());
}

void LogHandler::SetClock(Clock clock) {
    std::lock_guard lock(S().lock);
    S().clock = std::move(clock);
}


namespace {
// Handlers made by scripts: they keep collecting for the rest of the run, whether or not the script
// keeps its reference (a handler never unsubscribes on its own). Reachable until the process ends.
std::vector<std::shared_ptr<LogHandler>>& ScriptHandlers() {
    static auto* handlers = new std::vector<std::shared_ptr<LogHandler>>();
    return *handlers;
}
}  // namespace

ENGINE_REGISTER(LogHandler) {
    engine::lua::Class<LogHandler>("VIror.LogHandler")
        .Constructor([] {
            auto handler = std::make_shared<LogHandler>();
            ScriptHandlers().push_back(handler);
            return handler;
        })
        .Method("AddMessage", &LogHandler::AddMessage)
        .Method("HandleLog", &LogHandler::HandleLog)
        .Method("OnWriteFile", &LogHandler::OnWriteFile)
        .Property("output_path", &LogHandler::GetOutputPath, &LogHandler::SetOutputPath);
}

}  // namespace VIror
