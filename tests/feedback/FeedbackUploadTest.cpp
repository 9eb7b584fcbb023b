// A press of Send against a real HTTP server on 127.0.0.1: what leaves the program, and what the
// dialog does when the request fails.
#include "DialogProbe.h"
#include "FormBody.h"
#include "LocalHttpServer.h"
#include "LocalTlsServer.h"

#include "effects/SharedState.h"
#include "feedback/FeedbackFieldChecks.h"
#include "feedback/SendFeedback.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
// Thirty-two lower-case hex digits, the shape the endpoint test requires, so the path has a
// realistic form.
const juce::String appId { "00112233445566778899aabbccddeeff" };
// This is the path the local servers are asked for; urlFor supplies the rest of the address.
const juce::String feedbackPath { "/api/2/apps/" + appId + "/feedback" };

// Stands in for the main window: a plain component filled with one colour.
struct PaintedWindow : juce::Component
{
    // Fully opaque, so captured pixels are the fill colour itself and can be compared channel by
    // channel.
    juce::Colour colour { 0xff3060c0 };
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
};

// The feedback dialog in its alert window, modal as while it runs, previewing a given window.
struct DialogOnScreen
{
    explicit DialogOnScreen (juce::Component* previewSource) : dialog (previewSource)
    {
        dialog.setSize (alertWindow.getWidth(), 600);
        alertWindow.addCustomComponent (&dialog);
        // The false argument keeps keyboard focus where it is; this modal state is what isOpen
        // reports, and a successful send ends it.
        alertWindow.enterModalState (false);
    }

    ~DialogOnScreen()
    {
        // A sent feedback has already left the modal state, so exiting is needed only for dialogs
        // a test left open.
        if (isOpen())
            alertWindow.exitModalState (0);
    }

    // With false, the window counts as open while modal at any depth, not only when it is the
    // front-most modal component.
    bool isOpen() const { return alertWindow.isCurrentlyModal (false); }

    juce::StringArray typedTexts() const { return typedTextsOf (dialog); }

    void untickScreenshot()
    {
        // triggerClick delivers the click through the message loop, so the shared sendScreenshot
        // flag changes only once messages are pumped; pumpUntil waits for that.
        dialog.sendScreenshotToggle.triggerClick();
        pumpUntil ([] { return ! sendScreenshot; });
    }

    juce::AlertWindow alertWindow { "Please Send the feedback.", "Your feedback will help us improve our software.",
                                    juce::AlertWindow::QuestionIcon, nullptr };
    FeedbackDialogComponent dialog;
};

// Collects the warnings a press shows instead of opening them modally.
struct WarningLog
{
    std::vector<std::pair<juce::String, juce::String>> shown;

    FeedbackWarningFunction recorder()
    {
        // The lambda keeps a pointer to this log, so the log must outlive every press that uses
        // the recorder.
        return [this] (const juce::String& title, const juce::String& message) { shown.emplace_back (title, message); };
    }

    juce::StringArray titles() const
    {
        juce::StringArray result;
        for (auto& w : shown)
            result.add (w.first);
        return result;
    }
};

juce::String textOf (const FormPart& part)
{
    // The part's bytes are read as UTF-8, so non-ASCII text compares equal to the juce::String
    // that was typed.
    return juce::String::fromUTF8 (static_cast<const char*> (part.content.getData()), (int) part.content.getSize());
}

juce::StringArray namesOf (const std::vector<FormPart>& parts)
{
    juce::StringArray names;
    for (auto& p : parts)
        names.add (p.name);
    return names;
}

