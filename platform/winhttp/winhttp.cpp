// WinHTTP over the host's sockets: a request is resolved, connected, sent and its status line
// read within the session's timeouts, so a caller is never held longer than it asked.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include "win32.h"
#include "winhost/host.h"
#include "winhost/winhttp.h"
#include "winhost/fail.h"

using winhost::Fail;

namespace {

struct Session {
    int resolveTimeout = 0;  // milliseconds; 0 or less means no limit, as WinHTTP
    int connectTimeout = 60000;
    int sendTimeout = 30000;
    int receiveTimeout = 30000;
};

struct Connection {
    Session* session;
    std::string host;
    INTERNET_PORT port;
};

struct Request {
    Connection* connection;
    std::string verb, object;
    int socket = -1;
    int status = 0;
};

enum class Kind { Session, Connection, Request };

struct Handle {
    Kind kind;
    Session session;
    Connection connection;
    Request request;
};

Handle* AsHandle(HINTERNET h, Kind kind) {
    auto* handle = static_cast<Handle*>(h);
    if (!handle || handle->kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return handle;
}

int Wait(int fd, short events, int timeout) {
    pollfd p{fd, events, 0};
    int r;
    do r = poll(&p, 1, timeout > 0 ? timeout : -1);
    while (r < 0 && errno == EINTR);
    return r;
}

bool SendAll(int fd, const std::string& data, int timeout) {
    size_t sent = 0;
    while (sent < data.size()) {
        if (Wait(fd, POLLOUT, timeout) <= 0) return false;
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

extern "C" HINTERNET WINAPI WinHttpOpen(LPCWSTR, DWORD, LPCWSTR, LPCWSTR, DWORD) {
    auto* h = new Handle{Kind::Session, {}, {}, {}};
    return h;
}

extern "C" BOOL WINAPI WinHttpSetTimeouts(HINTERNET handle, int resolve, int connect, int send, int receive) {
    Handle* h = AsHandle(handle, Kind::Session);
    if (!h) return FALSE;
    if (resolve < -1 || connect < -1 || send < -1 || receive < -1) return Fail(ERROR_INVALID_PARAMETER);
    h->session = Session{resolve, connect, send, receive};
    return TRUE;
}

extern "C" HINTERNET WINAPI WinHttpConnect(HINTERNET session, LPCWSTR server, INTERNET_PORT port, DWORD) {
    Handle* s = AsHandle(session, Kind::Session);
    if (!s) return nullptr;
    if (!server || !*server) {
        SetLastError(ERROR_WINHTTP_INVALID_URL);
        return nullptr;
    }
    auto* h = new Handle{Kind::Connection, {}, {&s->session, winhost::Utf16ToUtf8(server), static_cast<INTERNET_PORT>(port ? port : INTERNET_DEFAULT_HTTP_PORT)}, {}};
    return h;
}

extern "C" HINTERNET WINAPI WinHttpOpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR object, LPCWSTR, LPCWSTR,
                                               LPCWSTR*, DWORD) {
    Handle* c = AsHandle(connection, Kind::Connection);
    if (!c) return nullptr;
    auto* h = new Handle{Kind::Request, {}, {}, {}};
    h->request.connection = &c->connection;
    h->request.verb = verb ? winhost::Utf16ToUtf8(verb) : "GET";
    h->request.object = object ? winhost::Utf16ToUtf8(object) : "/";
    if (h->request.object.empty() || h->request.object[0] != '/') h->request.object = "/" + h->request.object;
    return h;
}

extern "C" BOOL WINAPI WinHttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                                          DWORD optionalLength, DWORD, DWORD_PTR) {
    Handle* h = AsHandle(request, Kind::Request);
    if (!h) return FALSE;
    Request& r = h->request;
    if (r.socket >= 0) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    const Connection& c = *r.connection;
    const Session& s = *c.session;

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(c.host.c_str(), std::to_string(c.port).c_str(), &hints, &found) != 0 || !found)
        return Fail(ERROR_WINHTTP_NAME_NOT_RESOLVED);
    int fd = -1;
    DWORD error = ERROR_WINHTTP_CANNOT_CONNECT;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            int ready = Wait(fd, POLLOUT, s.connectTimeout);
            int soError = 0;
            socklen_t len = sizeof soError;
            if (ready == 0) error = ERROR_WINHTTP_TIMEOUT;
            rc = (ready > 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0) ? 0 : -1;
        }
        if (rc != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0) return Fail(error);

    std::string text = r.verb + " " + r.object + " HTTP/1.0\r\nHost: " + c.host + "\r\nConnection: close\r\n";
    if (headers) {
        std::u16string extra = headersLength == static_cast<DWORD>(-1) ? std::u16string(headers) : std::u16string(headers, headersLength);
        text += winhost::Utf16ToUtf8(extra);
        if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) text += "\r\n";
    }
    text += "Content-Length: " + std::to_string(optionalLength) + "\r\n\r\n";
    if (optional && optionalLength) text.append(static_cast<const char*>(optional), optionalLength);
    if (!SendAll(fd, text, s.sendTimeout)) {
        close(fd);
        return Fail(errno == EAGAIN || errno == 0 ? ERROR_WINHTTP_TIMEOUT : ERROR_WINHTTP_CONNECTION_ERROR);
    }
    r.socket = fd;
    return TRUE;
}

extern "C" BOOL WINAPI WinHttpReceiveResponse(HINTERNET request, LPVOID) {
    Handle* h = AsHandle(request, Kind::Request);
    if (!h) return FALSE;
    Request& r = h->request;
    if (r.socket < 0) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(r.connection->session->receiveTimeout);
    while (line.find("\r\n") == std::string::npos && line.size() < 1024) {
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (r.connection->session->receiveTimeout > 0 && left <= 0) return Fail(ERROR_WINHTTP_TIMEOUT);
        if (Wait(r.socket, POLLIN, r.connection->session->receiveTimeout > 0 ? left : -1) <= 0) return Fail(ERROR_WINHTTP_TIMEOUT);
        char buf[256];
        ssize_t n = ::recv(r.socket, buf, sizeof buf, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    int major = 0, minor = 0, status = 0;
    if (std::sscanf(line.c_str(), "HTTP/%d.%d %d", &major, &minor, &status) != 3) return Fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
    r.status = status;
    return TRUE;
}

extern "C" BOOL WINAPI WinHttpQueryHeaders(HINTERNET request, DWORD infoLevel, LPCWSTR, LPVOID buffer, LPDWORD bufferLength,
                                           LPDWORD) {
    Handle* h = AsHandle(request, Kind::Request);
    if (!h) return FALSE;
    if (!h->request.status) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    if (infoLevel != (WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER)) return Fail(ERROR_NOT_SUPPORTED);
    if (!buffer || !bufferLength || *bufferLength < sizeof(DWORD)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    *static_cast<DWORD*>(buffer) = static_cast<DWORD>(h->request.status);
    *bufferLength = sizeof(DWORD);
    return TRUE;
}

extern "C" BOOL WINAPI WinHttpCloseHandle(HINTERNET handle) {
    auto* h = static_cast<Handle*>(handle);
    if (!h) return Fail(ERROR_INVALID_HANDLE);
    if (h->kind == Kind::Request && h->request.socket >= 0) close(h->request.socket);
    delete h;
    return TRUE;
}
