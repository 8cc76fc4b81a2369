#pragma once
// HTTP GET and form POST for the scripts and the asset system. Requests run by themselves on the
// engine's web-request thread; Update (called once per frame by NetworkManager) reports each
// finished one on the main thread: first to the request's own callback, then as "ResponseEvent"
// or "ErrorEvent" with the client's one result record as the event data (an HttpResultData*).
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VIror/Core/Event/EventManager.h"
#include "engine/net/WebRequest.h"

namespace VIror {

// Called with the request's URL, its received data (valid only during the call) and its error
// text, empty on success.
using HttpClientCallback =
    std::function<void(const std::string& url, const engine::DownloadHandler* downloadHandler, const std::string& error)>;

class HttpClient : public EventManager {
public:
    // The request succeeded.
    static constexpr const char* ResponseEvent = "ResponseEvent";
    // A network error, or an answer with a status of 400 or above.
    static constexpr const char* ErrorEvent = "ErrorEvent";

    // A pending request.
    struct HttpResponseObject {
        int id = 0;
        std::shared_ptr<engine::WebRequest> asyncOperation;
        HttpClientCallback callback;
    };

    // The one result record, overwritten for every delivered request. Listeners copy what they
    // need during the dispatch: downloadHandler is null once the delivery has ended.
    struct HttpResultData {
        std::string url;
        int id = 0;
        int64_t responseCode = 0;
        std::string error;
        const engine::DownloadHandler* downloadHandler = nullptr;
    };

    HttpClient() = default;
    ~HttpClient() override;

    // Sends a GET for url at once; callback may be empty.
    void HttpGet(const std::string& url, int id, HttpClientCallback callback);
    // Sends a form POST (application/x-www-form-urlencoded) with posData unchanged as its body.
    void HttpPos(const std::string& url, const std::string& posData, int id);

    // Delivers, in the order they were sent, the requests that have finished. Each one leaves the
    // pending list before its callback runs and is disposed afterwards whatever happens, so a
    // callback or listener that throws never has its request delivered twice; the exception leaves
    // Update, and the finished requests not reached yet are delivered by the next Update.
    void Update();

    // Disposes every pending request without delivering it and removes every event listener.
    void Clear();

    const HttpResultData& GetHttpResult() const { return _httpResult; }

protected:
    std::vector<std::shared_ptr<HttpResponseObject>> _responseObjList;  // pending, in sending order
    std::vector<std::shared_ptr<HttpResponseObject>> _tempList;         // finished this frame

private:
    void Send(std::shared_ptr<engine::WebRequest> request, int id, HttpClientCallback callback);
    void Deliver(HttpResponseObject& response);

    HttpResultData _httpResult;
};

}  // namespace VIror
