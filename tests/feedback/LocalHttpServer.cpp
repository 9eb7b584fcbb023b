/*
 * Runs an HTTP listener that serves one connection at a time on its own thread. run polls the
 * listening socket, and serve reads one request through readRequest, records it under the lock,
 * then answers or keeps the connection open. The test thread reads that record through requests()
 * while the server thread appends to it, so both take the lock. run stops at once if binding
 * failed and left the port at 0, and the destructor stops the thread before closing the listener.
 */
#include "LocalHttpServer.h"

#include "FormBody.h"

#include <cstdlib>
#include <string_view>

namespace
{
// Each wait lasts at most this long, which bounds how soon the thread notices it should exit.
constexpr int pollMs = 20;
// A request that is not complete within this many milliseconds is dropped unrecorded.
constexpr int requestReadLimitMs = 20000;


bool writeAll (juce::StreamingSocket& socket, const juce::String& text)
{
    const auto bytes = text.toStdString();
    return socket.write (bytes.data(), (int) bytes.size()) == (int) bytes.size();
}

const char* statusLineFor (LocalHttpServer::Answer answer)
{
    return answer == LocalHttpServer::Answer::created ? "HTTP/1.1 201 Created\r\n"
                                                      : "HTTP/1.1 500 Internal Server Error\r\n";
}
}

LocalHttpServer::LocalHttpServer (Answer answerToGive)
    : juce::Thread ("local http server"), answer (answerToGive)
{
    // The server is always reached directly, never through a proxy the environment may name.
    setenv ("no_proxy", "127.0.0.1", 1);
    // Both spellings are set, overwriting any existing value; the change is process-wide and
    // outlasts the server.
    setenv ("NO_PROXY", "127.0.0.1", 1);

    if (listener.createListener (0, "127.0.0.1"))
        boundPort = listener.getBoundPort();

    startThread();
}

LocalHttpServer::~LocalHttpServer()
{
    signalThreadShouldExit();
    stopThread (10000);
    listener.close();
}

juce::String LocalHttpServer::urlFor (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (boundPort) + path;
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const
{
    const juce::ScopedLock sl (lock);
    return received;
}

int LocalHttpServer::closedPort()
{
    juce::StreamingSocket probe;
    // Port 0 lets the system pick a free port, and closing the probe leaves it unused, though
    // something else may take it later.
    probe.createListener (0, "127.0.0.1");
    const int port = probe.getBoundPort();
    probe.close();
    return port;
}

void LocalHttpServer::run()
{
    while (! threadShouldExit() && boundPort > 0)
    {
        if (listener.waitUntilReady (true, pollMs) != 1)
            continue;

        if (auto* connection = listener.waitForNextConnection())
            serve (std::unique_ptr<juce::StreamingSocket> (connection));
    }

    const juce::ScopedLock sl (lock);
    // Destroying the held sockets closes the connections that an Answer::never server kept silent.
    heldConnections.clear();
}

void LocalHttpServer::serve (std::unique_ptr<juce::StreamingSocket> connection)
{
    Request request;

    if (! readRequest (*connection, request))
        return;

    {
        const juce::ScopedLock sl (lock);
        // The request is recorded before any answer goes out, so once a client has its reply the
        // request is already in requests().
        received.push_back (request);
    }

    if (answer == Answer::never)
    {
        const juce::ScopedLock sl (lock);
        // The connection stays open with no reply until run ends.
        heldConnections.push_back (std::move (connection));
        return;
    }

    writeAll (*connection, juce::String (statusLineFor (answer))
                               + "Content-Length: 0\r\nConnection: close\r\n\r\n");
}

bool LocalHttpServer::readRequest (juce::StreamingSocket& connection, Request& request)
{
    juce::MemoryBlock data;
    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) requestReadLimitMs;
    int headEnd = -1;
    juce::int64 bodyLength = 0;
    char buffer[65536];

    while (! threadShouldExit() && juce::Time::getMillisecondCounter() < giveUpAt)
    {
        // The request is done once the head, the blank line and Content-Length bytes are in: for
        // headEnd 40 and length 5, that is at 49 bytes.
        if (headEnd >= 0 && (juce::int64) data.getSize() >= headEnd + 4 + bodyLength)
            break;

        if (connection.waitUntilReady (true, pollMs) != 1)
            continue;

        const int got = connection.read (buffer, (int) sizeof (buffer), false);

        // Zero or fewer bytes means the peer closed or failed before the request was complete.
        if (got <= 0)
            return false;

        data.append (buffer, (size_t) got);

        // Not HTTP (a TLS handshake, for one): hang up at once.
        if (! juce::CharacterFunctions::isUpperCase ((juce::juce_wchar) (unsigned char) data[0]))
            return false;

        if (headEnd < 0)
        {
            const std::string_view bytes (static_cast<const char*> (data.getData()), data.getSize());
            const auto found = bytes.find ("\r\n\r\n");
            headEnd = found == std::string_view::npos ? -1 : (int) found;

            if (headEnd >= 0)
            {
                request.head = juce::String::fromUTF8 ((const char*) data.getData(), headEnd);
                bodyLength = headerValue (request.head, "Content-Length").getLargeIntValue();

                // A client that sent this may hold back the body until it sees the interim answer.
                if (headerValue (request.head, "Expect").equalsIgnoreCase ("100-continue"))
                    writeAll (connection, "HTTP/1.1 100 Continue\r\n\r\n");
            }
        }
    }

    if (headEnd < 0 || (juce::int64) data.getSize() < headEnd + 4 + bodyLength)
        return false;

    // Bytes past Content-Length are not kept.
    request.body = juce::MemoryBlock (static_cast<const char*> (data.getData()) + headEnd + 4, (size_t) bodyLength);
    return true;
}
