#pragma once
// A throw-away HTTPS server for the upload tests, on 127.0.0.1 only, on a port the system picks.
// It presents a self-signed certificate for 127.0.0.1, made for it with the system's openssl when it
// starts, which nobody trusts. It records every connection, every completed TLS handshake and every
// request that arrives over an established connection, and answers each request "201 Created".
// It runs on a thread of its own from construction to destruction.

#include <juce_core/juce_core.h>

#include <memory>

class LocalTlsServer : private juce::Thread
{
public:
    LocalTlsServer();
    ~LocalTlsServer() override;

    // True once the certificate is made and the server listens; otherwise problem() says why.
    bool isListening() const noexcept { return boundPort > 0 && credentials != nullptr; }
    juce::String problem() const { return setupProblem; }

    // "https://127.0.0.1:<port>" followed by the path.
    juce::String urlFor (const juce::String& path) const;

    int connectionsAccepted() const;
    int handshakesCompleted() const;
    // The first line of each request received, in order.
    juce::StringArray requestLines() const;

private:
    void run() override;
    void serve (juce::StreamingSocket& connection);
    bool makeCertificate();

    struct Credentials;
    std::unique_ptr<Credentials> credentials;
    const juce::File certificateFolder;
    juce::StreamingSocket listener;
    int boundPort = 0;
    juce::String setupProblem;

    mutable juce::CriticalSection lock;
    int connections = 0;
    int handshakes = 0;
    juce::StringArray requests;
};