// The first entries, in the file's zig-zag order, of the first 8-bit quantisation table of a JPEG;
// empty when there is none.
std::vector<int> firstQuantisationEntries (const juce::MemoryBlock& jpeg, size_t count)
{
    const auto* bytes = static_cast<const unsigned char*> (jpeg.getData());
    const size_t size = jpeg.getSize();

    // Segments start at offset 2, after the two-byte start-of-image marker, and each begins with
    // 0xff. The walk stops at any other byte or near the end of the data, and i + 4 < size keeps
    // the read of bytes[i + 4] inside it.
    for (size_t i = 2; i + 4 < size && bytes[i] == 0xff;)
    {
        const int marker = bytes[i + 1];
        // This is a big-endian segment length that counts its own two bytes but not the marker.
        // For example, a table segment at offset 2 with length 67 (2 length bytes, 1 info byte, 64
        // entries) puts the next marker at 2 + 2 + 67 = 71.
        const size_t length = ((size_t) bytes[i + 2] << 8) | bytes[i + 3];

        // The high half of the byte after the length is the entry precision, 0 meaning 8-bit; the
        // entries follow at i + 5.
        if (marker == 0xdb && (bytes[i + 4] >> 4) == 0 && i + 5 + count <= size)
            return std::vector<int> (bytes + i + 5, bytes + i + 5 + count);

        if (marker == 0xda) // the picture data starts: no more tables in the header
            break;

        i += 2 + length;
    }

    return {};
}

// The luminance table that JPEG encoders scale by the quality: for quality q >= 50 each entry
// becomes (entry * (200 - 2q) + 50) / 100. Its first three entries in zig-zag order are 16, 11, 12.
std::vector<int> scaledLuminanceStart (int quality)
{
    std::vector<int> entries;
    for (int base : { 16, 11, 12 })
        entries.push_back ((base * (200 - 2 * quality) + 50) / 100);
    return entries;
}

// Texts with spaces, line breaks, non-ASCII letters and form syntax, which must arrive untouched.
const juce::String typedEmail { "ann.lee@mail.example.org" };
// Written as UTF-8 byte escapes and decoded by fromUTF8 so the String holds non-ASCII characters.
// The '&', '=', '%' and '+' would break a URL-encoded form unless the upload escapes them.
const juce::String typedName { juce::String::fromUTF8 ("Ann L\xc3\xa9\x65 & Co = 1") };
const juce::String typedMessage { juce::String::fromUTF8 ("First line, 100% sure\nsecond line: \xe2\x9c\x93 +") };

TEST (FeedbackUpload, WithTheScreenshotPostsAMultipartFormOfTheThreeFieldsThenTheJpegOfTheWindow)
{
    LocalHttpServer server (LocalHttpServer::Answer::created);
    PaintedWindow window;
    window.setSize (417, 233);

    DialogOnScreen screen (&window);
    typeInto (screen.dialog, typedEmail, typedName, typedMessage);

    // The upload pictures the window as it is when Send is pressed, not as the preview shows it.
    const auto previewColour = window.colour;
    window.colour = juce::Colour (0xffd04020);

    WarningLog warnings;
    // The call runs the whole press, request included, before returning, so the checks below can
    // read its results right away.
    sendFeedbackBy (screen.dialog.buttonArea, { server.urlFor (feedbackPath), &window, warnings.recorder() });

    EXPECT_TRUE (warnings.shown.empty());
    EXPECT_FALSE (screen.isOpen()) << "a sent feedback ends the dialog";

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u) << "exactly one attempt";
    const auto& request = requests.front();
    EXPECT_EQ (requestMethod (request.head), "POST");
    EXPECT_EQ (requestPath (request.head), feedbackPath) << "no query part";

    const auto contentType = headerValue (request.head, "Content-Type");
    EXPECT_TRUE (contentType.startsWith ("multipart/form-data")) << contentType;

    const auto parts = multipartParts (contentType, request.body);
    // The parts go as message, name, email, then the file, not in the dialog's email, name,
    // message order.
    ASSERT_EQ (namesOf (parts), juce::StringArray ({ "text", "name", "email", "attachment0" }));
    EXPECT_EQ (textOf (parts[0]), typedMessage);
    EXPECT_EQ (textOf (parts[1]), typedName);
    EXPECT_EQ (textOf (parts[2]), typedEmail);
    // The three text parts carry no filename, so they arrive as plain fields rather than files.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (parts[(size_t) i].filename.isEmpty());

    const auto& file = parts[3];
    EXPECT_EQ (file.filename, "screenshot-1.jpg");
    EXPECT_EQ (file.contentType, "image/jpeg");

    const auto picture = juce::ImageFileFormat::loadFrom (file.content.getData(), file.content.getSize());
    ASSERT_TRUE (picture.isValid()) << "the attachment decodes as a picture";
    const auto* bytes = static_cast<const unsigned char*> (file.content.getData());
    // Checked on the raw bytes as well, since loadFrom would also decode other picture formats.
    EXPECT_TRUE (bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) << "JPEG start-of-image marker";
    EXPECT_EQ (picture.getWidth(), window.getWidth());
    EXPECT_EQ (picture.getHeight(), window.getHeight());
    // At quality 85 the table must start 5, 3, 4, as worked out in scaledLuminanceStart.
    EXPECT_EQ (firstQuantisationEntries (file.content, 3), scaledLuminanceStart (85)) << "encoded at quality 85";

    const auto centre = picture.getPixelAt (picture.getWidth() / 2, picture.getHeight() / 2);
    // A tolerance of eight per channel absorbs JPEG's lossy colour changes; alpha is not compared.
    const auto near = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) <= 8 && std::abs (a.getGreen() - b.getGreen()) <= 8
               && std::abs (a.getBlue() - b.getBlue()) <= 8;
    };
    EXPECT_TRUE (near (centre, window.colour)) << centre.toDisplayString (false);
    // The two colours differ by far more than 8 in every channel, so the centre can be near at
    // most one of them.
    EXPECT_FALSE (near (centre, previewColour));
}

