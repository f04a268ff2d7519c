/*
 * FormatText and FormatTextW both hand their text to one template walk, fill, which copies the
 * text one character at a time and fills a placeholder only from the next unused value of the
 * matching kind. The narrow form passes number texts through as they are; the wide form widens
 * them byte by byte.
 */
#include "shared/TextFormat.h"

#include "platform/CNumber.h"

namespace shared {

namespace {

// The one walk behind both widths: Str is std::string or std::wstring.
template <typename Str, typename Arg, typename Widen>
Str fill(std::basic_string_view<typename Str::value_type> text, std::initializer_list<Arg> args,
         Widen widen)
{
    using Ch = typename Str::value_type;
    Str out;
    out.reserve(text.size());
    const Arg* next = args.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Ch ch = text[i];
        // A '%' as the last character, or one met after every value is used, is copied as an
        // ordinary character.
        if (ch != Ch('%') || i + 1 >= text.size() || next == args.end()) {
            out += ch;
            continue;
        }
        const Ch conv = text[i + 1];
        // On a kind mismatch the value is not consumed, so a later placeholder can still take it:
        // "%d %s" with {"x"} copies '%' and then 'd' as plain text, and the "%s" takes "x", giving
        // "%d x".
        bool used = true;
        if (conv == Ch('s') && next->kind() == Arg::Kind::Text)
            out += next->text();
        else if (conv == Ch('d') && next->kind() == Arg::Kind::Int)
            out += widen(platform::cFormatInt(next->intValue()));
        else if (conv == Ch('c') && next->kind() == Arg::Kind::Char)
            out += next->charValue();
        else if (conv == Ch('f') && next->kind() == Arg::Kind::Double)
            out += widen(platform::cFormatFixed(next->doubleValue()));
        else
            used = false;
        if (used) {
            ++next;
            // Skips the conversion letter, which is already filled.
            ++i;
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

std::string FormatText(std::string_view text, std::initializer_list<FormatArg> args)
{
    return fill<std::string>(text, args, [](const std::string& s) { return s; });
}

std::wstring FormatTextW(std::wstring_view text, std::initializer_list<FormatArgW> args)
{
    // Each byte of the number text becomes one wide character of the same value.
    return fill<std::wstring>(text, args,
                              [](const std::string& s) { return std::wstring(s.begin(), s.end()); });
}

} // namespace shared
