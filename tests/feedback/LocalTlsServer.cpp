#include "LocalTlsServer.h"

#include "../support/UniqueTempFolder.h"

#include <gnutls/gnutls.h>

#include <cstdlib>
#include <sys/socket.h>
#include <sys/time.h>

namespace
{
constexpr int pollMs = 20;
constexpr int socketTimeoutSeconds = 10;
constexpr int certificateToolTimeoutMs = 60000;
} // namespace

// Pairs GnuTLS global setup with teardown, and frees the certificate credentials first when they
// were allocated.
struct LocalTlsServer::Credentials
{
    Credentials() { gnutls_global_init(); }

    ~Credentials()
    {
        if (certificate != nullptr)
            gnutls_certificate_free_credentials (certificate);

        gnutls_global_deinit();
    }

    gnutls_certificate_credentials_t certificate = nullptr;
};

LocalTlsServer::LocalTlsServer()
    : juce::Thread ("local tls server"),
      certificateFolder (makeUniqueTempFolder ("local-tls-server"))
{
    // The server is always reached directly, never through a proxy the environment may name.
    setenv ("no_proxy", "127.0.0.1", 1);
    setenv ("NO_PROXY", "127.0.0.1", 1);

    // On failure no socket is bound and no thread starts, so isListening() stays false.
    if (! makeCertificate())
        return;

    if (! listener.createListener (0, "127.0.0.1"))
    {
        setupProblem = "cannot listen on 127.0.0.1";
        return;
    }

    boundPort = listener.getBoundPort();
    startThread();
}

LocalTlsServer::~LocalTlsServer()
{
    signalThreadShouldExit();
    stopThread (20000);
    listener.close();

    if (certificateFolder.isDirectory())
        certificateFolder.deleteRecursively();
}

bool LocalTlsServer::makeCertificate()
{
    if (! certificateFolder.isDirectory())
    {
        setupProblem = "cannot make a private temporary folder";
        return false;
    }

    const auto certificateFile = certificateFolder.getChildFile ("certificate.pem");
    const auto keyFile = certificateFolder.getChildFile ("key.pem");

    // A certificate valid for 127.0.0.1 in every respect but one: no authority anyone trusts signed it.
    juce::ChildProcess openssl;
    const juce::StringArray command { "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                                      "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                                      "-keyout", keyFile.getFullPathName(), "-out", certificateFile.getFullPathName() };

    // Fails when openssl cannot start, runs past its time limit, exits with an error or leaves no
    // certificate file.
    if (! openssl.start (command) || ! openssl.waitForProcessToFinish (certificateToolTimeoutMs)
        || openssl.getExitCode() != 0 || ! certificateFile.existsAsFile())
    {
        setupProblem = "openssl could not make a certificate";
        return false;
    }

    // On a failure below, made is destroyed, which releases whatever GnuTLS had set up;
    // credentials is set only when both calls succeed.
    auto made = std::make_unique<Credentials>();

    if (gnutls_certificate_allocate_credentials (&made->certificate) != GNUTLS_E_SUCCESS
        || gnutls_certificate_set_x509_key_file (made->certificate, certificateFile.getFullPathName().toRawUTF8(),
                                                 keyFile.getFullPathName().toRawUTF8(), GNUTLS_X509_FMT_PEM)
               != GNUTLS_E_SUCCESS)
    {
        setupProblem = "GnuTLS could not load the certificate";
        return false;
    }

    credentials = std::move (made);
    return true;
}

juce::String LocalTlsServer::urlFor (const juce::String& path) const
{
    return "https://127.0.0.1:" + juce::String (boundPort) + path;
}

int LocalTlsServer::connectionsAccepted() const
{
    const juce::ScopedLock sl (lock);
    return connections;
}

int LocalTlsServer::handshakesCompleted() const
{
    const juce::ScopedLock sl (lock);
    return handshakes;
}

juce::StringArray LocalTlsServer::requestLines() const
{
    const juce::ScopedLock sl (lock);
    return requests;
}

void LocalTlsServer::run()
{
    while (! threadShouldExit())
    {
        if (listener.waitUntilReady (true, pollMs) != 1)
            continue;

        if (std::unique_ptr<juce::StreamingSocket> connection { listener.waitForNextConnection() })
        {
            {
                const juce::ScopedLock sl (lock);
                // Connections are counted before the handshake, so any excess over
                // handshakesCompleted() is made of connections whose handshake failed.
                ++connections;
            }

            // The connection closes when its socket goes out of scope after serve returns.
            serve (*connection);
        }
    }
}

void LocalTlsServer::serve (juce::StreamingSocket& connection)
{
    const int descriptor = connection.getRawSocketHandle();

    // A client that stops talking never holds the server for long.
    timeval timeout { socketTimeoutSeconds, 0 };
    // Without these timeouts, a silent client could block the GnuTLS reads and writes, and with
    // them the whole server thread, indefinitely.
    setsockopt (descriptor, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof (timeout));
    setsockopt (descriptor, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof (timeout));

    gnutls_session_t session = nullptr;

    if (gnutls_init (&session, GNUTLS_SERVER) != GNUTLS_E_SUCCESS)
        return;

    gnutls_set_default_priority (session);
    gnutls_credentials_set (session, GNUTLS_CRD_CERTIFICATE, credentials->certificate);
    // No client certificate is asked for.
    gnutls_certificate_server_set_request (session, GNUTLS_CERT_IGNORE);
    gnutls_transport_set_int (session, descriptor);

    int result;
    do
        result = gnutls_handshake (session);
    while (result < 0 && gnutls_error_is_fatal (result) == 0);

    if (result == GNUTLS_E_SUCCESS)
    {
        {
            const juce::ScopedLock sl (lock);
            ++handshakes;
        }

        // The request's head, then as much of its body as it announces.
        juce::MemoryBlock received;
        char buffer[16384];
        juce::int64 bodyEnd = -1;

        while (bodyEnd < 0 || (juce::int64) received.getSize() < bodyEnd)
        {
            const auto count = gnutls_record_recv (session, buffer, sizeof (buffer));

            if (count == GNUTLS_E_AGAIN || count == GNUTLS_E_INTERRUPTED)
                continue;

            // Zero means the peer closed, and a negative count is an error.
            if (count <= 0)
                break;

            received.append (buffer, (size_t) count);
            const auto text = received.toString();
            const int headEnd = text.indexOf ("\r\n\r\n");

            if (bodyEnd < 0 && headEnd >= 0)
            {
                const auto lengthLine = text.substring (0, headEnd).fromFirstOccurrenceOf ("\r\nContent-Length:", false, true);
                // Content-Length is looked for regardless of case and only after the first line;
                // when it is absent the value is 0, so the request ends at the blank line. For
                // headEnd 40 and length 10, bodyEnd is 54.
                bodyEnd = headEnd + 4 + lengthLine.upToFirstOccurrenceOf ("\r\n", false, false).trim().getLargeIntValue();
            }
        }

        if (received.getSize() > 0)
        {
            {
                const juce::ScopedLock sl (lock);
                // Only the request line is kept, such as "POST /path HTTP/1.1".
                requests.add (received.toString().upToFirstOccurrenceOf ("\r\n", false, false));
            }

            const char answer[] = "HTTP/1.1 201 Created\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            // The minus one leaves out the array's terminating NUL.
            gnutls_record_send (session, answer, sizeof (answer) - 1);
            // Sends the TLS close notice for writing only, without waiting for the client's.
            gnutls_bye (session, GNUTLS_SHUT_WR);
        }
    }

    gnutls_deinit (session);
}
