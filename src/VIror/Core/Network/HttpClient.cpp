/*
 * Sends web requests, keeps them in a pending list and hands out their results when Update finds
 * them done. Both request kinds go through Send, and Update passes each finished one to Deliver,
 * which fills the shared result record, runs the callback and then raises the event. Nothing is
 * reported outside Update, so its caller must keep calling it.
 */
#include "VIror/Core/Network/HttpClient.h"

#include <algorithm>

#include "engine/lua/Register.h"

namespace VIror {

HttpClient::~HttpClient() {
    for (auto& r : _responseObjList) r->asyncOperation->Dispose();
}

void HttpClient::HttpGet(const std::string& url, int id, HttpClientCallback callback) {
    Send(engine::WebRequest::Get(url), id, std::move(callback));
}

void HttpClient::HttpPos(const std::string& url, const std::string& posData, int id) {
    // Without a callback, the outcome of a POST is seen only through the two events.
    Send(engine::WebRequest::Post(url, posData), id, nullptr);
}

void HttpClient::Send(std::shared_ptr<engine::WebRequest> request, int id, HttpClientCallback callback) {
    // Started before it is listed, so a start that throws leaves no pending entry behind. A
    // request sent from inside a callback waits for a later pass even if it finishes at once.
    request->SendWebRequest();
    auto response = std::make_shared<HttpResponseObject>();
    response->id = id;
    response->asyncOperation = std::move(request);
    response->callback = std::move(callback);
    _responseObjList.push_back(std::move(response));
}

void HttpClient::Update() {
    if (_responseObjList.empty()) return;
    // Finished requests are collected first because callbacks may add to or clear the pending
    // list, which would invalidate an iteration over it.
    for (auto& r : _responseObjList)
        if (r->asyncOperation->IsDone()) _tempList.push_back(r);
    // The collected list is emptied however the deliveries end.
    struct ClearOnExit {
        std::vector<std::shared_ptr<HttpResponseObject>>& list;
        ~ClearOnExit() { list.clear(); }
    } clearTemp{_tempList};
    for (size_t i = 0; i < _tempList.size(); ++i) {
        std::shared_ptr<HttpResponseObject> response = _tempList[i];
        // A callback may have cleared the client (or the list) meanwhile: deliver only what is
        // still pending, and take it off the list before anything can throw.
        auto it = std::find(_responseObjList.begin(), _responseObjList.end(), response);
        // Say A and C of A, B, C are done: if A's callback calls Clear, C is no longer found here
        // and is skipped.
        if (it == _responseObjList.end()) continue;
        _responseObjList.erase(it);
        Deliver(*response);
    }
}

void HttpClient::Deliver(HttpResponseObject& response) {
    engine::WebRequest& request = *response.asyncOperation;
    struct DisposeOnExit {
        engine::WebRequest& request;
        HttpResultData& result;
        ~DisposeOnExit() {
            // The handler belongs to the request, so the pointer is dropped before the request is
            // disposed. The other result fields stay readable until the next delivery.
            result.downloadHandler = nullptr;
            request.Dispose();
        }
    } dispose{request, _httpResult};
    _httpResult.url = request.GetUrl();
    _httpResult.id = response.id;
    _httpResult.responseCode = request.GetResponseCode();
    _httpResult.error = request.GetError();
    _httpResult.downloadHandler = &request.GetDownloadHandler();
    if (response.callback) response.callback(_httpResult.url, _httpResult.downloadHandler, _httpResult.error);
    const bool failed = request.IsNetworkError() || request.IsHttpError();
    // If the callback called Clear, no listeners remain and this reaches nobody. The data is a
    // non-const pointer, and listeners must cast the any to exactly that type.
    DispatchEvent(failed ? ErrorEvent : ResponseEvent, &_httpResult);
}

void HttpClient::Clear() {
    for (auto& r : _responseObjList) r->asyncOperation->Dispose();
    _responseObjList.clear();
    ClearEvent();
}

ENGINE_REGISTER(HttpClient) {
    using H = HttpClient;
    using R = H::HttpResultData;
    // HttpGet is registered twice so that scripts may leave out the callback.
    engine::lua::Class<H>("VIror.HttpClient")
        .Base<EventManager>()
        .Constructor<>()
        .Constant("ResponseEvent", std::string(H::ResponseEvent))
        .Constant("ErrorEvent", std::string(H::ErrorEvent))
        .Method("HttpGet", [](H& h, const std::string& url, int id) { h.HttpGet(url, id, nullptr); })
        .Method("HttpGet", &H::HttpGet)
        .Method("HttpPos", &H::HttpPos)
        .Method("Update", &H::Update)
        .Method("Clear", &H::Clear);
    engine::lua::Class<R>("VIror.HttpClient.HttpResultData")
        .Field("url", &R::url)
        .Field("id", &R::id)
        .Field("responseCode", &R::responseCode)
        .Field("error", &R::error)
        .Property("downloadHandler", [](const R* r) { return const_cast<engine::DownloadHandler*>(r->downloadHandler); });
}

}  // namespace VIror
