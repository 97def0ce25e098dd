// The DevTools connection to a browser started with --remote-debugging-pipe: JSON messages
// separated by NUL bytes, written to one file descriptor and read from another. A reader thread
// takes the answers and events; commands are sent from any thread, and a caller may wait for its
// answer with a time limit.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <nlohmann/json.hpp>

namespace winhost::devtools {

using Json = nlohmann::json;

// Splits a byte stream into NUL-terminated messages; a message may arrive in any number of pieces.
class MessageSplitter {
public:
    // Adds bytes and hands out every message they complete.
    void Feed(const char* data, size_t size, const std::function<void(std::string_view)>& message);

private:
    std::string m_partial;
};

class Pipe {
public:
    using EventHandler = std::function<void(const Json& event)>;
    using AnswerHandler = std::function<void(const Json& answer)>;

    // Takes over both descriptors; events go to `onEvent` on the reader thread. `onClosed` runs
    // once on the reader thread when the browser's end closes.
    Pipe(int writeFd, int readFd, EventHandler onEvent, std::function<void()> onClosed = {});
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    // Sends a command (of the browser, or of a page session when `session` is set). The answer,
    // when `onAnswer` is given, is handed to it on the reader thread. False once the pipe is closed.
    bool Send(const std::string& method, const Json& params, const std::string& session = {},
              AnswerHandler onAnswer = {});
    // Sends a command and waits for its answer: the answer's "result", or a null Json when the
    // browser answered with an error, the pipe closed or `timeoutMs` passed.
    Json Call(const std::string& method, const Json& params, const std::string& session = {},
              int timeoutMs = 5000);

    bool Closed() const;
    // Closes our ends: a browser reading its pipe then ends by itself. Joins the reader thread.
    void Close();

private:
    void ReadLoop();
    void Dispatch(std::string_view text);

    int m_writeFd;
    int m_readFd;
    int m_wakeFd[2] = {-1, -1};
    EventHandler m_onEvent;
    std::function<void()> m_onClosed;
    mutable std::mutex m_lock;
    std::mutex m_writeLock;
    int m_nextId = 1;
    bool m_closed = false;
    std::map<int, AnswerHandler> m_waiting;
    std::thread m_reader;
};

}  // namespace winhost::devtools
