// lumbak: the SMS sender. It takes no argument: the gateway request (an http or https address
// that carries the account's key, the mobile number and the URL-encoded message in their places)
// comes on the first line of standard input, so that the key stays off the process list. The
// request goes to the gateway as an HTTP GET. Ends with 0 when the gateway answered with success
// (2xx), 1 when no request came, it could not be sent or the gateway refused it, 2 on a wrong
// call. Nothing is written anywhere but the reason of a failure on standard error (never the
// address: it holds the key).
#include <curl/curl.h>

#include <cstddef>
#include <iostream>
#include <string>

namespace {

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

int main(int argc, char**) {
    if (argc != 1) {
        std::cerr << "usage: lumbak < request\n";
        return 2;
    }
    std::string request;
    std::getline(std::cin, request);
    while (!request.empty() && (request.back() == '\r' || request.back() == '\n')) request.pop_back();
    if (request.empty()) {
        std::cerr << "lumbak: no request on standard input\n";
        return 1;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* curl = curl_easy_init();
    if (!curl) {
        std::cerr << "lumbak: the HTTP library cannot start\n";
        return 1;
    }
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, request.c_str());
    // Only a web address: a gateway setting cannot make this read a file or speak another protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    curl_global_cleanup();
    request.assign(request.size(), '\0');
    if (rc != CURLE_OK) {
        std::cerr << "lumbak: " << curl_easy_strerror(rc) << '\n';
        return 1;
    }
    if (status < 200 || status > 299) {
        std::cerr << "lumbak: the gateway answered " << status << '\n';
        return 1;
    }
    return 0;
}