enum class Source { paintedWindow, zeroSizedWindow, none };

struct PlainFormCase
{
    const char* what;
    bool toggleOn;
    Source source;
};

// With the toggle on, a null source or a zero-sized window still sends a URL-encoded form with no
// attachment.
const PlainFormCase plainFormCases[] = {
    { "toggle off", false, Source::paintedWindow },
    { "no window to picture", true, Source::none },
    { "a window of zero size gives no picture", true, Source::zeroSizedWindow },
};

class FeedbackWithoutScreenshot : public ::testing::TestWithParam<PlainFormCase> {};

TEST_P (FeedbackWithoutScreenshot, PostsAUrlEncodedFormOfTheThreeFieldsInOrder)
{
    const auto& c = GetParam();
    LocalHttpServer server (LocalHttpServer::Answer::created);
    PaintedWindow window;
    window.setSize (c.source == Source::zeroSizedWindow ? 0 : 300, 200);
    auto* source = c.source == Source::none ? nullptr : &window;

    DialogOnScreen screen (source);
    typeInto (screen.dialog, typedEmail, typedName, typedMessage);
    if (! c.toggleOn)
        screen.untickScreenshot();
    // The flag is shared and the toggle-on cases never click, so this holds only if the flag reads
    // true once their dialog is built.
    ASSERT_EQ (sendScreenshot, c.toggleOn);

    WarningLog warnings;
    sendFeedbackBy (screen.dialog.buttonArea, { server.urlFor (feedbackPath), source, warnings.recorder() });

    EXPECT_TRUE (warnings.shown.empty()) << c.what;
    EXPECT_FALSE (screen.isOpen()) << c.what;

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u) << c.what;
    EXPECT_EQ (requestPath (requests[0].head), feedbackPath);
    // Compared whole, so the header must carry no extra parameter such as a charset.
    EXPECT_EQ (headerValue (requests[0].head, "Content-Type"), "application/x-www-form-urlencoded") << c.what;

    const auto fields = urlEncodedFields (requests[0].body);
    ASSERT_EQ (namesOf (fields), juce::StringArray ({ "text", "name", "email" })) << c.what;
    EXPECT_EQ (textOf (fields[0]), typedMessage);
    EXPECT_EQ (textOf (fields[1]), typedName);
    EXPECT_EQ (textOf (fields[2]), typedEmail);
}

