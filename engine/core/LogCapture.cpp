/*
 * Copies each message from a Debug listener into a list that tests can search and count.
 */
#include "engine/core/LogCapture.h"

namespace engine {

LogCapture::LogCapture()
    : m_id(Debug::AddListener([this](const std::string& m, const std::string&, LogType t) {
          m_entries.push_back({t, m});
      })) {}

// The listener holds this, so it must be removed before the entries are destroyed.
LogCapture::~LogCapture() { Debug::RemoveListener(m_id); }

// The match is case-sensitive, and an empty fragment matches any entry.
bool LogCapture::Contains(const std::string& fragment) const {
    for (auto& e : m_entries)
        if (e.message.find(fragment) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(LogType type) const {
    size_t n = 0;
    for (auto& e : m_entries) n += e.type == type;
    return n;
}

}  // namespace engine
