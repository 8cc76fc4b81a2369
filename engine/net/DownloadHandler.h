#pragma once
#include <cstddef>
#include <string>

namespace engine {

class WebRequest;
namespace detail {
struct WebRequestState;
}

// The received data of a web request: the body as bytes (a std::string holds any byte) and as text.
class DownloadHandler {
public:
    const std::string& GetData() const { return m_data; }
    const std::string& GetText() const { return m_data; }
    size_t GetSize() const { return m_data.size(); }

private:
    friend struct detail::WebRequestState;
    friend class WebRequest;
    std::string m_data;
};

}  // namespace engine
