// A message line too long to show keeps its beginning and end and loses its
// middle, never half a character.
#include "engine/message_text.h"

#include <gtest/gtest.h>

namespace tessik {
namespace {

TEST(MessageTextTest, LongLinesLoseTheirMiddle) {
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string longPath = "/top" + std::string(15000, 'a') + "/name.txt";
    struct Case {
        const char* name;
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    const Case cases[] = {
        {"short text stays", "Can't Delete File /a\nPermission denied", 40, "Can't Delete File /a\nPermission denied"},
        {"a line at the limit stays", std::string(20, 'x'), 20, std::string(20, 'x')},
        {"a long line keeps both ends", "0123456789abcdefghij", 13, "01234" + ellipsis + "fghij"},
        {"only the long line is cut", "Can't Delete File " + longPath + "\nPermission denied", 60,
         "Can't Delete File /topaaaaaa" + ellipsis + "aaaaaaaaaaaaaaaaaaaa/name.txt\nPermission denied"},
        // "é" is two bytes; neither end keeps a piece of one.
        {"characters stay whole", "a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" "bc", 8, "a" + ellipsis + "bc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShortenLongLines(c.text, c.limit), c.expected);
    }
}

}  // namespace
}  // namespace tessik