INSTANTIATE_TEST_SUITE_P (Cases, FeedbackWithoutScreenshot, ::testing::ValuesIn (plainFormCases));

enum class Failure { errorStatus, noAnswer, closedPort, secureConnection };

struct FailureCase
{
    const char* what;
    Failure failure;
    bool withScreenshot;
};

// Every failure must show the not-sent warning once and keep the dialog open; the never-answering
// server is tried with both form kinds.
const FailureCase failureCases[] = {
    { "the service answers 500", Failure::errorStatus, true },
    { "the service never answers to a multipart form: the request gives up", Failure::noAnswer, true },
    { "the service never answers to a URL-encoded form: the request gives up", Failure::noAnswer, false },
    { "nothing listens on the port", Failure::closedPort, true },
    { "no secure connection can be set up", Failure::secureConnection, true },
};

class FailedFeedback : public ::testing::TestWithParam<FailureCase> {};

TEST_P (FailedFeedback, WarnsThatNothingWasSentAndKeepsTheDialogOpenWithItsTexts)
{
    const auto& c = GetParam();
    std::unique_ptr<LocalHttpServer> server;
    juce::String endpoint;

    if (c.failure == Failure::closedPort)
    {
        // A port with no listener, so the connection is refused before any request is written.
        endpoint = "http://127.0.0.1:" + juce::String (LocalHttpServer::closedPort()) + feedbackPath;
    }
    else if (c.failure == Failure::secureConnection)
    {
        // A plain HTTP server that hangs up on the TLS handshake.
        server = std::make_unique<LocalHttpServer> (LocalHttpServer::Answer::created);
        endpoint = server->urlFor (feedbackPath).replace ("http://", "https://");
    }
    else
    {
        // Answer::never takes the request and never replies, so the request has to give up on its
        // own.
        server = std::make_unique<LocalHttpServer> (c.failure == Failure::errorStatus ? LocalHttpServer::Answer::serverError
                                                                                      : LocalHttpServer::Answer::never);
        endpoint = server->urlFor (feedbackPath);
    }

    PaintedWindow window;
    window.setSize (200, 120);
    DialogOnScreen screen (&window);
    typeInto (screen.dialog, typedEmail, typedName, typedMessage);
    if (! c.withScreenshot)
        screen.untickScreenshot();

    WarningLog warnings;
    sendFeedbackBy (screen.dialog.buttonArea, { endpoint, &window, warnings.recorder() });

    // Exactly one warning, the not-sent one, whatever caused the failure.
    ASSERT_EQ (warnings.shown.size(), 1u) << c.what;
    EXPECT_EQ (warnings.shown[0].first, notSentWarning.title);
    EXPECT_EQ (warnings.shown[0].second, notSentWarning.message);
    EXPECT_TRUE (screen.isOpen()) << c.what;
    // The typed texts stay in the dialog so the user need not type them again.
    EXPECT_EQ (screen.typedTexts(), threeTexts (typedEmail, typedName, typedMessage));

    if (server != nullptr)
    {
        // The secure case expects 0 because the handshake fails before any request reaches the
        // plain server; every other server case expects exactly 1.
        const size_t expected = c.failure == Failure::secureConnection ? 0u : 1u;
        EXPECT_EQ (server->requests().size(), expected) << "one attempt, no retry: " << c.what;
    }

    // The user can try again from the same dialog.
    LocalHttpServer working (LocalHttpServer::Answer::created);
    // The same log is reused, so a count still at 1 shows the successful retry added no warning.
    sendFeedbackBy (screen.dialog.buttonArea, { working.urlFor (feedbackPath), &window, warnings.recorder() });
    EXPECT_EQ (warnings.shown.size(), 1u);
    EXPECT_EQ (working.requests().size(), 1u);
    EXPECT_FALSE (screen.isOpen());
}

