// The Unicode forms of a name, on POSIX through libutf8proc.
#include "platform/name_form.h"

#include <utf8proc.h>

#include <cstdlib>

namespace tessik {
namespace {

std::string Mapped(const std::string& name, int options) {
    // Plain ASCII has one form only; most names are, and need no copy made.
    bool ascii = true;
    for (const char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return name;
    utf8proc_uint8_t* mapped = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(name.data()), static_cast<utf8proc_ssize_t>(name.size()),
                     &mapped, static_cast<utf8proc_option_t>(options | UTF8PROC_STABLE));
    if (length < 0) return name;  // no UTF-8: its bytes are the name
    std::string result(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
    std::free(mapped);
    return result;
}

}  // namespace

std::string DecomposedForm(const std::string& name) { return Mapped(name, UTF8PROC_DECOMPOSE); }

std::string ComposedForm(const std::string& name) { return Mapped(name, UTF8PROC_COMPOSE); }

}  // namespace tessik
