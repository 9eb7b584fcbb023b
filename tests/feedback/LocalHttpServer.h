#pragma once
// A throw-away HTTP server for the upload tests. It listens on 127.0.0.1 only, on a port the system
// picks, records every request it receives byte for byte and answers each one the same way.
// A connection that does not start like an HTTP request (a TLS handshake, say) is closed at once.
// It runs on a thread of its own from construction to destruction.

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class LocalHttpServer : private juce::Thread
{
public:
    enum class Answer
    {
        created,     // "201 Created", empty body
        serverError, // "500 Internal Server Error"
        never        // reads the request, then holds the connection without a word
    };

    explicit LocalHttpServer (Answer answer);
    ~LocalHttpServer() override;

    int port() const noexcept { return boundPort; }

    // "http://127.0.0.1:<port>" followed by the path.
    juce::String urlFor (const juce::String& path) const;

    // The raw requests received so far, each as its header block and its body.
    struct Request
    {
        juce::String head;
        juce::MemoryBlock body;
    };
    std::vector<Request> requests() const;

    // A port on 127.0.0.1 on which nothing listens (it was free a moment ago).
    static int closedPort();

private:
    void run() override;
    void serve (std::unique_ptr<juce::StreamingSocket> connection);
    bool readRequest (juce::StreamingSocket& connection, Request& request);

    const Answer answer;
    juce::StreamingSocket listener;
    int boundPort = 0;

    mutable juce::CriticalSection lock;
    std::vector<Request> received;
    std::vector<std::unique_ptr<juce::StreamingSocket>> heldConnections;
};