INSTANTIATE_TEST_SUITE_P (Cases, FailedFeedback, ::testing::ValuesIn (failureCases));

TEST (FeedbackOverTls, AServerWhoseCertificateNobodyTrustsGetsNoRequestAndNothingIsSent)
{
    LocalTlsServer server;
    // If the TLS server cannot start, the test stops here and prints why instead of failing later.
    ASSERT_TRUE (server.isListening()) << server.problem().toStdString();

    PaintedWindow window;
    window.setSize (200, 120);
    DialogOnScreen screen (&window);
    typeInto (screen.dialog, typedEmail, typedName, typedMessage);

    WarningLog warnings;
    sendFeedbackBy (screen.dialog.buttonArea, { server.urlFor (feedbackPath), &window, warnings.recorder() });

    // At least one accepted connection shows the client reached this server; an empty request log
    // shows the client refused the certificate before sending any HTTP.
    EXPECT_GE (server.connectionsAccepted(), 1) << "the request went to this server and started TLS with it";
    EXPECT_TRUE (server.requestLines().isEmpty())
        << "a request reached a server whose certificate nobody trusts: "
        << server.requestLines().joinIntoString (" | ").toStdString();

    ASSERT_EQ (warnings.shown.size(), 1u);
    EXPECT_EQ (warnings.shown[0].first, notSentWarning.title);
    EXPECT_EQ (warnings.shown[0].second, notSentWarning.message);
    EXPECT_TRUE (screen.isOpen());
    EXPECT_EQ (screen.typedTexts(), threeTexts (typedEmail, typedName, typedMessage));
}

TEST (FeedbackChecks, EachPressWarnsAboutTheFirstFailingFieldAndSendsOnlyWhenAllPass)
{
    LocalHttpServer server (LocalHttpServer::Answer::created);
    DialogOnScreen screen (nullptr);
    WarningLog warnings;
    // One route serves every press, with no window, so the final send is a URL-encoded form.
    const FeedbackRoute route { server.urlFor (feedbackPath), nullptr, warnings.recorder() };

    // Each press starts from the texts the previous one left; the fields are mended one by one.
    const struct { juce::String email, name, message; juce::String expectedWarning; } presses[] = {
        { "not an address", "", "", "Invalid Email" },
        { "not an address", "Ann", "Hi", "Invalid Email" },
        { "ann@example.com", "", "", "Empty Name" },
        { "ann@example.com", " ", "", "Empty Content" },
        { "ann@example.com", " ", " ", "" },
    };

    int pressesWarned = 0;

    for (const auto& press : presses)
    {
        typeInto (screen.dialog, press.email, press.name, press.message);
        sendFeedbackBy (screen.dialog.buttonArea, route);

        // An empty expected warning marks the press that must send; the loop stops there and
        // leaves its result for the checks after it.
        if (press.expectedWarning.isEmpty())
            break;

        ++pressesWarned;
        // The count grows by one per warned press, so a press that warned twice or not at all
        // fails here.
        ASSERT_EQ ((int) warnings.shown.size(), pressesWarned) << "one warning per press";
        EXPECT_EQ (warnings.shown.back().first, press.expectedWarning);
        EXPECT_TRUE (screen.isOpen());
        EXPECT_EQ (screen.typedTexts(), threeTexts (press.email, press.name, press.message));
        EXPECT_TRUE (server.requests().empty()) << "nothing is sent after a warning";
    }

    EXPECT_EQ ((int) warnings.shown.size(), pressesWarned);
    EXPECT_FALSE (screen.isOpen());

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    // urlEncodedFields keeps the form's order of text, name, email, so index 1 is the name and
    // index 0 the message.
    const auto fields = urlEncodedFields (requests[0].body);
    ASSERT_EQ (fields.size(), 3u);
    EXPECT_EQ (textOf (fields[1]), " ") << "a one-space name goes as typed";
    EXPECT_EQ (textOf (fields[0]), " ") << "a one-space message goes as typed";
}
}
