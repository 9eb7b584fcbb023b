// The checks on the dialog's e-mail, name and message fields.
#include "feedback/FeedbackFieldChecks.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct EmailCase
{
    const char* what;
    std::string text;
    bool accepted;
};

// Each entry holds a description printed on failure, the text, and the expected answer. Together
// they fix the shape. Before the @ come word characters with at most one dot, which may stand
// right before the @ but never first. After it come word-character runs joined by single dots,
// with at least one dot. Only ASCII is allowed, with no hyphen, no plus and no surrounding spaces.
const EmailCase emailCases[] = {
    { "plain address", "ann@example.com", true },
    { "dot directly before the at sign", "ann.@example.com", true },
    { "one dot between two word runs", "ann.lee@example.com", true },
    { "one underscore between two word runs", "ann_lee@example.com", true },
    { "upper case, digits and underscores", "Ann_99@Mail_1.Example.ORG", true },
    { "several dotted parts after the at sign", "a@b.c.d.e", true },
    { "single characters", "a@b.c", true },
    { "two dots before the at sign", "ann..lee@example.com", false },
    { "two separated dots before the at sign", "a.b.c@example.com", false },
    { "dot at the very start", ".ann@example.com", false },
    { "dot at the very end", "ann@example.com.", false },
    { "hyphen before the at sign", "ann-lee@example.com", false },
    { "hyphen after the at sign", "ann@ex-ample.com", false },
    { "plus sign", "ann+tag@example.com", false },
    { "no dot after the at sign", "ann@example", false },
    { "two dots in a row after the at sign", "ann@example..com", false },
    { "letter outside ASCII", "j\xc3\xb6rg@example.com", false },
    { "leading space", " ann@example.com", false },
    { "trailing space", "ann@example.com ", false },
    { "no at sign", "ann.example.com", false },
    { "nothing before the at sign", "@example.com", false },
    { "empty", "", false },
};

class EmailShape : public ::testing::TestWithParam<EmailCase> {};

TEST_P (EmailShape, IsAcceptedOnlyInThePatternsShape)
{
    const auto& c = GetParam();
    // The description and the quoted text are streamed so a failure names its case and shows any
    // leading or trailing space; otherwise only the parameter index appears.
    EXPECT_EQ (isAcceptedEmailAddress (c.text), c.accepted) << c.what << ": \"" << c.text << "\"";
}

// ValuesIn turns each array entry into its own test instance under the Examples prefix.
INSTANTIATE_TEST_SUITE_P (Examples, EmailShape, ::testing::ValuesIn (emailCases));

// An address of the given total length in bytes: "a...a@b.c".
std::string wellShapedAddressOfLength (size_t length)
{
    // The length must be at least 4 for the four bytes of "@b.c"; for example 254 gives 250 'a's
    // followed by "@b.c".
    return std::string (length - 4, 'a') + "@b.c";
}

TEST (EmailLength, AWellShapedAddressIsAcceptedUpTo254CharactersAndRefusedBeyond)
{
    // 254 bytes pass and 255 fail, so the limit is on the whole text; since 250 'a's before the @
    // still pass, no shorter limit applies to that side.
    EXPECT_TRUE (isAcceptedEmailAddress (wellShapedAddressOfLength (254)));
    EXPECT_FALSE (isAcceptedEmailAddress (wellShapedAddressOfLength (255)));
}

TEST (EmailLength, PathologicalTextsAreRefusedWithoutEndingTheProgram)
{
    // Each must come back false rather than end the program. The last is 120 + 1 + 120 + 1 + 12 =
    // 254 bytes, inside the length limit, so it is refused only for its shape: no dot after the @.
    const std::string cases[] = {
        std::string (100000, 'a'),                       // a long run of word characters
        std::string (100000, 'a') + "@",                 // ... that never reaches a domain
        wellShapedAddressOfLength (100000),              // well shaped but far too long
        std::string (254, 'a'),                          // the longest text still matched
        std::string (120, 'a') + "." + std::string (120, 'a') + "@" + std::string (12, 'b'),
    };

    for (const auto& text : cases)
        EXPECT_FALSE (isAcceptedEmailAddress (text)) << "length " << text.size();
}

struct FieldsCase
{
    const char* what;
    juce::String email, name, message;
    const FeedbackWarning* expected; // nullptr: all three pass
};

// The rows fix the order e-mail, name, message, with only the first failure reported. Name and
// message are checked only for emptiness, so a single space or line breaks pass. The e-mail is
// taken untrimmed, so a leading space fails.
const FieldsCase fieldsCases[] = {
    { "all three wrong: only the e-mail is reported", "bad", "", "", &invalidEmailWarning },
    { "e-mail right, name and message empty: only the name", "a@b.c", "", "", &emptyNameWarning },
    { "e-mail and name right, message empty", "a@b.c", "Ann", "", &emptyContentWarning },
    { "everything right", "a@b.c", "Ann", "Nice", nullptr },
    { "a one-space name passes", "a@b.c", " ", "Nice", nullptr },
    { "a one-space message passes", "a@b.c", "Ann", " ", nullptr },
    { "a message of line breaks passes", "a@b.c", "Ann", "\n\n", nullptr },
    { "an e-mail with a space around it fails first", " a@b.c", "Ann", "Nice", &invalidEmailWarning },
    { "a 100000-character e-mail is invalid", juce::String::repeatedString ("a", 100000), "Ann", "Nice",
      &invalidEmailWarning },
};

class FieldOrder : public ::testing::TestWithParam<FieldsCase> {};

TEST_P (FieldOrder, ReportsOnlyTheFirstFailingFieldInTheOrderEmailNameMessage)
{
    const auto& c = GetParam();
    const auto problem = firstFieldProblem (c.email, c.name, c.message);

    if (c.expected == nullptr)
    {
        EXPECT_FALSE (problem.has_value()) << c.what;
        return;
    }

    // ASSERT ends the test here when the optional is empty, so the dereferences below never touch
    // a missing value.
    ASSERT_TRUE (problem.has_value()) << c.what;
    EXPECT_STREQ (problem->title, c.expected->title) << c.what;
    EXPECT_STREQ (problem->message, c.expected->message) << c.what;
}

INSTANTIATE_TEST_SUITE_P (Examples, FieldOrder, ::testing::ValuesIn (fieldsCases));

TEST (FieldWarnings, CarryTheProgramsTitlesAndMessages)
{
    // These are references to the program's own warning objects, checked against literal texts, so
    // any change to a title or message fails here.
    const struct { const FeedbackWarning& warning; const char* title; const char* message; } cases[] = {
        { invalidEmailWarning, "Invalid Email", "Please check your email address." },
        { emptyNameWarning, "Empty Name", "Please input your name." },
        { emptyContentWarning, "Empty Content", "Please input your feedback." },
    };

    for (const auto& c : cases)
    {
        EXPECT_STREQ (c.warning.title, c.title);
        EXPECT_STREQ (c.warning.message, c.message);
    }
}
}
