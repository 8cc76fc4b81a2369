#include "VIror/Core/Network/HttpClient.h"

#include <algorithm>

namespace VIror {

HttpClient::~HttpClient() {
    for (auto& r : _responseObjList) r->asyncOperation->Dispose();
}

void HttpClient::HttpGet(const std::string& url, int id, HttpClientCallback callback) {
    Send(engine::WebRequest::Get(url), id, std::move(callback));
}

void HttpClient::HttpPos(const std::string& url, const std::string& posData, int id) {
    Send(engine::WebRequest::Post(url, posData), id, nullptr);
}

void HttpClient::Send(std::shared_ptr<engine::WebRequest> request, int id, HttpClientCallback callback) {
    request->SendWebRequest();
    auto response = std::make_shared<HttpResponseObject>();
    response->id = id;
    response->asyncOperation = std::move(request);
    response->callback = std::move(callback);
    _responseObjList.push_back(std::move(response));
}

void HttpClient::Update() {
    if (_responseObjList.empty()) return;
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
    DispatchEvent(failed ? ErrorEvent : ResponseEvent, &_httpResult);
}

void HttpClient::Clear() {
    for (auto& r : _responseObjList) r->asyncOperation->Dispose();
    _responseObjList.clear();
    ClearEvent();
}

}  // namespace VIror
